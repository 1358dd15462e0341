/*
 * Checks how a temporary table keeps BLOB values: each stored value is appended to one stream
 * shared by the rows, behind a 20-byte header, and the DATA field of the row holds the 64-bit
 * position of that header. TempBlobTest owns the database, session, cursor and one record buffer,
 * and Create must run before the other helpers. Values travel in pieces (OpenBLOB,
 * StoreBLOBStream) or whole (ReadBLOB, WriteBLOB), and both ways of writing change just the buffer
 * until Post inserts the row. The memory bound decides whether the stream stays in memory or moves
 * to a file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/compression.h"
#include "engine/storage/base/memory_stream.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/temporary_stream.h"
#include "engine/storage/table/local_blob_stream.h"
#include "engine/storage/table/record_forms.h"
#include "engine/storage/temp/temp_database_data.h"
#include "engine/storage/temp/temp_table_data.h"
#include "platform/file_faults.h"
#include "tests/engine/storage/table/contract_cursor.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using contract::ContractCursor;
using contract::ContractSession;

constexpr const char* kTable = "RESULT";
constexpr std::int32_t kIdField = 0;
constexpr std::int32_t kDataField = 1;
// A value of n stored bytes takes 20 + n bytes in the stream, so after a 13-byte value at position
// 0 the next one starts at 33.
constexpr std::int32_t kHeaderSize = 20;

struct Compression {
  std::uint8_t algorithm = kCompressionNone;
  std::uint8_t level = 0;
  std::int32_t blockSize = 102400;
};

// A value of the given size: text that compresses when compressible, else
// bytes that do not.
std::string ValueOf(std::size_t size, unsigned seed, bool compressible) {
  // The seed fixes the sequence, so a failing case produces the same bytes when it is run again.
  std::mt19937 random(seed);
  std::string value;
  value.reserve(size);
  while (value.size() < size) {
    if (compressible) {
      value += "line " + std::to_string(random() % 1000) + " of a query result\n";
    } else {
      value += static_cast<char>(random() & 0xFF);
    }
  }
  // Whole lines overshoot the wanted size, so the last one is cut: size 1 leaves just the letter
  // l.
  value.resize(size);
  return value;
}

class TempBlobTest : public ::testing::Test {
 protected:
  TempBlobTest() : session(database) { session.SetConnected(true); }
  // Faults are cleared first, so that none planned by a test hits the cleanup or the next test.
  // The buffer is then given back while the cursor that allocated it still exists; the members are
  // destroyed after this body.
  ~TempBlobTest() override {
    platform::FileFaults::Reset();
    if (cursor && buffer) cursor->FreeRecordBuffer(buffer);
  }

  // Creates the table (ID, DATA) and opens a cursor on it; withBlob false
  // gives DATA an integer column instead.
  void Create(const Compression& compression = {}, bool memoryOnly = false, bool withBlob = true) {
    // A separate cursor makes the table and is closed again; the table stays in the database,
    // where the second cursor finds it by name.
    ContractCursor creator(session, kTable);
    creator.TempStorageMode = memoryOnly ? 1 : 0;
    TVSXFieldDefs fields;
    AddField(fields, "ID", atInteger);
    TVSXFieldDef& data = AddField(fields, "DATA", withBlob ? atBlob : atInteger);
    data.SetBLOBCompressionAlgorithm(compression.algorithm);
    data.SetBLOBCompressionMode(compression.level);
    data.SetBLOBBlockSize(compression.blockSize);
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    creator.CreateTable(fields, indexes, constraints);
    creator.CloseTable();
    cursor = std::make_unique<ContractCursor>(session, kTable);
    cursor->Open();
    buffer = cursor->AllocRecordBuffer();
    // GetRecord and Post work on CurrentRecord, so sharing it with buffer lets the helpers look
    // at, or change, the very bytes the cursor reads and posts.
    cursor->CurrentRecord = buffer;
  }
  // Drops the table, so that Create can make it again.
  void TearDownTable() {
    // Makes the first pass of a loop harmless, when Create has not run yet.
    if (!cursor) return;
    cursor->FreeRecordBuffer(buffer);
    // Cleared so that the fixture's destructor does not free the same buffer again.
    buffer = nullptr;
    cursor->CloseTable();
    cursor->DeleteTable();
    cursor.reset();
  }
  static TVSXFieldDef& AddField(TVSXFieldDefs& fields, const char* name, std::uint8_t type) {
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(name);
    field.SetDataType(type, 0);
    return field;
  }
  TVSXTemporaryTableData& Table() { return static_cast<TVSXTemporaryTableData&>(cursor->Table()); }
  TVSXTemporaryStream& SpillingStream() { return dynamic_cast<TVSXTemporaryStream&>(*Table().BLOBStream()); }

  // Stores value into the buffer's DATA through a BLOB stream, in pieces.
  void Store(const std::string& value) {
    // The stream collects the pieces locally; the table's own stream is first written by
    // StoreBLOBStream below.
    std::unique_ptr<TVSXStream> stream = Table().OpenBLOB(*cursor, true, kDataField, TVSXLocalBLOBStream::kModeWrite);
    for (std::size_t done = 0; done < value.size();) {
      // Pieces of 7000 bytes do not line up with the block sizes in use: 40001 bytes go in as five
      // full pieces and one of 5001.
      const std::size_t piece = std::min<std::size_t>(value.size() - done, 7000);
      ASSERT_EQ(stream->Write(value.data() + done, static_cast<std::int32_t>(piece)), static_cast<std::int32_t>(piece));
      done += piece;
    }
    // StoreBLOBStream ignores a stream that is not marked as modified. An empty value never enters
    // the loop above, so this mark is what makes its store count.
    stream->SetModified(true);
    // Appends the value and puts its position into the record buffer. The row in the table learns
    // of it through Post.
    Table().StoreBLOBStream(*cursor, kDataField, *stream);
  }
  void Insert(std::int32_t id, const std::string& value) {
    // Starts from a fresh record, so that the position of the previous row's value does not carry
    // over.
    cursor->InitRecord(buffer, false);
    TVSXVariant idValue;
    idValue.SetAsInteger(id);
    cursor->SetFieldValue(idValue, kIdField, false, buffer);
    Store(value);
    cursor->Post(true);
    ASSERT_EQ(cursor->LastResult, kCursorResultOK);
  }
  // The DATA value of the buffer, read through a BLOB stream.
  std::string ReadThroughStream() {
    std::unique_ptr<TVSXStream> stream = Table().OpenBLOB(*cursor, false, kDataField, TVSXLocalBLOBStream::kModeRead);
    std::string value(static_cast<std::size_t>(stream->GetSize()), '\0');
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(stream->Read(value.data(), static_cast<std::int32_t>(value.size())),
              static_cast<std::int32_t>(value.size()));
    return value;
  }
  // Every row's DATA in row order.
  std::vector<std::string> ReadAll() {
    std::vector<std::string> values;
    // First stands before the first row, so the first grmNext reads it. After the loop the cursor
    // is past the last row, and callers that want a row must position it again.
    cursor->First();
    while (cursor->GetRecord(grmNext) == grrRecordRead) values.push_back(ReadThroughStream());
    return values;
  }
  // Reads the position straight from the record bytes, little-endian, at the field's offset in the
  // buffer. It names the start of the header, not of the value's bytes.
  std::int64_t StoredPosition() { return codec::LoadI64LE(buffer + DataField().MemoryOffset()); }
  // Redirects the buffer alone; the row in the table keeps its position, and the next GetRecord
  // brings that one back.
  void SetStoredPosition(std::int64_t position) {
    codec::StoreI64LE(buffer + DataField().MemoryOffset(), position);
  }
  const TVSXFieldDef& DataField() { return Table().FieldManager()->FieldDefs().GetFieldDef(kDataField); }

  // The order matters: members are destroyed from the last to the first, so the cursor goes before
  // the session it uses, and the session before the database.
  TVSXTemporaryDatabaseData database;
  ContractSession session;
  std::unique_ptr<ContractCursor> cursor;
  std::byte* buffer = nullptr;
};

// Each case writes values through streams, reads them back through streams,
// and copies each whole (ReadBLOB, WriteBLOB) into a new row that must read
// back the same.
TEST_F(TempBlobTest, ValuesReadBackEqualAcrossCompressionSettings) {
  const struct Case {
    const char* name;
    Compression compression;
    bool memoryOnly;
  } cases[] = {
      {"none", {kCompressionNone, 0, 102400}, false},
      {"zlib", {kCompressionZlib, 6, 4096}, false},
      {"bzip", {kCompressionBzip, 9, 30000}, true},
      {"ppm", {kCompressionPPM, 4, 8192}, false},
      {"zlib, memory only", {kCompressionZlib, 1, 100000}, true},
  };
  // The sizes sit just below, at and just above the 4096-byte block of the first zlib case, and
  // 40001 bytes need ten such blocks.
  const std::vector<std::size_t> sizes{1, 100, 4095, 4096, 4097, 40001};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDownTable();
    Create(c.compression, c.memoryOnly);
    std::vector<std::string> model;
    // Twelve rows: each size comes twice with different seeds. Even rows hold compressible text,
    // odd rows random bytes.
    for (std::size_t i = 0; i < sizes.size() * 2; ++i) {
      model.push_back(ValueOf(sizes[i % sizes.size()], static_cast<unsigned>(i), i % 2 == 0));
      Insert(static_cast<std::int32_t>(i), model.back());
    }
    ASSERT_EQ(ReadAll(), model);

    // Whole copies, appended after the originals.
    cursor->First();
    // The copies are collected before any is written, since appending during the walk would put
    // new rows in front of the cursor and reuse the buffer being read.
    std::vector<std::pair<EngineBuffer, TVSXBlobHeader>> copies;
    while (cursor->GetRecord(grmNext) == grrRecordRead) {
      EngineBuffer data;
      TVSXBlobHeader header;
      Table().ReadBLOB(*cursor, kDataField, data, header, buffer);
      // copies does not hold the current row yet, so its size is the index of that row in model.
      EXPECT_EQ(header.LogicalSize, static_cast<std::int64_t>(model[copies.size()].size()));
      // Short or random values need not shrink, so they are left out. What remains are the texts
      // of 4095 and 4097 bytes, in rows 2, 4, 8 and 10.
      if (c.compression.algorithm != kCompressionNone && model[copies.size()].size() > 1000 &&
          copies.size() % 2 == 0) {
        EXPECT_LT(header.StoredLength, header.LogicalSize) << "compressible text is stored compressed";
      }
      copies.emplace_back(std::move(data), header);
    }
    ASSERT_EQ(copies.size(), model.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
      cursor->InitRecord(buffer, false);
      // The data is in its stored form, compressed or not, so it has to be written with the header
      // it was read with.
      Table().WriteBLOB(*cursor, kDataField, copies[i].first.data(), copies[i].second, buffer);
      // WriteBLOB has put the bytes into the stream by now, so the caller's buffer can go;
      // FreeBLOB leaves the EngineBuffer empty.
      Table().FreeBLOB(*cursor, kDataField, copies[i].first, buffer);
      EXPECT_FALSE(copies[i].first);
      cursor->Post(true);
      ASSERT_EQ(cursor->LastResult, kCursorResultOK);
    }
    std::vector<std::string> doubled = model;
    doubled.insert(doubled.end(), model.begin(), model.end());
    EXPECT_EQ(ReadAll(), doubled);
  }
}

TEST_F(TempBlobTest, AnEmptyValueIsNull) {
  Create({kCompressionZlib, 6, 4096});
  Insert(1, "");
  cursor->First();
  ASSERT_EQ(cursor->GetRecord(grmNext), grrRecordRead);
  EXPECT_TRUE(IsFieldNull(kDataField, buffer));
  EngineBuffer data;
  // Filled with sevens so that the zeros below prove ReadBLOB resets the header even for a NULL
  // field.
  TVSXBlobHeader header{7, 7, 7};
  Table().ReadBLOB(*cursor, kDataField, data, header, buffer);
  EXPECT_FALSE(data);
  EXPECT_EQ(header.BlockCount, 0);
  EXPECT_EQ(header.LogicalSize, 0);
  EXPECT_EQ(header.StoredLength, 0);
  EXPECT_EQ(ReadThroughStream(), "");

  // A whole value of stored length 0 is NULL too, and replaces a value.
  Store("something");
  EXPECT_FALSE(IsFieldNull(kDataField, buffer));
  // With a stored length of 0 there are no bytes to fetch, so the data pointer may be null.
  Table().WriteBLOB(*cursor, kDataField, nullptr, TVSXBlobHeader{}, buffer);
  EXPECT_TRUE(IsFieldNull(kDataField, buffer));

  // A stream nobody changed leaves the field alone.
  Store("kept");
  // Opened for writing but never written, so its modified mark stays off. The unchanged stream
  // size below shows that no second copy of the value was appended.
  auto untouched = Table().OpenBLOB(*cursor, false, kDataField, TVSXLocalBLOBStream::kModeReadWrite);
  const std::int64_t size = Table().BLOBStream()->GetSize();
  Table().StoreBLOBStream(*cursor, kDataField, *untouched);
  EXPECT_EQ(Table().BLOBStream()->GetSize(), size);
  EXPECT_EQ(ReadThroughStream(), "kept");
}

TEST_F(TempBlobTest, StoringTwiceKeepsBothVersionsAndTheRowPointsToTheSecond) {
  Create();
  cursor->InitRecord(buffer, false);
  const std::string first = "first version", second = "the second, longer version";
  Store(first);
  const std::int64_t firstPosition = StoredPosition();
  Store(second);
  // Without compression the stored length is the text length. The first value takes 20 + 13 bytes
  // from position 0, the second 20 + 26 from position 33, and the stream ends at 79.
  EXPECT_EQ(firstPosition, 0);
  EXPECT_EQ(StoredPosition(), kHeaderSize + static_cast<std::int64_t>(first.size()));
  EXPECT_EQ(Table().BLOBStream()->GetSize(), 2 * kHeaderSize + static_cast<std::int64_t>(first.size() + second.size()));
  cursor->Post(true);
  ASSERT_EQ(cursor->LastResult, kCursorResultOK);
  EXPECT_EQ(ReadAll(), std::vector<std::string>{second});

  // Appending to the stored value makes a third version; the second stays.
  cursor->First();
  ASSERT_EQ(cursor->GetRecord(grmNext), grrRecordRead);
  const std::int64_t secondPosition = StoredPosition();
  auto stream = Table().OpenBLOB(*cursor, false, kDataField, TVSXLocalBLOBStream::kModeReadWrite);
  // A stream opened on an existing value holds its bytes, so the write must move to the end to
  // append instead of overwriting the start.
  stream->Seek(0, platform::TStream::kFromEnd);
  ASSERT_EQ(stream->Write("!", 1), 1);
  Table().StoreBLOBStream(*cursor, kDataField, *stream);
  EXPECT_GT(StoredPosition(), secondPosition);
  EXPECT_EQ(ReadThroughStream(), second + "!");
  // Pointing the buffer back at the old position shows that its header and bytes were left
  // untouched by the later append.
  SetStoredPosition(secondPosition);
  EXPECT_EQ(ReadThroughStream(), second);
}

TEST_F(TempBlobTest, ASpilledTableReadsItsValuesBackEqual) {
  database.SetMemoryBound(64);  // a few rows
  Create({kCompressionZlib, 1, 16384});
  std::vector<std::string> model;
  for (int i = 0; i < 40; ++i) {
    model.push_back(ValueOf(30000 + i * 97, 900u + i, /*compressible=*/false));
    Insert(i, model.back());
  }
  ASSERT_NE(Table().TemporaryRecords()->Stream(), nullptr) << "rows past the bound go to a file";
  EXPECT_FALSE(SpillingStream().InMemory()) << "values past the bound go to a file";
  // Random bytes do not shrink under compression, so 40 values of at least 30000 bytes must take
  // more than 1,200,000 bytes in the file.
  EXPECT_GT(SpillingStream().FileStream()->Size(), 40 * 30000);
  EXPECT_EQ(ReadAll(), model);
}

// Values follow the rows' memory bound, not a fixed megabyte: a result's
// memos read back from memory, not value by value from a file.
TEST_F(TempBlobTest, ValuesWithinTheMemoryBoundStayInMemory) {
  // The 40 values of 60000 random bytes come to about 2.4 million: more than the 2 MB checked
  // below, yet well under this bound of 8 MB.
  database.SetMemoryBound(8 * 1048576);
  Create({kCompressionZlib, 1, 16384});
  std::vector<std::string> model;
  for (int i = 0; i < 40; ++i) {
    model.push_back(ValueOf(60000, 300u + i, /*compressible=*/false));
    Insert(i, model.back());
  }
  EXPECT_TRUE(SpillingStream().InMemory());
  EXPECT_GT(SpillingStream().GetSize(), 2 * 1048576);
  EXPECT_EQ(ReadAll(), model);
}

TEST_F(TempBlobTest, AMemoryOnlyTableKeepsItsValuesInMemory) {
  // In a table that may use files a bound of 0 sends the contents to a file at once, so here only
  // the memory-only mode can keep them in memory.
  database.SetMemoryBound(0);
  Create({}, /*memoryOnly=*/true);
  auto* memory = dynamic_cast<TVSXMemoryStream*>(Table().BLOBStream());
  ASSERT_NE(memory, nullptr);
  // The capacity before the first value. The 1,500,000 bytes stored below exceed it, so the stream
  // also has to grow.
  EXPECT_EQ(memory->Capacity(), 1048576);
  std::vector<std::string> model;
  for (int i = 0; i < 30; ++i) {
    model.push_back(ValueOf(50000, 70u + i, false));
    Insert(i, model.back());
  }
  // The headers make the difference: 30 values take 30 * 50020 = 1,500,600 bytes.
  EXPECT_GT(memory->GetSize(), 30 * 50000);
  EXPECT_EQ(Table().TemporaryRecords()->Stream(), nullptr);
  EXPECT_EQ(ReadAll(), model);
}

TEST_F(TempBlobTest, ValuesBeyondFourGigabytesAreAddressedWith64BitPositions) {
  database.SetMemoryBound(1048576);
  Create({kCompressionZlib, 6, 4096});
  Insert(0, ValueOf(1100000, 1u, false));  // past the bound: the stream is a file
  ASSERT_FALSE(SpillingStream().InMemory());
  // A sparse gap instead of gigabytes of values.
  const std::int64_t gap = (std::int64_t{1} << 32) + 12345;
  // Appending starts at the end of the stream, so enlarging it moves the next value to 4294979641.
  // A position cut to 32 bits would come out as 12345. The stream must be a file by now, or the
  // gap would take real memory.
  SpillingStream().SetSize(gap);
  const std::string far = ValueOf(60000, 2u, true);
  Insert(1, far);
  EXPECT_EQ(StoredPosition(), gap);

  // Last stands behind the last row, so grmPrior reads the row just inserted.
  cursor->Last();
  ASSERT_EQ(cursor->GetRecord(grmPrior), grrRecordRead);
  EXPECT_EQ(StoredPosition(), gap);
  EXPECT_EQ(ReadThroughStream(), far);
  EngineBuffer data;
  TVSXBlobHeader header;
  Table().ReadBLOB(*cursor, kDataField, data, header, buffer);
  EXPECT_EQ(header.LogicalSize, static_cast<std::int64_t>(far.size()));
  // The text is compressed, so the space it takes is known from its header and not from
  // far.size().
  EXPECT_EQ(Table().BLOBStream()->GetSize(), gap + kHeaderSize + header.StoredLength);
  // A whole copy lands beyond the gap too.
  Table().WriteBLOB(*cursor, kDataField, data.data(), header, buffer);
  EXPECT_EQ(StoredPosition(), gap + kHeaderSize + header.StoredLength);
  EXPECT_EQ(ReadThroughStream(), far);
}

TEST_F(TempBlobTest, AnEmptiedTableTakesValuesAgain) {
  Create();
  Insert(1, "before");
  ASSERT_NE(Table().BLOBStream(), nullptr);
  // The stream goes too, and BLOBStream returns null until a value is stored again, so a pointer
  // taken earlier must not be used past this call.
  Table().EmptyTable(cursor.get());
  EXPECT_EQ(Table().BLOBStream(), nullptr) << "the values go with the rows";
  EXPECT_TRUE(ReadAll().empty());

  Insert(2, "after");
  cursor->InitRecord(buffer, false);
  const std::string whole = "whole";
  Table().WriteBLOB(*cursor, kDataField, reinterpret_cast<const std::byte*>(whole.data()),
                    TVSXBlobHeader{0, 5, 5}, buffer);
  cursor->Post(true);
  ASSERT_EQ(cursor->LastResult, kCursorResultOK);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"after", "whole"}));
  // Two headers and two values of 5 bytes make 50, so nothing of the earlier value is counted.
  EXPECT_EQ(Table().BLOBStream()->GetSize(), 2 * kHeaderSize + 10) << "a new stream, without the old value";
}

TEST_F(TempBlobTest, ATableWithoutBlobFieldsHasNoBlobStream) {
  Create({}, false, /*withBlob=*/false);
  EXPECT_EQ(Table().BLOBStream(), nullptr);
  TVSXMemoryStream changed;
  // Marked as modified, because an unmodified stream asks for no store.
  changed.SetModified(true);
  const testutil::Raised store = testutil::RaisedBy([&] { Table().StoreBLOBStream(*cursor, kDataField, changed); });
  EXPECT_EQ(store.code, 10144);
  EXPECT_EQ(store.message, "Nil pointer occured - Native error: 10144");
  EXPECT_EQ(testutil::NativeErrorOf([&] { Table().OpenBLOB(*cursor, true, kDataField, 0); }), 10140);
  // One real byte, since a stored length of 0 would mean NULL instead of a write to the stream.
  const std::byte one{1};
  EXPECT_EQ(testutil::NativeErrorOf([&] { Table().WriteBLOB(*cursor, kDataField, &one, {0, 1, 1}, buffer); }),
            10506);
  EngineBuffer data;
  TVSXBlobHeader header;
  EXPECT_THROW(Table().ReadBLOB(*cursor, kDataField, data, header, buffer), std::invalid_argument);
}

TEST_F(TempBlobTest, AStoredPositionOutsideTheStreamIsReported) {
  Create();
  Insert(1, "value");
  cursor->First();
  ASSERT_EQ(cursor->GetRecord(grmNext), grrRecordRead);
  EngineBuffer data;
  TVSXBlobHeader header;
  // Both lambdas go to the same stored position, but each route has its own codes: opening reports
  // 10141 for the seek and 10142 for the read, ReadBLOB 10509 and 10510.
  const auto open = [&] { Table().OpenBLOB(*cursor, false, kDataField, TVSXLocalBLOBStream::kModeRead); };
  const auto read = [&] { Table().ReadBLOB(*cursor, kDataField, data, header, buffer); };

  SetStoredPosition(-1);
  EXPECT_EQ(testutil::NativeErrorOf(open), 10141);
  const testutil::Raised seek = testutil::RaisedBy(read);
  EXPECT_EQ(seek.code, 10509);
  // rfind from position 0 tests the beginning of the message only; the current position that
  // follows is not pinned down.
  EXPECT_EQ(seek.message.rfind("Cannot set stream position to -1. Position = ", 0), 0u) << seek.message;

  // The stream is 25 bytes long, 20 of header and 5 of value, so from position 10 just 15 bytes
  // are left for a 20-byte header.
  SetStoredPosition(10);  // a header cut short by the end of the stream
  EXPECT_EQ(testutil::NativeErrorOf(open), 10142);
  EXPECT_EQ(testutil::NativeErrorOf(read), 10510);

  // A header whose value runs past the end: the stream lost its last byte.
  SetStoredPosition(0);
  // The header at 0 still reads in full and promises 5 bytes, but 4 are left after it; the message
  // below shows those numbers.
  Table().BLOBStream()->SetSize(24);
  EXPECT_EQ(testutil::NativeErrorOf(open), 10142);
  const testutil::Raised past = testutil::RaisedBy(read);
  EXPECT_EQ(past.code, 10510);
  EXPECT_EQ(past.message,
            "Cannot read from stream. Position = 20, Stream size = 24, Block size = 5, Bytes Read = 4"
            " - Native error: 10510");
  // A read that fails halfway hands out no partly filled buffer.
  EXPECT_FALSE(data);
}

// Failures of the spilled stream's file: writes leave the row and the stream
// as they were, reads report the reading site.
TEST_F(TempBlobTest, FileFaultsCarryTheirSitesCodes) {
  database.SetMemoryBound(1048576);
  Create();
  // 1,100,000 bytes exceed the bound of 1,048,576, so the stream has a file whose name the faults
  // can be tied to.
  Insert(1, ValueOf(1100000, 5u, false));
  ASSERT_FALSE(SpillingStream().InMemory());
  const std::string name = SpillingStream().FileName();
  cursor->First();
  ASSERT_EQ(cursor->GetRecord(grmNext), grrRecordRead);
  const std::int64_t position = StoredPosition();
  const std::int64_t size = Table().BLOBStream()->GetSize();

  platform::FileFaults::FailNext(name, platform::TFileOp::Write, 112);
  const testutil::Raised store = testutil::RaisedBy([&] { Store("new value"); });
  EXPECT_EQ(store.code, 10145);
  // The header is written first, at the end of the stream, so the failing block is its 20 bytes
  // and the position equals the size.
  EXPECT_EQ(store.message, "Cannot write to stream. Position = " + std::to_string(size) + ", Stream size = " +
                               std::to_string(size) + ", Block size = 20, Bytes Write = 0 - Native error: 10145");
  EXPECT_EQ(StoredPosition(), position);
  EXPECT_EQ(Table().BLOBStream()->GetSize(), size);

  const std::string whole = "whole value";
  const TVSXBlobHeader header{0, 11, 11};
  const auto write = [&] {
    Table().WriteBLOB(*cursor, kDataField, reinterpret_cast<const std::byte*>(whole.data()), header, buffer);
  };
  platform::FileFaults::FailNext(name, platform::TFileOp::Write, 112);
  EXPECT_EQ(testutil::NativeErrorOf(write), 10508);
  // Lets one write pass, the header, and fails the next. The size checked below must still be the
  // old one, so the header already written does not count as part of the stream.
  platform::FileFaults::FailNext(name, platform::TFileOp::Write, 112, 1, /*after=*/1);
  EXPECT_EQ(testutil::NativeErrorOf(write), 10508) << "the stored bytes after the header";
  EXPECT_EQ(StoredPosition(), position);
  EXPECT_EQ(Table().BLOBStream()->GetSize(), size);

  platform::FileFaults::FailNext(name, platform::TFileOp::Read, 23);
  EXPECT_EQ(testutil::NativeErrorOf([&] { ReadThroughStream(); }), 10142);
  EngineBuffer data;
  TVSXBlobHeader read;
  // The fault before was used up by the read it failed, so each call needs its own.
  platform::FileFaults::FailNext(name, platform::TFileOp::Read, 23);
  EXPECT_EQ(testutil::NativeErrorOf([&] { Table().ReadBLOB(*cursor, kDataField, data, read, buffer); }), 10510);

  // The stream keeps its size, so a handle gone bad shows first at the write;
  // that failure forgets the size, and the next append fails at its seek.
  platform::FileFaults::BreakHandles(name);
  // The order of these three calls is part of the test: the first fails at the write, and only
  // then do the other two fail at their seeks, each with the code of its own route.
  EXPECT_EQ(testutil::NativeErrorOf([&] { Store("x"); }), 10145);
  EXPECT_EQ(testutil::NativeErrorOf(write), 10507);
  EXPECT_EQ(testutil::NativeErrorOf([&] { Store("x"); }), 10422);
  platform::FileFaults::Reset();
}

}  // namespace
}  // namespace vsx
