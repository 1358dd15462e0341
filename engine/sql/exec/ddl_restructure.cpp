/*
 * Rebuilds a table by moving the old one aside, creating the new one under the same name, copying
 * the rows across and deleting the old one. Two exclusive cursors, one for each table, carry the
 * work, and CopyRows passes each row through one record buffer per cursor. Messages gather in the
 * caller's log, which stays readable after a throw. Errors up to the end of the copy are undone
 * and thrown again; a failed deletion of the old table is only logged and returned as false.
 */
#include "engine/sql/exec/ddl_restructure.h"

#include "engine/sql/exec/table_definition.h"
#include "engine/sql/exec/table_definition_rules.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/unique_name.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/navigation_info.h"
#include "platform/format.h"

namespace vsx {

namespace {

// Added to the message of a refused row, which already ends in a line break, so a blank line
// follows it in the log.
constexpr std::string_view kLineBreakText = "\r\n";

// Returns a cursor that is set up but not open. It keeps a plain pointer to the session, which
// must outlive it.
std::unique_ptr<TVSXLocalCursor> MakeCursor(TVSXBaseSession& session, bool inMemory,
                                            const std::string& name) {
  auto cursor = std::make_unique<TVSXLocalCursor>();
  cursor->Session = &session;
  cursor->InMemory = inMemory;
  cursor->TableName = name;
  cursor->Exclusive = true;
  return cursor;
}

// Record buffers of one cursor, given back however the copy ends.
class TRecordBuffer {
 public:
  explicit TRecordBuffer(TVSXCursor& cursor) : m_cursor(cursor), m_buffer(cursor.AllocRecordBuffer()) {}
  ~TRecordBuffer() {
    // Cleared before the buffer is freed, so the cursor is not left pointing at released memory.
    m_cursor.CurrentRecord = nullptr;
    m_cursor.FreeRecordBuffer(m_buffer);
  }
  TRecordBuffer(const TRecordBuffer&) = delete;
  TRecordBuffer& operator=(const TRecordBuffer&) = delete;
  std::byte* Get() const noexcept { return m_buffer; }

 private:
  TVSXCursor& m_cursor;
  std::byte* m_buffer;
};

// The exception carries the whole log, including lines that were there before this one.
[[noreturn]] void RaiseCopyError(std::string& log, const std::string& line) {
  log += line;
  throw EVSXException::CreateFmt(30347, "Restructure table error: '%s'", {log});
}

void CopyRows(TVSXLocalCursor& source, TVSXLocalCursor& dest, const TVSXTableDefinition& definition,
              const std::string& tableName, std::string& log) {
  TRecordBuffer from(source);
  TRecordBuffer to(dest);
  source.First();
  std::int64_t recNo = 1;
  for (;; ++recNo) {
    source.CurrentRecord = from.Get();
    if (source.GetRecord(grmNext) != grrRecordRead) return;
    dest.CurrentRecord = to.Get();
    // Fills the new record first; columns skipped below keep what this puts there.
    dest.InitRecord(to.Get(), true);
    for (std::int32_t i = 0; i < definition.ColumnCount(); ++i) {
      // FieldNo counts in the old table, i in the new one. If new column 1 has FieldNo 2, old
      // field 2 is copied to new field 1; a negative FieldNo marks a column without a source.
      const std::int32_t fieldNo = definition.Column(i).FieldNo;
      if (fieldNo < 0) continue;
      try {
        source.CopyFieldValueTo(fieldNo, true, i, dest);
      } catch (const std::exception& e) {
        RaiseCopyError(
            log, platform::Format("Error copying table \"%s\". Record #%d, field '%s' could not be "
                                  "copied due to error: %s\r\n",
                                  {tableName, recNo, definition.Column(i).Name, std::string(e.what())}));
      }
    }
    dest.Post(true);
    // A refused row is reported through LastResult, so it has to be checked after each Post or the
    // row would be lost unnoticed.
    if (dest.LastResult != kCursorResultOK) {
      RaiseCopyError(log,
                     platform::Format("Error copying table \"%s\". Record #%d was not imported due to error: "
                                      "%s\r\n",
                                      {tableName, recNo, dest.LastErrorText}) +
                         std::string(kLineBreakText));
    }
  }
}

}  // namespace

bool RestructureTable(TVSXBaseSession& session, bool inMemory, const std::string& tableName,
                      const TVSXTableDefinition& definition, std::string& log) {
  RefuseInTransaction(session, 20180, "RestructureTable");
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  definition.BuildEngineDefinitions(tableName, fields, indexes, constraints);

  const std::string tempName = MakeUniqueName("OLD_" + tableName + "_");
  auto old = MakeCursor(session, inMemory, tableName);
  old->RenameTable(tempName);
  auto fresh = MakeCursor(session, inMemory, tableName);
  // Tells the undo whether there is a new table to delete. If CreateTable throws, only the
  // renaming is reversed.
  bool created = false;
  try {
    fresh->CreateTable(fields, indexes, constraints);
    created = true;
    OpenWithFieldLists(*old);
    OpenWithFieldLists(*fresh);
    fresh->StartImplicitTransaction();
    try {
      CopyRows(*old, *fresh, definition, tableName, log);
      fresh->CommitImplicitTransaction();
    } catch (...) {
      // Also reached when the commit throws. It must come before the outer handler closes and
      // deletes the new table.
      fresh->RollbackImplicitTransaction();
      throw;
    }
    old->CloseTable();
    fresh->CloseTable();
  } catch (...) {
    // Back to the table as it was: the new one goes, the old one gets its
    // name again.
    try {
      // The order matters: the new table has to give up the name before the old one can take it
      // back. Either cursor may be unopened or already closed here, so the undo relies on
      // CloseTable accepting that.
      old->CloseTable();
      fresh->CloseTable();
      if (created) fresh->DeleteTable();
      old->RenameTable(tableName);
    } catch (const std::exception& e) {
      // The first error is the one to report; the old table keeps its rows
      // under the temporary name.
      log += platform::Format("Error restructuring table. Cannot restore table '%s' from '%s': %s\r\n",
                              {tableName, tempName, std::string(e.what())});
    }
    // The inner handler has ended, so this rethrows the error that started the undo, not one from
    // the undo itself.
    throw;
  }
  try {
    // The new table is committed and closed by now, so a failure here no longer undoes anything.
    old->DeleteTable();
  } catch (const std::exception& e) {
    log += platform::Format("Error restructuring table. Cannot delete table due to error: %s\r\n",
                            {std::string(e.what())});
    return false;
  }
  return true;
}

}  // namespace vsx
