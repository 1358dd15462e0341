/*
 * Reads a file into memory under a size limit, and saves bytes by completing a temporary file
 * before it takes the target's place. A save runs in a fixed order: resolve a link, create, write,
 * flush, close, copy permissions, replace. The platform calls return error codes, and Fail turns
 * the first one that matters into an exception naming the file.
 */
#include "exchange/files/exchange_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <span>

#include "platform/exception.h"
#include "platform/file_handle.h"
#include "platform/file_replace.h"
#include "platform/file_system.h"
#include "platform/format.h"
#include "platform/win_error.h"

namespace zelvane {
namespace {

using platform::kErrorSuccess;

[[noreturn]] void Fail(const char* what, const std::string& name, std::uint32_t error) {
  throw platform::EOSError(error,
                           platform::Format("%s \"%s\". %s", {what, name, platform::SysErrorMessage(error)}));
}

std::string EncodedName(const QString& fileName) {
  return QFile::encodeName(fileName).toStdString();
}

// The file a save replaces: the target itself, or the file its links lead to.
QString ReplacedFile(const QString& fileName) {
  const QFileInfo info(fileName);
  if (info.isSymLink()) {
    // The canonical path is empty when a link leads nowhere; the link's own name is then used as
    // the target.
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty()) return resolved;
  }
  return fileName;
}

}  // namespace

// The temporary file shares the target's folder, so the final rename stays on one volume. For
// process 4660, "a.ics" gives "a.ics.~1234".
std::string TemporaryFileNameBeside(const std::string& target) {
  return target + ".~" + QString::number(QCoreApplication::applicationPid(), 16).toStdString();
}

std::optional<std::string> ReadWholeFile(const QString& fileName, std::int64_t maxSize) {
  const std::string name = EncodedName(fileName);
  platform::TFileHandle file;
  // Others may keep the file open and write to it meanwhile, so the size taken below can be
  // outdated by the time of reading.
  std::uint32_t error = file.Open(name, platform::TFileAccess::Read, platform::TFileShare::ReadWrite,
                                  platform::TFileCreation::OpenExisting);
  if (error != kErrorSuccess) Fail("Cannot open file", name, error);
  std::int64_t size = 0;
  error = file.GetSize(size);
  if (error != kErrorSuccess) Fail("Cannot read file", name, error);
  if (size > maxSize) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t total = 0;
  // A read may return fewer bytes than asked, so the loop continues from the bytes already held.
  // Growth after the size was taken is not read.
  while (total < bytes.size()) {
    std::size_t done = 0;
    error = file.Read(static_cast<std::int64_t>(total),
                      std::as_writable_bytes(std::span(bytes.data() + total, bytes.size() - total)), done);
    if (error != kErrorSuccess) Fail("Cannot read file", name, error);
    if (done == 0) break;  // the file shrank while being read
    total += done;
  }
  bytes.resize(total);
  return bytes;
}

void WriteFileReplacing(const QString& fileName, std::string_view bytes) {
  const QString targetName = ReplacedFile(fileName);
  const std::string target = EncodedName(targetName);
  const std::string temporary = TemporaryFileNameBeside(target);
  platform::TFileHandle file;
  std::uint32_t error = file.Open(temporary, platform::TFileAccess::ReadWrite,
                                  platform::TFileShare::Exclusive, platform::TFileCreation::CreateAlways);
  if (error != kErrorSuccess) Fail("Cannot create file", target, error);
  error = file.Write(0, std::as_bytes(std::span(bytes.data(), bytes.size())));
  if (error == kErrorSuccess) error = file.Flush();
  // Closes even after a failed write, since the file must be closed before it is deleted or
  // renamed. The earlier error is kept over one from closing.
  const std::uint32_t closed = file.Close();
  if (error == kErrorSuccess) error = closed;
  if (error == kErrorSuccess && QFile::exists(targetName)) {
    (void)QFile::setPermissions(QFile::decodeName(temporary.c_str()), QFile::permissions(targetName));
  }
  if (error != kErrorSuccess) {
    (void)platform::DeleteFile(temporary);
    Fail("Cannot write file", target, error);
  }
  error = platform::ReplaceFileSynced(temporary, target);
  if (error != kErrorSuccess) {
    // A failed directory flush after the rename leaves the new file in place.
    if (platform::FileExists(temporary)) (void)platform::DeleteFile(temporary);
    Fail("Cannot replace file", target, error);
  }
}

}  // namespace zelvane
