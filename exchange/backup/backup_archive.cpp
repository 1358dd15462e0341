// exchange/backup/backup_archive.cpp
#include "exchange/backup/backup_archive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/exception.h"
#include "platform/win_error.h"

namespace zelvane {

namespace {

// The test's full disk: bytes the temporary archive may still take, or -1.
std::int64_t g_writeLimit = -1;
// Bytes the current archive has asked to write, compared with g_writeLimit; WriteZip sets it back
// to 0, so a limit applies to each archive afresh.
std::int64_t g_written = 0;

constexpr std::size_t kChunk = 1 << 20;
// General-purpose flag bit 11: the entry's name is UTF-8.
constexpr unsigned long kUtf8NameFlag = 1UL << 11;
// "Version made by": host 3 (Unix) in the high byte, format version 2.0.
constexpr uLong kMadeOnUnix = (3UL << 8) | 20;

// With errorNumber 0 the message carries no reason and the exception's code comes from EIO.
// Callers pass errno as an argument, so it is read before the work on the message here can change
// it.
[[noreturn]] void Fail(const QString& what, const QString& fileName, int errorNumber) {
  const QString reason = errorNumber != 0 ? QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errorNumber))
                                          : QString();
  throw platform::EOSError(platform::WinErrorFromErrno(errorNumber != 0 ? errorNumber : EIO),
                           (what + QStringLiteral(" \"") + fileName + QStringLiteral("\"") + reason).toStdString());
}

// minizip's stdio functions, with the test's write limit in front.
uLong LimitedWrite(voidpf opaque, voidpf stream, const void* buf, uLong size) {
  // A block that would pass the limit is refused whole. With a limit of 100 and 90 bytes counted,
  // 10 more go through, while 20 write nothing and return 0, which minizip takes as a failed
  // write; errno then gives Fail its reason.
  if (g_writeLimit >= 0 && g_written + static_cast<std::int64_t>(size) > g_writeLimit) {
    errno = ENOSPC;
    return 0;
  }
  g_written += static_cast<std::int64_t>(size);
  return static_cast<uLong>(std::fwrite(buf, 1, size, static_cast<FILE*>(stream)));
  (void)opaque;
}

// Only the write function is replaced. Opening stays with minizip's own stdio function, which is
// why LimitedWrite may cast its stream to FILE*.
zlib_filefunc64_def WriterFunctions() {
  zlib_filefunc64_def functions{};
  fill_fopen64_filefunc(&functions);
  functions.zwrite_file = LimitedWrite;
  return functions;
}

// Closes the zip when an exception leaves WriteZip early. The result is dropped here, so the
// successful path has to close the zip itself.
struct TZipCloser {
  void operator()(void* zip) const { zipClose(zip, nullptr); }
};
struct TUnzipCloser {
  void operator()(void* unzip) const { unzClose(unzip); }
};

QString Stamped(const QDateTime& moment) { return BackupTimeStamp(moment); }

bool TakenIn(const QString& folder, const QString& name) {
  return QFileInfo::exists(QDir(folder).filePath(name + QStringLiteral(".zip")));
}

void SyncFile(const QByteArray& path, const QString& shown) {
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(QStringLiteral("Cannot write file"), shown, errno);
  const int result = ::fsync(fd);
  // Kept before close, which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (result != 0) Fail(QStringLiteral("Cannot write file"), shown, error);
}

// Makes the archive's new name durable: syncing the file covers its contents, not the folder entry
// that the rename or link made.
void SyncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the archive is complete; a folder we cannot sync is no failure
  ::fsync(fd);
  ::close(fd);
}

// Writes the zip; returns the data file's CRC-32 and size.
void WriteZip(const QString& dataFile, const QString& temporary, const TBackupProgress& progress,
              uLong& crc, std::uint64_t& size) {
  QFile input(dataFile);
  if (!input.open(QIODevice::ReadOnly)) Fail(QStringLiteral("Cannot open file"), dataFile, errno);
  const std::uint64_t total = static_cast<std::uint64_t>(input.size());

  zlib_filefunc64_def functions = WriterFunctions();
  g_written = 0;
  const QByteArray zipPath = QFile::encodeName(temporary);
  std::unique_ptr<void, TZipCloser> zip(zipOpen2_64(zipPath.constData(), APPEND_STATUS_CREATE, nullptr, &functions));
  if (!zip) Fail(QStringLiteral("Cannot create file"), temporary, errno);

  zip_fileinfo info{};
  const QDateTime modified = QFileInfo(dataFile).lastModified();
  info.tmz_date.tm_year = static_cast<uInt>(modified.date().year());
  // The zip structure counts months from 0, QDate from 1: March is 3 there and 2 here.
  info.tmz_date.tm_mon = static_cast<uInt>(modified.date().month() - 1);
  info.tmz_date.tm_mday = static_cast<uInt>(modified.date().day());
  info.tmz_date.tm_hour = static_cast<uInt>(modified.time().hour());
  info.tmz_date.tm_min = static_cast<uInt>(modified.time().minute());
  info.tmz_date.tm_sec = static_cast<uInt>(modified.time().second());
  // Made on Unix, with the data file's mode: readers then take the name's
  // UTF-8 flag at its word (some read a DOS entry's name in the DOS code
  // page whatever the flag says) and extract the file with its permissions.
  struct stat status {};
  const std::uint32_t mode = ::stat(QFile::encodeName(dataFile).constData(), &status) == 0
                                 ? static_cast<std::uint32_t>(status.st_mode & 0xFFFF)
                                 : (S_IFREG | 0600);
  // The Unix mode belongs in the upper 16 bits of the external attributes: a regular file with
  // mode 0644 is 0x81A4 and gives 0x81A40000.
  info.external_fa = static_cast<uLong>(mode) << 16;
  const QByteArray entryName = QFileInfo(dataFile).fileName().toUtf8();
  // Has to be settled before the data is written, since it decides the room for sizes in the
  // entry's header. 0xFFFFFFFF itself already needs zip64, because in a 32-bit size field that
  // value means "see the zip64 field".
  const int zip64 = total >= 0xFFFFFFFFULL ? 1 : 0;
  if (zipOpenNewFileInZip4_64(zip.get(), entryName.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                              kMadeOnUnix, kUtf8NameFlag, zip64) != ZIP_OK)
    Fail(QStringLiteral("Cannot write file"), temporary, errno);

  // The starting value of zlib's running CRC. It is taken over the bytes as read from the data
  // file, so Verify compares the archive with the source and not with minizip's own figures.
  crc = crc32(0L, Z_NULL, 0);
  size = 0;
  std::vector<char> buffer(kChunk);
  int lastPercent = -1;
  if (progress) progress(lastPercent = 0);
  for (;;) {
    const qint64 got = input.read(buffer.data(), static_cast<qint64>(buffer.size()));
    if (got < 0) Fail(QStringLiteral("Cannot read file"), dataFile, errno);
    if (got == 0) break;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
    size += static_cast<std::uint64_t>(got);
    if (zipWriteInFileInZip(zip.get(), buffer.data(), static_cast<unsigned>(got)) != ZIP_OK)
      Fail(QStringLiteral("Cannot write file"), temporary, errno != 0 ? errno : ENOSPC);
    // A data file of 3 MiB reports 33, 66 and 100, one for each chunk. Unchanged percents are not
    // reported again, and a total of 0 is kept out of the division.
    const int percent = total == 0 ? 100 : static_cast<int>(size * 100 / total);
    if (progress && percent != lastPercent) progress(lastPercent = percent);
  }
  if (zipCloseFileInZip(zip.get()) != ZIP_OK) Fail(QStringLiteral("Cannot write file"), temporary, errno);
  // Closing writes the zip's central directory, so it can still fail on a full disk and its result
  // counts. release() takes the handle from the unique_ptr first, or the deleter would close it a
  // second time.
  const int closed = zipClose(zip.release(), nullptr);
  if (closed != ZIP_OK) Fail(QStringLiteral("Cannot write file"), temporary, errno != 0 ? errno : ENOSPC);
  // An empty data file leaves the loop before any percent is computed, so its 100 is reported
  // here.
  if (progress && lastPercent != 100) progress(100);
  // Only after zipClose, which flushes the stdio buffer; an earlier sync would miss the bytes
  // still held there.
  SyncFile(zipPath, temporary);
}

// Reads the archive back whole: one entry, the data file's name, size and
// CRC-32 (unzCloseCurrentFile checks the CRC of what was inflated).
void Verify(const QString& temporary, const QString& dataFile, uLong crc, std::uint64_t size) {
  const QByteArray zipPath = QFile::encodeName(temporary);
  std::unique_ptr<void, TUnzipCloser> unzip(unzOpen64(zipPath.constData()));
  const QString bad = QStringLiteral("Backup archive does not match its data file");
  if (!unzip) Fail(bad, temporary, 0);
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(unzip.get(), &global) != UNZ_OK || global.number_entry != 1) Fail(bad, temporary, 0);
  if (unzGoToFirstFile(unzip.get()) != UNZ_OK) Fail(bad, temporary, 0);
  unz_file_info64 info{};
  char name[4096];
  if (unzGetCurrentFileInfo64(unzip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
    Fail(bad, temporary, 0);
  if (QString::fromUtf8(name) != QFileInfo(dataFile).fileName() || info.crc != crc ||
      info.uncompressed_size != size)
    Fail(bad, temporary, 0);
  if (unzOpenCurrentFile(unzip.get()) != UNZ_OK) Fail(bad, temporary, 0);
  std::vector<char> buffer(kChunk);
  std::uint64_t read = 0;
  // The entry must be read up to the 0 return: unzCloseCurrentFile compares the CRC only when all
  // of the entry has been inflated.
  for (;;) {
    const int got = unzReadCurrentFile(unzip.get(), buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got < 0) Fail(bad, temporary, 0);
    if (got == 0) break;
    read += static_cast<std::uint64_t>(got);
  }
  if (unzCloseCurrentFile(unzip.get()) != UNZ_OK || read != size) Fail(bad, temporary, 0);
}

}  // namespace

QString BackupTimeStamp(const QDateTime& moment) {
  const QDate date = moment.date();
  const QTime time = moment.time();
  // Each part is padded with zeros, so stamps sort by name in order of time: 5 March 2024, 9:07:03
  // gives "2024-03-05 090703".
  return QString::asprintf("%.4d-%.2d-%.2d %.2d%.2d%.2d", date.year(), date.month(), date.day(), time.hour(),
                           time.minute(), time.second());
}

QString BackupArchiveName(const QString& folder, const QString& dataFile, const std::function<QDateTime()>& clock) {
  const QString fileName = QFileInfo(dataFile).fileName();
  // Only the last extension goes: "a.b.dat" becomes "a.b". A dot in first place is part of the
  // name, so ".dat" stays whole.
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  QString name = (dot > 0 ? fileName.left(dot) : fileName) + QLatin1Char(' ') + Stamped(clock());
  // The name grows with each round: "Data 2024-03-05 090703", if taken, becomes "Data 2024-03-05
  // 090703 2024-03-05 090704_1" when the clock has moved on a second.
  for (int counter = 1; TakenIn(folder, name); ++counter)
    name += QLatin1Char(' ') + Stamped(clock()) + QLatin1Char('_') + QString::number(counter);
  return name + QStringLiteral(".zip");
}

QString WriteBackupArchive(const QString& dataFile, const QString& folder, const std::function<QDateTime()>& clock,
                           const TBackupProgress& progress) {
  // In the target folder itself, because a rename cannot cross file systems; the process id keeps
  // other processes' runs apart.
  const QString temporary =
      QDir(folder).filePath(QStringLiteral(".zelvane-backup-") + QString::number(::getpid(), 16) + QStringLiteral(".partial"));
  try {
    QFile::remove(temporary);  // one left by a killed run of this process id
    uLong crc = 0;
    std::uint64_t size = 0;
    WriteZip(dataFile, temporary, progress, crc, size);
    Verify(temporary, dataFile, crc, size);
    const QByteArray from = QFile::encodeName(temporary);
    // The name is chosen anew on each attempt, as another process can take it between the check in
    // BackupArchiveName and the rename. EEXIST goes round again for attempts 0 to 100; any other
    // error, or a clash on attempt 101, ends the run.
    for (int attempt = 0;; ++attempt) {
      const QString target = QDir(folder).filePath(BackupArchiveName(folder, dataFile, clock));
      const QByteArray to = QFile::encodeName(target);
      if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        SyncFolder(folder);
        return target;
      }
      int error = errno;
      if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: a hard link never
        // replaces either.
        if (::link(from.constData(), to.constData()) == 0) {
          ::unlink(from.constData());
          SyncFolder(folder);
          return target;
        }
        // The link's error replaces the rename's, so a name taken meanwhile is retried on this
        // path too.
        error = errno;
      }
      if (error != EEXIST || attempt > 100) Fail(QStringLiteral("Cannot create file"), target, error);
    }
  } catch (...) {
    // WriteZip and Verify have closed their handles by now, as their locals are destroyed before
    // this handler runs.
    QFile::remove(temporary);
    throw;
  }
}

// Keeps the limit in force before, so nested scopes each give back the one around them.
TScopedBackupWriteLimit::TScopedBackupWriteLimit(std::int64_t bytes) : m_previous(g_writeLimit) {
  g_writeLimit = bytes;
}
TScopedBackupWriteLimit::~TScopedBackupWriteLimit() { g_writeLimit = m_previous; }

}  // namespace zelvane
