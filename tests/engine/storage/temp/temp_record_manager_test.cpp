#include "engine/storage/temp/temp_record_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/field_defs.h"
#include "platform/file_faults.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

constexpr std::int32_t kSession = 0;

using Row = std::vector<std::byte>;

Row RowOf(std::int32_t size, std::uint64_t value) {
  Row row(static_cast<std::size_t>(size));
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::byte>((value * 131 + i * 7) & 0xFF);
  std::memcpy(row.data(), &value, std::min(sizeof value, row.size()));
  return row;
}

// A result's row layout: ID INTEGER, T VARCHAR(30), W WIDEVARCHAR(100).
const TVSXFieldDefs& TextLayout() {
  static const TVSXFieldDefs fields = [] {
    TVSXFieldDefs defs;
    const std::pair<std::uint8_t, std::int32_t> columns[] = {{atInteger, 0}, {atString, 30}, {atWideString, 100}};
    for (const auto& [type, size] : columns) {
      TVSXFieldDef& field = defs.AddCreated();
      field.SetName("F" + std::to_string(defs.GetCount()));
      field.SetDataType(type, size);
    }
    defs.CalcOffsets();
    return defs;
  }();
  return fields;
}

// A row of TextLayout whose texts hold a length of their own (0 to full),
// zeros after it.
Row TextRowOf(std::uint64_t value) {
  const TVSXFieldDefs& fields = TextLayout();
  Row row = RowOf(fields.GetMemoryRecordSize(), value);
  for (std::int32_t i = 1; i < fields.GetCount(); ++i) {
    const TVSXFieldDef& field = fields.GetFieldDef(i);
    const std::uint64_t length = (value * (i == 1 ? 7 : 13)) % static_cast<std::uint64_t>(field.MemoryDataSize() + 1);
    std::memset(row.data() + field.MemoryOffset() + length, 0, static_cast<std::size_t>(field.MemoryDataSize()) - length);
  }
  return row;
}

TVSXRecordID Insert(TVSXTemporaryRecordManager& records, const Row& row) {
  TVSXRecordID id;
  EXPECT_TRUE(records.InsertRecord(kSession, row.data(), id));
  return id;
}

Row Read(TVSXTemporaryRecordManager& records, std::int64_t recordNo) {
  Row row(static_cast<std::size_t>(records.RecordSize()));
  records.ReadRecord(recordNo, row.data());
  return row;
}

// The bytes of the temporary file at offset, read past the stream.
Row FileBytes(const TVSXTemporaryRecordManager& records, std::int64_t offset, std::size_t size) {
  Row bytes(size);
  EXPECT_EQ(::pread(records.Stream()->Handle(), bytes.data(), size, offset), static_cast<ssize_t>(size));
  return bytes;
}

TEST(TempRecordManagerTest, RecordsPastTheMemoryLimitAreBufferedThenWrittenInOrder) {
  // RecordSize 100 and a bound of 300 bytes: three records in memory, a
  // write buffer of one record.
  TVSXTemporaryRecordManager records(100, false, 2, 1, 300);
  ASSERT_EQ(records.MemoryLimitBytes(), 300);
  for (int n = 0; n < 3; ++n) Insert(records, RowOf(100, n));
  EXPECT_EQ(records.MemoryRecords(), 3);
  EXPECT_EQ(records.Stream(), nullptr);

  Insert(records, RowOf(100, 3));
  ASSERT_NE(records.Stream(), nullptr);
  EXPECT_EQ(records.BufferedRecords(), 1);
  EXPECT_EQ(records.Stream()->Size(), 0);

  Insert(records, RowOf(100, 4));  // writes record 3 out first
  EXPECT_EQ(records.Stream()->Size(), 100);
  EXPECT_EQ(FileBytes(records, 0, 100), RowOf(100, 3));
  EXPECT_EQ(records.BufferedRecords(), 1);

  EXPECT_EQ(Read(records, 4), RowOf(100, 4));  // writes record 4 at 100 first
  EXPECT_EQ(records.Stream()->Size(), 200);
  EXPECT_EQ(FileBytes(records, 100, 100), RowOf(100, 4));
  EXPECT_EQ(records.BufferedRecords(), 0);
  EXPECT_NO_THROW(records.CheckInvariants());
}

TEST(TempRecordManagerTest, AFullWriteBufferGoesOutInOneWrite) {
  TVSXTemporaryRecordManager records(16, false, 1000, 10, 0);
  for (int n = 0; n < 10; ++n) Insert(records, RowOf(16, n));
  EXPECT_EQ(records.Stream()->Size(), 0);
  EXPECT_EQ(records.BufferedRecords(), 10);
  Insert(records, RowOf(16, 10));
  EXPECT_EQ(records.Stream()->Size(), 160);
  EXPECT_EQ(records.BufferedRecords(), 1);
  EXPECT_EQ(FileBytes(records, 9 * 16, 16), RowOf(16, 9));
}

TEST(TempRecordManagerTest, MemoryOnlyNeverMakesAFile) {
  TVSXTemporaryRecordManager records(64, true, 7, 10, 64);
  for (int n = 0; n < 500; ++n) Insert(records, RowOf(64, n));
  EXPECT_EQ(records.Stream(), nullptr);
  EXPECT_EQ(records.MemoryRecords(), 500);
  for (int n = 0; n < 500; n += 37) EXPECT_EQ(Read(records, n), RowOf(64, n));
}

TEST(TempRecordManagerTest, UpdateAndDeleteReportFailureAndChangeNothing) {
  TVSXTemporaryRecordManager records(8, false, 10, 10, 16);
  std::vector<TVSXRecordID> ids;
  for (int n = 0; n < 4; ++n) ids.push_back(Insert(records, RowOf(8, n)));
  const Row other = RowOf(8, 99);
  for (const TVSXRecordID& id : ids) {
    EXPECT_FALSE(records.UpdateRecord(kSession, other.data(), id));
    EXPECT_FALSE(records.DeleteRecord(kSession, id));
  }
  EXPECT_EQ(records.RecordCount(), 4);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(Read(records, n), RowOf(8, n));
}

struct NavigationCase {
  const char* name;
  int rows;
  std::uint8_t mode;
  bool bof;
  bool eof;
  std::int64_t from;
  std::uint8_t result;
  std::int64_t reached;  // -1: the position is kept
};

class TempRecordNavigationTest : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(TempRecordNavigationTest, MovesAsTheRecordNumberOrderSays) {
  const NavigationCase& c = GetParam();
  TVSXTemporaryRecordManager records(8, false, 2, 1, 16);  // two in memory, the rest in the file
  for (int n = 0; n < c.rows; ++n) Insert(records, RowOf(8, n));
  Row buffer(8);
  const TVSXRecordID from = TVSXTemporaryRecordManager::RecordIDOf(c.from);
  TVSXNavigationInfo nav{c.mode, -1, from, buffer.data(), c.bof, c.eof};
  records.GetRecord(kSession, nav);
  EXPECT_EQ(nav.Result, c.result);
  if (c.reached < 0) {
    EXPECT_EQ(nav.RecordID, from);
    return;
  }
  EXPECT_EQ(nav.RecordID, TVSXTemporaryRecordManager::RecordIDOf(c.reached));
  EXPECT_EQ(buffer, RowOf(8, static_cast<std::uint64_t>(c.reached)));
  EXPECT_FALSE(nav.Bof);
  EXPECT_FALSE(nav.Eof);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TempRecordNavigationTest,
    ::testing::Values(NavigationCase{"EmptyNext", 0, grmNext, true, false, 0, grrEndReached, -1},
                      NavigationCase{"EmptyPriorFromBof", 0, grmPrior, true, false, 0, grrEndReached, -1},
                      NavigationCase{"EmptyCurrent", 0, grmCurrent, false, false, 0, grrEndReached, -1},
                      NavigationCase{"BofNext", 5, grmNext, true, false, 0, grrRecordRead, 0},
                      NavigationCase{"BofPrior", 5, grmPrior, true, false, 0, grrBeginningReached, -1},
                      NavigationCase{"BofCurrent", 5, grmCurrent, true, false, 0, grrNoRecord, -1},
                      NavigationCase{"EofPrior", 5, grmPrior, false, true, 0, grrRecordRead, 4},
                      NavigationCase{"EofNext", 5, grmNext, false, true, 0, grrEndReached, -1},
                      NavigationCase{"EofCurrent", 5, grmCurrent, false, true, 0, grrNoRecord, -1},
                      NavigationCase{"CurrentInFile", 5, grmCurrent, false, false, 3, grrRecordRead, 3},
                      NavigationCase{"CurrentPastEnd", 5, grmCurrent, false, false, 5, grrNoRecord, -1},
                      NavigationCase{"NextFromMemoryIntoFile", 5, grmNext, false, false, 1, grrRecordRead, 2},
                      NavigationCase{"NextAtLast", 5, grmNext, false, false, 4, grrEndReached, -1},
                      NavigationCase{"PriorAtFirst", 5, grmPrior, false, false, 0, grrBeginningReached, -1},
                      NavigationCase{"PriorFromFileIntoMemory", 5, grmPrior, false, false, 2, grrRecordRead, 1},
                      NavigationCase{"PriorFromPastEnd", 5, grmPrior, false, false, 40, grrRecordRead, 4}),
    [](const ::testing::TestParamInfo<NavigationCase>& info) { return std::string(info.param.name); });

TEST(TempRecordManagerTest, ErrorsCarryTheirCodes) {
  const testutil::Raised zeroSize = testutil::RaisedBy([] { TVSXTemporaryRecordManager(0, false, 10, 10, 0); });
  EXPECT_EQ(zeroSize.code, 10124);
  EXPECT_EQ(zeroSize.message, "Invalid record size = 0 - Native error: 10124");

  TVSXTemporaryRecordManager records(8, false, 10, 10, 8);
  Insert(records, RowOf(8, 1));
  Row buffer(8);
  EXPECT_EQ(testutil::NativeErrorOf([&] { records.ReadRecord(1, buffer.data()); }), 10127);
  EXPECT_EQ(testutil::NativeErrorOf([&] { records.ReadRecord(-1, buffer.data()); }), 10127);
}

TEST(TempRecordManagerTest, AFailedWriteKeepsTheRowsBufferedAndUncounted) {
  TVSXTemporaryRecordManager records(8, false, 10, 2, 0);
  Insert(records, RowOf(8, 0));
  Insert(records, RowOf(8, 1));
  const std::string name = records.Stream()->FileName();
  platform::FileFaults::FailNext(name, platform::TFileOp::Write, 112);
  const Row third = RowOf(8, 2);
  TVSXRecordID id;
  const testutil::Raised failed = testutil::RaisedBy([&] { records.InsertRecord(kSession, third.data(), id); });
  platform::FileFaults::Reset();
  EXPECT_EQ(failed.code, 10125);
  EXPECT_EQ(failed.message, "Error writing to stream - Native error: 10125");
  EXPECT_EQ(records.RecordCount(), 2);
  EXPECT_EQ(records.BufferedRecords(), 2);
  Insert(records, third);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(Read(records, n), RowOf(8, n));
  EXPECT_NO_THROW(records.CheckInvariants());
}

TEST(TempRecordManagerTest, AFailedReadRaisesInsteadOfReadingAsNoRow) {
  TVSXTemporaryRecordManager records(8, false, 10, 1, 0);
  for (int n = 0; n < 3; ++n) Insert(records, RowOf(8, n));
  records.WriteOutBuffer();
  platform::FileFaults::FailNext(records.Stream()->FileName(), platform::TFileOp::Read, 23);
  Row buffer(8);
  TVSXNavigationInfo nav{grmCurrent, -1, TVSXTemporaryRecordManager::RecordIDOf(1), buffer.data()};
  const testutil::Raised failed = testutil::RaisedBy([&] { records.GetRecord(kSession, nav); });
  platform::FileFaults::Reset();
  EXPECT_EQ(failed.code, 10130);
  EXPECT_EQ(failed.message.rfind("Cannot read from stream. Position = 8, Stream size = 24, Block size = 8, Bytes Read = 0", 0), 0u)
      << failed.message;
}

TEST(TempRecordManagerTest, CountsAndOffsetsAre64Bit) {
  // Record numbers beyond 2^31 and 2^32 keep all six bytes and their order.
  for (const std::int64_t n : {std::int64_t{0}, std::int64_t{0x7FFFFFFF}, std::int64_t{0x80000000},
                               std::int64_t{0xFFFFFFFF}, std::int64_t{0x100000005}, (std::int64_t{1} << 48) - 1}) {
    EXPECT_EQ(TVSXTemporaryRecordManager::RecordNoOf(TVSXTemporaryRecordManager::RecordIDOf(n)), n);
  }
  TVSXTemporaryRecordManager records(8, false, 10, 10, 0);
  EXPECT_EQ(records.CompareRecordIDs(TVSXTemporaryRecordManager::RecordIDOf(0x80000000),
                                     TVSXTemporaryRecordManager::RecordIDOf(0x7FFFFFFF)),
            1);
  EXPECT_EQ(records.CompareRecordIDs(TVSXTemporaryRecordManager::RecordIDOf(0x100000000),
                                     TVSXTemporaryRecordManager::RecordIDOf(0xFFFFFFFF)),
            1);
  // A bound of a terabyte stays whole, and with it the records it allows:
  // 1024 gigabyte records in memory, then as many as the file's offsets.
  EXPECT_EQ(TVSXTemporaryRecordManager(8, false, 10, 10, std::int64_t{1} << 40).MemoryLimitBytes(), std::int64_t{1} << 40);
  EXPECT_EQ(TVSXTemporaryRecordManager(1 << 30, false, 10, 10, std::int64_t{1} << 40).MaxRecordCount(),
            1024 + std::numeric_limits<std::int64_t>::max() / (1 << 30));
  // The file's offsets bound the count of huge records; the RecordID's six
  // bytes bound the rest.
  EXPECT_EQ(TVSXTemporaryRecordManager(1 << 30, false, 10, 10, 0).MaxRecordCount(),
            std::numeric_limits<std::int64_t>::max() / (1 << 30));
  EXPECT_EQ(records.MaxRecordCount(), std::int64_t{1} << 48);
}

TEST(TempRecordManagerTest, BlocksStayWithinTheMemoryManagersLimit) {
  // A record of 300 MB: a grow step of 1000 would ask for 300 GB at once.
  TVSXTemporaryRecordManager records(300'000'000, true, 1000, 10, 0);
  EXPECT_EQ(records.ChunkRecords(), 7);
  EXPECT_EQ(records.BufferRecords(), 7);
}

// A scan of records in the file reads them a block at a time; a read that
// does not follow the last one reads its record alone, and a block never
// serves a record taken back and appended anew.
TEST(TempRecordManagerTest, AScanOfTheFileReadsItInBlocks) {
  constexpr std::int32_t kSize = 100;
  TVSXTemporaryRecordManager records(kSize, false, 10, 10, 5 * kSize);  // five in memory
  const std::int32_t block = records.ReadAheadRecords();
  ASSERT_EQ(block, TVSXTemporaryRecordManager::kSpillBlockBytes / kSize);
  const int count = 5 + 3 * block + 7;
  for (int n = 0; n < count; ++n) Insert(records, RowOf(kSize, n));
  for (int n = 0; n < count; ++n) ASSERT_EQ(Read(records, n), RowOf(kSize, n)) << n;
  // Five records from memory, then four blocks (the last one short).
  EXPECT_EQ(records.FileReads(), 4);
  EXPECT_EQ(records.ReadBlockRecords(), 7);
  EXPECT_NO_THROW(records.CheckInvariants());

  const std::int64_t before = records.FileReads();
  for (int n : {40, 9, 300, 17}) ASSERT_EQ(Read(records, n), RowOf(kSize, n)) << n;
  EXPECT_EQ(records.FileReads(), before + 4);

  // The last record, read into a block, taken back and appended anew.
  ASSERT_EQ(Read(records, count - 2), RowOf(kSize, count - 2));
  ASSERT_EQ(Read(records, count - 1), RowOf(kSize, count - 1));
  records.TakeBackLastRecord();
  Insert(records, RowOf(kSize, 1000));
  EXPECT_EQ(Read(records, count - 1), RowOf(kSize, 1000));
  EXPECT_NO_THROW(records.CheckInvariants());
}

// Rows past what is kept go to the file as they come; a scan reads them
// back in blocks and leaves them there, while reads in another order bring
// the file back into memory once they have cost as many reads as the file
// has blocks, and only where the memory bound holds it.
struct LoadBackCase {
  const char* name;
  std::int64_t boundBytes;
  bool scanFirst;
  bool loads;
};

class TempRecordLoadBackTest : public ::testing::TestWithParam<LoadBackCase> {};

TEST_P(TempRecordLoadBackTest, ReadsInAnotherOrderBringTheFileBack) {
  const LoadBackCase& c = GetParam();
  constexpr std::int32_t kSize = 100;
  constexpr int kCount = 2000;  // 200,000 bytes: 4 blocks of the file
  TVSXTemporaryRecordManager records(kSize, false, 10, 10, c.boundBytes, 10 * kSize);
  ASSERT_EQ(records.KeptBytes(), 10 * kSize);
  for (int n = 0; n < kCount; ++n) Insert(records, RowOf(kSize, n));
  EXPECT_EQ(records.MemoryRecords(), 10);
  if (c.scanFirst) {
    for (int n = 0; n < kCount; ++n) ASSERT_EQ(Read(records, n), RowOf(kSize, n)) << n;
    EXPECT_EQ(records.FileLoads(), 0);
  }
  const std::int64_t blocks = (std::int64_t{kCount - 10} * kSize + TVSXTemporaryRecordManager::kSpillBlockBytes - 1) /
                              TVSXTemporaryRecordManager::kSpillBlockBytes;
  // Steps of two blocks through the file's records (never the next record,
  // never the block a scan left): every read a single one until the load.
  const int fileRecords = kCount - 10;
  const int step = 2 * records.ReadAheadRecords();
  int n = 1970;
  for (std::int64_t i = 0; i <= blocks; ++i, n = 10 + (n - 10 + fileRecords - step) % fileRecords)
    ASSERT_EQ(Read(records, n), RowOf(kSize, n)) << n;
  EXPECT_EQ(records.FileLoads(), c.loads ? 1 : 0);
  EXPECT_EQ(records.Stream() == nullptr, c.loads);
  const std::int64_t reads = records.FileReads();
  for (int m = kCount - 1; m >= 0; m -= 7) ASSERT_EQ(Read(records, m), RowOf(kSize, m)) << m;
  if (c.loads) {
    EXPECT_EQ(records.FileReads(), reads);  // all from memory now
    EXPECT_EQ(records.MemoryRecords(), kCount);
    // Appends after the load go to a new file and read back as before.
    for (int n = kCount; n < kCount + 50; ++n) Insert(records, RowOf(kSize, n));
    EXPECT_NE(records.Stream(), nullptr);
    for (int m = kCount + 49; m >= 0; m -= 3) ASSERT_EQ(Read(records, m), RowOf(kSize, m)) << m;
    records.TakeBackLastRecord();
    EXPECT_EQ(records.RecordCount(), kCount + 49);
  } else {
    EXPECT_GT(records.FileReads(), reads);
  }
  EXPECT_NO_THROW(records.CheckInvariants());
}

INSTANTIATE_TEST_SUITE_P(Cases, TempRecordLoadBackTest,
                         ::testing::Values(LoadBackCase{"FitsTheBound", 1 << 20, false, true},
                                           LoadBackCase{"ScannedThenRandom", 1 << 20, true, true},
                                           LoadBackCase{"JustFits", 2000 * 100, false, true},
                                           LoadBackCase{"PastTheBound", 2000 * 100 - 1, false, false}),
                         [](const ::testing::TestParamInfo<LoadBackCase>& info) { return std::string(info.param.name); });

// A run against a plain vector of rows: appends, reads of any row, scans of
// stretches, steps from any position, and emptying, checked after every step.
struct ModelCase {
  const char* name;
  std::int32_t recordSize;
  std::int64_t boundBytes;
  std::int32_t growStep;
  std::int32_t bufferRecords;
  bool memoryOnly;
  // Rows of TextLayout kept in their compact form (recordSize is then
  // TextLayout's).
  bool compact = false;
  // What records take in memory as they come; below 0: the bound.
  std::int64_t keptBytes = -1;
};

class TempRecordModelTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(TempRecordModelTest, AgreesWithAVectorOfRows) {
  const ModelCase& c = GetParam();
  const unsigned seed = 20240611u + static_cast<unsigned>(c.recordSize);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const TVSXCompactRecordForm form =
      c.compact ? TVSXCompactRecordForm::ForFields(TextLayout()) : TVSXCompactRecordForm(c.recordSize);
  ASSERT_EQ(form.RecordSize(), c.recordSize);
  TVSXTemporaryRecordManager records(form, c.memoryOnly, c.growStep, c.bufferRecords, c.boundBytes, c.keptBytes);
  const std::int64_t kept = c.keptBytes < 0 ? c.boundBytes : c.keptBytes;
  const auto rowOf = [&](std::uint64_t value) { return c.compact ? TextRowOf(value) : RowOf(c.recordSize, value); };
  std::vector<Row> model;
  std::uint64_t next = 1;
  bool spilled = false;
  for (int step = 0; step < 3000; ++step) {
    const unsigned action = random() % 100;
    if (action < 60) {
      const Row row = rowOf(next++);
      const TVSXRecordID id = Insert(records, row);
      EXPECT_EQ(TVSXTemporaryRecordManager::RecordNoOf(id), static_cast<std::int64_t>(model.size()));
      model.push_back(row);
    } else if (action < 72 && !model.empty()) {
      const std::size_t n = random() % model.size();
      ASSERT_EQ(Read(records, static_cast<std::int64_t>(n)), model[n]) << "record " << n << " step " << step;
    } else if (action < 80 && !model.empty()) {
      // A scan of a stretch: the file's records come through the read block.
      const std::size_t from = random() % model.size();
      const std::size_t to = std::min(model.size(), from + 1 + random() % 300);
      for (std::size_t n = from; n < to; ++n)
        ASSERT_EQ(Read(records, static_cast<std::int64_t>(n)), model[n]) << "record " << n << " step " << step;
    } else if (action < 99) {
      Row buffer(static_cast<std::size_t>(c.recordSize));
      const std::int64_t from = model.empty() ? 0 : static_cast<std::int64_t>(random() % (model.size() + 1));
      const std::uint8_t mode = static_cast<std::uint8_t>(random() % 3);
      TVSXNavigationInfo nav{mode, -1, TVSXTemporaryRecordManager::RecordIDOf(from), buffer.data()};
      records.GetRecord(kSession, nav);
      std::int64_t expected = -1;
      const auto count = static_cast<std::int64_t>(model.size());
      if (mode == grmCurrent && from < count) expected = from;
      if (mode == grmNext && from + 1 < count) expected = from + 1;
      if (mode == grmPrior && from > 0 && count > 0) expected = std::min(from - 1, count - 1);
      ASSERT_EQ(nav.Result == grrRecordRead, expected >= 0) << "step " << step;
      if (expected >= 0) {
        ASSERT_EQ(buffer, model[static_cast<std::size_t>(expected)]) << "step " << step;
      }
    } else {
      records.DeleteAllRecords(kSession);
      model.clear();
      EXPECT_EQ(records.Stream(), nullptr);
    }
    spilled = spilled || records.Stream() != nullptr;
    ASSERT_NO_THROW(records.CheckInvariants()) << "step " << step;
    ASSERT_EQ(records.RecordCount(), static_cast<std::int64_t>(model.size()));
  }
  if (!c.compact) { EXPECT_EQ(spilled, !c.memoryOnly && kept / c.recordSize < 1000); }
  if (c.compact) { EXPECT_EQ(spilled, !c.memoryOnly && kept < 1000 * form.MinEncodedSize()); }
  // Random reads bring a small enough file back; nothing else ever does.
  EXPECT_EQ(records.FileLoads() > 0, kept < c.boundBytes && !c.memoryOnly) << records.FileLoads();
  for (std::size_t n = 0; n < model.size(); ++n) ASSERT_EQ(Read(records, static_cast<std::int64_t>(n)), model[n]);
}

INSTANTIATE_TEST_SUITE_P(Configurations, TempRecordModelTest,
                         ::testing::Values(ModelCase{"AllInFile", 24, 0, 10, 10, false},
                                           ModelCase{"SmallBoundSmallSteps", 17, 17 * 50, 7, 3, false},
                                           ModelCase{"BoundNotAMultiple", 40, 40 * 100 + 39, 1000, 1, false},
                                           ModelCase{"MemoryOnlyTinyBound", 12, 12, 5, 10, true},
                                           ModelCase{"EverythingFits", 9, 1 << 20, 64, 10, false},
                                           ModelCase{"CompactRowsSpill", 238, 238 * 20, 8, 3, false, true},
                                           ModelCase{"CompactRowsAllInFile", 238, 0, 10, 10, false, true},
                                           ModelCase{"CompactRowsMemoryOnly", 238, 238, 5, 10, true, true},
                                           ModelCase{"CompactRowsFit", 238, 1 << 20, 64, 10, false, true},
                                           ModelCase{"KeptSmallLoadedBack", 24, 1 << 20, 10, 10, false, false, 24 * 30},
                                           ModelCase{"KeptNoneLoadedBack", 31, 1 << 20, 7, 3, false, false, 0},
                                           ModelCase{"CompactKeptSmallLoadedBack", 238, 1 << 20, 8, 3, false, true, 238 * 10}),
                         [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vsx

namespace vsx {
namespace {

// A row operation that fails after its append takes the row back, wherever
// the row went: the write buffer, the file (already written out) or memory.
TEST(TempRecordManagerTest, TheLastAppendCanBeTakenBackFromEveryPlace) {
  TVSXTemporaryRecordManager records(8, false, 10, 1, 16);  // two in memory
  for (int n = 0; n < 5; ++n) Insert(records, RowOf(8, n));
  records.TakeBackLastRecord();  // buffered
  Read(records, 3);              // writes record 3 out
  records.TakeBackLastRecord();  // in the file
  EXPECT_EQ(records.Stream()->Size(), 8);
  records.TakeBackLastRecord();  // record 2, the file's first
  EXPECT_EQ(records.Stream()->Size(), 0);
  records.TakeBackLastRecord();  // record 1, in memory
  EXPECT_EQ(records.RecordCount(), 1);
  EXPECT_EQ(records.MemoryRecords(), 1);
  EXPECT_NO_THROW(records.CheckInvariants());
  for (int n = 1; n < 6; ++n) Insert(records, RowOf(8, 100 + n));
  EXPECT_NO_THROW(records.CheckInvariants());
  EXPECT_EQ(Read(records, 0), RowOf(8, 0));
  for (int n = 1; n < 6; ++n) EXPECT_EQ(Read(records, n), RowOf(8, 100 + n));
}

}  // namespace
}  // namespace vsx
