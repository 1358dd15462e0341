// engine/storage/table/index_manager.h
// TVSXBaseIndexManager: a table's index list, the index objects opened on it
// and the operations the table data runs on its indexes; owned by the table
// data, the same for every table kind.
//
//  * IndexDefs: the table's indexes, owned; a temporary index (made for one
//    session's cursor on the fly) carries the owning session and the change
//    stamp it was last brought up to date at (index_def.h).
//  * Index objects (index.h): opened on demand by GetIndex (an id not in the
//    list: 20018 "Index not found") and kept until CloseIndex, a change of
//    the list or the manager's end. They hold no pages between operations.
//  * Pages: persistent indexes keep theirs in the page manager given at
//    construction (the database's when none is given), temporary indexes in
//    the temporary page manager (the persistent one when none is given).
//    GetPageManager names the one an index uses.
//  * The indexes read rows through IndexedTable, the table data as key
//    layouts see it (indexed_table_data.h).
//
// Operations
//  AddIndex(C, Def): Integer   Def gets a new object id, a copy joins the
//      list and is built (CreateIndex: with a cursor, filled from its table);
//      the definition takes the root page. When building fails the entry
//      leaves the list again and the error passes on.
//  OpenAllIndexes(C)           every definition built as AddIndex does (a
//      new table)
//  CreateTemporaryIndex(C, fields...)  a new non-unique index named
//      "TEMPORARY_INDEX_" + a GUID text (drawn again while taken), owned by
//      C's session, stamped with the table's change stamp, added
//  FindOrCreateIndex(C, fields..., Created)  an index serving the fields
//      (FindIndexOnFields), else CreateTemporaryIndex with Created true
//  DropIndex(S, Id)            its pages freed, the object closed, the
//      definition deleted
//  EmptyIndex(S, Id) / EmptyAllIndexes(S)  pages freed but an empty root,
//      the object closed
//  InsertIntoIndexes(C)        every index in list order adds C's row, and
//      its stamp moves on by 1, as the record manager's does for the change
//  InsertIntoIndexesIfKeysFree(C)  the same, a unique or primary index
//      refusing a key it holds (InsertRecordIfKeyFree): the refusing index's
//      object id, the indexes after it untouched; -1 when every one took it
//  UpdateIndexes(C, Before)    every index's UpdateRecord; after the call
//      without Before the stamps move on
//  DeleteFromIndexes(C)        the row stored at C's position is read into
//      C's record buffer (nothing happens when there is none); every index
//      removes it and the stamps move on
//  DeleteStoredRowFromIndexes(C)  the same for a caller whose C's record
//      buffer already holds the row as stored (no second read of the row)
//  GetRecordByIndex(S, Nav, Stamp, Cache)  unless at BOF or EOF, the row at
//      the position is read first: when it is gone the index goes on from
//      the key its values left in the buffer (GetRecordFromKey), else from
//      the row (GetRecord); a position the cache holds at the stamp is
//      known to be there and is not read
//  RefreshTemporaryIndexes(C, Rebuilt)  temporary indexes whose stamp is not
//      the table's change stamp are rebuilt and stamped (not while a rebuild
//      is running: no recursion)
//  RenameColumn(Old, New)      every column naming Old, compared after
//      lower-casing by the Windows-1252 rules, takes New
//  AssignIndexDefs / LoadFromStream replace the list and close every object.
// A definition whose root page an index operation moved takes it back.
// Errors: EVSXException as above; an index kind without a page manager is
//  misused: std::logic_error.
// Threads: under the table's database lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/table/index.h"
#include "engine/storage/table/index_defs.h"
#include "engine/storage/table/indexed_table_data.h"

namespace platform {
class TStream;
}

namespace vsx {

class TVSXCursor;
class TVSXFieldDefs;
class TVSXIndexPositionCache;
class TVSXPageManager;
class TVSXTableData;
struct TVSXNavigationInfo;

class TVSXBaseIndexManager {
 public:
  // Every index in the database's page manager.
  explicit TVSXBaseIndexManager(TVSXTableData& tableData);
  TVSXBaseIndexManager(TVSXTableData& tableData, TVSXPageManager* pageManager,
                       TVSXPageManager* temporaryPageManager);
  virtual ~TVSXBaseIndexManager();
  TVSXBaseIndexManager(const TVSXBaseIndexManager&) = delete;
  TVSXBaseIndexManager& operator=(const TVSXBaseIndexManager&) = delete;

  virtual void LoadFromStream(platform::TStream& stream);
  virtual void SaveToStream(platform::TStream& stream) const { m_indexDefs.SaveToStream(stream); }
  virtual void AssignIndexDefs(const TVSXIndexDefs& indexDefs);

  virtual std::int32_t AddIndex(TVSXCursor* cursor, const TVSXIndexDef& indexDef);
  virtual void DropIndex(std::int32_t sessionID, std::int32_t indexID);
  virtual void EmptyAllIndexes(std::int32_t sessionID);
  virtual std::int32_t FindOrCreateIndex(TVSXCursor& cursor, std::span<const std::string> fieldNames,
                                         std::span<const std::string> directions,
                                         std::span<const std::string> caseOptions, bool& created);
  virtual void RefreshTemporaryIndexes(TVSXCursor& cursor, bool& rebuilt);

  TVSXIndex& GetIndex(std::int32_t indexID);
  std::int32_t CreateTemporaryIndex(TVSXCursor& cursor, std::span<const std::string> fieldNames,
                                    std::span<const std::string> directions,
                                    std::span<const std::string> caseOptions);
  std::int32_t FindIndexOnFields(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                                 std::span<const std::string> caseOptions, std::int32_t sessionID,
                                 const TVSXFieldDefs& fieldDefs) const {
    return m_indexDefs.FindIndexOnFields(fieldNames, directions, caseOptions, sessionID, fieldDefs);
  }
  void EmptyIndex(std::int32_t sessionID, std::int32_t indexID);
  void CloseIndex(std::int32_t indexID) noexcept;
  void OpenAllIndexes(TVSXCursor* cursor);
  void InsertIntoIndexes(TVSXCursor& cursor);
  std::int32_t InsertIntoIndexesIfKeysFree(TVSXCursor& cursor);
  void UpdateIndexes(TVSXCursor& cursor, bool before);
  void DeleteFromIndexes(TVSXCursor& cursor);
  void DeleteStoredRowFromIndexes(TVSXCursor& cursor);
  void GetRecordByIndex(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo, std::int64_t cacheStamp,
                        TVSXIndexPositionCache* positionCache);
  void RenameColumn(std::string_view oldName, std::string_view newName);

  TVSXPageManager& GetPageManager(const TVSXIndexDef& indexDef) const;
  TVSXIndexedTable& IndexedTable() noexcept { return m_indexedTable; }
  TVSXIndexDefs& IndexDefs() noexcept { return m_indexDefs; }
  const TVSXIndexDefs& IndexDefs() const noexcept { return m_indexDefs; }
  TVSXTableData& TableData() const noexcept { return m_tableData; }
  std::size_t OpenIndexCount() const noexcept { return m_openIndexes.size(); }

 private:
  // A new index object of the B-tree kind.
  std::unique_ptr<TVSXIndex> NewIndex();
  // Builds def into new pages, filling it from cursor's table when there is
  // one; def takes the root page.
  void BuildIndex(TVSXCursor* cursor, TVSXIndexDef& def);
  // The definition takes a root page the index object moved.
  static void SyncRootPage(TVSXIndexDef& def, const TVSXIndex& index) noexcept;
  static void StepStamp(TVSXIndexDef& def) noexcept { def.SetChangeCount(def.ChangeCount() + 1); }
  // change on every index in list order; with stepStamps each definition's
  // stamp then moves on by 1.
  void ForEachIndex(bool stepStamps, const std::function<void(TVSXIndex&)>& change);
  TVSXIndexDef& DefinitionOf(std::int32_t indexID);
  void CloseAllIndexes() noexcept;

  TVSXTableData& m_tableData;
  TVSXPageManager* m_pageManager;           // null: the database's
  TVSXPageManager* m_temporaryPageManager;  // null: the persistent one
  TVSXIndexDefs m_indexDefs;
  TVSXIndexedTableData m_indexedTable;
  std::vector<std::unique_ptr<TVSXIndex>> m_openIndexes;
  bool m_rebuilding = false;
};

}  // namespace vsx
