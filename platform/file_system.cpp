#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_faults.h"
#include "platform/win_error.h"

namespace platform {

bool FileExists(const std::string& name) {
  struct stat info {};
  return ::lstat(name.c_str(), &info) == 0;
}

bool HasReadOnlyAttribute(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool MayWriteFile(const std::string& name) {
  return ::access(name.c_str(), W_OK) == 0;
}

std::uint32_t FileSize(const std::string& name, std::int64_t& size) {
  size = -1;
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return WinErrorFromErrno(errno);
  // Windows opens no directory as a file; neither is it given a size here.
  if (!S_ISREG(info.st_mode)) return kErrorAccessDenied;
  size = static_cast<std::int64_t>(info.st_size);
  return kErrorSuccess;
}

std::uint32_t DeleteFile(const std::string& name) {
  return ::unlink(name.c_str()) == 0 ? kErrorSuccess : WinErrorFromErrno(errno);
}

std::uint32_t RenameFile(const std::string& from, const std::string& to) {
  if (const auto fault = FileFaults::OnCall(from, TFileOp::Rename, 0)) return *fault;
  return std::rename(from.c_str(), to.c_str()) == 0 ? kErrorSuccess : WinErrorFromErrno(errno);
}

}  // namespace platform
