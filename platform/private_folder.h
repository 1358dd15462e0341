// platform/private_folder.h
// A folder only its owner can enter, for files other users must neither read
// nor plant (the organiser's local socket and its lock file).
//
// A folder counts as private when lstat finds a real directory (a symbolic
// link never counts, even to a private folder), owned by the effective user,
// with no permission bits for group or others.
// MakePrivateFolder creates a missing folder with mode 0700 (its parent must
// exist) and then checks it as CheckPrivateFolder does; it never changes
// the mode or owner of a folder someone else made, so a folder planted in a
// shared place (/tmp) is refused, not adopted.
// Threads: any; the answers are only as fresh as the call.
#pragma once

#include <string>

namespace platform {

enum class TPrivateFolderState {
  Private,
  Missing,
  NotADirectory,  // a file, a symbolic link or anything but a directory
  OtherOwner,
  OpenToOthers,  // group or other permission bits set
  Unreadable,    // lstat failed for another reason
};

TPrivateFolderState CheckPrivateFolder(const std::string& path) noexcept;
TPrivateFolderState MakePrivateFolder(const std::string& path) noexcept;

}  // namespace platform
