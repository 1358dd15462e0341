// exchange/backup/backup_run.cpp
#include "exchange/backup/backup_run.h"

#include <QDir>
#include <QFile>
#include <cerrno>

#include "data/dm/data_module.h"
#include "data/shared/date_serial.h"
#include "data/shared/folders.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/table.h"
#include "exchange/backup/backup_folder_column.h"
#include "exchange/exchange_error.h"
#include "platform/data_access/field.h"
#include "platform/exception.h"
#include "platform/win_error.h"

namespace zelvane {

namespace {

void EditSystemRow(TDM& dm) {
  if (!dm.T_System->Active()) dm.T_System->Open();
  dm.T_System->Edit();
}

}  // namespace

QString DefaultBackupFolder(const QString& folderName) {
  return QDir(GetDefaultDataFolder()).filePath(folderName);
}

void StoreBackupSettings(TDM& dm, const QString& folder, int days) {
  if (!dm.T_System->Active()) dm.T_System->Open();
  CheckBackupFolderColumn(*dm.T_System->FieldByName("BackupPath"), folder);
  EditSystemRow(dm);
  SetBackupFolderColumn(*dm.T_System->FieldByName("BackupPath"), folder);
  dm.T_System->FieldByName("BackupDays")->SetAsInteger(days);
  dm.T_System->Post();
}

QString RunBackup(TDM& dm, const TBackupRun& run, const std::function<QDateTime()>& clock,
                  const TBackupProgress& progress) {
  // The file the database has open, not the one a setting names: they differ
  // while the start-up's fall-backs run.
  const QString dataFile = QFile::decodeName(QByteArray::fromStdString(dm.DB->DatabaseFileName()));
  if (!dm.DB->Connected() || dataFile.isEmpty()) throw EExchangeError("No data file is open");
  const QDateTime moment = clock();
  // Refused now rather than after the archive, when the run could no longer
  // be recorded.
  if (run.RememberPath) {
    if (!dm.T_System->Active()) dm.T_System->Open();
    CheckBackupFolderColumn(*dm.T_System->FieldByName("BackupPath"), run.Folder);
  }
  if (!QDir().mkpath(run.Folder))
    throw platform::EOSError(platform::WinErrorFromErrno(errno != 0 ? errno : EACCES),
                             ("Cannot create folder \"" + run.Folder + "\"").toStdString());

  QString archive;
  try {
    // The archive reads the file with QFile, which share modes do not stop.
    dm.WorkOnClosedFile(TDM::TClosedFileUse::ReadThroughGuard, [&](platform::TFileHandle*) {
      archive = WriteBackupArchive(dataFile, run.Folder, clock, progress);
    });
  } catch (...) {
    dm.RefreshAllDatasets();
    throw;
  }
  dm.RefreshAllDatasets();

  EditSystemRow(dm);
  if (run.RememberPath) SetBackupFolderColumn(*dm.T_System->FieldByName("BackupPath"), run.Folder);
  dm.T_System->FieldByName("BackupDays")->SetAsInteger(run.Days);
  dm.T_System->FieldByName("LastBackup")->SetAsDateTime(DateTimeToSerial(moment));
  dm.T_System->Post();
  return archive;
}

}  // namespace zelvane
