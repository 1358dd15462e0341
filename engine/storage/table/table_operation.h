// engine/storage/table/table_operation.h
// TVSXTableOperation: makes one row operation of a table (an insert, update
// or delete with its index entries and BLOB values) all or nothing. A kind
// opens one at the start of the operation, before it pins any page; when a
// step fails, everything the operation changed is undone inside the session
// before the error leaves, so a later commit never writes half a row change.
//
// What it covers:
//  * the session's page versions in every page manager the table names
//    (TVSXTableData::OperationPageManagers), through page savepoints
//    (page_savepoint.h);
//  * the record manager's RecordCount and ChangeCount, put back as they
//    were; the change stamp moves on all the same, so no cache built during
//    the operation stays current;
//  * changes that do not live in page versions (a memory table's rows and
//    BLOB blocks): the kind registers how to undo each with OnUndo; they run
//    newest first, before the pages are undone.
// It holds the table's database lock from construction to destruction.
//
// Use:
//   TVSXTableOperation operation(*this, sessionID);
//   ... the steps; a step that fails by result may simply return false ...
//   operation.Complete();            // keep the changes
//   CommitChanges(sessionID, ...);   // then apply, outside the operation
// Without Complete the destructor undoes everything, quietly: the error of
// the failed step is the one that leaves. Undo does the same at once and
// reports its own failure (a page manager then refuses to apply the session
// until it is discarded, page_savepoint.h).
// Operations nest: an inner one's undo stays inside the outer one's.
// Threads: as the table data: one operation per thread, under the lock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/storage/file/page_savepoint.h"
#include "engine/storage/table/table_data.h"

namespace vsx {

class TVSXTableOperation {
 public:
  TVSXTableOperation(TVSXTableData& table, std::int32_t sessionID);
  ~TVSXTableOperation();
  TVSXTableOperation(const TVSXTableOperation&) = delete;
  TVSXTableOperation& operator=(const TVSXTableOperation&) = delete;

  // Registers how to take back one change made outside page versions.
  void OnUndo(std::function<void()> undo);
  void Complete();
  void Undo();
  bool IsOpen() const noexcept { return m_open; }

 private:
  TVSXTableData& m_table;
  TVSXTableLock m_lock;
  // One savepoint per page manager, in the order taken: the first ones in
  // place (a row operation's table has one or two), any more apart.
  std::array<std::optional<TVSXPageSavepoint>, 2> m_savepoints;
  std::vector<std::unique_ptr<TVSXPageSavepoint>> m_moreSavepoints;
  std::size_t m_savepointCount = 0;
  // Newest first, as savepoints are closed.
  template <typename Visit>
  void ForEachSavepointNewestFirst(Visit&& visit);
  std::vector<std::function<void()>> m_undo;
  TVSXBaseRecordManager* m_records;
  std::int64_t m_recordCount = 0;
  std::int32_t m_changeCount = 0;
  bool m_open = true;
};

}  // namespace vsx
