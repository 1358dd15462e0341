// Closing the main window: the close question (FormCloseQuery, setting
// "CloseAction"), the shut-down sequence (SaveAndShutDown), the exit
// command, ending without a question (CloseDatabaseAndTerminate) and the
// automatic deletion of old items that the shut-down runs.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>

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

void TfrmZLVMain::EndWithoutQuestion() {
  CloseFlags.ForceExit = true;
  CloseFlags.SkipExitConfirmation = true;
  m_endRequested = true;
  // Ends every loop running now, the main loop included, and makes any loop
  // opened before the main block regains control return at once (until the
  // main loop runs again, which it then does not).
  QApplication::exit(0);
  // Open dialogs and menus go away as if cancelled, rather than stay on
  // screen until their caller lets them go.
  for (int i = 0; i < 32 && QApplication::activePopupWidget() != nullptr; ++i)
    QApplication::activePopupWidget()->close();
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible() && dialog->isModal())
      dialog->reject();
  }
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
