// ui/main/backup_commands.cpp
#include "ui/main/backup_commands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "data/dm/data_module.h"
#include "data/texts/localized_texts.h"
#include "engine/sql/components/database.h"
#include "ui/dialogs/backup_dialog.h"
#include "ui/dialogs/data_file_password.h"

namespace zelvane {
namespace {

// Built on the first call and kept for the rest of the run, so the menu and the command read one
// table. Keys are an object name, a dot and the property, which MenuOf relies on.
TLocalizedTexts& BackupCommandTexts() {
  static TLocalizedTexts texts(QStringLiteral("siLangBackupCommands"),
                               {
                                   {"ToolsMenu.Caption", "&Tools"},
                                   {"AChangePassword.Caption", "Change &Password..."},
                                   {"AChangePassword.Hint", "Protect the data file with a password, or change it"},
                               });
  return texts;
}

// Looks the menu up by object name below the menu bar and adds it when absent. Naming the new menu
// lets a later call find it instead of adding a second one. The table needs a matching caption
// key: "ToolsMenu" reads "ToolsMenu.Caption".
QMenu* MenuOf(QMainWindow& window, const char* name) {
  if (auto* menu = window.menuBar()->findChild<QMenu*>(QLatin1String(name))) return menu;
  QMenu* menu = window.menuBar()->addMenu(BackupCommandTexts().Text(QLatin1String(name) + QStringLiteral(".Caption")));
  menu->setObjectName(QLatin1String(name));
  return menu;
}

// The tests run left to right, so neither pointer is followed while null.
bool DataFileOpen() { return DM != nullptr && DM->DB != nullptr && DM->DB->Connected(); }

}  // namespace

TBackupCommands::TBackupCommands(QMainWindow& window)
    : QObject(&window), AChangePassword(new QAction(&window)) {
  setObjectName(QStringLiteral("BackupCommands"));
  AChangePassword->setObjectName(QStringLiteral("AChangePassword"));
  // Checked again here because the enabled state is refreshed only when the menu opens or the
  // texts change, and the file may have been closed since then.
  connect(AChangePassword, &QAction::triggered, this, [] {
    if (DataFileOpen()) ChangeDataFilePassword(*DM);
  });
  // Backups and password changes take the data module's exclusive access.
  SetBackupExclusiveAccess({[](const QString& reason, int timeoutSeconds) {
                              // Without a data module the request is refused, just as when the
                              // lock is not granted.
                              return DM != nullptr && DM->RequestExclusiveLock(reason, timeoutSeconds);
                            },
                            [] {
                              if (DM != nullptr) DM->ReleaseExclusiveLock(true);
                            },
                            QString()});
  QMenu* toolsMenu = MenuOf(window, "ToolsMenu");
  // Adding the command does not hand it to the menu; it stays the window's child.
  toolsMenu->addAction(AChangePassword);
  // The menu knows when it opens whether a file is open.
  connect(toolsMenu, &QMenu::aboutToShow, this, [this] { UpdateEnabled(); });
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  // The action was created without text, so this call gives it its first caption.
  UpdateStrings();
}

void TBackupCommands::UpdateEnabled() {
  AChangePassword->setEnabled(DataFileOpen());
}

void TBackupCommands::UpdateStrings() {
  TLocalizedTexts& texts = BackupCommandTexts();
  AChangePassword->setText(texts.Text(QStringLiteral("AChangePassword.Caption")));
  AChangePassword->setStatusTip(texts.Text(QStringLiteral("AChangePassword.Hint")));
}

}  // namespace zelvane
