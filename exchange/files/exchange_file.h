// exchange/files/exchange_file.h
// The bytes of a file other programs exchange with this one (calendar and CSV
// files), read whole and written so that a failed save never leaves half a
// file.
//
//  * ReadWholeFile: the whole file, or nothing (std::nullopt) when it is
//    larger than maxSize, which is checked before anything is read.
//  * WriteFileReplacing: writes the bytes to a new file beside the target
//    (TemporaryFileNameBeside: the target's name followed by ".~" and this
//    process's id in hexadecimal, so that two programs saving one file never
//    share it; a file of that name left by a crash is replaced), syncs it to
//    disk, gives it the target's permissions when the target exists, and
//    renames it over the target (platform/file_replace.h), so the target name
//    holds the old file or the new one at every moment. A symbolic link is
//    followed: the file it points to is replaced, the link stays. On any
//    failure the new file is removed and the target left as it was.
// Errors: platform::EOSError with the Windows error code and a message naming
// the file ("Cannot open file", "Cannot read file", "Cannot create file",
// "Cannot write file", "Cannot replace file").
// Threads: any thread; two saves to one target race like any two renames.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane {

std::optional<std::string> ReadWholeFile(const QString& fileName, std::int64_t maxSize);
void WriteFileReplacing(const QString& fileName, std::string_view bytes);
std::string TemporaryFileNameBeside(const std::string& target);

}  // namespace zelvane
