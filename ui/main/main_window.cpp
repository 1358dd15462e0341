// TfrmZLVMain: its controls, what it answers the data module, its placement,
// the window events that stand for the application's, and other starts'
// requests. The life cycle and the commands live in the files named in
// main_window.h.
#include "ui/main/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

#include "data/dm/data_module.h"
#include "data/items/program_item_lists.h"
#include "data/items/contact.h"
#include "data/settings/program_settings.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "ui/controls/application.h"
#include "ui/controls/foreground_window.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/main/main_window_texts.h"
#include "ui/main/backup_commands.h"
#include "ui/main/exchange_commands.h"
#include "ui/main/main_window_commands.h"
#include "data/reminders/reminder_scheduler.h"
#include "ui/main/notification_area.h"
#include "ui/main/print_commands.h"
#include "ui/main/sync_update_commands.h"
#include "ui/main/filters/main_filters.h"
#include "ui/main/task_tree/task_tree_pane.h"

namespace zelvane {

TfrmZLVMain* frmZLVMain = nullptr;
int UsePasswordMode = 0;

TfrmZLVMain::TfrmZLVMain() : m_alarmQueue(TAppointmentList::CreateView()) {
  setObjectName(QStringLiteral("frmZLVMain"));
  setWindowTitle(ApplicationTitle());
  resize(900, 620);
  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("pnlClient"));
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 2);
  m_panes = std::make_unique<TPaneSlots>(*central, [this](TPaneKind kind) {
    switch (kind) {
      case TPaneKind::Todo:
        return m_lists.Counts().Tasks;
      case TPaneKind::Schedule:
        return m_lists.Counts().Scheduled;
      case TPaneKind::Contacts:
        return DM != nullptr && DM->Q_Contact->Active() ? DM->Q_Contact->RecordCount() : 0;
      case TPaneKind::Notes:
        return m_lists.QuickNotes.Count();
    }
    return 0;
  });
  layout->addWidget(&m_panes->Root());
  setCentralWidget(central);
  MakeActions();
  MakeMenus();
  MakeTaskTree();
  MakeSchedulePane();
  ConnectScheduleToTaskTree();
  MakeFilters();
  MakeContactAndNotesPanes();
  // Print and Print Preview join the File menu above Exit.
  new TPrintCommands(*this);
  // Change Password joins the Tools menu.
  new TBackupCommands(*this);
  // Import and Export join the File menu; the window becomes the exchange host.
  new TExchangeCommands(*this);
  // The handheld, mail-suite and update commands join the Tools menu.
  new TSyncUpdateCommands(*this);
  MakeStatusBar();
  MakeTimers();
  m_notificationArea = std::make_unique<TNotificationArea>(*this);
  MakeFrame();

  SetSettings(&RC);
  RC.SetPlacementOwner(this);
  SetDMHost(this);
  SetProgramItemLists(&m_lists);
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
}

TfrmZLVMain::~TfrmZLVMain() {
  if (m_created && !m_shutDown) SaveAndShutDown();
  m_panes->DataFileClosing();
  m_alarmQueue->Clear();
  SetProgramItemLists(nullptr);
  if (DMHost() == this) SetDMHost(nullptr);
  RC.SetPlacementOwner(nullptr);
  if (&Settings() == &RC) SetSettings(nullptr);
}

void TfrmZLVMain::MakeStatusBar() {
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  m_statusLabel = new QLabel(this);
  m_statusLabel->setObjectName(QStringLiteral("StatusLabel"));
  m_statusLabel->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(m_statusLabel, 1);
  m_todoStatus = new QLabel(this);
  m_todoStatus->setObjectName(QStringLiteral("TodoStatus"));
  m_scheduleStatus = new QLabel(this);
  m_scheduleStatus->setObjectName(QStringLiteral("ScheduleStatus"));
  m_quickNotesStatus = new QLabel(this);
  m_quickNotesStatus->setObjectName(QStringLiteral("QuickNotesStatus"));
  for (QLabel* item : {m_todoStatus, m_scheduleStatus, m_quickNotesStatus}) {
    // Panels of their own, as a status bar's counts stand apart.
    item->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    item->setContentsMargins(6, 0, 6, 0);
    statusBar()->addPermanentWidget(item);
  }
}

void TfrmZLVMain::UpdateStatusBar() {
  const TItemCounts counts = m_lists.Counts();
  m_todoStatus->setText(TodoStatusText(VisibleTaskCount(), counts));
  m_scheduleStatus->setText(ScheduleStatusText(counts));
  m_quickNotesStatus->setText(QString::number(m_lists.QuickNotes.Count()));
  UpdateFileStatus();
}

void TfrmZLVMain::MakeTimers() {
  auto timer = [this](const char* name, void (TfrmZLVMain::*tick)()) {
    auto* made = new QTimer(this);
    made->setObjectName(QString::fromLatin1(name));
    connect(made, &QTimer::timeout, this, [this, tick] { RunCommand([this, tick] { (this->*tick)(); }); });
    return made;
  };
  AutosaveTimer = timer("AutosaveTimer", &TfrmZLVMain::AutosaveTimerTimer);
  AutominimizeTimer = timer("AutominimizeTimer", &TfrmZLVMain::AutominimizeTimerTimer);
  DayChangedTimer = timer("DayChangedTimer", &TfrmZLVMain::DayChangedTimerTimer);
  DayChangedTimer->setInterval(60 * 1000);
}

void TfrmZLVMain::ShowCaption() {
  const QString lastDB = RC.Values().GetString(QStringLiteral("LastDB"));
  setWindowTitle(lastDB.isEmpty() ? ApplicationTitle()
                                  : ApplicationTitle() + QStringLiteral(" - ") + QFileInfo(lastDB).fileName());
}

// --- The data module's host ----------------------------------------------------

void TfrmZLVMain::StopReminderTimer() { m_notificationArea->Scheduler().Stop(); }
void TfrmZLVMain::StartReminderTimer() { RebuildAlarmQueue(); }

void TfrmZLVMain::ReloadItemList(vsx::TVSXQuery& tasks) {
  // The reminder queue points into the list: emptied first, rebuilt after.
  m_alarmQueue->Clear();
  m_panes->DataFileClosing();
  m_lists.ReloadItemList(tasks);
  m_panes->DataFileLoaded();
  UpdateStatusBar();
}

void TfrmZLVMain::SetProgressPosition(int percent) { ::zelvane::SetProgressPosition(percent); }

void TfrmZLVMain::SetProgressMessage(const QString& message) { ::zelvane::SetProgressMessage(message); }

void TfrmZLVMain::ARefresh() {
  if (DM == nullptr || !DM->DB->Connected()) return;
  // Called by the data module after another instance held the file alone:
  // an error here is shown, never thrown back into the data module.
  RunCommand([this] {
    DM->RefreshAllDatasets();
    m_alarmQueue->Clear();
    m_panes->DataFileClosing();
    m_lists.LoadFromDataModule(*DM);
  });
  ShowLoadedData();
}

// --- Placement -------------------------------------------------------------------

TWindowPlacement TfrmZLVMain::Placement() const {
  const QRect bounds = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  return {isMaximized(), bounds.x(), bounds.y(), bounds.width(), bounds.height()};
}

void TfrmZLVMain::SetPlacement(const TWindowPlacement& placement) {
  if (placement.Width > 0 && placement.Height > 0) {
    setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
  }
  setWindowState(placement.Maximized ? (windowState() | Qt::WindowMaximized)
                                     : (windowState() & ~Qt::WindowMaximized));
}

// --- Window events standing for the application's --------------------------------

void TfrmZLVMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  const bool wasMinimized = change->oldState().testFlag(Qt::WindowMinimized);
  if (isMinimized() && !wasMinimized) {
    RunCommand([this] { ApplicationMinimized(); });
  } else if (!isMinimized() && wasMinimized) {
    RunCommand([this] { ApplicationRestored(); });
  }
}

void TfrmZLVMain::ApplicationMinimized() {
  if (RC.Values().GetBool(QStringLiteral("HideOnMinimize"))) HideApplicationWindow();
  if (RC.Values().GetBool(QStringLiteral("SaveOnMinimize"))) SaveAll();
}

void TfrmZLVMain::ApplicationRestored() {
  ForceForegroundWindow(*this);
  UpdateActionStates();
  KeepWindowOnScreen();
}

void TfrmZLVMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

bool TfrmZLVMain::event(QEvent* event) {
  // The status line shows the long hint of what is under the cursor.
  if (event->type() == QEvent::StatusTip) {
    m_statusLabel->setText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

// --- Other starts' requests --------------------------------------------------------

void TfrmZLVMain::HandleInstanceRequest(const TInstanceRequest& request) {
  if (m_shutDown || m_endRequested) return;  // requests that waited behind a quit
  switch (request.Message) {
    case TInstanceMessage::Probe:
      return;
    case TInstanceMessage::Show:
      // From the notification area too, asking for the restore password.
      RunCommand([this] {
        if (RestoreFromTray()) ApplicationRestored();
      });
      return;
    case TInstanceMessage::Quit:
      EndWithoutQuestion();
      return;
    case TInstanceMessage::OpenFile:
      RunCommand([this, &request] { OpenDataFile(request.FileName); });
      return;
  }
}

}  // namespace zelvane
