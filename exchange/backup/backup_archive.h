// exchange/backup/backup_archive.h
// The backup archive: a zip file holding one entry, the data file under its
// bare name, named after the data file and the moment of the run.
//
//  * BackupTimeStamp: "YYYY-MM-DD hhmmss" of a date-time (milliseconds
//    dropped).
//  * BackupArchiveName: the archive's file name (no folder) for a data file
//    backed up into folder: the data file's name without folder and
//    extension, a space and the stamp of now (clock); while that name plus
//    ".zip" exists in folder, a space, a new stamp, "_" and a counter from 1
//    are appended to the name so far; then ".zip".
//  * WriteBackupArchive: writes the archive without ever leaving a broken
//    one under a backup's name: the zip is written (zip64 when the file
//    passes 4 GiB, the entry's name flagged UTF-8) to a hidden temporary
//    name in the folder, synced, read back whole (one entry, its size and
//    CRC-32 against the data file's), and only then renamed to its final
//    name, never replacing a file: a name taken meanwhile gets the next
//    name of the clash rule. Progress reports whole percents (0-100) of the
//    data file zipped. On any failure the temporary file is removed and
//    platform::EOSError names the file and the step.
// Threads: any thread; the progress callback runs on the caller's.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

namespace zelvane {

QString BackupTimeStamp(const QDateTime& moment);
QString BackupArchiveName(const QString& folder, const QString& dataFile,
                          const std::function<QDateTime()>& clock);

using TBackupProgress = std::function<void(int percent)>;

// Returns the archive's full path.
QString WriteBackupArchive(const QString& dataFile, const QString& folder,
                           const std::function<QDateTime()>& clock, const TBackupProgress& progress = {});

// Tests: the archive's writes fail once this many bytes have gone to the
// temporary file (a full disk), for as long as it lives.
class TScopedBackupWriteLimit {
 public:
  explicit TScopedBackupWriteLimit(std::int64_t bytes);
  ~TScopedBackupWriteLimit();
  TScopedBackupWriteLimit(const TScopedBackupWriteLimit&) = delete;
  TScopedBackupWriteLimit& operator=(const TScopedBackupWriteLimit&) = delete;

 private:
  std::int64_t m_previous;
};

}  // namespace zelvane
