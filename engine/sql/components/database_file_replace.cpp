/*
 * Swaps a finished copy of a database file into place and turns each failed step into one
 * exception naming the operation, the file and the system error. ReplaceDatabaseFile flushes the
 * copy, calls the optional hook, then renames; the component's method supplies its own file name
 * and event. The order matters: the contents must be on disk before the rename makes them the
 * database.
 */
#include "engine/sql/components/database_file_replace.h"

#include <cstdint>

#include "engine/sql/components/database.h"
#include "engine/storage/base/engine_error.h"
#include "platform/file_handle.h"
#include "platform/file_replace.h"
#include "platform/file_system.h"
#include "platform/format.h"
#include "platform/win_error.h"

namespace vsx {
namespace {

constexpr int kErrOperationFailed = 30456;

[[noreturn]] void Fail(std::string_view operation, const std::string& reason) {
  throw EVSXException::CreateFmt(kErrOperationFailed, "Operation %s failed: %s", {operation, reason});
}

std::string SystemError(const char* what, const std::string& name, std::uint32_t error) {
  return platform::Format("%s '%s' (system error %d)", {what, name, error});
}

// 0, or the error of the first step that failed.
std::uint32_t FlushToDisk(const std::string& name, const char*& step) {
  platform::TFileHandle file;
  step = "Cannot open";
  std::uint32_t error =
      file.Open(name, platform::TFileAccess::ReadWrite, platform::TFileShare::Exclusive,
                platform::TFileCreation::OpenExisting);
  if (error != platform::kErrorSuccess) return error;
  step = "Cannot flush";
  error = file.Flush();
  // The handle is closed even after a failed flush, but the flush error is the one returned, so
  // step is set back to match it.
  step = "Cannot close";
  const std::uint32_t closeError = file.Close();
  if (error != platform::kErrorSuccess) {
    step = "Cannot flush";
    return error;
  }
  return closeError;
}

}  // namespace

void DiscardDatabaseCopy(const std::string& copyName) noexcept {
  if (platform::FileExists(copyName)) static_cast<void>(platform::DeleteFileSynced(copyName));
}

void ReplaceDatabaseFile(const std::string& copyName, const std::string& fileName, std::string_view operation,
                         const std::function<void(const std::string& copyName)>& beforeRename) {
  const char* step = "";
  if (const std::uint32_t error = FlushToDisk(copyName, step); error != platform::kErrorSuccess) {
    DiscardDatabaseCopy(copyName);
    Fail(operation, SystemError(step, copyName, error));
  }
  if (beforeRename) {
    try {
      beforeRename(copyName);
    } catch (...) {
      DiscardDatabaseCopy(copyName);
      throw;
    }
  }
  const std::uint32_t error = platform::ReplaceFileSynced(copyName, fileName);
  if (error == platform::kErrorSuccess) return;
  // The error alone does not tell which half failed. A copy still under its own name means the
  // rename did not take place; a missing one means only the folder flush failed, and there is
  // nothing left to delete.
  if (platform::FileExists(copyName)) {
    // The rename did not happen: the old file is untouched.
    DiscardDatabaseCopy(copyName);
    Fail(operation, SystemError("Cannot rename", copyName, error) + " to '" + fileName + "'");
  }
  Fail(operation, SystemError("Cannot flush the folder of", fileName, error) +
                      "; the new file is in place but may not survive a system crash");
}

void TVSXDatabase::ReplaceFileWithCopy(const std::string& copyName, std::string_view operation) {
  // The event is looked up when the hook runs, after the flush, so an unassigned one is simply
  // skipped.
  ReplaceDatabaseFile(copyName, m_databaseFileName, operation, [this](const std::string& copy) {
    if (BeforeFileReplace) BeforeFileReplace(this, copy);
  });
}

}  // namespace vsx
