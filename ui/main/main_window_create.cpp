// TfrmZLVMain::FormCreate: the main window's creation sequence, step by step
// in the program's order (the numbers below), and FormShow. Steps that other
// parts own are seams (main_window_seams.cpp); steps that Qt does by itself
// are said so.
#include <QDateTime>
#include <QTimer>

#include "data/dm/data_module.h"
#include "data/settings/settings_startup.h"
#include "data/shared/clock.h"
#include "data/shared/folders.h"
#include "ui/controls/foreground_window.h"
#include "ui/controls/theme_registry.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/apply_settings.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {

bool TfrmZLVMain::FormCreate(const TStartOptions& options) {
  struct TCreating {
    bool& flag;
    explicit TCreating(bool& f) : flag(f) { flag = true; }
    ~TCreating() { flag = false; }
  } creating{m_creating};
  TKeyValues& settings = RC.Values();
  StartMinimized = options.StartMinimized;
  // 1.
  ToolbarsReset = false;
  NotesDirty = false;
  // 2.
  LoadPlugins();
  // 3. The tab set's drag-over and the dropped files belong to the pane
  //    layout and the window messages; the window accepts drops.
  setAcceptDrops(true);
  // 4. (The formatting frame binds to the notes memo with the notes pane.)
  SkipBackupRetry = false;
  Updating = true;
  StartingUp = true;
  // 5.
  LoadToolbarLayout();
  // 6. Qt sends no resize events to hidden panes: nothing to unbind.
  ZoomPane = 0;
  CloseFlags.ForceExit = false;
  // 7. Help topics open through ShowHelpTopic. 8. The application's events
  //    are the window's own (main_window.cpp).
  // 9, 10. Settings source, the one-time move of an older file, old colours.
  LoadSettingsAtStartup(RC, GetSettingsFileName(), GetExeFolder());
  // 11.
  SetLanguage(settings.GetString(QStringLiteral("Language")));
  // 12.
  LoadFilterList();
  LoadMRUList();
  ApplyThemeSetting();
  KeepWindowOnScreen();
  // 13.
  UsePasswordMode = settings.GetInt(QStringLiteral("UsePassword"));
  ApplyDisplaySwitches();
  // 14.
  ProjectList.clear();
  AssigneeList.clear();
  // 15-18, 20: calendar, pane visibility, tree set-up, schedule view.
  ApplyScheduleSetup();
  ApplyPaneVisibility();
  ApplyTaskTreeSetup();
  ApplyGridlineSettings();
  // 19, 21: sorting and columns of the task tree; 22 the contact cards'
  // width (with the pane visibility above).
  ApplyTaskTreeColumns();
  // 23.
  OpenDataFile(options.CommandLineFile.isEmpty() ? settings.GetString(QStringLiteral("LastDB"))
                                                 : options.CommandLineFile);
  if (m_terminated) return false;
  // 24.
  ArrangePanes(settings.GetInt(QStringLiteral("ZoomPane")), false);
  // 25.
  ApplySettings();
  // 26.
  LoadNodeStates();
  UpdateActionStates();
  // 27.
  SetUpTrayIcon();
  // 28.
  if (AnyGlobalShortcutOn(settings) && !KeyboardHookActive()) LoadKeyboardHook();
  // 29.
  CloseSplash();
  // 30. (The planners' balloons follow "ScheduleShowHint" in ApplyScheduleLook.)
  ApplyManualSorting();
  // 31. Nothing was unbound.
  // 32.
  StartNewDay();
  DayChangedTimer->start();
  // 33.
  Updating = false;
  m_created = true;
  // 34.
  if (StartMinimized) {
    showMinimized();
  } else if (isMaximized()) {
    showMaximized();
  } else {
    show();
  }
  if (options.Shown) options.Shown();
  // 35-37 ask or tell the user something: not of a program asked to end
  // (EndWithoutQuestion), which still finishes the creation, so that what
  // the shut-down saves was read first.
  const bool asking = !m_endRequested;
  // 35.
  if (asking && settings.GetBool(QStringLiteral("ShowTipOfTheDay"))) ShowTipsDialog();
  // 36.
  if (asking && settings.GetBool(QStringLiteral("FirstStart"))) {
    const QString question =
        MainWindowTexts().Text(108) + QStringLiteral("\n\n") + MainWindowTexts().Text(109);
    const int answer = MessageDlg(question, TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo);
    // Ended while open, the question was not answered: asked again next time.
    if (!m_endRequested) {
      settings.SetValue(QStringLiteral("FirstStart"), false);
      settings.SetValue(QStringLiteral("AutoCheck"), answer == mrYes);
    }
  }
  if (m_shutDown) return false;
  // 37.
  if (!m_endRequested && settings.GetBool(QStringLiteral("AutoCheck")) &&
      ClockNow() > settings.GetFloat(QStringLiteral("LastAutoCheck")) + 1) {
    ShowCheckForUpdates(true);
  }
  // 38.
  if (m_shutDown) return false;
  LoadProjectAndAssigneeLists();
  return !m_endRequested;
}

void TfrmZLVMain::FormShow() {
  // The days spin edit takes "NrOfDays" with the schedule (ApplyScheduleSetup);
  // the focus goes to the task tree, else the notes memo, with their panes.
  // A window started minimised stays so.
  if (!isMinimized()) ForceForegroundWindow(*this);
}

}  // namespace zelvane
