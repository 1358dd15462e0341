#include "ui/main/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

#include "data/dm/data_module.h"
#include "data/items/program_item_lists.h"
#include "data/settings/program_settings.h"
#include "data/settings/settings_startup.h"
#include "data/shared/folders.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "ui/controls/application.h"
#include "ui/controls/foreground_window.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/backup_commands.h"
#include "ui/main/print_commands.h"

namespace zelvane {

TfrmZLVMain* frmZLVMain = nullptr;

QString DefaultDataFileName() {
  return GetDefaultDataFolder() + QStringLiteral("Default.zlv");
}

TfrmZLVMain::TfrmZLVMain(const QString& commandLineFile)
    : m_dataFileLabel(new QLabel(this)),
      m_todoStatus(new QLabel(this)),
      m_scheduleStatus(new QLabel(this)),
      m_quickNotesStatus(new QLabel(this)) {
  setObjectName(QStringLiteral("frmZLVMain"));
  const TLocalizedTexts& texts = MainWindowTexts();
  m_todoStatus->setObjectName(QStringLiteral("TodoStatus"));
  m_todoStatus->setToolTip(texts.Text(QStringLiteral("TodoStatus.Hint")));
  m_scheduleStatus->setObjectName(QStringLiteral("ScheduleStatus"));
  m_scheduleStatus->setToolTip(texts.Text(QStringLiteral("ScheduleStatus.Hint")));
  m_quickNotesStatus->setObjectName(QStringLiteral("QuickNotesStatus"));
  m_quickNotesStatus->setToolTip(texts.Text(QStringLiteral("QuickNotesStatus.Hint")));
  for (QLabel* item : {m_todoStatus, m_scheduleStatus, m_quickNotesStatus}) {
    // Panels of their own, as a status bar's counts stand apart.
    item->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    item->setContentsMargins(6, 0, 6, 0);
    statusBar()->addPermanentWidget(item);
  }
  m_dataFileLabel->setObjectName(QStringLiteral("DataFileLabel"));
  m_dataFileLabel->setTextFormat(Qt::PlainText);
  m_dataFileLabel->setAlignment(Qt::AlignCenter);
  m_dataFileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  setCentralWidget(MakeContactAndNotesPanes(m_dataFileLabel));
  resize(960, 600);
  setWindowTitle(ApplicationTitle());
  new TPrintCommands(*this);
  new TBackupCommands(*this);

  SetSettings(&RC);
  LoadSettingsAtStartup(RC, GetSettingsFileName(), GetExeFolder());
  SetDMHost(this);
  SetProgramItemLists(&m_itemLists);
  UpdateStatusBar();
  SwitchDataFile(commandLineFile.isEmpty() ? RC.Values().GetString(QStringLiteral("LastDB"))
                                           : commandLineFile);
}

TfrmZLVMain::~TfrmZLVMain() {
  SaveAndShutDown();
  SetProgramItemLists(nullptr);
  if (DMHost() == this) SetDMHost(nullptr);
  SetSettings(nullptr);
}

void TfrmZLVMain::UpdateStatusBar() {
  const TItemCounts counts = m_itemLists.Counts();
  // Until the task tree filters, every task is visible.
  m_todoStatus->setText(TodoStatusText(counts.Tasks, counts));
  m_scheduleStatus->setText(ScheduleStatusText(counts));
  m_quickNotesStatus->setText(QString::number(m_itemLists.QuickNotes.Count()));
}

void TfrmZLVMain::ReloadItemList(vsx::TVSXQuery& tasks) {
  m_itemLists.ReloadItemList(tasks);
  UpdateStatusBar();
}

void TfrmZLVMain::ARefresh() {
  if (DM == nullptr || !DM->DB->Connected()) return;
  try {
    // The task query's refresh reloads Appointments (ReloadItemList).
    DM->RefreshAllDatasets();
    m_itemLists.QuickNotes.LoadFromDataset(*DM->Q_Note);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  UpdateStatusBar();
}

void TfrmZLVMain::ShowDataFile(const QString& fileName) {
  m_dataFileName = fileName;
  m_dataFileLabel->setText(QDir::toNativeSeparators(fileName));
  setWindowTitle(fileName.isEmpty()
                     ? ApplicationTitle()
                     : ApplicationTitle() + QStringLiteral(" - ") + QFileInfo(fileName).fileName());
}

void TfrmZLVMain::HandleInstanceRequest(const TInstanceRequest& request) {
  if (m_shutDown) return;  // requests that waited behind a quit
  switch (request.Message) {
    case TInstanceMessage::Probe:
      return;
    case TInstanceMessage::Show:
      ForceForegroundWindow(*this);
      return;
    case TInstanceMessage::Quit:
      QuitInstance();
      return;
    case TInstanceMessage::OpenFile:
      SwitchDataFile(request.FileName);
      return;
  }
}

void TfrmZLVMain::QuitInstance() {
  SaveAndShutDown();
  close();
  // Also ends a message box that is open now: every event loop stops.
  QApplication::quit();
}

void TfrmZLVMain::SaveAndShutDown() {
  if (m_shutDown) return;
  m_shutDown = true;
  SavePanesForExit();
  if (DM != nullptr) DM->StopLockWork();
  RC.SaveToIniFile(GetSettingsFileName());
  if (DM == nullptr || !DM->DB->Connected()) return;
  try {
    DM->DB->FlushBuffers();
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  try {
    DM->DB->Close();
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
}

void TfrmZLVMain::closeEvent(QCloseEvent* event) {
  SaveAndShutDown();
  event->accept();
}

}  // namespace zelvane
