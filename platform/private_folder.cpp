#include "platform/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

TPrivateFolderState CheckPrivateFolder(const std::string& path) noexcept {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return errno == ENOENT ? TPrivateFolderState::Missing : TPrivateFolderState::Unreadable;
  }
  if (!S_ISDIR(info.st_mode)) return TPrivateFolderState::NotADirectory;
  if (info.st_uid != ::geteuid()) return TPrivateFolderState::OtherOwner;
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) return TPrivateFolderState::OpenToOthers;
  return TPrivateFolderState::Private;
}

TPrivateFolderState MakePrivateFolder(const std::string& path) noexcept {
  // mkdir applies the umask, which can only take bits away from 0700.
  if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
    return errno == ENOENT ? TPrivateFolderState::Missing : TPrivateFolderState::Unreadable;
  }
  return CheckPrivateFolder(path);
}

}  // namespace platform
