#include "data/datafile/file_copy.h"

#include <QFile>
#include <vector>

#include "platform/file_handle.h"
#include "platform/file_replace.h"
#include "platform/file_system.h"
#include "platform/win_error.h"

namespace zelvane {

namespace {

constexpr std::size_t kChunkSize = 1 << 20;

std::string Native(const QString& name) { return QFile::encodeName(name).toStdString(); }

std::uint32_t CopyBytes(platform::TFileHandle& from, platform::TFileHandle& to) {
  std::int64_t size = 0;
  if (const std::uint32_t error = from.GetSize(size)) return error;
  std::vector<std::byte> buffer(kChunkSize);
  std::int64_t position = 0;
  while (position < size) {
    std::size_t done = 0;
    if (const std::uint32_t error = from.Read(position, buffer, done)) return error;
    // The file cannot shrink under a handle that denies writers.
    if (done == 0) return platform::kErrorReadFault;
    if (const std::uint32_t error = to.Write(position, std::span(buffer).first(done))) return error;
    position += static_cast<std::int64_t>(done);
  }
  return to.Flush();
}

}  // namespace

QString CopyTempName(const QString& target) { return target + QStringLiteral(".copying"); }

std::uint32_t CopyFileReplacing(const QString& source, const QString& target) {
  platform::TFileHandle from;
  const std::uint32_t error = from.Open(Native(source), platform::TFileAccess::Read, platform::TFileShare::Read,
                                        platform::TFileCreation::OpenExisting);
  if (error != platform::kErrorSuccess) return error;
  return CopyFileReplacing(from, target);
}

std::uint32_t CopyFileReplacing(platform::TFileHandle& from, const QString& target) {
  const std::string temp = Native(CopyTempName(target));
  std::uint32_t error = platform::kErrorSuccess;
  {
    platform::TFileHandle to;
    error = to.Open(temp, platform::TFileAccess::ReadWrite, platform::TFileShare::Exclusive,
                    platform::TFileCreation::CreateAlways);
    if (error != platform::kErrorSuccess) return error;
    error = CopyBytes(from, to);
    const std::uint32_t closed = to.Close();
    if (error == platform::kErrorSuccess) error = closed;
  }
  if (error == platform::kErrorSuccess) error = platform::ReplaceFileSynced(temp, Native(target));
  // A rename that failed only in flushing the folder has put the copy in
  // place: nothing is left to remove then.
  if (error != platform::kErrorSuccess) platform::DeleteFile(temp);
  return error;
}

bool FileIsInUse(const QString& fileName) {
  platform::TFileHandle probe;
  const std::uint32_t error = probe.Open(Native(fileName), platform::TFileAccess::Read,
                                         platform::TFileShare::Exclusive, platform::TFileCreation::OpenExisting);
  return error == platform::kErrorSharingViolation;
}

QString FileErrorText(std::uint32_t error) { return QString::fromStdString(platform::SysErrorMessage(error)); }

}  // namespace zelvane
