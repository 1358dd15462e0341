// exchange/backup/backup_run.h
// One backup run over the data module: the file the database component has
// open is zipped into the backup folder while the database is closed, and
// the system row records the run only once the archive is complete.
//
//  * DefaultBackupFolder: the default data folder + "Zelvane Backups" (the
//    caller passes the folder's name from its own text table).
//  * StoreBackupSettings: BackupPath and BackupDays of the system row,
//    posted (OK with a period of 0). The folder is kept in the column's
//    form (backup_folder_column.h).
//  * RunBackup: the folder (with missing parents) is created; the database
//    is closed, the archive written (backup_archive.h), then the database
//    reopened and every shared dataset refreshed, whatever happened (under
//    the exclusive lock the other instances stay out meanwhile:
//    TDM::WorkOnClosedFile); after a
//    complete archive the system row gets LastBackup = the run's moment,
//    BackupDays = days and, when rememberPath, BackupPath = folder. A failed
//    run changes none of them.
// Errors: EExchangeError when no data file is open, and when the folder
//  is to be remembered but its name does not fit the column (before
//  anything is closed or written, and before StoreBackupSettings edits the
//  row); platform::EOSError for
//  the folder and the archive (rethrown after the database is reopened);
//  the engine's errors of reopening.
// Threads: user-interface thread only.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

#include "exchange/backup/backup_archive.h"

namespace zelvane {

class TDM;

struct TBackupRun {
  QString Folder;
  bool RememberPath = true;
  int Days = 0;
};

QString DefaultBackupFolder(const QString& folderName);
void StoreBackupSettings(TDM& dm, const QString& folder, int days);
// Returns the archive's full path.
QString RunBackup(TDM& dm, const TBackupRun& run, const std::function<QDateTime()>& clock,
                  const TBackupProgress& progress = {});

}  // namespace zelvane
