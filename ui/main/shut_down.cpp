// Closing the main window: the close question (FormCloseQuery, setting
// "CloseAction"), the shut-down sequence (SaveAndShutDown), the exit
// command, ending without a question (CloseDatabaseAndTerminate) and the
// automatic deletion of old items that the shut-down runs.
#include <QApplication>
#include <QCloseEvent>

#include "data/datafile/auto_delete.h"
#include "data/dm/data_module.h"
#include "data/shared/clock.h"
#include "engine/sql/components/database.h"
#include "ui/controls/theme_registry.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"

namespace zelvane {

void TfrmZLVMain::FormCloseQuery(bool& canClose) {
  canClose = false;
  switch (DecideClose(CloseFlags, [this] { RunCommand([this] { BackupIfDue(); }); })) {
    case TCloseVerdict::Exit:
      canClose = true;
      return;
    case TCloseVerdict::HideToTray:
      HideToSystray();
      return;
    case TCloseVerdict::StayOpen:
      return;
  }
}

void TfrmZLVMain::closeEvent(QCloseEvent* event) {
  if (m_shutDown || m_terminated || !m_created) {
    event->accept();
    return;
  }
  bool canClose = false;
  FormCloseQuery(canClose);
  if (!canClose) {
    event->ignore();
    return;
  }
  // FormClose.
  SaveAndShutDown();
  event->accept();
}

void TfrmZLVMain::Exit() {
  CloseFlags.ForceExit = true;
  close();
}

void TfrmZLVMain::AutoDeleteOldItems() {
  if (DM == nullptr || !DM->DB->Connected()) return;
  m_alarmQueue->Clear();
  m_panes->DataFileClosing();
  ::zelvane::AutoDeleteOldItems(Appointments(), QuickNotes(), TAutoDeleteRules::FromSettings(RC.Values()),
                                ClockToday());
  m_panes->DataFileLoaded();
  UpdateStatusBar();
}

void TfrmZLVMain::SaveAndShutDown() {
  if (m_terminated) return;
  // 1.
  StoreThemeSetting();
  // 2.
  RunCommand([this] { AutoDeleteOldItems(); });
  // 3. Whatever fails on the way, the hook and the plug-ins are freed.
  RunCommand([this] {
    struct TFreeAtEnd {
      TfrmZLVMain& window;
      ~TFreeAtEnd() {
        window.UnloadKeyboardHook();
        window.UnloadPlugins();
      }
    } freeAtEnd{*this};
    SavePanesForExit();
    SaveAll();
    SaveMRUList();
    RemoveTrayIcon();
    if (DM != nullptr) {
      DM->StopLockWork();
      DM->DB->Close();
    }
  });
  m_shutDown = true;
}

void TfrmZLVMain::CloseDatabaseAndTerminate() {
  RunCommand([] {
    if (DM == nullptr) return;
    DM->StopLockWork();
    DM->DB->Close();
  });
  RemoveTrayIcon();
  m_terminated = true;
  m_shutDown = true;
  // Ends the message loop when it runs; during the creation FormCreate
  // returns false instead and the main block ends (an exit asked for then
  // would also end every modal loop opened later in the process).
  if (m_created) QApplication::exit(0);
}

}  // namespace zelvane
