// tests/engine/storage/table/indexed_table_fixture.h
// A small table kind with the engine's own field, index and constraint
// managers, for the tests of those managers and of the B-tree record index:
// rows live in a std::map (physical order by TVSXRecordID, ids handed out in
// increasing order, 8 slots to a page number), index pages in the database's
// page manager, an in-memory page store of a page size the test chooses
// (tiny pages make deep trees out of few rows). Row operations are all or
// nothing (table_operation.h) and keep every index in step; navigation,
// searches and record numbers are the table data's own (physical record
// numbers count rows in map order). No BLOBs.
//
// TableHandle posts rows as the local cursor does: autoincrement values
// first, then the constraint check, then the table's row operation.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/database_data.h"
#include "engine/storage/table/index_position_cache.h"
#include "engine/storage/table/record_field_value.h"
#include "engine/storage/table/table_data.h"
#include "engine/storage/table/table_operation.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "tests/engine/storage/table/contract_cursor.h"
#include "tests/engine/storage/table/no_blob_table_data.h"

namespace vsx::indexedtest {

using Bytes = std::vector<std::byte>;
// Session id under which CreateTable commits its work, as opposed to the id of the cursor's own
// session.
inline constexpr std::int32_t kEngineSession = -2;

// Keeps rows in a map and reports each change to the base class through its Count methods, which
// go with the record count and change stamp. Code that edits rows directly bypasses that counting.
class MapRecordManager final : public TVSXBaseRecordManager {
 public:
  static constexpr std::int32_t kSlotsPerPage = 8;
  using Key = std::pair<std::int32_t, std::uint16_t>;

  using TVSXBaseRecordManager::TVSXBaseRecordManager;

  // The pair compares by page and then by slot, which is what makes map order the physical order.
  static Key KeyOf(const TVSXRecordID& id) { return {id.PageNo, id.SlotNo}; }
  static TVSXRecordID IDOf(const Key& key) { return {key.first, key.second}; }

  // The id counter is left alone, so rows inserted afterwards still get new ids.
  void DeleteAllRecords(std::int32_t) override {
    rows.clear();
    CountDeleteAll();
  }
  bool InsertRecord(std::int32_t session, const std::byte* buffer, TVSXRecordID& recordID) override {
    // Ids follow from the counter: 7 becomes page 0 slot 7, 8 becomes page 1 slot 0, and 19
    // becomes page 2 slot 3. Whatever the caller passed in recordID is overwritten.
    recordID = {m_next / kSlotsPerPage, static_cast<std::uint16_t>(m_next % kSlotsPerPage)};
    ++m_next;
    rows[KeyOf(recordID)] = Bytes(buffer, buffer + RecordBufferSize());
    CountInsert(session);
    return true;
  }
  bool UpdateRecord(std::int32_t session, const std::byte* buffer, const TVSXRecordID& recordID) override {
    auto it = rows.find(KeyOf(recordID));
    // A missing row is refused before anything is counted, so a failed update leaves the stamp as
    // it was. DeleteRecord does the same.
    if (it == rows.end()) return false;
    it->second.assign(buffer, buffer + RecordBufferSize());
    CountUpdate(session);
    return true;
  }
  bool DeleteRecord(std::int32_t session, const TVSXRecordID& recordID) override {
    if (rows.erase(KeyOf(recordID)) == 0) return false;
    CountDelete(session);
    return true;
  }
  void GetRecord(std::int32_t, TVSXNavigationInfo& nav) override {
    // Each branch looks for a row and sets the result to report if there is none; a found row
    // replaces that result at the end. Bof is tested before Eof, and with either set the old
    // record id is ignored.
    auto found = rows.end();
    if (nav.Bof) {
      // On an empty map begin() equals end(), so moving on from the start reports grrEndReached.
      if (nav.GetRecordMode == grmNext) found = rows.begin();
      nav.Result = nav.GetRecordMode == grmNext ? grrEndReached
                   : nav.GetRecordMode == grmPrior ? grrBeginningReached
                                                    : grrNoRecord;
    } else if (nav.Eof) {
      // The check for an empty map is needed because end() has no predecessor there.
      if (nav.GetRecordMode == grmPrior && !rows.empty()) found = std::prev(rows.end());
      nav.Result = nav.GetRecordMode == grmPrior ? grrBeginningReached
                   : nav.GetRecordMode == grmNext ? grrEndReached
                                                   : grrNoRecord;
    } else if (nav.GetRecordMode == grmCurrent) {
      found = rows.find(KeyOf(nav.RecordID));
      nav.Result = grrNoRecord;
    } else if (nav.GetRecordMode == grmNext) {
      // Works even if the current row has been deleted: with rows at slots 1 and 4 and the
      // position at 2, the next row is 4 and the prior one is 1.
      found = rows.upper_bound(KeyOf(nav.RecordID));
      nav.Result = grrEndReached;
    } else {
      // Finds the first row not before the position, whose predecessor is the row wanted. At the
      // first row there is none and the beginning is reported.
      auto at = rows.lower_bound(KeyOf(nav.RecordID));
      if (at != rows.begin()) found = std::prev(at);
      nav.Result = grrBeginningReached;
    }
    // Leaves the record id, the flags and the buffer untouched, so a failed move keeps the
    // position.
    if (found == rows.end()) return;
    ++reads;
    nav.Result = grrRecordRead;
    nav.RecordID = IDOf(found->first);
    nav.Bof = false;
    nav.Eof = false;
    // Without a buffer the call only moves the position.
    if (nav.RecordBuffer) std::memcpy(nav.RecordBuffer, found->second.data(), found->second.size());
  }
  int CompareRecordIDs(const TVSXRecordID& a, const TVSXRecordID& b) const override {
    return KeyOf(a) < KeyOf(b) ? -1 : KeyOf(b) < KeyOf(a) ? 1 : 0;
  }
  std::int64_t GetApproxRecNo(std::int32_t, const TVSXRecordID& recordID) override {
    auto it = rows.find(KeyOf(recordID));
    // Counts from 1 in map order, stepping through the rows before this one, and gives -1 for an
    // id that has no row.
    return it == rows.end() ? -1 : std::distance(rows.begin(), it) + 1;
  }

  // Open to the table data, which undoes failed operations here, and to tests that change rows
  // without the indexes knowing.
  std::map<Key, Bytes> rows;
  // Number of rows GetRecord has delivered; moves that find nothing do not count.
  int reads = 0;

 private:
  // Number behind the next id. It is never turned back, so an undone insert leaves a gap.
  std::int32_t m_next = 0;
};

class IndexedTableData final : public NoBlobTableData {
 public:
  using NoBlobTableData::NoBlobTableData;

  // The cast holds because CreateRecordManager installs this type, and it needs that call to have
  // happened first.
  MapRecordManager& Records() const { return static_cast<MapRecordManager&>(*m_recordManager); }
  TVSXBaseIndexManager& IndexManagerRef() const { return Indexes(); }

  void CreateRecordManager() override { m_recordManager = std::make_unique<MapRecordManager>(GetRecordBufferSize()); }
  void CreateTable(TVSXCursor& cursor, TVSXFieldDefs& fieldDefs, TVSXIndexDefs& indexDefs,
                   TVSXConstraintDefs& constraintDefs) override {
    TVSXTableLock lock(*this);
    SetTableName(cursor.TableName);
    // The three managers must exist before the definitions are handed over. The record manager
    // follows once the fields are set, because it is created with the record size, and the indexes
    // are opened last.
    m_fieldManager = std::make_unique<TVSXBaseFieldManager>(*this);
    m_indexManager = std::make_unique<TVSXBaseIndexManager>(*this);
    m_constraintManager = std::make_unique<TVSXBaseConstraintManager>(*this);
    SetFieldDefs(fieldDefs);
    SetIndexDefs(indexDefs);
    SetConstraintDefs(constraintDefs);
    CreateRecordManager();
    m_indexManager->OpenAllIndexes(nullptr);
    CommitChanges(kEngineSession, false);
  }

  bool InsertRecord(TVSXCursor& cursor) override {
    TVSXTableOperation operation(*this, cursor.SessionID());
    TVSXRecordID id;
    if (!Records().InsertRecord(cursor.SessionID(), cursor.CurrentRecord, id)) return false;
    // Registered straight after the row is stored, so that a failure while making index entries,
    // such as a refused key, takes the row out again. The id is captured by value because the
    // local is gone when the undo runs.
    operation.OnUndo([this, id] { Records().rows.erase(MapRecordManager::KeyOf(id)); });
    // InsertIntoIndexes receives nothing but the cursor, so the cursor must already stand on the
    // new row.
    cursor.CurrentPosition = id;
    cursor.Bof = false;
    cursor.Eof = false;
    Indexes().InsertIntoIndexes(cursor);
    return Finish(cursor, operation);
  }
  bool UpdateRecord(TVSXCursor& cursor) override {
    return ChangeRow(cursor, [&](const TVSXRecordID& id) {
      // The indexes are called on both sides of the row change, first with true while the old row
      // is stored and then with false once the new bytes are in place.
      Indexes().UpdateIndexes(cursor, true);
      const bool updated = Records().UpdateRecord(cursor.SessionID(), cursor.CurrentRecord, id);
      Indexes().UpdateIndexes(cursor, false);
      return updated;
    });
  }
  bool DeleteRecord(TVSXCursor& cursor) override {
    return ChangeRow(cursor, [&](const TVSXRecordID& id) {
      // The index entries go first, while the row they belong to is still there.
      Indexes().DeleteFromIndexes(cursor);
      return Records().DeleteRecord(cursor.SessionID(), id);
    });
  }

  std::int64_t GetBitmapSize(std::int32_t) override {
    // One more than the highest bit in use: a last row at page 2 slot 3 has bit 19 and needs 20
    // bits. The size follows the highest id and not the number of rows, and an empty table still
    // gets one bit.
    return Records().rows.empty() ? 1 : RecordIDToBitNo(MapRecordManager::IDOf(Records().rows.rbegin()->first)) + 1;
  }
  std::int64_t RecordIDToBitNo(const TVSXRecordID& id) const override {
    // Page 2 slot 3 gives 2 * 8 + 3 = 19. Widening before the multiplication keeps large page
    // numbers from overflowing 32 bits.
    return std::int64_t{id.PageNo} * MapRecordManager::kSlotsPerPage + id.SlotNo;
  }
  void BitNoToRecordID(TVSXRecordID& id, std::int64_t bitNo) const override {
    // The inverse of RecordIDToBitNo: 19 / 8 is page 2, and the remainder 3 is the slot.
    id.PageNo = static_cast<std::int32_t>(bitNo / MapRecordManager::kSlotsPerPage);
    id.SlotNo = static_cast<std::uint16_t>(bitNo % MapRecordManager::kSlotsPerPage);
  }
  std::int64_t GetPhysicalRecordCount(TVSXCursor&) override { return Records().RecordCount(); }
  void SetPhysicalRecNo(TVSXCursor& cursor, std::int64_t recNo) override {
    // Record numbers start at 1. A number outside the rows leaves the cursor where it is and
    // reports nothing.
    if (recNo < 1 || recNo > static_cast<std::int64_t>(Records().rows.size())) return;
    cursor.CurrentPosition = MapRecordManager::IDOf(std::next(Records().rows.begin(), recNo - 1)->first);
  }
  std::int64_t GetPhysicalRecNo(TVSXCursor& cursor) override {
    return Records().GetApproxRecNo(cursor.SessionID(), cursor.CurrentPosition);
  }

  // Called inside every row operation after its index entries are made.
  std::function<void()> failPoint;

 private:
  // An update or delete of the cursor's row as one operation: the row's
  // bytes come back should it fail.
  bool ChangeRow(TVSXCursor& cursor, const std::function<bool(const TVSXRecordID&)>& change) {
    TVSXTableOperation operation(*this, cursor.SessionID());
    // Copied, so that the undo and the change refer to the same row whatever happens to the
    // cursor's position meanwhile.
    const TVSXRecordID id = cursor.CurrentPosition;
    auto it = Records().rows.find(MapRecordManager::KeyOf(id));
    if (it == Records().rows.end()) return false;
    // The old bytes are copied into the undo step. Assigning through the key restores an updated
    // row and also puts back a deleted one under its former id.
    operation.OnUndo([this, id, before = it->second] { Records().rows[MapRecordManager::KeyOf(id)] = before; });
    // Leaving without Complete makes the operation run its undo steps, so a refused change has no
    // effect either.
    if (!change(id)) return false;
    return Finish(cursor, operation);
  }
  bool Finish(TVSXCursor& cursor, TVSXTableOperation& operation) {
    // Runs while the operation is still open, so a test that throws here sees the row and its
    // index entries undone together.
    if (failPoint) failPoint();
    operation.Complete();
    // Tells CommitChanges whether the session is inside a transaction; a cursor without a session
    // counts as not being in one.
    CommitChanges(cursor.SessionID(), cursor.Session && cursor.Session->InTransaction);
    return true;
  }
};

class IndexedDatabaseData final : public TVSXDatabaseData {
 public:
  explicit IndexedDatabaseData(std::uint16_t pageSize) {
    SetPageManager(std::make_unique<testing::FakePageManager>(pageSize));
  }
  // The table gets its name before it is handed to the database, which takes ownership and returns
  // the reference used from then on.
  TVSXTableData& CreateTableData(TVSXCursor& cursor) override {
    TVSXDatabaseLock lock(*this);
    auto table = std::make_unique<IndexedTableData>(*this);
    table->SetTableName(cursor.TableName);
    return AddTableData(std::move(table));
  }
  // Increments first, so the first object id is 1.
  std::int32_t GetNextObjectID() override { return ++m_lastObjectID; }
  // The cast relies on the constructor having installed a FakePageManager.
  testing::FakePageManager& Pages() const { return static_cast<testing::FakePageManager&>(*PageManager()); }

 private:
  std::int32_t m_lastObjectID = 0;
};

// One field of a table to create.
struct FieldSpec {
  std::string name;
  std::uint8_t type;
  std::int32_t size = 0;
};

// An open cursor on one table with its record buffers, and the row
// operations as a posting cursor runs them.
class TableHandle {
 public:
  TableHandle(contract::ContractSession& session, std::string_view tableName)
      : m_cursor(std::make_unique<contract::ContractCursor>(session, tableName)) {
    // The table must be open before buffers are allocated. The cursor then points at m_current for
    // as long as the handle lives, so filling that buffer is how a row reaches the table.
    m_cursor->Open();
    m_current = m_cursor->AllocRecordBuffer();
    m_old = m_cursor->AllocRecordBuffer();
    m_cursor->CurrentRecord = m_current;
    m_cursor->IndexPositionCache = TVSXIndexPositionCachePtr(new TVSXIndexPositionCache,
                                                             [](TVSXIndexPositionCache* cache) { delete cache; });
  }
  ~TableHandle() {
    // The buffers go back to the cursor that allocated them, which still exists here because
    // members are destroyed after this body.
    m_cursor->FreeRecordBuffer(m_current);
    m_cursor->FreeRecordBuffer(m_old);
  }
  // A copy would free the same two buffers a second time.
  TableHandle(const TableHandle&) = delete;
  TableHandle& operator=(const TableHandle&) = delete;

  contract::ContractCursor& Cursor() const { return *m_cursor; }
  // Holds for cursors on an IndexedDatabaseData, whose CreateTableData makes tables of this type.
  IndexedTableData& Table() const { return static_cast<IndexedTableData&>(m_cursor->Table()); }
  TVSXBaseFieldManager& Fields() const { return *Table().FieldManager(); }
  TVSXBaseIndexManager& Indexes() const { return *Table().IndexManager(); }
  TVSXBaseConstraintManager& Constraints() const { return *Table().ConstraintManager(); }
  MapRecordManager& Records() const { return Table().Records(); }
  std::int32_t SessionID() const { return m_cursor->SessionID(); }
  std::int32_t FieldNo(std::string_view name) const { return Fields().FieldDefs().IndexOfName(name); }

  // A row with every field NULL.
  Bytes NewRow() const {
    // Starts from zeroed bytes and then marks each field NULL explicitly, so fields the caller
    // does not set stay NULL.
    Bytes row(static_cast<std::size_t>(Fields().FieldDefs().GetMemoryRecordSize()), std::byte{0});
    for (std::int32_t i = 0; i < Fields().FieldDefs().GetCount(); ++i) SetFieldNull(i, row.data(), true);
    return row;
  }
  void Set(Bytes& row, std::string_view field, const TVSXVariant& value) const {
    // The number serves twice, to find the definition and to tell WriteFieldValue which field of
    // the row is meant.
    const std::int32_t no = FieldNo(field);
    WriteFieldValue(Fields().FieldDefs().GetFieldDef(no), no, row.data(), value);
  }
  void SetInt(Bytes& row, std::string_view field, std::int64_t value) const {
    TVSXVariant v;
    v.SetAsLargeint(value);
    Set(row, field, v);
  }
  void SetText(Bytes& row, std::string_view field, std::string_view value) const {
    TVSXVariant v;
    v.SetAsString(value);
    Set(row, field, v);
  }
  std::optional<std::int64_t> GetInt(const Bytes& row, std::string_view field) const {
    const std::int32_t no = FieldNo(field);
    TVSXVariant v;
    ReadFieldValue(Fields().FieldDefs().GetFieldDef(no), no, row.data(), v);
    // NULL comes back as an empty optional, which keeps it apart from a stored 0.
    if (v.IsNull()) return std::nullopt;
    return v.GetAsLargeint();
  }
  std::optional<std::string> GetText(const Bytes& row, std::string_view field) const {
    const std::int32_t no = FieldNo(field);
    TVSXVariant v;
    ReadFieldValue(Fields().FieldDefs().GetFieldDef(no), no, row.data(), v);
    if (v.IsNull()) return std::nullopt;
    return v.GetAsString();
  }

  // Autoincrement values, the constraint check, the insert; the row as
  // posted (with its autoincrement values) comes back in posted.
  TVSXRecordID Insert(const Bytes& row, Bytes* posted = nullptr) {
    // The caller's row stays unchanged; autoincrement values are written to the cursor's buffer.
    // They must be there before the constraints are checked, so that the check sees the row as it
    // will be stored.
    std::memcpy(m_current, row.data(), row.size());
    Fields().ApplyAutoincValues(*m_cursor->Session, m_current);
    // An insert has no old row and no id yet, hence the null pointer and the empty id.
    Constraints().CheckConstraints(SessionID(), m_current, nullptr, true, {}, true);
    if (!Table().InsertRecord(*m_cursor)) throw std::logic_error("TableHandle: insert refused");
    if (posted) posted->assign(m_current, m_current + row.size());
    return m_cursor->CurrentPosition;
  }
  void Update(const TVSXRecordID& id, const Bytes& row) {
    // Throws std::out_of_range if there is no such row. The stored bytes become the old record,
    // which the constraint check and the cursor need beside the new one.
    const Bytes stored = Read(id);
    std::memcpy(m_old, stored.data(), stored.size());
    std::memcpy(m_current, row.data(), row.size());
    m_cursor->OldRecord = m_old;
    m_cursor->CurrentPosition = id;
    // Checked before the table is touched, so a violation leaves the row and the indexes as they
    // were.
    Constraints().CheckConstraints(SessionID(), m_current, m_old, false, id, true);
    if (!Table().UpdateRecord(*m_cursor)) throw std::logic_error("TableHandle: update refused");
  }
  void Delete(const TVSXRecordID& id) {
    // Goes straight to the table's row operation, without a constraint check and without loading
    // the row into the buffers.
    m_cursor->CurrentPosition = id;
    if (!Table().DeleteRecord(*m_cursor)) throw std::logic_error("TableHandle: delete refused");
  }
  Bytes Read(const TVSXRecordID& id) const {
    // Returns a copy, which later changes to the row do not affect, and throws std::out_of_range
    // for an id without a row.
    return Records().rows.at(MapRecordManager::KeyOf(id));
  }
  std::byte* CurrentRecord() const { return m_current; }

 private:
  std::unique_ptr<contract::ContractCursor> m_cursor;
  std::byte* m_current = nullptr;
  std::byte* m_old = nullptr;
};

// A database of the kind with one connected session.
class IndexedKind {
 public:
  explicit IndexedKind(std::uint16_t pageSize = 512)
      : m_database(std::make_unique<IndexedDatabaseData>(pageSize)), m_session(*m_database) {
    // Done on construction, so Create can open cursors on the session at once.
    m_session.SetConnected(true);
  }

  IndexedDatabaseData& Database() const { return *m_database; }
  contract::ContractSession& Session() { return m_session; }

  // Creates the table and opens a handle on it.
  std::unique_ptr<TableHandle> Create(std::string_view name, const std::vector<FieldSpec>& fields,
                                      TVSXIndexDefs indexes = {}, TVSXConstraintDefs constraints = {}) {
    // Turns the short field list into definitions and passes them to the overload below. The index
    // and constraint lists are taken by value because that overload needs lists it may change.
    TVSXFieldDefs defs;
    for (const FieldSpec& spec : fields) {
      TVSXFieldDef& field = defs.AddCreated();
      field.SetName(spec.name);
      field.SetDataType(spec.type, spec.size);
    }
    return Create(name, defs, indexes, constraints);
  }
  std::unique_ptr<TableHandle> Create(std::string_view name, TVSXFieldDefs& fields, TVSXIndexDefs& indexes,
                                      TVSXConstraintDefs& constraints) {
    // A separate cursor creates the table and closes it; the returned handle then opens the table
    // with a cursor of its own.
    contract::ContractCursor creator(m_session, name);
    creator.CreateTable(fields, indexes, constraints);
    creator.CloseTable();
    return std::make_unique<TableHandle>(m_session, name);
  }

 private:
  // Declared before the session, which is constructed from the database and must be destroyed
  // before it.
  std::unique_ptr<IndexedDatabaseData> m_database;
  contract::ContractSession m_session;
};

// An index definition over the named columns (prefix < 0: whole columns).
struct IndexColumnSpec {
  std::string field;
  bool descending = false;
  bool caseInsensitive = false;
  // A negative value asks for the whole column; zero and above are used as the indexed size
  // unchanged.
  std::int32_t prefix = -1;
};

inline std::unique_ptr<TVSXIndexDef> MakeIndex(std::string_view name, const std::vector<IndexColumnSpec>& columns,
                                               bool unique = false, bool primary = false) {
  auto def = std::make_unique<TVSXIndexDef>();
  def->SetName(name);
  def->SetUnique(unique);
  def->SetPrimary(primary);
  // The columns have to exist before GetColumn can return references to fill in.
  def->SetColumnCount(static_cast<std::int32_t>(columns.size()));
  for (std::size_t i = 0; i < columns.size(); ++i) {
    TVSXIndexColumn& c = def->GetColumn(static_cast<std::int32_t>(i));
    c.FieldName = columns[i].field;
    c.Descending = columns[i].descending;
    c.CaseInsensitive = columns[i].caseInsensitive;
    // Whole columns get a size of 1 << 20, or 1048576, while a prefix of 4 gives 4.
    c.MaxIndexedSize = columns[i].prefix < 0 ? 1 << 20 : columns[i].prefix;
  }
  return def;
}

}  // namespace vsx::indexedtest
