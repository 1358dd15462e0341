// exchange/vcalendar/vcal_file.h
// A calendar file's bytes, read whole and written so that a failed save never
// leaves half a calendar.
//
//  * ReadVCalFile: the whole file. A file larger than kMaxVCalFileSize
//    (vcal_reader.h) is refused before it is read.
//  * WriteVCalFile: writes the bytes to a new file beside the target
//    (TemporaryVCalFileName: its name followed by ".~" and this process's id
//    in hexadecimal, so that two programs saving one file never share it; a
//    file of that name left by a crash is replaced), syncs it to disk,
//    gives it the target's permissions when the target exists, and renames it
//    over the target (platform/file_replace.h), so the target name holds the
//    old file or the new one at every moment. A symbolic link is followed: the
//    file it points to is replaced, the link stays. On any failure the new
//    file is removed and the target left as it was.
// Errors: platform::EOSError with the Windows error code and a message naming
// the file ("Cannot open file", "Cannot create file", "Cannot write file",
// "Cannot replace file"); EVCalendarError for a file too large to read.
// Threads: any thread; two saves to one target race like any two renames.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace zelvane {

std::string ReadVCalFile(const QString& fileName);
void WriteVCalFile(const QString& fileName, std::string_view bytes);
std::string TemporaryVCalFileName(const std::string& target);

}  // namespace zelvane
