// TfrmZLVMain::ARepair, "Compact and Repair": with the data file held alone
// (the exclusive-lock protocol), three steps under the progress window:
//  1. the file is repaired (the engine's repair copies every table into a
//     new file that takes the old one's place);
//  2. the manual order of tasks is written afresh: TaskOrder 100, 200... by
//     list position, scheduled items leaving gaps (task_order.h);
//  3. the file is compacted.
// A repair that fails shows the reason it gives and skips steps 2 and 3:
// the file is left as it was. Whatever happens, the lock is released and
// the file loaded again at the end.
#include <QStringList>

#include "data/datafile/task_order.h"
#include "data/dm/data_module.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "platform/exception.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {

void TfrmZLVMain::ARepair() {
  // 1, 2.
  SaveNodeStates();
  DM->LockExclusivelyOrAbort(MainWindowTexts().Text(627));
  // 3. The final part: release, load again, close the progress window.
  struct TFinally {
    TfrmZLVMain& window;
    ~TFinally() {
      RunCommand([this] {
        // The load reopens every dataset: the release need not.
        DM->ReleaseExclusiveLock(false);
        window.LoadDataFile();
        window.LoadNodeStates();
      });
      CloseProgressDialog();
    }
  } finally{*this};
  // 3.1
  ShowBackupDialog(true, false);
  // 3.2
  ClearTaskTree();
  m_alarmQueue->Clear();
  m_panes->DataFileClosing();
  // 3.3
  ShowProgressDialog(MainWindowTexts().Text(628), QString(), 100, false);
  // 3.4 The repair opens the file itself; the others stay out meanwhile.
  std::string log;
  bool repaired = false;
  DM->WorkOnClosedFile(TDM::TClosedFileUse::OpenedByWork,
                       [&](platform::TFileHandle*) { repaired = DM->DB->RepairDatabase(log); });
  if (!repaired) {
    CloseProgressDialog();
    MessageDlg(MainWindowTexts().Text(QStringLiteral("strRepairFailed")) + QStringLiteral("\n\n") +
                   QString::fromStdString(log.empty() ? std::string("Unknown error") : log),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return;
  }
  // 3.5
  ::zelvane::SetProgressPosition(0);
  ::zelvane::SetProgressMessage(MainWindowTexts().Text(629));
  for (vsx::TVSXQuery* query : {DM->Q_Task, DM->Q_TaskContact, DM->Q_TaskCategory}) {
    if (!query->Active()) query->Open();
  }
  m_lists.Appointments.LoadFromDataset(*DM->Q_Task);
  SetProgressMax(m_lists.Appointments.Count());
  RenumberTaskOrder(*DM, m_lists.Appointments, [] { StepProgress(); });
  // 3.6
  SetProgressMax(100);
  ::zelvane::SetProgressPosition(0);
  DM->WorkOnClosedFile(TDM::TClosedFileUse::OpenedByWork, [](platform::TFileHandle*) { DM->DB->CompactDatabase(); });
}

}  // namespace zelvane
