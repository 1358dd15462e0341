/*
 * Lists pairs of local and handheld tasks and runs the scan and the synchronisation over them. The
 * pairs belong to m_sync and the grid sees them through m_model, so a change to the pairs is
 * followed by a Refresh of the model. The work runs on the interface thread and reports back
 * through OnStart and OnStep, where pending events are processed. Button handlers can therefore
 * run in the middle of a scan, which is how Cancel works and why the other buttons are disabled
 * meanwhile.
 */
#include "ui/dialogs/handheld/ppc_sync.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

#include "data/shared/folders.h"
#include "exchange/handheld/ce_tasks.h"
#include "exchange/handheld/handheld_sync.h"
#include "exchange/handheld/task_pair_model.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/controls/themed_progress_bar.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

TfrmPPCSync::TfrmPPCSync(TAppointmentList& lookupList, TAppointmentList& scanList, const QString& stateFileName)
    : m_sync(std::make_unique<THandheldSync>(lookupList, scanList, stateFileName)),
      m_tasks(std::make_unique<TCETasks>()) {
  setObjectName(QStringLiteral("frmPPCSync"));
  setWindowTitle(QStringLiteral("Pocket PC Synchronization"));
  m_model = new TTaskPairModel(*m_sync, this);
  m_grid = new QTableView(this);
  m_grid->setObjectName(QStringLiteral("Grid"));
  m_grid->setModel(m_model);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->verticalHeader()->hide();
  m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
  QHeaderView* header = m_grid->horizontalHeader();
  header->setSectionResizeMode(TTaskPairModel::kKindColumn, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(TTaskPairModel::kLocalColumn, QHeaderView::Stretch);
  header->setSectionResizeMode(TTaskPairModel::kActionColumn, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(TTaskPairModel::kRemoteColumn, QHeaderView::Stretch);
  // The filter sees Space before the table view does, which has its own use for that key.
  m_grid->installEventFilter(this);
  connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { m_model->CycleAction(index.row()); });

  m_get = new QPushButton(QStringLiteral("&Get"), this);
  m_get->setObjectName(QStringLiteral("btnGet"));
  m_synchronize = new QPushButton(QStringLiteral("&Synchronize"), this);
  m_synchronize->setObjectName(QStringLiteral("btnSync"));
  m_options = new QPushButton(QStringLiteral("&Options"), this);
  m_options->setObjectName(QStringLiteral("btnOptions"));
  m_close = new QPushButton(QStringLiteral("&Close"), this);
  m_close->setObjectName(QStringLiteral("btnClose"));
  // Push buttons in a QDialog are auto-default, so Enter in the grid would press one of them, for
  // example starting a scan.
  for (QPushButton* button : {m_get, m_synchronize, m_options, m_close}) button->setAutoDefault(false);
  SetUniformButtonSize({m_get, m_synchronize, m_options, m_close});
  connect(m_get, &QPushButton::clicked, this, &TfrmPPCSync::btnGetClick);
  connect(m_synchronize, &QPushButton::clicked, this, &TfrmPPCSync::btnSyncClick);
  // Close goes through reject(), so the guard there covers the button as well as Escape.
  connect(m_close, &QPushButton::clicked, this, &TfrmPPCSync::reject);

  m_progress = new TzqTBXProgressBar(this);
  m_progress->setObjectName(QStringLiteral("PB"));
  m_progress->SetShowPosText(true);
  m_progress->SetPercentage(true);
  m_progress->hide();

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_get);
  buttons->addWidget(m_synchronize);
  buttons->addWidget(m_options);
  buttons->addStretch();
  buttons->addWidget(m_close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_grid, 1);
  layout->addWidget(m_progress);
  layout->addLayout(buttons);
  resize(463, 325);
  setMinimumSize(minimumSizeHint().expandedTo(QSize(360, 240)));

  m_tasks->OnConnectError = [this] { ShowError(QStringLiteral("Error connecting to Pocket PC")); };
  // A run that announces 0 steps still gets a maximum of 1, so the bar's range is never empty.
  m_sync->OnStart = [this](int steps) {
    m_progress->SetMax(std::max(steps, 1));
    m_progress->SetPosition(0);
  };
  m_sync->OnStep = [this] { return StepProgress(); };
  CenterOnMainWindow(*this);
}

TfrmPPCSync::~TfrmPPCSync() {
  // The view and its model go before the pairs they show.
  delete m_grid;
  // As children of the dialog, both would otherwise be deleted by the base class destructor, after
  // m_sync and its pairs are gone. Deleting a child by hand also takes it off the parent's list,
  // so it is not deleted twice.
  delete m_model;
}

void TfrmPPCSync::ShowError(const QString& text) { MessageDlg(text, TMsgDlgType::mtError, TMsgDlgBtn::mbOK); }

// Events are processed before the flag is read, so a press of Cancel that was waiting takes effect
// in this very step. The result true means that the user has cancelled.
bool TfrmPPCSync::StepProgress() {
  m_progress->SetPosition(m_progress->Position() + 1);
  QApplication::processEvents();
  return m_cancelled;
}

// The Get button is left alone because it serves as Cancel during a scan. The enabled state of
// m_close is more than looks: closeEvent and reject read it to decide whether the dialog may
// close.
void TfrmPPCSync::SetBusy(bool busy, const QString& caption) {
  m_progress->SetPosTextPrefix(caption + QLatin1Char(' '));
  m_progress->setVisible(busy);
  m_close->setEnabled(!busy);
  m_synchronize->setEnabled(!busy);
  m_options->setEnabled(!busy);
}

// During a scan this runs nested inside Scan(), from the event processing in StepProgress. It just
// sets the flag and returns, so that the outer scan can unwind by itself.
void TfrmPPCSync::btnGetClick() {
  if (m_scanning) {
    m_cancelled = true;
    return;
  }
  Scan();
}

void TfrmPPCSync::Scan() {
  // Without this reset, a scan that follows a cancelled one would report itself cancelled at its
  // first step.
  m_cancelled = false;
  m_scanning = true;
  // The old pairs leave the list and the grid before the scan, so no outdated rows can be seen or
  // changed while events are processed.
  m_sync->Pairs().clear();
  m_model->Refresh();
  SetBusy(true, QStringLiteral("Getting to-do items..."));
  m_get->setText(QStringLiteral("&Cancel"));
  try {
    m_sync->Scan(*m_tasks);
  } catch (const std::exception&) {
    // Pairs read before the failure are dropped, so that half a list cannot be synchronised.
    m_sync->Pairs().clear();
    ShowError(QStringLiteral("Error while connecting to PocketPC"));
  }
  m_scanning = false;
  m_get->setText(QStringLiteral("&Get"));
  SetBusy(false, QString());
  m_model->Refresh();
  // This also makes the row current, so Space works at once without a click in the grid.
  if (m_model->rowCount() > 0) m_grid->selectRow(0);
}

void TfrmPPCSync::btnSyncClick() {
  if (m_sync->Pairs().empty()) return;
  SetBusy(true, QStringLiteral("Synchronizing..."));
  bool synchronized = false;
  QString error;
  try {
    synchronized = m_sync->Synchronize(*m_tasks);
  } catch (const std::exception& failure) {
    error = QString::fromUtf8(failure.what());
  }
  SetBusy(false, QString());
  // A run that returns false without an exception leaves the pairs on show. An exception goes on
  // below like a success, because tasks may already have been copied before it, and both the main
  // window and the list have to be loaded anew.
  if (!synchronized && error.isEmpty()) return;
  // The window's refresh loads the items afresh: the pairs' tasks go first.
  m_sync->Pairs().clear();
  m_model->Refresh();
  // The callback is optional, and calling an empty std::function would throw.
  if (OnRefresh) OnRefresh();
  if (!error.isEmpty()) ShowError(error);
  Scan();
}

// Space steps the action of the current row and is consumed here; other keys and events take the
// normal way.
bool TfrmPPCSync::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && m_grid->currentIndex().isValid()) {
    m_model->CycleAction(m_grid->currentIndex().row());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The close box arrives here, while Escape and the Close button arrive in reject(). Both test the
// same button state, so a busy dialog stays open either way.
void TfrmPPCSync::closeEvent(QCloseEvent* event) {
  if (!m_close->isEnabled()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmPPCSync::reject() {
  if (m_close->isEnabled()) QDialog::reject();
}

// The callback is set before exec(), which blocks until the dialog closes, so the borrowed lists
// need to live just as long as this call.
void ShowHandheldSync(TAppointmentList& lookupList, TAppointmentList& scanList, std::function<void()> refresh) {
  TfrmPPCSync dialog(lookupList, scanList, GetSettingsFolder() + kHandheldSyncStateFile);
  dialog.OnRefresh = std::move(refresh);
  dialog.exec();
}

}  // namespace zelvane
