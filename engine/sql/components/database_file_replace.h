// engine/sql/components/database_file_replace.h
// ReplaceDatabaseFile: puts the finished copy of a database file (the
// ".tmp" file of compact, repair and change of settings) in place of the
// file, so that a crash or a failure at any moment leaves one whole
// database under the file's name, the old or the new one:
//  1. the copy's data is flushed to disk (opened exclusively: nobody may
//     still be writing it);
//  1b. beforeRename, when given, is called with the copy's name (an
//     exception from it deletes the copy and passes on);
//  2. the copy is renamed over the file in one step, never delete-then-
//     rename, and the directory is flushed (platform/file_replace.h).
// Every result is checked. A failure of step 1 or of the rename deletes the
// copy and leaves the file as it was. A failed directory flush after the
// rename cannot be undone: the new file is in place but may not survive a
// crash, and that is reported too.
// Errors: EVSXException 30456 "Operation %s failed: %s" with the operation
//  name and what failed (file names and the system error; never a secret).
// Threads: the caller's; nobody may have either file open.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vsx {

void ReplaceDatabaseFile(const std::string& copyName, const std::string& fileName, std::string_view operation,
                         const std::function<void(const std::string& copyName)>& beforeRename = {});

// The copy deleted when it is there, its result ignored: used only where an
// earlier failure is what gets reported.
void DiscardDatabaseCopy(const std::string& copyName) noexcept;

}  // namespace vsx
