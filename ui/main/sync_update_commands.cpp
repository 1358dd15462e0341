#include "ui/main/sync_update_commands.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include "exchange/handheld/rapi_library.h"
#include "ui/dialogs/handheld/ppc_sync.h"
#include "ui/dialogs/sync/sync_options.h"
#include "ui/dialogs/update/check_updates.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"

namespace zelvane {

TSyncUpdateCommands::TSyncUpdateCommands(TfrmZLVMain& window)
    : QObject(&window),
      APPCSync(new QAction(QStringLiteral("Synchronize to &Pocket PC"), &window)),
      ASyncOutlook(new QAction(QStringLiteral("Synchronize with &Outlook "), &window)),
      ACheckForUpdates(new QAction(QStringLiteral("Check For &Updates"), &window)),
      m_window(window) {
  setObjectName(QStringLiteral("SyncUpdateCommands"));
  // The handheld bridge is bound once, as the program starts; without it the
  // handheld command fails to connect, and nothing is said now.
  LoadRapiLibraries();
  APPCSync->setObjectName(QStringLiteral("APPCSync"));
  ASyncOutlook->setObjectName(QStringLiteral("ASyncOutlook"));
  ACheckForUpdates->setObjectName(QStringLiteral("ACheckForUpdates"));
  connect(APPCSync, &QAction::triggered, this, [this] {
    RunCommand([this] { ShowHandheldSync(m_window.Appointments(), m_window.Appointments(), [this] { m_window.ARefresh(); }); });
  });
  connect(ASyncOutlook, &QAction::triggered, this, [this] {
    RunCommand([this] { RunSyncOutlookCommand(m_window.Appointments(), [this] { m_window.ARefresh(); }); });
  });
  connect(ACheckForUpdates, &QAction::triggered, this,
          [this] { RunCommand([this] { m_window.ShowCheckForUpdates(false); }); });
  window.ToolsMenu->addSeparator();
  window.ToolsMenu->addActions({APPCSync, ASyncOutlook, ACheckForUpdates});
}

// The update check, manual or silent, with the window's part in it: the
// notification-area icon, the shut-down before the package is opened, and
// the way back when the desktop cannot open it. One check at a time: the
// running one is the window's child.
void TfrmZLVMain::ShowCheckForUpdates(bool silent) {
  if (auto* running = findChild<TfrmCheckUpdates*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (silent) return;
    if (running->isVisible()) {
      running->raise();
      running->activateWindow();
      return;
    }
    // A silent check still reading gives way to the one asked for.
    delete running;
  }
  TfrmCheckUpdates::THooks hooks;
  hooks.RemoveTrayIcon = [this] { RemoveTrayIcon(); };
  hooks.AddTrayIcon = [this] { SetUpTrayIcon(); };
  hooks.SaveAndShutDown = [this] { SaveAndShutDown(); };
  hooks.ReopenDataFile = [this] {
    m_shutDown = false;
    OpenDataFile(CurrentDataFile());
    LoadPlugins();
    LoadKeyboardHook();
  };
  hooks.CloseDatabaseAndTerminate = [this] { CloseDatabaseAndTerminate(); };
  hooks.OpenFile = [](const QString& fileName) { return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); };
  if (silent) {
    StartSilentUpdateCheck(ProgramUpdateConfig(), std::move(hooks), this);
  } else {
    ::zelvane::ShowCheckForUpdates(ProgramUpdateConfig(), std::move(hooks), this);
  }
}

}  // namespace zelvane
