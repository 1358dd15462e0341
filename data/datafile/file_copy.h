// data/datafile/file_copy.h
// Copying a data file under a new name so that the target is never seen
// half written, and telling whether a file is open anywhere.
//
//  * CopyFileReplacing(source, target): the bytes of source are written to
//    CopyTempName(target) beside the target, flushed to disk, and then put
//    in place of target in one rename (the folder flushed too). On any
//    failure the temporary file is removed and target is as it was before:
//    missing, or the old file whole. Returns 0 or the Windows error code of
//    the failing step (platform/win_error.h), whose text SysErrorMessage
//    gives. The source is read while nobody writes to it (its share mode
//    lets others read only). The second form reads through a handle the
//    caller has open (one that keeps the others out, data_module.h
//    WorkOnClosedFile) from its first byte to its end.
//  * FileIsInUse(name): whether any handle of any process (this one
//    included) has the file open, as an exclusive open tells through the
//    share modes of platform/file_handle.h; false for a missing file.
// All file calls go through platform/, so tests inject faults by name
// (platform/file_faults.h; the temporary file's name is CopyTempName).
// Threads: any; nothing shared.
#pragma once

#include <QString>
#include <cstdint>

namespace platform {
class TFileHandle;
}

namespace zelvane {

QString CopyTempName(const QString& target);
std::uint32_t CopyFileReplacing(const QString& source, const QString& target);
std::uint32_t CopyFileReplacing(platform::TFileHandle& source, const QString& target);
bool FileIsInUse(const QString& fileName);

// The system's text for an error code of the calls above.
QString FileErrorText(std::uint32_t error);

}  // namespace zelvane
