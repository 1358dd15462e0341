// ui/main/backup_commands.cpp
#include "ui/main/backup_commands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "data/dm/data_module.h"
#include "data/texts/localized_texts.h"
#include "ui/main/menu_places.h"
#include "engine/sql/components/database.h"
#include "ui/dialogs/backup_dialog.h"
#include "ui/dialogs/data_file_password.h"

namespace zelvane {
namespace {

TLocalizedTexts& BackupCommandTexts() {
  static TLocalizedTexts texts(QStringLiteral("siLangBackupCommands"),
                               {
                                   {"FileMenu.Caption", "&File"},
                                   {"ToolsMenu.Caption", "&Tools"},
                                   {"ABackup.Caption", "&Backup..."},
                                   {"ABackup.Hint", "Back up the data file into a zip archive"},
                                   {"AChangePassword.Caption", "Change &Password..."},
                                   {"AChangePassword.Hint", "Protect the data file with a password, or change it"},
                               });
  return texts;
}

QMenu* MenuOf(QMainWindow& window, const char* name) {
  if (auto* menu = window.menuBar()->findChild<QMenu*>(QLatin1String(name))) return menu;
  QMenu* menu = window.menuBar()->addMenu(BackupCommandTexts().Text(QLatin1String(name) + QStringLiteral(".Caption")));
  menu->setObjectName(QLatin1String(name));
  return menu;
}

bool DataFileOpen() { return DM != nullptr && DM->DB != nullptr && DM->DB->Connected(); }

}  // namespace

TBackupCommands::TBackupCommands(QMainWindow& window)
    : QObject(&window), ABackup(new QAction(&window)), AChangePassword(new QAction(&window)) {
  setObjectName(QStringLiteral("BackupCommands"));
  ABackup->setObjectName(QStringLiteral("ABackup"));
  AChangePassword->setObjectName(QStringLiteral("AChangePassword"));
  connect(ABackup, &QAction::triggered, this, [] {
    if (DataFileOpen()) ShowBackupDialog(false, true);
  });
  connect(AChangePassword, &QAction::triggered, this, [] {
    if (DataFileOpen()) ChangeDataFilePassword(*DM);
  });
  // Backups and password changes take the data module's exclusive access.
  SetBackupExclusiveAccess({[](const QString& reason, int timeoutSeconds) {
                              return DM != nullptr && DM->RequestExclusiveLock(reason, timeoutSeconds);
                            },
                            [] {
                              if (DM != nullptr) DM->ReleaseExclusiveLock(true);
                            },
                            QString()});
  QMenu* fileMenu = MenuOf(window, "FileMenu");
  fileMenu->insertAction(LastSeparator(*fileMenu), ABackup);
  QMenu* toolsMenu = MenuOf(window, "ToolsMenu");
  toolsMenu->addAction(AChangePassword);
  // The menus know when they open whether a file is open.
  for (QMenu* menu : {fileMenu, toolsMenu}) connect(menu, &QMenu::aboutToShow, this, [this] { UpdateEnabled(); });
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
}

void TBackupCommands::UpdateEnabled() {
  ABackup->setEnabled(DataFileOpen());
  AChangePassword->setEnabled(DataFileOpen());
}

void TBackupCommands::UpdateStrings() {
  TLocalizedTexts& texts = BackupCommandTexts();
  ABackup->setText(texts.Text(QStringLiteral("ABackup.Caption")));
  ABackup->setStatusTip(texts.Text(QStringLiteral("ABackup.Hint")));
  AChangePassword->setText(texts.Text(QStringLiteral("AChangePassword.Caption")));
  AChangePassword->setStatusTip(texts.Text(QStringLiteral("AChangePassword.Hint")));
}

}  // namespace zelvane
