// tests/engine/storage/table/local_cursor_fixture.h
// Local sessions and cursors over tables the tests control.
//
//  * LockingDatabase: the fake table kind (fake_table_kind.h) whose tables
//    also take table and record locks the way a database file's do
//    (TVSXDiskTableAccess), kept in a LockBook: what is held, how often each
//    lock was asked for, and refusals a test arranges. Entered in the list of
//    open databases under a file name, so local sessions connect to it by
//    that name. Locks are the book's, not a session's: any holder refuses
//    every other request for a record.
//  * Rows: one INTEGER field ID (and, with a bound, CHECK ID <= bound) and
//    helpers to insert, read and change rows through a cursor.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/disk/disk_table_access.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/table/open_database_list.h"
#include "tests/engine/storage/table/fake_table_kind.h"

namespace vsx::localtest {

struct LockBook {
  std::multiset<TVSXTableLockType> tableLocks;
  std::set<std::pair<std::int32_t, std::uint16_t>> recordLocks;
  int tableRefusals = 0;   // the next LockTable calls that fail
  bool refuseRecords = false;
  std::vector<std::int32_t> recordAttempts;  // Attempts of every LockRecord
  int lockTableCalls = 0;
  int loadMostUpdated = 0;
  int discardedBLOBs = 0;

  bool Holds(const TVSXRecordID& id) const { return recordLocks.count({id.PageNo, id.SlotNo}) > 0; }
  bool Empty() const { return tableLocks.empty() && recordLocks.empty(); }
};

class LockingTableData : public fakes::FakeTableData, public TVSXDiskTableAccess {
 public:
  LockingTableData(TVSXDatabaseData& database, const std::function<void()>& failPoint, LockBook& book)
      : FakeTableData(database, failPoint), m_book(book) {}

  bool LockTable(std::int32_t, TVSXTableLockType type, std::int32_t, std::int32_t, bool) override {
    ++m_book.lockTableCalls;
    if (m_book.tableRefusals > 0) {
      --m_book.tableRefusals;
      return false;
    }
    m_book.tableLocks.insert(type);
    return true;
  }
  bool UnlockTable(std::int32_t, TVSXTableLockType type, bool onlyIfHeld) override {
    const auto it = m_book.tableLocks.find(type);
    if (it == m_book.tableLocks.end()) {
      if (onlyIfHeld) return true;
      throw EVSXException(20204, "Cannot unlock table");
    }
    m_book.tableLocks.erase(it);
    return true;
  }
  bool LockRecord(std::int32_t, const TVSXRecordID& id, std::int32_t attempts, std::int32_t) override {
    m_book.recordAttempts.push_back(attempts);
    if (m_book.refuseRecords || m_book.Holds(id)) return false;
    m_book.recordLocks.insert({id.PageNo, id.SlotNo});
    return true;
  }
  bool UnlockRecord(std::int32_t, const TVSXRecordID& id) override {
    if (!m_book.Holds(id)) throw EVSXException(20206, "Cannot unlock record");
    m_book.recordLocks.erase({id.PageNo, id.SlotNo});
    return true;
  }
  void LoadMostUpdated(std::int32_t) override { ++m_book.loadMostUpdated; }
  void DiscardRecordBLOBs(std::byte*) override { ++m_book.discardedBLOBs; }
  bool FreeIfClosed() override { return false; }

 private:
  LockBook& m_book;
};

class LockingDatabase : public fakes::FakeDatabaseData {
 public:
  explicit LockingDatabase(const std::string& fileName) {
    SetFileName(fileName);
    OpenDatabaseDataList().Add(this);
  }
  TVSXTableData& CreateTableData(TVSXCursor& cursor) override {
    TVSXDatabaseLock lock(*this);
    auto table = std::make_unique<LockingTableData>(*this, failPoint, book);
    table->SetTableName(cursor.TableName);
    return AddTableData(std::move(table));
  }
  LockBook book;
};

// A local session of the database named by fileName.
inline std::unique_ptr<TVSXLocalSession> ConnectedSession(const std::string& fileName, bool multiUser) {
  auto session = std::make_unique<TVSXLocalSession>();
  session->DatabaseName = "db";
  session->DatabaseFileName = fileName;
  session->MultiUser = multiUser;
  session->SetConnected(true);
  return session;
}

inline void AddField(TVSXFieldDefs& fields, const char* name, TAdvancedType type) {
  TVSXFieldDef& field = fields.AddCreated();
  field.SetName(name);
  field.SetDataType(type, 0);
}

inline void CreateIdTable(TVSXLocalCursor& cursor, std::int32_t bound = 0) {
  TVSXFieldDefs fields;
  AddField(fields, "ID", atInteger);
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  if (bound != 0) {
    TVSXConstraintDefCheck& check = constraints.AddCheck();
    check.ObjectRef().Name = "ID";
    check.MaxValue().SetAsInteger(bound);
  }
  cursor.CreateTable(fields, indexes, constraints);
}

// A cursor on its table with a record buffer of its own and an old-row copy.
class OpenCursor {
 public:
  OpenCursor(TVSXBaseSession& session, const std::string& tableName, bool create = false, std::int32_t bound = 0) {
    cursor.Session = &session;
    cursor.TableName = tableName;
    cursor.LockWaits.Sleep = [](int) {};
    if (create) CreateIdTable(cursor, bound);
    Open();
  }
  ~OpenCursor() {
    cursor.FreeRecordBuffer(record);
    cursor.FreeRecordBuffer(old);
  }
  void Open() {
    TVSXFieldDefs f;
    TVSXIndexDefs i;
    TVSXConstraintDefs c;
    cursor.OpenTable(f, i, c);
    cursor.InitFieldDefs();
    if (!record) record = cursor.AllocRecordBuffer();
    if (!old) old = cursor.AllocRecordBuffer();
    cursor.CurrentRecord = record;
    cursor.OldRecord = old;
  }

  void SetId(std::int32_t value) {
    TVSXVariant v(btInteger);
    v.SetAsInteger(value);
    cursor.SetFieldValue(v, 0, true);
  }
  std::int32_t Id() const {
    TVSXVariant v(btInteger);
    cursor.GetFieldValue(v, 0, true);
    return v.GetAsInteger();
  }
  std::int32_t Insert(std::int32_t value) {
    cursor.InitRecord(record, true);
    SetId(value);
    cursor.Post(true);
    return cursor.LastResult;
  }
  // Moves to the row with that ID and copies it as the old row; false when
  // there is none.
  bool Find(std::int32_t value) {
    cursor.First();
    while (cursor.GetRecord(grmNext) == grrRecordRead) {
      if (Id() != value) continue;
      cursor.CurrentPosition.Store(std::span<std::byte, TVSXRecordID::kSize>(record + cursor.RecordPositionOffset,
                                                                             TVSXRecordID::kSize));
      std::memcpy(old, record, static_cast<std::size_t>(cursor.RecordBufferSize));
      return true;
    }
    return false;
  }
  std::vector<std::int32_t> Ids() {
    std::vector<std::int32_t> ids;
    cursor.First();
    while (cursor.GetRecord(grmNext) == grrRecordRead) ids.push_back(Id());
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // Edit, change and post one row; the last result.
  std::int32_t Update(std::int32_t from, std::int32_t to) {
    if (!Find(from)) return 1;
    cursor.Edit();
    if (cursor.LastResult != kCursorResultOK) return cursor.LastResult;
    SetId(to);
    cursor.Post(false);
    return cursor.LastResult;
  }
  std::int32_t Remove(std::int32_t value) {
    if (!Find(value)) return 1;
    cursor.Delete();
    return cursor.LastResult;
  }

  TVSXLocalCursor cursor;
  std::byte* record = nullptr;
  std::byte* old = nullptr;
};

}  // namespace vsx::localtest
