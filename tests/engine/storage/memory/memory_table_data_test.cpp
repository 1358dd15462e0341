#include "engine/storage/memory/memory_table_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/memory/memory_database_data.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/local_blob_stream.h"
#include "tests/engine/storage/memory/memory_table_fixture.h"

namespace vsx::memorytest {
namespace {

using testutil::NativeErrorOf;

TEST_F(MemoryTableTest, PhysicalRecordNumbersSkipADeletedRow) {
  Insert({1, "a"});
  Insert({2, "b"});
  const TVSXRecordID last = Insert({3, "c"});
  ReadRow({1, 0});
  cursor->Delete();
  ASSERT_EQ(cursor->LastResult, kCursorResultOK);
  cursor->CurrentPosition = last;
  EXPECT_EQ(Table().GetPhysicalRecNo(*cursor), 2);
  cursor->CurrentPosition = {0, 0};
  Table().SetPhysicalRecNo(*cursor, 2);
  EXPECT_EQ(cursor->CurrentPosition, last);
  // One past the last row: a row number above every row, where no row is.
  Table().SetPhysicalRecNo(*cursor, 3);
  EXPECT_GT(cursor->CurrentPosition.PageNo, last.PageNo);
  EXPECT_EQ(cursor->GetRecord(grmCurrent), grrNoRecord);
  EXPECT_EQ(Table().GetPhysicalRecordCount(*cursor), 2);
}

TEST_F(MemoryTableTest, AnEmptyValueIsNullAndReadsAsNothing) {
  const std::string value = "something";
  Fill({1, "a"}, &value);
  EXPECT_FALSE(IsFieldNull(kDataField, buffer));
  EXPECT_EQ(Table().Blobs().Count(), 1u);
  WriteBlob("");
  EXPECT_TRUE(IsFieldNull(kDataField, buffer));
  EXPECT_EQ(Table().Blobs().Count(), 0u);  // the replaced value was this buffer's own
  EngineBuffer data;
  TVSXBlobHeader header{7, 7, 7};
  Table().ReadBLOB(*cursor, kDataField, data, header, buffer);
  EXPECT_FALSE(data);
  EXPECT_EQ(header.BlockCount, 0);
  EXPECT_EQ(header.LogicalSize, 0);
  EXPECT_EQ(header.StoredLength, 0);

  // Through a stream: an empty value written makes the field NULL too.
  WriteBlob(value);
  auto stream = Table().OpenBLOB(*cursor, false, kDataField, TVSXLocalBLOBStream::kModeWrite);
  stream->SetModified(true);
  Table().StoreBLOBStream(*cursor, kDataField, *stream);
  EXPECT_TRUE(IsFieldNull(kDataField, buffer));
  EXPECT_EQ(Table().Blobs().Count(), 0u);
}

TEST_F(MemoryTableTest, AValueWrittenThroughACompressedStreamReadsBackWhole) {
  Table().FieldManager()->FieldDefs().GetFieldDef(kDataField).SetBLOBCompressionAlgorithm(kCompressionZlib);
  Table().FieldManager()->FieldDefs().GetFieldDef(kDataField).SetBLOBCompressionMode(6);
  Table().FieldManager()->FieldDefs().GetFieldDef(kDataField).SetBLOBBlockSize(4096);
  std::string value;
  for (int i = 0; value.size() < 50000; ++i) value += "line " + std::to_string(i) + "\n";
  Fill({1, "a"});
  {
    auto stream = Table().OpenBLOB(*cursor, true, kDataField, TVSXLocalBLOBStream::kModeWrite);
    ASSERT_EQ(stream->Write(value.data(), static_cast<std::int32_t>(value.size())), static_cast<std::int32_t>(value.size()));
    Table().StoreBLOBStream(*cursor, kDataField, *stream);
  }
  cursor->Post(true);
  ASSERT_EQ(cursor->LastResult, kCursorResultOK);
  ReadRow(cursor->CurrentPosition);
  EngineBuffer data;
  TVSXBlobHeader header;
  Table().ReadBLOB(*cursor, kDataField, data, header, buffer);
  EXPECT_EQ(header.LogicalSize, static_cast<std::int64_t>(value.size()));
  EXPECT_GT(header.BlockCount, 1);
  EXPECT_LT(header.StoredLength, header.LogicalSize);  // compressed
  auto reader = Table().OpenBLOB(*cursor, false, kDataField, TVSXLocalBLOBStream::kModeRead);
  std::string back(value.size(), '\0');
  EXPECT_EQ(reader->Read(back.data(), static_cast<std::int32_t>(back.size())), static_cast<std::int32_t>(value.size()));
  EXPECT_EQ(back, value);
}

TEST_F(MemoryTableTest, ADeletedRowsValuesAreFreedWithIt) {
  const std::string value(5000, 'x');
  Insert({1, "a"}, &value);
  Insert({2, "b"}, &value);
  const std::int64_t allocated = EngineMemoryManager().AllocatedBytes();
  ReadRow({0, 0});
  cursor->Delete();
  ASSERT_EQ(cursor->LastResult, kCursorResultOK);
  EXPECT_EQ(Table().Blobs().Count(), 1u);
  EXPECT_LE(EngineMemoryManager().AllocatedBytes(), allocated - 5000);
  EXPECT_TRUE(IsFieldNull(kDataField, buffer));  // the cursor's buffer let go of it
  ReadRow({1, 0});
  EXPECT_EQ(ReadBlob(buffer), value);
}

TEST_F(MemoryTableTest, EmptyingFreesValuesAndRowsAndKeepsOnlyTheRootPages) {
  const std::string value(300, 'v');
  for (std::int32_t i = 0; i < 2000; ++i) Insert({i, "name" + std::to_string(i % 50)}, &value);
  EXPECT_GT(Table().Pages().AllocatedCount(), 2);
  Table().EmptyTable(nullptr);
  EXPECT_EQ(Table().Blobs().Count(), 0u);
  EXPECT_EQ(Records().RecordCount(), 0);
  EXPECT_EQ(Table().Pages().AllocatedCount(), 2);  // one root per index
  EXPECT_TRUE(Walk("PK").empty());
  Insert({5, "again"}, &value);
  EXPECT_EQ(Walk("BYNAME"), (std::vector<Row>{{5, "again"}}));
  CheckIntegrity();
}

// A value shared by the stored row and the cursor's edit buffer: replacing
// it in the buffer and then cancelling frees only what the edit made.
TEST_F(MemoryTableTest, ACancelledEditLeavesTheStoredValue) {
  const std::string stored = "stored value";
  Insert({1, "a"}, &stored);
  ReadRow({0, 0});
  WriteBlob("edited value");
  EXPECT_EQ(Table().Blobs().Count(), 2u);
  Table().ReleaseRecordBLOBs(buffer);  // what a cancelled edit does with its buffer
  EXPECT_EQ(Table().Blobs().Count(), 1u);
  ReadRow({0, 0});
  EXPECT_EQ(ReadBlob(buffer), stored);
}

TEST_F(MemoryTableTest, AFailedPostKeepsTheStoredValueAndTheEditedOne) {
  const std::string stored = "stored value";
  Insert({1, "a"}, &stored);
  ReadRow({0, 0});
  WriteBlob("edited value");
  kind.FailInsideNextRowOperation();
  EXPECT_EQ(NativeErrorOf([&] { cursor->Post(false); }), kInjectedFault);
  EXPECT_EQ(ReadBlob(buffer), "edited value");
  {
    std::vector<std::byte> row(static_cast<std::size_t>(cursor->RecordBufferSize));
    TVSXNavigationInfo navigation{grmCurrent, -1, {0, 0}, row.data()};
    Records().GetRecord(0, navigation);
    EXPECT_EQ(ReadBlob(row.data()), stored);
  }
  cursor->Post(false);  // the retry goes through; the old value goes with it
  ASSERT_EQ(cursor->LastResult, kCursorResultOK);
  EXPECT_EQ(Table().Blobs().Count(), 1u);
  ReadRow({0, 0});
  EXPECT_EQ(ReadBlob(buffer), "edited value");
}

TEST_F(MemoryTableTest, AValueAnotherCursorReplacedIsRefusedNotStored) {
  const std::string stored = "first";
  Insert({1, "a"}, &stored);
  ReadRow({0, 0});
  std::vector<std::byte> stale(buffer, buffer + cursor->RecordBufferSize);
  WriteBlob("second");
  cursor->Post(false);
  ASSERT_EQ(cursor->LastResult, kCursorResultOK);
  std::memcpy(buffer, stale.data(), stale.size());  // a buffer read before the update
  EXPECT_EQ(NativeErrorOf([&] { ReadBlob(buffer); }), 10511);
  EXPECT_EQ(NativeErrorOf([&] { cursor->Post(false); }), 20360);
  ReadRow({0, 0});
  EXPECT_EQ(ReadBlob(buffer), "second");
}

TEST_F(MemoryTableTest, AnUpdateOfAGoneRowTouchesNoIndex) {
  Insert({1, "a"});
  Insert({2, "b"});
  ReadRow({1, 0});
  std::vector<std::byte> old(buffer, buffer + cursor->RecordBufferSize);
  cursor->Delete();
  std::memcpy(buffer, old.data(), old.size());
  TVSXVariant name;
  name.SetAsString("renamed");
  cursor->SetFieldValue(name, kNameField, true, buffer);
  cursor->OldRecord = old.data();
  const auto pages = PageImages();
  cursor->Post(false);
  EXPECT_EQ(cursor->LastResult, kCursorErrorUpdating);
  EXPECT_EQ(PageImages(), pages);
  EXPECT_EQ(Walk("BYNAME"), (std::vector<Row>{{1, "a"}}));
  cursor->OldRecord = nullptr;
}

TEST_F(MemoryTableTest, AnUpdateMovesTheIndexEntriesFromTheStoredRow) {
  Insert({1, "a"});
  Insert({2, "b"});
  ReadRow({0, 0});
  std::vector<std::byte> wrong(buffer, buffer + cursor->RecordBufferSize);
  TVSXVariant name;
  name.SetAsString("z");
  cursor->SetFieldValue(name, kNameField, true, buffer);
  cursor->SetFieldValue(name, kNameField, true, wrong.data());
  cursor->OldRecord = wrong.data();  // does not hold the stored keys
  cursor->Post(false);
  ASSERT_EQ(cursor->LastResult, kCursorResultOK);
  cursor->OldRecord = nullptr;
  EXPECT_EQ(Walk("BYNAME"), (std::vector<Row>{{2, "b"}, {1, "z"}}));
  CheckIntegrity();
}

// Creating over a table builds the new one aside: a failure leaves rows,
// values and indexes as they were; success frees the old ones.
TEST_F(MemoryTableTest, CreatingOverATableReplacesItWholeOrNotAtAll) {
  const std::string value(1000, 'q');
  for (std::int32_t i = 0; i < 300; ++i) Insert({i, "n" + std::to_string(i % 7)}, &value);
  const std::vector<Row> before = Walk("BYNAME");
  const auto pages = PageImages();
  CloseCursor();

  auto creator = kind.NewCursor("t");
  TVSXFieldDefs fields;
  AddField(fields, "CODE", atInteger, 0);
  TVSXIndexDefs badIndexes;
  AddIndex(badIndexes, "BYMISSING", "MISSING", false);
  TVSXConstraintDefs constraints;
  EXPECT_NE(NativeErrorOf([&] { creator->CreateTable(fields, badIndexes, constraints); }), 0);
  TVSXFieldDefs none;
  TVSXIndexDefs noIndexes;
  EXPECT_EQ(NativeErrorOf([&] { creator->CreateTable(none, noIndexes, constraints); }), 10025);

  OpenCursor();
  EXPECT_EQ(Table().TableName(), "T");
  EXPECT_EQ(Walk("BYNAME"), before);
  EXPECT_EQ(PageImages(), pages);
  EXPECT_EQ(Table().Blobs().Count(), 300u);
  ReadRow({299, 0});
  EXPECT_EQ(ReadBlob(buffer), value);

  // Another cursor has it open: refused like a delete.
  EXPECT_EQ(NativeErrorOf([&] { creator->CreateTable(fields, noIndexes, constraints); }), 20017);
  CloseCursor();

  const std::int64_t allocated = EngineMemoryManager().AllocatedBytes();
  creator->CreateTable(fields, noIndexes, constraints);
  EXPECT_LE(EngineMemoryManager().AllocatedBytes(), allocated - 300 * 1000);
  ASSERT_EQ(kind.Database().Tables().size(), 1u);
  EXPECT_EQ(kind.Database().Tables()[0]->TableName(), "t");
  OpenCursor();
  EXPECT_EQ(Records().RecordCount(), 0);
  EXPECT_EQ(Table().FieldManager()->FieldDefs().GetCount(), 1);
  EXPECT_EQ(Table().Blobs().Count(), 0u);
  EXPECT_EQ(Table().Pages().AllocatedCount(), 0);
}

// Rows changed in a transaction stay after its rollback; so must their
// index entries.
TEST_F(MemoryTableTest, ARolledBackTransactionKeepsIndexesInStepWithTheRows) {
  Insert({1, "a"});
  Insert({2, "b"});
  kind.Session().StartTransaction();
  Insert({3, "c"});
  ReadRow({0, 0});
  cursor->Delete();
  kind.Session().Rollback();
  const std::vector<Row> rows = {{2, "b"}, {3, "c"}};
  EXPECT_EQ(Walk(), rows);
  EXPECT_EQ(Walk("PK"), rows);
  EXPECT_EQ(Walk("BYNAME"), rows);
  CheckIntegrity();
}

TEST_F(MemoryTableTest, IndexOrderAndRecordNumbersFollowTheActiveIndex) {
  Insert({3, "c"});
  Insert({1, "b"});
  Insert({2, "a"});
  EXPECT_EQ(Walk("PK"), (std::vector<Row>{{1, "b"}, {2, "a"}, {3, "c"}}));
  EXPECT_EQ(Walk("BYNAME"), (std::vector<Row>{{2, "a"}, {1, "b"}, {3, "c"}}));
  cursor->SetIndexName("BYNAME");
  cursor->SetRecNo(2);
  ASSERT_EQ(cursor->GetRecord(grmCurrent), grrRecordRead);
  EXPECT_EQ(Current(), (Row{1, "b"}));
  EXPECT_EQ(cursor->GetRecNo(), 2);
  ASSERT_EQ(cursor->GetRecord(grmNext), grrRecordRead);
  EXPECT_EQ(Current(), (Row{3, "c"}));
  EXPECT_EQ(cursor->GetRecNo(), 3);
}

TEST(MemoryDatabaseData, IsNamedMemoryAndNumbersObjectsFromOne) {
  TVSXMemoryDatabaseData database;
  EXPECT_EQ(database.FileName(), "MEMORY");
  EXPECT_EQ(database.PageManager(), nullptr);
  EXPECT_EQ(database.GetNextObjectID(), 1);
  EXPECT_EQ(database.GetNextObjectID(), 2);
}

TEST(MemoryDatabaseData, StartUpMakesTheMemoryDatabase) {
  StartUpEngineStorage();
  TVSXDatabaseData* memory = BuiltInDatabase(kMemoryDatabaseName);
  EXPECT_NE(dynamic_cast<TVSXMemoryDatabaseData*>(memory), nullptr);
  {
    contract::ContractSession session(*memory);
    session.SetConnected(true);
    EXPECT_EQ(session.SessionID, 0);
    contract::ContractCursor creator(session, "Scratch");
    TVSXFieldDefs fields;
    AddField(fields, "ID", atInteger, 0);
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    creator.CreateTable(fields, indexes, constraints);
    EXPECT_TRUE(memory->TableExists("SCRATCH"));
    creator.DeleteTable();
    EXPECT_FALSE(memory->TableExists("SCRATCH"));
  }
  ShutDownEngineStorage();
}

}  // namespace
}  // namespace vsx::memorytest
