// Files of the organiser's older, pre-database format:
//  * LoadLegacyDataFile / ConvertLegacyDataFile: an old data file opened by
//    LoadDataFile is read whole, moved aside to its ".v2" name and written
//    into a new data file of its own name in one transaction. A conversion
//    that fails leaves nothing behind: the new file is removed and the old
//    one put back under its name before the error goes on to OpenDataFile.
//    For files older than 2.0 the announced copy "Backup <name>" is taken
//    from the original bytes, before anything is converted.
//  * RestoreOldBackup ("Old Restore..."): a ".zbu" backup's tasks (parents
//    and links kept) and notes are written as new rows in one transaction;
//    answering No to keeping the existing data soft-deletes the current
//    items and notes in that same transaction, so they stay restorable.
//    With the old version's "Password" set, a backup of a newer version or
//    a damaged one, a clear message and nothing changed.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/datafile/file_copy.h"
#include "data/datafile/legacy_conversion.h"
#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "data/oldformat/legacy_file.h"
#include "data/oldformat/legacy_file_stream.h"
#include "engine/sql/components/database.h"
#include "platform/exception.h"
#include "platform/file_replace.h"
#include "platform/file_system.h"
#include "ui/controls/application.h"
#include "ui/controls/foreground_window.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/main/data_file_dialogs.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {

namespace {

// The password last typed for a scrambled old file, offered for the next.
QString LastLegacyPassword;

std::string Native(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

QString Text(int id) { return MainWindowTexts().Text(id); }

// Sets the stream's key for a scrambled file, asking for the password.
void AskLegacyKey(TMyFileStream& stream, const QString& fileName) {
  if (!stream.HasKey) return;
  if (frmZLVMain != nullptr) ForceForegroundWindow(*frmZLVMain);
  MessageDlg(Text(408).replace(QStringLiteral("%s"), fileName) + QLatin1Char('\n') + Text(409),
             TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
  QString typed = LastLegacyPassword;
  if (AskForPassword(typed)) LastLegacyPassword = typed;
  stream.SetKeyText(LastLegacyPassword);
}

// Writes items and notes inside one transaction of the data module's
// database, with the progress window's steps; rolls back on any error.
void WriteInTransaction(TAppointmentList& items, TNoteList& notes, double firstTaskOrder, bool deleteExisting) {
  DM->DB->StartTransaction();
  try {
    if (deleteExisting) SoftDeleteAllItems(*DM);
    TLegacyWriteProgress progress;
    progress.PartStarts = [](int part) { SetProgressMessage(Text(part == 1 ? 554 : 557)); };
    progress.Step = [] { StepProgress(); };
    WriteLegacyItems(*DM, items, notes, firstTaskOrder, progress);
    DM->DB->Commit(true);
  } catch (...) {
    DM->DB->Rollback();
    throw;
  }
}

}  // namespace

bool TfrmZLVMain::LoadLegacyDataFile(const QString& fileName) {
  std::unique_ptr<TMyFileStream> stream;
  try {
    stream = std::make_unique<TMyFileStream>(fileName, TMyFileStream::fmOpenRead | TMyFileStream::fmShareDenyWrite);
  } catch (const ELegacyFormatError&) {
    // Not readable as an old file: the database open reports what is wrong.
    return false;
  }
  AskLegacyKey(*stream, fileName);
  if (!IsLegacyDataFile(*stream)) return false;
  m_alarmQueue->Clear();
  m_lists.Appointments.Clear();
  m_lists.QuickNotes.Clear();
  LegacyFileBefore2 = false;
  ::zelvane::LoadLegacyDataFile(*stream, m_lists.Appointments, m_lists.QuickNotes, nullptr);
  stream.reset();
  if (LegacyFileBefore2) {
    // The copy the message announces is of the file as it is now.
    LegacyFileBefore2 = false;
    const QFileInfo info(fileName);
    const QString copyName = info.absolutePath() + QLatin1Char('/') + Text(419) + info.fileName();
    MessageDlg(Text(415).replace(QStringLiteral("%s"), info.fileName()) + QLatin1Char('\n') +
                   Text(416).replace(QStringLiteral("%s"), Text(419) + info.fileName()) + QStringLiteral("\n\n") +
                   Text(417) + QLatin1Char('\n') + Text(418),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
    if (const std::uint32_t error = CopyFileReplacing(fileName, copyName)) {
      throw platform::Exception((MainWindowTexts().Text(QStringLiteral("strCopyFailed")).arg(copyName) +
                                 QLatin1Char('\n') + FileErrorText(error))
                                    .toStdString());
    }
  }
  ConvertLegacyDataFile(fileName);
  return true;
}

void TfrmZLVMain::ConvertLegacyDataFile(const QString& fileName) {
  // 1, 2.
  const QString backupName = LegacyBackupName(fileName, [](const QString& name) { return QFileInfo::exists(name); });
  MessageDlg(QLatin1Char('"') + fileName + QStringLiteral("\"\n\n") + Text(549) + QLatin1Char('\n') + Text(550) +
                 QLatin1Char('\n') + backupName,
             TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
  // 3.
  DM->DB->Close();
  if (const std::uint32_t error = platform::RenameFileSynced(Native(fileName), Native(backupName))) {
    throw platform::Exception((Text(551) + FileErrorText(error)).toStdString());
  }
  // 4.
  ShowProgressDialog(Text(552), Text(553), m_lists.QuickNotes.Count() + 2 * m_lists.Appointments.Count(), false);
  try {
    // 5.
    DM->CreateDataFile(fileName);
    DM->DB->Close();
    DM->DB->SetDatabaseFileName(Native(fileName));
    DM->UpgradeDataFile();
    DM->RefreshAllDatasets();
    RequerySchedule();
    DM->SetControlsEnabled(false);
    // 6.
    try {
      WriteInTransaction(m_lists.Appointments, m_lists.QuickNotes, 0, false);
    } catch (...) {
      DM->SetControlsEnabled(true);
      throw;
    }
    DM->DB->Close();
    DM->DB->Open();
    CloseProgressDialog();
    DM->SetControlsEnabled(true);
  } catch (const std::exception& error) {
    // 7. The new file goes and the old one takes its name again.
    CloseProgressDialog();
    DM->DB->Close();
    m_alarmQueue->Clear();
    m_lists.Appointments.Clear();
    m_lists.QuickNotes.Clear();
    platform::DeleteFileSynced(Native(fileName));
    const bool restored = platform::RenameFileSynced(Native(backupName), Native(fileName)) == 0;
    const QString where = restored ? fileName : backupName;
    throw platform::Exception(
        (QString::fromUtf8(error.what()) + QStringLiteral("\n\n") +
         MainWindowTexts().Text(QStringLiteral("strConversionFailed")).arg(QDir::toNativeSeparators(where)))
            .toStdString());
  }
}

void TfrmZLVMain::RestoreOldBackup() {
  // 1, 2.
  MessageDlg(Text(360) + QLatin1Char('\n') + Text(361), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
  const QString fileName = ChooseOldBackup(this);
  if (fileName.isEmpty()) return;
  const bool keepExisting = MessageDlg(Text(362), TMsgDlgType::mtConfirmation,
                                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
  // 3.
  if (!RC.Values().GetString(QStringLiteral("Password")).isEmpty()) {
    MessageDlg(MainWindowTexts().Text(QStringLiteral("strRestorePassword")), TMsgDlgType::mtError,
               TMsgDlgBtn::mbOK);
    return;
  }
  TAppointmentList items;
  TNoteList notes;
  try {
    TMyFileStream stream(fileName, TMyFileStream::fmOpenRead | TMyFileStream::fmShareDenyWrite);
    AskLegacyKey(stream, fileName);
    LoadLegacyBackup(stream, items, notes, nullptr);
  } catch (const ELegacyFormatError&) {
    MessageDlg(MainWindowTexts().Text(QStringLiteral("strRestoreNotBackup")).arg(QDir::toNativeSeparators(fileName)),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return;
  }
  if (DM == nullptr || !DM->DB->Connected()) return;
  SaveAll();
  // The restored tasks follow the existing ones in the manual order.
  const double firstTaskOrder = keepExisting ? HighestTaskOrder(*DM) + 100 : 100;
  ShowProgressDialog(Text(552), QString(), notes.Count() + 2 * items.Count(), false);
  try {
    WriteInTransaction(items, notes, firstTaskOrder, !keepExisting);
  } catch (const std::exception& error) {
    CloseProgressDialog();
    MessageDlg(MainWindowTexts().Text(QStringLiteral("strRestoreFailed")) + QStringLiteral("\n\n") +
                   QString::fromUtf8(error.what()),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    ARefresh();
    return;
  }
  CloseProgressDialog();
  ARefresh();
  MessageDlg(Text(364), TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
}

}  // namespace zelvane
