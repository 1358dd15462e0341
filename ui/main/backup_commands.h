// ui/main/backup_commands.h
// TBackupCommands: the main window's backup and password commands.
//  * ABackup "&Backup..." in the File menu (before its last separator, like
//    the print commands): the backup dialog, not automatic, taking
//    exclusive access (ShowBackupDialog, ui/dialogs/backup_dialog.h);
//  * AChangePassword "Change &Password..." in the Tools menu (the menu named
//    "ToolsMenu", made when the window has none): the data file's password
//    (ChangeDataFilePassword, ui/dialogs/data_file_password.h).
// Both are disabled while no data file is open. The automatic backup at
// start-up and shut-down and before an import call ShowBackupDialog
// themselves.
// Captions come from the table "siLangBackupCommands" and follow the
// language.
// Ownership: a child of the window. Threads: user-interface thread only.
#pragma once

#include <QObject>

#include "data/texts/language_manager.h"

class QAction;
class QMainWindow;

namespace zelvane {

class TBackupCommands : public QObject {
 public:
  explicit TBackupCommands(QMainWindow& window);

  QAction* ABackup;
  QAction* AChangePassword;

  void UpdateStrings();

 private:
  void UpdateEnabled();

  TLanguageObserverLink m_languageLink;
};

}  // namespace zelvane
