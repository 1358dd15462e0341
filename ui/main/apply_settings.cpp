// TfrmZLVMain::ApplySettings: every display and behaviour setting read into
// the window, row by row in the program's order; ReapplyOptions; and the
// program-wide display switches. Rows whose views come with other parts are
// seams (main_window_seams.cpp).
#include "ui/main/apply_settings.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/settings/key_value.h"
#include "data/shared/display_switches.h"
#include "ui/main/main_window.h"

namespace zelvane {

int TaskTreeNodeHeight(int fontHeightPixels) { return std::max(std::abs(fontHeightPixels) + 11, 22); }

int MonthPlannerStartDay(int startingDayOfWeek) { return startingDayOfWeek > 0 ? startingDayOfWeek : 7; }

TDayPlannerSlots DayPlannerSlots(int beginTime, int endTime, int workBeginTime, int workEndTime, int unit) {
  TDayPlannerSlots result;
  result.Unit = unit > 0 ? unit : 30;
  const double perHalfHour = 30.0 / result.Unit;
  result.FirstShown = static_cast<int>(std::trunc(beginTime * perHalfHour));
  result.LastShown = static_cast<int>(std::floor(endTime * perHalfHour)) - 1;
  result.ActiveStart = static_cast<int>(std::lround(workBeginTime * perHalfHour - result.FirstShown));
  result.ActiveEnd = static_cast<int>(std::lround(workEndTime * perHalfHour - result.FirstShown));
  return result;
}

bool AnyGlobalShortcutOn(const TKeyValues& settings) {
  for (const char* name : {"QuickShow", "QuickNewTask", "QuickNewApp", "QuickNewNote", "QuickNewContact"}) {
    if (settings.GetBool(QString::fromLatin1(name))) return true;
  }
  return false;
}

void TfrmZLVMain::ApplyDisplaySwitches() {
  const TKeyValues& settings = RC.Values();
  AggregateParentPropOn = settings.GetBool(QStringLiteral("AggregateParentProp"));
  AggregatePriorityOn = settings.GetBool(QStringLiteral("AggregatePriority"));
  TaskColorMode = TaskColorModeFromSetting(settings.GetInt(QStringLiteral("TaskColor")));
  BoldParentTasksOn = settings.GetBool(QStringLiteral("BoldParentTasks"));
  BoldRootTasksOn = settings.GetBool(QStringLiteral("BoldRootTasks"));
}

void TfrmZLVMain::ApplySettings() {
  const TKeyValues& settings = RC.Values();
  // The process-wide flags of the data model.
  ApplyDisplaySwitches();
  // "AnimatedToggle", "TodoFontSize" (node height: TaskTreeNodeHeight),
  // "RowSelect"; then the tree is rebuilt.
  ApplyTaskTreeLook(settings.GetBool(QStringLiteral("AnimatedToggle")),
                    settings.GetInt(QStringLiteral("TodoFontSize")), settings.GetBool(QStringLiteral("RowSelect")));
  RebuildTaskTree();
  // Automatic saving: each value set only when it changes, so a running
  // timer keeps its count.
  const int saveInterval = settings.GetInt(QStringLiteral("SaveTimedInterval")) * 60 * 1000;
  if (saveInterval > 0 && AutosaveTimer->interval() != saveInterval) AutosaveTimer->setInterval(saveInterval);
  const bool saveTimed = settings.GetBool(QStringLiteral("SaveTimed")) && saveInterval > 0;
  if (AutosaveTimer->isActive() != saveTimed) {
    if (saveTimed) {
      AutosaveTimer->start();
    } else {
      AutosaveTimer->stop();
    }
  }
  // "HideCompleted", "CompletedAtTheEnd", "StartingDayOfWeek" and
  // "ShowWeekNumbers" (MonthPlannerStartDay), "TimeResolution", the working
  // colours, the shown and working hours (DayPlannerSlots), "ShowNowMarker",
  // the locale's AM/PM hours, the break times, the calendar's layout, size
  // and footer: the schedule's and the task tree's own rows.
  ApplyScheduleLook();
  ApplyGridlineSettings();
  ApplyTaskFilter();
  FilterScheduleItems();
  SortTaskTree();
  // "NotesFontFace", "NotesFontSize", "NotesFontStyle", "NotesFontCharset";
  // then the notes pane is filled again, keeping the quick note it shows.
  ApplyNotesFont();
  RefillNotesPane();
  // The keyboard hook is loaded when a global shortcut is on, never unloaded
  // here; a running hook grabs the shortcuts as they are now.
  if (AnyGlobalShortcutOn(settings) && !KeyboardHookActive()) {
    LoadKeyboardHook();
  } else if (KeyboardHookActive()) {
    RenameShortcuts();
  }
  // Automatic hiding.
  AutominimizeTimer->stop();
  AutominimizeTimer->setInterval(std::max(settings.GetInt(QStringLiteral("MinimizeTimeout")), 1) * 60000);
  if (settings.GetBool(QStringLiteral("Autominimize"))) AutominimizeTimer->start();
  m_panes->ApplySettings();
  ArrangePanes(ZoomPane, true);
}

void TfrmZLVMain::ReapplyOptions() {
  ApplySettings();
  m_panes->Root().update();
}

}  // namespace zelvane
