// engine/storage/table/index_manager.h
// TVSXBaseIndexManager: a table's index list and the operations the table
// data runs on its indexes; owned by the table data.
//
//  * IndexDefs: the table's indexes, owned; a temporary index (made for one
//    session's cursor on the fly) carries the owning session and the change
//    stamp it was last brought up to date at (index_def.h).
//  * The definition-list operations are kept here: AssignIndexDefs (a copy
//    of a list), the list's stream form, FindIndexOnFields (the id of the
//    first index serving the fields, -1 when none; index_defs.h) and
//    RenameColumn (every column naming OldName, compared after lower-casing
//    by the Windows-1252 rules, takes NewName).
//  * The operations that work on the index objects themselves are abstract
//    here and kept by the index manager of the B-trees:
//      AddIndex(Cursor, IndexDef): Integer     a new object id, the
//          definition appended and the index built (with a cursor, filled
//          from its table); no definition is left behind when building fails
//      DropIndex(SessionID, IndexID)           its pages freed, its definition
//          deleted
//      EmptyAllIndexes(SessionID)              every index emptied
//      FindOrCreateIndex(Cursor, fields, ...)  an index serving the fields,
//          else a new temporary one (Created true)
//      RefreshTemporaryIndexes(Cursor, Rebuilt) temporary indexes whose stamp
//          is not the table's change stamp are rebuilt and stamped
// Threads: under the table's database lock.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/storage/table/index_defs.h"

namespace platform {
class TStream;
}

namespace vsx {

class TVSXCursor;
class TVSXTableData;

class TVSXBaseIndexManager {
 public:
  explicit TVSXBaseIndexManager(TVSXTableData& tableData) noexcept : m_tableData(tableData) {}
  virtual ~TVSXBaseIndexManager() = default;
  TVSXBaseIndexManager(const TVSXBaseIndexManager&) = delete;
  TVSXBaseIndexManager& operator=(const TVSXBaseIndexManager&) = delete;

  virtual void LoadFromStream(platform::TStream& stream) { m_indexDefs.LoadFromStream(stream); }
  virtual void SaveToStream(platform::TStream& stream) const { m_indexDefs.SaveToStream(stream); }
  virtual void AssignIndexDefs(const TVSXIndexDefs& indexDefs) { m_indexDefs.Assign(indexDefs); }

  virtual std::int32_t AddIndex(TVSXCursor* cursor, const TVSXIndexDef& indexDef) = 0;
  virtual void DropIndex(std::int32_t sessionID, std::int32_t indexID) = 0;
  virtual void EmptyAllIndexes(std::int32_t sessionID) = 0;
  virtual std::int32_t FindOrCreateIndex(TVSXCursor& cursor, std::span<const std::string> fieldNames,
                                         std::span<const std::string> directions,
                                         std::span<const std::string> caseOptions, bool& created) = 0;
  virtual void RefreshTemporaryIndexes(TVSXCursor& cursor, bool& rebuilt) = 0;

  std::int32_t FindIndexOnFields(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                                 std::span<const std::string> caseOptions, std::int32_t sessionID,
                                 const TVSXFieldDefs& fieldDefs) const {
    return m_indexDefs.FindIndexOnFields(fieldNames, directions, caseOptions, sessionID, fieldDefs);
  }
  void RenameColumn(std::string_view oldName, std::string_view newName);

  TVSXIndexDefs& IndexDefs() noexcept { return m_indexDefs; }
  const TVSXIndexDefs& IndexDefs() const noexcept { return m_indexDefs; }
  TVSXTableData& TableData() const noexcept { return m_tableData; }

 private:
  TVSXTableData& m_tableData;
  TVSXIndexDefs m_indexDefs;
};

}  // namespace vsx
