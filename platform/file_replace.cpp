// platform/file_replace.cpp
#include "platform/file_replace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_system.h"
#include "platform/win_error.h"

namespace platform {
namespace {

std::string DirectoryOf(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

// fsync of the directory that holds `name`, so that its changed entry lasts.
std::uint32_t FlushDirectoryOf(const std::string& name) {
  const int fd = ::open(DirectoryOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return WinErrorFromErrno(errno);
  std::uint32_t result = kErrorSuccess;
  if (::fsync(fd) != 0 && errno != EINVAL) result = WinErrorFromErrno(errno);  // EINVAL: no sync on this fs
  ::close(fd);
  return result;
}

std::uint32_t FlushBoth(const std::string& a, const std::string& b) {
  const std::uint32_t first = FlushDirectoryOf(a);
  if (DirectoryOf(a) == DirectoryOf(b)) return first;
  const std::uint32_t second = FlushDirectoryOf(b);
  return first != kErrorSuccess ? first : second;
}

}  // namespace

std::uint32_t RenameFileSynced(const std::string& oldName, const std::string& newName) {
  if (::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return WinErrorFromErrno(errno);
    // The file system cannot refuse for us: check, then rename.
    struct stat existing;
    if (::lstat(newName.c_str(), &existing) == 0) return kErrorFileExists;
    if (::rename(oldName.c_str(), newName.c_str()) != 0) return WinErrorFromErrno(errno);
  }
  return FlushBoth(oldName, newName);
}

std::uint32_t ReplaceFileSynced(const std::string& source, const std::string& target) {
  if (const std::uint32_t error = RenameFile(source, target); error != kErrorSuccess) return error;
  return FlushBoth(source, target);
}

std::uint32_t DeleteFileSynced(const std::string& name) {
  if (const std::uint32_t error = DeleteFile(name); error != kErrorSuccess) return error;
  return FlushDirectoryOf(name);
}

}  // namespace platform
