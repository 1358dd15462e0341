// What every table kind inherits from the abstract table data: definitions
// taken with new ids, constraints resolved and named, indexes with their
// constraints, temporary indexes, refreshes after a rollback, counts.
#include "engine/storage/table/table_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/file/design_time_mode.h"
#include "tests/engine/storage/table/fake_table_kind.h"
#include "engine/storage/table/record_field_value.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::RaisedBy;

// A constraint of a kind no table takes.
class OddConstraint : public TVSXConstraintDef {
 public:
  // It appears among the refusal cases below, where CreateTable answers it with native error
  // 30058.
  OddConstraint() noexcept : TVSXConstraintDef(1) {}
};

// The fixture holds a fake database with one session and a cursor named for table T that creates
// the table. Tests then work on the table data behind that cursor, so what they see is the state
// the managers keep and not the lists handed to CreateTable.
class TableDataTest : public ::testing::Test {
 protected:
  // The size is given for strings, where it is the declared length. The other types used in these
  // tests leave it at 0.
  static void AddField(TVSXFieldDefs& fields, const char* name, std::uint8_t type, std::int32_t size = 0) {
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(name);
    field.SetDataType(type, size);
  }
  // Table T: ID AUTOINC (initial value 100), A INTEGER, B VARCHAR(10).
  void Create(TVSXConstraintDefs& constraints, TVSXIndexDefs& indexes) {
    TVSXFieldDefs fields;
    AddField(fields, "ID", atAutoinc);
    fields.GetFieldDef(0).SetAutoincInitialValue(100);
    AddField(fields, "A", atInteger);
    AddField(fields, "B", atString, 10);
    fieldDefs = std::make_unique<TVSXFieldDefs>();
    fieldDefs->Assign(fields);
    creator->CreateTable(fields, indexes, constraints);
    // The ids can be read from the caller's list because CreateTable writes the new ones back into
    // it. The position in givenIDs is the field number: 0 for ID, 1 for A, 2 for B. A refused
    // creation raises before this line and adds nothing.
    for (std::int32_t i = 0; i < fields.GetCount(); ++i) givenIDs.push_back(fields.GetFieldDef(i).ObjectID());
  }
  void Create() {
    TVSXConstraintDefs constraints;
    TVSXIndexDefs indexes;
    Create(constraints, indexes);
  }
  // The lookup result is used unchecked, so the data of T must already be known to the database.
  // The test without fields relies on it being there even after CreateTable has refused.
  fakes::FakeTableData& Table() {
    return static_cast<fakes::FakeTableData&>(*kind.Database().FindTableData(*creator));
  }
  // The caller owns the cursor and must let go of it before the fixture's kind goes away, since
  // the cursor works on that kind's session.
  std::unique_ptr<contract::ContractCursor> OpenCursor() {
    auto cursor = std::make_unique<contract::ContractCursor>(
        static_cast<contract::ContractSession&>(kind.Session()), "T");
    cursor->Open();
    return cursor;
  }
  // Builds a one-column index definition. Callers mostly pass the dereferenced temporary straight
  // to AddIndex; it is gone after that statement, so the tests look the index up again in the
  // index manager.
  static std::unique_ptr<TVSXIndexDef> IndexOn(const char* name, const char* field, bool primary) {
    auto index = std::make_unique<TVSXIndexDef>();
    index->SetName(name);
    index->SetColumnCount(1);
    index->GetColumn(0).FieldName = field;
    index->SetPrimary(primary);
    return index;
  }
  // Names are copied out in definition order, so a test can compare by position, and a list taken
  // earlier stays valid when constraints are deleted later.
  std::vector<std::string> ConstraintNames() {
    std::vector<std::string> names;
    const TVSXConstraintDefs& defs = Table().ConstraintManager()->ConstraintDefs();
    for (std::int32_t i = 0; i < defs.GetCount(); ++i) names.push_back(defs.Get(i).Name());
    return names;
  }

  // Declared ahead of the cursor made from it: members are destroyed in reverse order, so the
  // creator goes before the database and session it uses.
  fakes::FakeTableKind kind;
  std::unique_ptr<TVSXCursor> creator = kind.NewCursor("T");
  std::unique_ptr<TVSXFieldDefs> fieldDefs;
  std::vector<std::int32_t> givenIDs;
};

TEST_F(TableDataTest, FieldsTakeNewIdsAreLaidOutAndStartTheirCounters) {
  Create();
  const TVSXBaseFieldManager& fields = *Table().FieldManager();
  ASSERT_EQ(fields.FieldDefs().GetCount(), 3);
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 0; i < 3; ++i) ids.push_back(fields.FieldDefs().GetFieldDef(i).ObjectID());
  EXPECT_EQ(ids, givenIDs);  // the caller's list got them too
  EXPECT_NE(ids[0], ids[1]);
  // B starts after the leading byte and two four-byte fields, ID and A: 1 + 4 + 4 = 9.
  EXPECT_EQ(fields.FieldDefs().GetFieldDef(2).MemoryOffset(), 1 + 4 + 4);
  // There is one counter per field, whatever its type. ID starts at its initial value of 100,
  // while A and B, which do not count, hold 0.
  EXPECT_EQ(Table().FieldManager()->AutoincValues(), (std::vector<std::int64_t>{100, 0, 0}));
  TVSXRecordSizes sizes;
  Table().GetRecordSizes(sizes);
  EXPECT_EQ(sizes.FirstFieldOffset, 1);
  // VARCHAR(10) takes 11 bytes, one more than its length, so the record is 1 + 4 + 4 + 11 = 20
  // bytes long.
  EXPECT_EQ(sizes.RecordBufferSize, 1 + 4 + 4 + 11);
}

TEST_F(TableDataTest, ATableWithoutFieldsIsRefusedUnlessInADesigner) {
  TVSXFieldDefs none;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  EXPECT_EQ(RaisedBy([&] { creator->CreateTable(none, indexes, constraints); }).message,
            "Error creating table - no fields were specified - Native error: 10131");
  // The mode is a switch outside the fixture, so it must be set back before the test ends or later
  // tests in the same process would run as if in a designer. While it is on, a table without
  // fields reports a size of 0 instead of raising.
  SetDesignTimeMode(true);
  EXPECT_EQ(Table().GetRecordBufferSize(), 0);
  SetDesignTimeMode(false);
}

TEST_F(TableDataTest, UnnamedNotNullAndCheckConstraintsAreNamedAfterTableAndField) {
  TVSXConstraintDefs constraints;
  constraints.AddNotNull().ObjectRef().Name = "A";
  constraints.AddNotNull().ObjectRef().Name = "B";
  constraints.AddCheck().ObjectRef().Name = "A";
  // A constraint that brings its own name keeps it, even though it sits on the same field as the
  // unnamed NOT NULL on A.
  TVSXConstraintDef& named = constraints.AddNotNull();
  named.SetName("Mine");
  named.ObjectRef().Name = "A";
  TVSXIndexDefs indexes;
  Create(constraints, indexes);
  EXPECT_EQ(ConstraintNames(),
            (std::vector<std::string>{"$C_NotNull$T$A", "$C_NotNull$T$B", "$C_Check$T$A", "Mine"}));
  const TVSXConstraintDefs& defs = Table().ConstraintManager()->ConstraintDefs();
  EXPECT_EQ(defs.Get(0).TableRef().Name, "T");
  // Only the field name was given. Resolving the constraint fills in the id of that field, and
  // givenIDs[1] is A.
  EXPECT_EQ(defs.Get(0).ObjectRef().ID, givenIDs[1]);
  EXPECT_EQ(defs.Get(1).ObjectRef().ID, givenIDs[2]);
  EXPECT_NE(defs.Get(0).ObjectID(), defs.Get(1).ObjectID());
}

TEST_F(TableDataTest, ATakenConstraintNameGetsANumberAppended) {
  TVSXConstraintDefs constraints;
  TVSXConstraintDef& first = constraints.AddNotNull();
  // The first constraint takes the very name that would be generated for the second, which forces
  // the clash.
  first.SetName("$C_NotNull$T$A");
  first.ObjectRef().Name = "A";
  constraints.AddNotNull().ObjectRef().Name = "A";
  TVSXIndexDefs indexes;
  Create(constraints, indexes);
  const std::string second = ConstraintNames()[1];
  // This has to stop the test when nothing was appended, because std::stoi raises on the empty
  // string that would be left.
  ASSERT_GT(second.size(), first.Name().size());
  EXPECT_EQ(second.substr(0, first.Name().size()), first.Name());
  const int number = std::stoi(second.substr(first.Name().size()));
  // The appended number is not predictable here, so the test checks its range and not one value.
  EXPECT_GE(number, 0);
  EXPECT_LE(number, 65534);
}

TEST_F(TableDataTest, ConstraintsThatCannotBeResolvedOrTakenAreRefused) {
  struct Case {
    const char* what;
    std::function<void(TVSXConstraintDefs&)> add;
    const char* message;
  };
  // Each case pairs one way of spoiling the constraint list with the exact message. A missing
  // index reads the same for primary key and unique, and only the native error, 30325 or 30326,
  // tells them apart.
  const Case cases[] = {
      {"unknown kind", [](TVSXConstraintDefs& c) { c.Add(std::make_unique<OddConstraint>()); },
       "Not implemented yet - Native error: 30058"},
      {"NOT NULL on a missing field", [](TVSXConstraintDefs& c) { c.AddNotNull().ObjectRef().Name = "Z"; },
       "Field 'Z' not found - Native error: 30027"},
      {"primary key on a missing index",
       [](TVSXConstraintDefs& c) { c.AddPrimaryKey().ObjectRef().Name = "NoIndex"; },
       "Index 'NoIndex' not found - Native error: 30325"},
      {"unique on a missing index", [](TVSXConstraintDefs& c) { c.AddUnique().ObjectRef().Name = "NoIndex"; },
       "Index 'NoIndex' not found - Native error: 30326"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeTableKind fresh;
    // Every case gets its own database, so a half-made table T from one refusal cannot influence
    // the next. Create works through the fixture's creator, which is why that cursor is replaced
    // here.
    creator = fresh.NewCursor("T");
    TVSXConstraintDefs constraints;
    c.add(constraints);
    TVSXIndexDefs indexes;
    EXPECT_EQ(RaisedBy([&] { Create(constraints, indexes); }).message, c.message);
    // The cursor belongs to the database of this pass, which is destroyed at the closing brace, so
    // it has to go first.
    creator.reset();
  }
}

TEST_F(TableDataTest, APrimaryIndexBringsItsConstraintAndTakesItAway) {
  Create();
  auto cursor = OpenCursor();
  // No row lies at this position. It is a marker that shows whether AddIndex puts the cursor back
  // where it was, and clearing Bof makes the position count.
  cursor->CurrentPosition = {5, 6};
  cursor->Bof = false;
  Table().AddIndex(*IndexOn("PK", "ID", true), *cursor);
  EXPECT_EQ(cursor->CurrentPosition, (TVSXRecordID{5, 6}));  // position kept
  ASSERT_EQ(ConstraintNames(), std::vector<std::string>{"C_PK$ID"});
  const TVSXConstraintDef& pk = Table().ConstraintManager()->ConstraintDefs().Get(0);
  const TVSXIndexDef& index = Table().IndexManager()->IndexDefs().GetIndexDef(0);
  // The constraint refers to its index by id and to the index's columns by field id, so both links
  // are checked against ids given out earlier.
  EXPECT_EQ(pk.ObjectRef().ID, index.ObjectID());
  EXPECT_EQ(static_cast<const TVSXConstraintDefUnique&>(pk).Columns().at(0).ID, givenIDs[0]);
  EXPECT_GT(pk.ObjectID(), 0);

  // Both pk and index refer into the managers' own lists, so neither is used after this call.
  // Deleting the index through a cursor takes the constraint with it.
  Table().DeleteIndex(index.ObjectID(), cursor.get());
  EXPECT_TRUE(ConstraintNames().empty());
  EXPECT_EQ(Table().IndexManager()->IndexDefs().GetCount(), 0);
}

TEST_F(TableDataTest, ATemporaryCursorAndATableDeletionLeaveConstraintsAlone) {
  Create();
  auto cursor = OpenCursor();
  cursor->Temporary = true;
  Table().AddIndex(*IndexOn("U", "A", false), *cursor);
  // The flag is set on the stored definition after the index was added, and the constraint list
  // stays empty.
  Table().IndexManager()->IndexDefs().GetIndexDef(0).SetUnique(true);
  EXPECT_TRUE(ConstraintNames().empty());
  cursor->Temporary = false;
  Table().AddIndex(*IndexOn("PK", "ID", true), *cursor);
  ASSERT_EQ(ConstraintNames().size(), 1u);
  // The id is taken first because the definition is gone once the index is deleted.
  const std::int32_t pkID = Table().IndexManager()->IndexDefs().FindByName("PK")->ObjectID();
  Table().DeleteIndex(pkID, nullptr);  // no cursor: dropped in the engine's session
  EXPECT_EQ(ConstraintNames().size(), 1u);
  // The fake index manager logs each drop as session id and index id. Without a cursor the session
  // is -2, the engine's own, and the constraint of the primary key stays, unlike in the test
  // before.
  EXPECT_EQ(Table().FakeIndexes().dropped.back(), (std::pair<std::int32_t, std::int32_t>{-2, pkID}));
  Table().DeleteAllIndexes(cursor.get());
  EXPECT_EQ(Table().IndexManager()->IndexDefs().GetCount(), 0);
}

TEST_F(TableDataTest, RenamingAFieldRenamesItInEveryIndexWhateverTheCase) {
  Create();
  auto cursor = OpenCursor();
  // The column is spelled in lower case while the field is A, so the rename has to match without
  // regard to case. The second column and the second index show that other fields stay as they are
  // and that the search does not stop at the first hit.
  auto index = IndexOn("ByA", "a", false);
  index->SetColumnCount(2);
  index->GetColumn(1).FieldName = "B";
  Table().AddIndex(*index, *cursor);
  Table().AddIndex(*IndexOn("ByA2", "A", false), *cursor);
  Table().RenameField("A", "Amount");
  const TVSXIndexDefs& indexes = Table().IndexManager()->IndexDefs();
  EXPECT_EQ(indexes.GetIndexDef(0).GetColumn(0).FieldName, "Amount");
  EXPECT_EQ(indexes.GetIndexDef(0).GetColumn(1).FieldName, "B");
  EXPECT_EQ(indexes.GetIndexDef(1).GetColumn(0).FieldName, "Amount");
  EXPECT_EQ(Table().FieldManager()->FieldDefs().GetFieldDef(1).Name(), "Amount");
}

TEST_F(TableDataTest, ATemporaryIndexIsMadeOnceAndFoundAfterwards) {
  Create();
  auto cursor = OpenCursor();
  // The three lists run in parallel, one entry per index column: field, direction and case
  // handling.
  const std::vector<std::string> names{"B"}, dirs{"ASC"}, cases{"CASE"};
  std::string name;
  bool created = false;
  Table().CreateTemporaryIndex(*cursor, names, dirs, cases, name, created);
  EXPECT_TRUE(created);
  EXPECT_EQ(name.rfind("TEMPORARY_INDEX_", 0), 0u);
  EXPECT_TRUE(Table().HasIndexOnFields(*cursor, names, dirs, cases));
  std::string again;
  // The same description finds the existing index. The created flag still holds true from the
  // first call, so the call itself must set it to false.
  Table().CreateTemporaryIndex(*cursor, names, dirs, cases, again, created);
  EXPECT_FALSE(created);
  EXPECT_EQ(again, name);
  EXPECT_FALSE(Table().HasIndexOnFields(*cursor, std::vector<std::string>{"A"}, dirs, cases));
}

TEST_F(TableDataTest, AFailedTemporaryIndexRollsTheSessionBackAndKeepsThePosition) {
  Create();
  auto cursor = OpenCursor();
  cursor->CurrentPosition = {9, 9};
  // Makes the fake index manager raise 20999 from its next add, inside the creation of the
  // temporary index. The name is handed out only on success, so it must still be empty afterwards.
  Table().FakeIndexes().failAdd = true;
  std::string name;
  bool created = false;
  const std::vector<std::string> names{"B"}, dirs{""}, cases{""};
  EXPECT_EQ(RaisedBy([&] { Table().CreateTemporaryIndex(*cursor, names, dirs, cases, name, created); }).code,
            20999);
  EXPECT_EQ(cursor->CurrentPosition, (TVSXRecordID{9, 9}));
  EXPECT_TRUE(name.empty());
}

TEST_F(TableDataTest, ARollbackRebuildsTemporaryIndexesOnlyWhenTheSessionWroteSomething) {
  Create();
  auto cursor = OpenCursor();
  std::string name;
  bool created = false;
  Table().CreateTemporaryIndex(*cursor, std::vector<std::string>{"A"}, std::vector<std::string>{""},
                               std::vector<std::string>{""}, name, created);
  // A cancelled edit that wrote nothing takes nothing back: rebuilding the
  // index (over every row of a large table) would only cost time.
  kind.Session().StartTransaction();
  kind.Session().Rollback();
  EXPECT_EQ(Table().FakeIndexes().rebuilds, 0);

  // Rows written and taken back: nothing built on them may be trusted.
  std::vector<std::byte> row(static_cast<std::size_t>(cursor->RecordBufferSize));
  // InitRecord gets the row directly, but SetFieldValue and Post are called without one and work
  // on CurrentRecord, so the buffer must be attached first.
  cursor->CurrentRecord = row.data();
  kind.Session().StartTransaction();
  cursor->InitRecord(row.data(), false);
  TVSXVariant value;
  value.SetAsInteger(7);
  cursor->SetFieldValue(value, 1, false);
  cursor->Post(true);
  kind.Session().Rollback();
  EXPECT_EQ(Table().FakeIndexes().rebuilds, 1);
  const TVSXIndexDef* index = Table().IndexManager()->IndexDefs().FindByName(name);
  // A rebuilt index carries the table's current change stamp, which is how it is known to match
  // the rows left after the rollback.
  EXPECT_EQ(index->ChangeCount(), Table().RecordManager()->ChangeStamp());
}

TEST_F(TableDataTest, EmptyingResetsCountersAndEmptiesIndexesInTheRightSession) {
  Create();
  // Moves the counter away from its initial value, so that finding 100 afterwards proves a reset.
  Table().FieldManager()->AutoincValues()[0] = 500;
  Table().EmptyTable(nullptr);
  EXPECT_EQ(Table().FieldManager()->AutoincValues()[0], 100);
  auto cursor = OpenCursor();
  Table().EmptyTable(cursor.get());
  // The log holds the session each emptying ran in: -2, the engine's own, when no cursor is given,
  // then 0, the session of the cursor.
  EXPECT_EQ(Table().FakeIndexes().emptied, (std::vector<std::int32_t>{-2, 0}));
}

TEST_F(TableDataTest, RollingBackOutsideATransactionDiscardsAndInvalidates) {
  Create();
  const std::int64_t stamp = Table().RecordManager()->ChangeStamp();
  // No transaction is open here. With true the stamp stays as it was; with false it moves on, so
  // anything cached under the old stamp no longer counts as current.
  Table().RollbackChanges(0, true);
  EXPECT_EQ(Table().RecordManager()->ChangeStamp(), stamp);
  Table().RollbackChanges(0, false);
  EXPECT_NE(Table().RecordManager()->ChangeStamp(), stamp);
}

TEST_F(TableDataTest, ARecordFilterIsCountedThroughTheBitmapOncePerChange) {
  Create();
  auto cursor = OpenCursor();
  std::vector<std::byte> row(static_cast<std::size_t>(cursor->RecordBufferSize));
  cursor->CurrentRecord = row.data();
  for (std::int32_t a = 1; a <= 6; ++a) {
    cursor->InitRecord(row.data(), false);
    TVSXVariant value;
    value.SetAsInteger(a);
    cursor->SetFieldValue(value, 1, false);
    cursor->Post(true);
  }
  // The filter reads field A from the buffer it is handed, not from the cursor's own record, since
  // counting visits rows the cursor is not on. Of the values 1 to 6 it passes 2, 4 and 6, hence a
  // count of 3.
  cursor->OnFilterRecord = [&](std::byte* buffer) {
    TVSXVariant value;
    ReadFieldValue(cursor->TableFieldDefs->GetFieldDef(1), 1, buffer, value);
    return value.GetAsInteger() % 2 == 0;
  };
  EXPECT_EQ(Table().GetCursorRecordCount(*cursor), 3);
  EXPECT_EQ(Table().GetCursorRecordCount(*cursor), 3);
  // The second count found the table unchanged and reused the bitmap of the first. Without a
  // filter the count below is that of the whole table, 6.
  EXPECT_EQ(Table().bitmapBuilds, 1);
  cursor->OnFilterRecord = nullptr;
  EXPECT_EQ(Table().GetCursorRecordCount(*cursor), 6);
}

TEST_F(TableDataTest, BLOBFieldsAreReleasedOneByOneAndNeedABlockSize) {
  // Stands in for a table kind that stores BLOBs: it notes which field numbers are released and
  // ignores the record pointer, which is why the test may pass a null record.
  class CountingTable : public fakes::FakeTableData {
   public:
    using FakeTableData::FakeTableData;
    void ReleaseBLOB(std::byte*, std::int32_t fieldNo) override { released.push_back(fieldNo); }
    // Starts from a new field manager each time, so the second call in this test replaces the
    // first set of fields completely.
    void SetFields(TVSXFieldDefs& fields) {
      m_fieldManager = std::make_unique<TVSXBaseFieldManager>(*this);
      SetFieldDefs(fields);
    }
    std::vector<std::int32_t> released;
  };
  fakes::FakeDatabaseData database;
  CountingTable table(database, database.failPoint);
  TVSXFieldDefs fields;
  AddField(fields, "P", atBlob);
  AddField(fields, "N", atInteger);
  AddField(fields, "M", atMemo);
  table.SetFields(fields);
  table.ReleaseRecordBLOBs(nullptr);
  // P and M are released, fields 0 and 2; the integer between them is passed over.
  EXPECT_EQ(table.released, (std::vector<std::int32_t>{0, 2}));

  // Taking over the definitions does not object to a block size of 0. The error comes when the
  // BLOBs of a record are released, and it names the field.
  fields.GetFieldDef(0).SetBLOBBlockSize(0);
  table.SetFields(fields);
  EXPECT_EQ(RaisedBy([&] { table.ReleaseRecordBLOBs(nullptr); }).message,
            "BLOB block size should be > 0 for field P - Native error: 10421");
}

}  // namespace
}  // namespace vsx
