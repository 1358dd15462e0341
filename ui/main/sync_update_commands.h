// ui/main/sync_update_commands.h
// TSyncUpdateCommands: the main window's commands that speak to other
// programs, in its Tools menu after a separator:
//  * APPCSync "Synchronize to &Pocket PC": the handheld synchronisation
//    dialog over the window's Appointments (ui/dialogs/handheld/ppc_sync.h),
//    the window refreshed after a synchronisation;
//  * ASyncOutlook "Synchronize with &Outlook ": the sync options
//    ("sync.ini" in the settings folder) and the mail-suite import
//    (ui/dialogs/sync/sync_options.h, exchange/mailsuite/);
//  * ACheckForUpdates "Check For &Updates": the update check, not silent
//    (ui/dialogs/update/check_updates.h).
// Made with the window, it binds the handheld bridge library
// (exchange/handheld/rapi_library.h). The window's ShowCheckForUpdates is
// here too: the silent daily check runs in the background, the window's
// child, and shows nothing unless a newer version is offered.
// Ownership: a child of the window. Threads: user-interface thread only.
#pragma once

#include <QObject>

class QAction;

namespace zelvane {

class TfrmZLVMain;

class TSyncUpdateCommands : public QObject {
 public:
  explicit TSyncUpdateCommands(TfrmZLVMain& window);

  QAction* APPCSync;
  QAction* ASyncOutlook;
  QAction* ACheckForUpdates;

 private:
  TfrmZLVMain& m_window;
};

}  // namespace zelvane
