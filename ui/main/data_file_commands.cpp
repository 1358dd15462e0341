// The main window's data-file commands: new, open, save, save as, the
// database shortcuts Ctrl+F1 .. Ctrl+F12, the folder commands, the due
// backup, and the project and assignee names kept in the settings.
//
// A file another program (or another organiser) has open is never replaced
// under it: "New Database" and "Save as" onto such a file are refused with
// a message, as are both onto the file this window has open. A replaced
// file changes in one rename, so it is whole before and after; "Save as"
// copies into a temporary file beside the target first, and a failed copy
// is reported with the system's reason while the current file stays open.
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cmath>

#include "data/datafile/fallback_chain.h"
#include "data/datafile/file_copy.h"
#include "data/dm/data_module.h"
#include "data/shared/clock.h"
#include "data/shared/folders.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/table.h"
#include "exchange/backup/backup_folder_column.h"
#include "platform/data_access/field.h"
#include "platform/exception.h"
#include "platform/file_replace.h"
#include "platform/file_system.h"
#include "platform/win_error.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/data_file_dialogs.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {

namespace {

QString SamePathForm(const QString& fileName) { return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()); }

std::string Native(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

// Refuses (with the reason as the error's text) a target that some handle
// has open.
void CheckNotInUse(const QString& fileName) {
  if (FileIsInUse(fileName)) {
    throw platform::Exception(MainWindowTexts().Text(QStringLiteral("strFileInUse")).arg(fileName).toStdString());
  }
}

QString FileError(const QString& headKey, const QString& fileName, std::uint32_t error) {
  return MainWindowTexts().Text(headKey).arg(fileName) + QLatin1Char('\n') + FileErrorText(error);
}

}  // namespace

QString TfrmZLVMain::CurrentDataFile() const {
  const QString lastDB = RC.Values().GetString(QStringLiteral("LastDB"));
  return lastDB.isEmpty() ? DefaultDataFileName(GetDefaultDataFolder()) : lastDB;
}

// --- New, open, save --------------------------------------------------------------

QString TfrmZLVMain::ChooseAndCreateNewFile() {
  const QString folder = GetDefaultDataFolder();
  const QString defaultFile = DefaultDataFileName(folder);
  const QString proposed = QFileInfo::exists(defaultFile) ? folder + QStringLiteral("*.zlv") : defaultFile;
  const QString chosen = ChooseDataFileToSave(this, MainWindowTexts().Text(422), proposed);
  if (chosen.isEmpty()) return {};
  CheckNotInUse(chosen);
  QDir().mkpath(QFileInfo(chosen).absolutePath());
  if (!QFileInfo::exists(chosen)) {
    DM->CreateDataFile(chosen);
    DM->DB->Close();
    return chosen;
  }
  // The user agreed to replace the file: the new one is made beside it and
  // takes its name in one step, so a failure leaves the old file whole.
  const QString made = CopyTempName(chosen);
  if (QFileInfo::exists(made)) {
    CheckNotInUse(made);
    platform::DeleteFile(Native(made));
  }
  DM->CreateDataFile(made);
  DM->DB->Close();
  if (const std::uint32_t error = platform::ReplaceFileSynced(Native(made), Native(chosen))) {
    platform::DeleteFile(Native(made));
    throw platform::Exception(FileError(QStringLiteral("strCreateFailed"), chosen, error).toStdString());
  }
  return chosen;
}

void TfrmZLVMain::NewDatabase() {
  SaveAll();
  const QString previous = m_dataFileName;
  QString created;
  try {
    created = ChooseAndCreateNewFile();
  } catch (...) {
    // Making a file closes the one open before: it comes back.
    if (!previous.isEmpty() && !DM->DB->Connected()) TryLoad(previous);
    throw;
  }
  if (created.isEmpty()) return;
  if (TryLoad(created)) return;
  if (!previous.isEmpty() && TryLoad(previous)) return;
  FallBackAfterFailure(created, previous);
}

QString TfrmZLVMain::ChooseDataFileToOpenHere() { return ChooseDataFileToOpen(this, MainWindowTexts().Text(426)); }

void TfrmZLVMain::OpenDatabase() {
  const QString chosen = ChooseDataFileToOpenHere();
  if (!chosen.isEmpty()) OpenDataFile(chosen);
}

void TfrmZLVMain::SaveDatabase() {
  MRUList.Add(CurrentDataFile());
  FillRecentDatabasesMenu();
  SaveAll();
}

void TfrmZLVMain::SaveDatabaseAs() {
  const QString current = CurrentDataFile();
  const QString chosen = ChooseDataFileToSave(this, MainWindowTexts().Text(426), current);
  if (chosen.isEmpty() || SamePathForm(chosen) == SamePathForm(current)) return;
  CheckNotInUse(chosen);
  SaveAll();
  for (;;) {
    if (DM->RequestExclusiveLock(MainWindowTexts().Text(430), 10)) {
      std::uint32_t error = platform::kErrorSuccess;
      try {
        DM->WorkOnClosedFile(TDM::TClosedFileUse::ReadThroughGuard, [&](platform::TFileHandle* guard) {
          error = guard != nullptr ? CopyFileReplacing(*guard, chosen) : CopyFileReplacing(current, chosen);
        });
      } catch (...) {
        DM->ReleaseExclusiveLock(true);
        throw;
      }
      // The current file is open again either way.
      DM->ReleaseExclusiveLock(true);
      if (error != platform::kErrorSuccess) {
        MessageDlg(FileError(QStringLiteral("strCopyFailed"), chosen, error), TMsgDlgType::mtError,
                   TMsgDlgBtn::mbOK);
        return;
      }
      OpenDataFile(chosen);
      return;
    }
    if (MessageDlg(DM->strErrExclusive, TMsgDlgType::mtError, TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbRetry) !=
        mrRetry) {
      return;
    }
  }
}

void TfrmZLVMain::OpenRecentFile(int index) {
  if (index < 0 || index >= MRUList.Items().size()) return;
  OpenDataFile(MRUList.Items()[index]);
}

void TfrmZLVMain::OpenDatabaseShortcut(int number) {
  QString fileName = RC.Values().GetString(QStringLiteral("CtrlF%1").arg(number)).trimmed();
  if (fileName.isEmpty()) return;
  if (fileName.size() >= 2 && fileName.startsWith(QLatin1Char('"')) && fileName.endsWith(QLatin1Char('"'))) {
    fileName = fileName.mid(1, fileName.size() - 2);
  }
  OpenDataFile(fileName);
}

// --- Folders ------------------------------------------------------------------------

void TfrmZLVMain::OpenFolder(int tag) {
  QString folder;
  switch (tag) {
    case 1:
      folder = QFileInfo(CurrentDataFile()).absolutePath();
      break;
    case 2:
      folder = GetSettingsFolder();
      break;
    case 3: {
      if (!DM->DB->Connected()) return;
      vsx::TVSXTable& system = *DM->T_System;
      if (!system.Active()) system.Open();
      if (system.IsEmpty()) return;
      const QString backups = BackupFolderFromColumn(*system.FieldByName("BackupPath"));
      if (backups.isEmpty() || !QFileInfo(backups).isDir()) {
        MessageDlg(MainWindowTexts().Text(525), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
        return;
      }
      folder = backups;
      break;
    }
    case 4:
      folder = GetErrorLogFolder();
      break;
    default:
      return;
  }
  if (folder.isEmpty()) return;
  if (FolderOpener) {
    FolderOpener(folder);
  } else {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  }
}

// --- The due backup, the name lists ---------------------------------------------------

bool TfrmZLVMain::BackupIsDue() {
  vsx::TVSXTable& system = *DM->T_System;
  if (!system.Active()) system.Open();
  if (system.IsEmpty()) return false;
  const int days = system.FieldByName("BackupDays")->GetAsInteger();
  const double lastBackup = system.FieldByName("LastBackup")->GetAsDateTime();
  return days != 0 && ClockToday() >= std::trunc(lastBackup + days);
}

void TfrmZLVMain::BackupIfDue() {
  if (DM == nullptr || !DM->DB->Connected() || !DM->T_System->Active()) return;
  if (BackupIsDue() && !ShowBackupDialog(true, true)) SkipBackupRetry = true;
}

void TfrmZLVMain::SaveProjectAndAssigneeLists() {
  RC.Values().SetValue(QStringLiteral("Projects"), ProjectList.join(QLatin1Char(';')));
  RC.Values().SetValue(QStringLiteral("Assignees"), AssigneeList.join(QLatin1Char(';')));
}

}  // namespace zelvane
