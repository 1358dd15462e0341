// platform/file_replace.h
// Renaming, replacing and deleting files so that the change survives a crash:
// after the directory entry changes, the containing directory is flushed
// (fsync), as a rename or an unlink is only durable once its directory is.
//
//  * RenameFileSynced(old, new): the class library's RenameFile: refuses to
//    overwrite an existing file (renameat2 with RENAME_NOREPLACE; on a file
//    system without it, a check and a plain rename).
//  * ReplaceFileSynced(source, target): atomically puts source in place of
//    target (rename over it): at every moment the target name holds the old
//    or the new file, never nothing. Prefer it to delete-then-rename.
//  * DeleteFileSynced(name): the class library's DeleteFile.
// They are file_system.h's RenameFile and DeleteFile followed by the flush.
// Each returns 0 on success or the Windows error code of the failure
// (platform/win_error.h: 2 not found, 3 path not found, 5 access denied,
// 80 file exists...), never throws. A failed directory flush after the
// change is reported as its error too: the change happened but may not last.
// Threads: any thread; concurrent changes of the same names race as they do
// in the file system.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

std::uint32_t RenameFileSynced(const std::string& oldName, const std::string& newName);
std::uint32_t ReplaceFileSynced(const std::string& source, const std::string& target);
std::uint32_t DeleteFileSynced(const std::string& name);

}  // namespace platform
