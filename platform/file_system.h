// platform/file_system.h
// Files by name, beside the open handle of platform/file_handle.h: whether a
// file exists, carries the read-only attribute or may be written by this
// process, its size, and deleting or renaming it.
//
// Contract
//  * The Windows read-only attribute stands for a file that nobody (owner,
//    group, others) has write permission on: chmod a-w sets it, whatever the
//    user's rights would otherwise allow.
//  * Queries answer plainly: a file that does not exist (or cannot be looked
//    at) is neither read-only nor writable.
//  * Routines that change the file system, and FileSize, answer a Windows
//    error code (platform/win_error.h), 0 on success; nothing throws.
//  * DeleteFile removes the name only: handles open on the file keep working
//    until they close (Windows would refuse the delete; engine code never
//    relies on that refusal).
//  * RenameFile gives a file a new name in one step, replacing a file of that
//    name (rename(2)); both names must lie on one file system.
// Threads: any thread.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Whether anything (a file, a directory, a dangling link) exists under that name.
bool FileExists(const std::string& name);

// Whether the file exists and carries the read-only attribute (see above).
bool HasReadOnlyAttribute(const std::string& name);

// Whether this process may open the file for writing (access(2) with W_OK).
bool MayWriteFile(const std::string& name);

std::uint32_t FileSize(const std::string& name, std::int64_t& size);
std::uint32_t DeleteFile(const std::string& name);
std::uint32_t RenameFile(const std::string& from, const std::string& to);

}  // namespace platform
