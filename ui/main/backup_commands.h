// ui/main/backup_commands.h
// TBackupCommands: the main window's data-file password command and the
// exclusive access the backups and password changes take.
//  * AChangePassword "Change &Password..." in the Tools menu (the menu named
//    "ToolsMenu", made when the window has none): the data file's password
//    (ChangeDataFilePassword, ui/dialogs/data_file_password.h); disabled
//    while no data file is open.
//  * The backup dialog and the password change take the data module's
//    exclusive access (SetBackupExclusiveAccess, ui/dialogs/backup_dialog.h).
// The window's own "&Backup..." (ABackup) and the automatic backups reach
// the backup dialog through TfrmZLVMain::ShowBackupDialog.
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

  QAction* AChangePassword;

  void UpdateStrings();

 private:
  void UpdateEnabled();

  TLanguageObserverLink m_languageLink;
};

}  // namespace zelvane
