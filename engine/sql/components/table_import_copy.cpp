// The table component's import (a new table made from another dataset's
// definitions and filled with its rows) and copy (the table copied whole
// into this database, the MEMORY database or another file).
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/sql/components/database.h"
#include "engine/sql/components/table.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/unique_name.h"
#include "engine/storage/table/cursor.h"
#include "platform/collation.h"
#include "platform/data_access/field.h"
#include "platform/format.h"

namespace vsx {
namespace {

constexpr int kErrImportNoCursor = 10259;
constexpr int kErrCopyOntoItself = 30447;
// Used whenever a database component stands for the destination; the MEMORY database, which has
// none here, reports the same message text under 10515.
constexpr int kErrTableExistsInFile = 30448;
constexpr int kErrTableExistsInMemory = 10515;
constexpr int kErrCreateCopy = 30450;
constexpr int kErrNoFieldObject = 20297;
constexpr const char* kMemory = "MEMORY";
constexpr const char* kLineEnd = "\r\n";

std::string MessageOf(const std::exception& error) { return error.what(); }

// Whether two names reach the same database file (links and relative
// names included); a file that does not exist is nobody's.
bool SameFile(const std::string& a, const std::string& b) {
  // The overload with an error_code reports a missing path through error instead of throwing, so a
  // destination file that does not exist yet simply compares as different.
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  return !error && same;
}

// A problem of the copy: a line of Log and false with ignoreErrors, else
// raised with code.
bool CopyProblem(std::string& log, bool ignoreErrors, int code, const std::string& text) {
  // When it raises, log is left untouched. The constant false lets callers return the result of
  // this call directly as their own.
  if (!ignoreErrors) throw EVSXException(code, text);
  log += text + kLineEnd;
  return false;
}

// Frees a table component (closing it) whatever state it is in.
void CloseQuietly(platform::TDataSet& dataSet) noexcept {
  try {
    dataSet.Close();
  } catch (...) {
    // Closing after a failure reports nothing: the failure is reported.
  }
}

}  // namespace

// --- Import -----------------------------------------------------------------------

bool TVSXTable::ImportTable(platform::TDataSet& source, std::string& log, const platform::TIndexDefs* sourceIndexDefs) {
  SetFiltered(false);
  // Kept because the caller's log may already hold text: success is judged at the end by whether
  // anything was added to it. A skipped index therefore makes the result false even when all rows
  // arrive.
  const std::string logBefore = log;
  // Raises on an open table before the definitions below are cleared, so a refused call leaves
  // them as they were.
  CheckInactive();
  IndexDefs().Clear();
  AdvIndexDefs().Clear();
  FieldDefs().Clear();
  AdvFieldDefs().Clear();
  // An engine dataset carries advanced definitions, which are taken over directly, and
  // sourceIndexDefs is not consulted for it. FieldDefs stays empty in this branch:
  // PrepareDefinitionsForCreate fills it from the advanced list.
  if (auto* engineSource = dynamic_cast<TVSXDataSet*>(&source)) {
    // Definitions of a closed source are read first.
    engineSource->FieldDefs().Update();
    engineSource->IndexDefs().Update();
    AdvFieldDefs().Assign(engineSource->AdvFieldDefs());
    AdvIndexDefs().Assign(engineSource->AdvIndexDefs(), true);
  } else {
    // Other datasets offer only the general definitions. The advanced lists stay empty, which
    // makes PrepareDefinitionsForCreate derive them from these.
    FieldDefs().Assign(source.FieldDefs());
    // A null sourceIndexDefs means that the new table gets no indexes.
    for (int i = 0; sourceIndexDefs != nullptr && i < sourceIndexDefs->Count(); ++i) {
      const platform::TIndexDef& index = *(*sourceIndexDefs)[i];
      if (index.Fields.empty()) {
        log += platform::Format("Cannot import index '%s'. Index type is not supported, index skipped",
                                {index.Name}) +
               kLineEnd;
        continue;
      }
      IndexDefs().AddIndexDef()->Assign(index);
    }
    // Only the first index without a name receives this one, since the loop stops there; names
    // that are already set are kept.
    for (int i = 0; i < IndexDefs().Count(); ++i) {
      if (!IndexDefs()[i]->Name.empty()) continue;
      IndexDefs()[i]->Name = "idxPrimaryKey";
      break;
    }
  }
  // A failed creation is logged and answered with false, while a failure after this point is
  // raised to the caller.
  try {
    CreateTable();
  } catch (const std::exception& e) {
    log += platform::Format("Error importing table. Cannot create table due to error: %s", {MessageOf(e)}) + kLineEnd;
    return false;
  }
  Open();
  TVSXCursor* cursor = Cursor();
  if (cursor == nullptr) {
    CloseQuietly(*this);
    RaiseNilPointer(kErrImportNoCursor);
  }
  // Remembered so that the source is left as it was found: it is closed at the end only if it was
  // opened here.
  const bool openSource = !source.Active();
  bool result = false;
  // The rows go in under the database's lock, so nobody sees a half import.
  cursor->LockDatabaseData();
  try {
    DoBeforeWork(TStructureWork::Import);
    if (openSource) source.Open();
    // Row problems are gathered apart from log so that they can be added as one entry behind the
    // import's own message. The first true passed below is the ignore-errors argument, so such
    // problems are collected rather than raised. continueWork is local, and its value does not
    // reach the caller.
    std::string copyLog;
    bool continueWork = true;
    CopyRecordsFrom(source, *this, copyLog, continueWork, true, false, WorkProgress(TStructureWork::Import), 0, 100);
    if (!copyLog.empty())
      log += platform::Format("Error importing table. Cannot copy data due to error: %s", {copyLog}) + kLineEnd;
    result = log == logBefore;
    DoAfterWork(TStructureWork::Import);
  } catch (...) {
    // This call cannot throw, so the unlock and the closing after it are reached even when an
    // After handler fails.
    DoAfterWorkQuietly(TStructureWork::Import);
    cursor->UnlockDatabaseData();
    if (openSource) CloseQuietly(source);
    CloseQuietly(*this);
    throw;
  }
  // The cursor was obtained from this open table, so the lock is given back before the table is
  // closed.
  cursor->UnlockDatabaseData();
  if (openSource) source.Close();
  Close();
  return result;
}

// --- Copy -------------------------------------------------------------------------

bool TVSXTable::CopyTable(const std::string& newTableName, std::string& log, bool& continueWork,
                          const std::string& destDatabaseFileName, const std::string& destPassword,
                          bool ignoreErrors, bool overwrite, bool copyIndexes, std::int32_t progressMin,
                          std::int32_t progressMax) {
  // Reopened, so that fields and definitions are current.
  const bool wasActive = Active();
  // Taken before the table is closed, because the current row is lost with the close; restore uses
  // it once the copy is over.
  platform::TBookmark bookmark;
  if (wasActive) {
    bookmark = GetBookmark();
    Close();
  }
  const auto restore = [&] {
    if (!wasActive) {
      Close();
    } else if (!bookmark.Empty()) {
      try {
        GotoBookmark(bookmark);
      } catch (const std::exception&) {
        // The row is gone: the table stays on its first row.
      }
    }
  };
  bool result = false;
  try {
    Open();
    result = CopyOpenTable(newTableName, log, continueWork, destDatabaseFileName, destPassword, ignoreErrors,
                           overwrite, copyIndexes, progressMin, progressMax);
  } catch (...) {
    DoAfterWorkQuietly(TStructureWork::Copy);
    try {
      restore();
    } catch (...) {
      // The copy's failure is the one to report.
    }
    // The inner handler has ended here, so this passes on the copy's exception and not one raised
    // by restore.
    throw;
  }
  // The After handler runs before restore, so it still finds the table open even if it was closed
  // when CopyTable was called.
  DoAfterWork(TStructureWork::Copy);
  restore();
  return result;
}

// Resolves the destination, refuses a copy onto the table itself, then creates the new table and
// fills it. An empty file name means this table's own database, "MEMORY" the memory database, and
// anything else a database file opened through a component made for this call. CopyTable opens the
// table beforehand and takes care of the After handler and the restoring.
bool TVSXTable::CopyOpenTable(const std::string& newTableName, std::string& log, bool& continueWork,
                              const std::string& destDatabaseFileName, const std::string& destPassword,
                              bool ignoreErrors, bool overwrite, bool copyIndexes, std::int32_t progressMin,
                              std::int32_t progressMax) {
  TVSXDatabase* own = Database();
  // The comparison is exact: "memory" in lower case is taken as a file name.
  const bool toMemory = destDatabaseFileName == kMemory;
  // Table names differing only in case count as the same, so copying "Orders" to "ORDERS" within
  // one database is refused.
  const bool sameName = platform::AnsiUpperCase(newTableName) == platform::AnsiUpperCase(m_tableName);
  // Declared before copy, so it is destroyed after it: the new table's component goes while its
  // database component still exists.
  std::unique_ptr<TVSXDatabase> made;
  TVSXDatabase* dest = nullptr;
  bool sameDatabase = false;
  if (destDatabaseFileName.empty()) {
    dest = own;
    sameDatabase = true;
  } else if (toMemory) {
    sameDatabase = InMemory();
  } else {
    // The own file is compared only when this table lives in it; a table in memory can be copied
    // under its own name into the file of its database component.
    sameDatabase = own != nullptr && !InMemory() && SameFile(destDatabaseFileName, own->DatabaseFileName());
  }
  // For a file destination dest is still null here, so the messages show the file name as the
  // caller gave it.
  const std::string destPart = dest != nullptr ? dest->DatabaseFileName() : toMemory ? kMemory : destDatabaseFileName;
  if (sameDatabase && sameName)
    return CopyProblem(log, ignoreErrors, kErrCopyOntoItself,
                       platform::Format("Cannot copy table '%s.%s' into it self", {destPart, m_tableName}));
  if (!destDatabaseFileName.empty() && !toMemory) {
    made = std::make_unique<TVSXDatabase>(nullptr);
    // The generated name keeps this short-lived component apart from the other databases of the
    // session it joins.
    made->SetDatabaseName(MakeUniqueName("TempDb"));
    made->SetSessionName(SessionName());
    made->SetDatabaseFileName(destDatabaseFileName);
    made->SetPassword(destPassword);
    if (own != nullptr) made->SetSilentMode(own->SilentMode());
    try {
      made->Open();
    } catch (const std::exception& e) {
      // The component is released before the failure is passed on or logged. When raised, the
      // exception keeps its own code instead of getting one from CopyProblem.
      made.reset();
      if (!ignoreErrors) throw;
      log += platform::Format("Open database '%s' error: '%s'", {destDatabaseFileName, MessageOf(e)}) + kLineEnd;
      return false;
    }
    dest = made.get();
  }
  // Each definition needs a field object. A missing one is raised even with ignoreErrors, before
  // anything is created or deleted in the destination.
  for (int i = 0; i < FieldDefs().Count(); ++i) {
    const std::string& name = FieldDefs()[i]->Name;
    if (FindField(name) == nullptr)
      throw EVSXException::CreateFmt(kErrNoFieldObject,
                                     "Cannot copy table \"%s\". Field object for field \"%s\" is not created.",
                                     {m_tableName, name});
  }
  // Comes after the checks above, so a copy refused by them neither calls BeforeCopy nor shows the
  // wait form.
  DoBeforeWork(TStructureWork::Copy);

  TVSXTable copy(nullptr);
  copy.SetTableName(newTableName);
  // Within its own database the copy is of the same kind as the original, in memory or temporary;
  // for other destinations these settings are not carried over.
  if (dest == own) {
    copy.SetInMemory(InMemory());
    copy.SetTemporary(m_temporary);
  }
  copy.SetDatabaseName(dest != nullptr ? dest->DatabaseName() : std::string(kMemory));
  if (dest != nullptr) copy.SetSessionName(dest->SessionName());
  copy.AdvFieldDefs().Assign(RestructureFieldDefs());
  if (copyIndexes) copy.AdvIndexDefs().Assign(RestructureIndexDefs(), true);

  if (copy.Exists()) {
    if (overwrite) {
      // The existing table has to go first, since the new one is created under the same name.
      copy.DeleteTable();
    } else {
      return CopyProblem(log, ignoreErrors, dest != nullptr ? kErrTableExistsInFile : kErrTableExistsInMemory,
                         platform::Format("Table '%s.%s' already exists", {destPart, newTableName}));
    }
  }
  try {
    copy.CreateTable();
  } catch (const std::exception& e) {
    return CopyProblem(log, ignoreErrors, kErrCreateCopy,
                       platform::Format("Create table '%s.%s' error: '%s'", {destPart, newTableName, MessageOf(e)}));
  }
  copy.Open();
  try {
    CopyRecordsFrom(*this, copy, log, continueWork, ignoreErrors, false, WorkProgress(TStructureWork::Copy),
                    progressMin, progressMax);
  } catch (...) {
    CloseQuietly(copy);
    throw;
  }
  // With ignoreErrors, row problems are found in log and not in the result: reaching this point
  // means that the table was created and the row copy raised nothing.
  copy.Close();
  // A stop by the user is seen in continueWork.
  return true;
}

}  // namespace vsx
