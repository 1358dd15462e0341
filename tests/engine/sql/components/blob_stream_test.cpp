// The dataset's BLOB stream over a real BLOB column of a table in a database
// file: the stream opens the column's engine stream through a stand-in of the
// engine's dataset, which closes it the way a cursor does (the written value
// into the row buffer) and posts the row. Checked against a byte-vector model.
#include "engine/sql/components/blob_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <stdexcept>

#include "engine/storage/table/local_blob_stream.h"
#include "platform/application_exception.h"
#include "platform/data_access/blob_fields.h"
#include "platform/data_access/data_set.h"
#include "tests/engine/storage/disk/blob_table_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using disktest::Bytes;
using disktest::kBlobField;
using disktest::kSession;
using platform::TBlobStreamMode;
using platform::TStream;

// The part of the engine's dataset a BLOB stream reaches: one row of the
// table, its BLOB field, and the cursor's stream while one is open.
class TBlobRowDataSet : public platform::TDataSet, public TVSXBLOBStreamDataSet {
 public:
  // Both managers are kept by reference and must outlive this object.
  TBlobRowDataSet(TVSXDiskBlobManager& blobs, TVSXDiskRecordManager& records)
      : platform::TDataSet(nullptr), m_blobs(blobs), m_records(records) {
    Field = new platform::TBlobField(nullptr);
    Field->SetFieldName("DATA");
    Field->SetDataSet(this);
    Field->OnChange = [this](platform::TField&) {
      // Counted before the throw, so a failing handler's event is in the count too.
      ++ChangeEvents;
      if (FailChangeEvent) throw std::runtime_error("change handler failed");
    };
  }

  bool IsReadOnly() const override { return ReadOnly; }

  // The returned stream stays owned by this object through Stream; the caller must not delete it.
  // Null stands for an engine that opened nothing, and such an attempt is still counted in Opens.
  TVSXStream* OpenCursorBLOB(platform::TField& field, TBlobStreamMode mode) override {
    EXPECT_EQ(&field, Field);
    ++Opens;
    if (NoEngineStream) return nullptr;
    // Whatever is neither read nor write opens for both.
    const std::uint8_t engineMode = mode == platform::bmRead    ? TVSXLocalBLOBStream::kModeRead
                                    : mode == platform::bmWrite ? TVSXLocalBLOBStream::kModeWrite
                                                                : TVSXLocalBLOBStream::kModeReadWrite;
    // The engine stream is opened for the BLOB field of this row buffer, and CloseBlob later puts
    // the value back into the same buffer.
    Stream = m_blobs.OpenBlobStream(kSession, Row.data(), kBlobField, engineMode, nullptr, true);
    if (EngineBlockSize > 0) Stream->SetBlockSize(EngineBlockSize);
    return Stream.get();
  }

  // As a cursor closes a BLOB stream: a writable one's value goes into the
  // row buffer; an unchanged one's cache entry is let go.
  void CloseBlob(platform::TField* field) override {
    EXPECT_EQ(field, Field);
    ++Closes;
    ASSERT_TRUE(Stream);
    // Thrown before anything is stored or freed, so Stream is still open and a later call can
    // finish the close. Closes has already counted the attempt.
    if (FailClose) throw EVSXException(10119, "Nil pointer occured");
    if (Stream->Writable()) m_blobs.StoreStreamInBuffer(Row.data(), kBlobField, *Stream);
    if (!Stream->Modified()) m_blobs.ReleaseBlob(Row.data(), kBlobField, false);
    // Goes last, because the checks above still ask the stream for its state.
    Stream.reset();
  }

  // Stores the row's values and the row.
  void Post() {
    // SaveRowBlobs works on the same buffer that UpdateRecord then writes, so the row goes last.
    m_blobs.SaveRowBlobs(kSession, Row.data());
    ASSERT_TRUE(m_records.UpdateRecord(kSession, Row.data(), Id));
  }

  platform::TBlobField* Field;
  Bytes Row;
  TVSXRecordID Id;
  // Owns the engine stream from opening until a successful close, and is null otherwise.
  std::unique_ptr<TVSXLocalBLOBStream> Stream;
  bool ReadOnly = false;
  bool NoEngineStream = false;
  bool FailChangeEvent = false;
  // A test that sets this has to clear it and call CloseBlob again, or the engine stream stays
  // open.
  bool FailClose = false;
  // Zero leaves the block size the engine chose.
  std::int32_t EngineBlockSize = 0;
  int Opens = 0;
  int Closes = 0;
  int ChangeEvents = 0;

 private:
  TVSXDiskBlobManager& m_blobs;
  TVSXDiskRecordManager& m_records;
};

// Collects what reaches the application's exception handler.
class HandledExceptions {
 public:
  // Installing the handler returns the earlier one, which the destructor puts back. The handler
  // captures this, so the object must stay in place while it is installed. Messages is declared
  // before m_previous and thus exists before the handler can be called.
  HandledExceptions()
      : m_previous(platform::SetApplicationExceptionHandler([this](std::exception_ptr error) {
          try {
            // Rethrowing is how the text is taken out of an exception_ptr. An exception not
            // derived from std::exception would leave the handler.
            std::rethrow_exception(error);
          } catch (const std::exception& e) {
            Messages.push_back(e.what());
          }
        })) {}
  ~HandledExceptions() { platform::SetApplicationExceptionHandler(m_previous); }
  std::vector<std::string> Messages;

 private:
  platform::TExceptionHandler m_previous;
};

class BlobStream : public disktest::BlobTable {
 protected:
  void SetUp() override { UseColumn(kCompressionNone, 0, 102400); }
  void TearDown() override {
    // A test that stopped half-way leaves its written value unposted.
    if (dataSet && !HasFailure()) dataSet.reset();
    if (dataSet) {
      // After a failure the engine stream goes first, then the value the row buffer still refers
      // to, and then the data set.
      dataSet->Stream.reset();
      blobs->ReleaseBlob(dataSet->Row.data(), kBlobField, true);
      dataSet.reset();
    }
    disktest::BlobTable::TearDown();
  }

  // A table whose one row holds original in its BLOB column.
  void UseColumn(std::uint8_t algorithm, std::uint8_t level, std::int32_t blockSize) {
    // The old data set refers to the earlier table's managers, so it must go before Open sets up
    // another table. The model tests come here a second time, after SetUp.
    dataSet.reset();
    Open(algorithm, level, blockSize);
    dataSet = std::make_unique<TBlobRowDataSet>(*blobs, *records);
    Bytes row = NewRow();
    WriteValue(row, original, 700);
    dataSet->Id = InsertRow(row);
    // Read back from the table, so tests start from the stored row and not from the buffer used to
    // build it.
    dataSet->Row = ReadRow(dataSet->Id);
  }

  // The stream works on dataSet's field and must be closed before dataSet is replaced or
  // destroyed.
  std::unique_ptr<TVSXBLOBStream> OpenStream(TBlobStreamMode mode) {
    return std::make_unique<TVSXBLOBStream>(*dataSet->Field, mode);
  }

  // What the table holds after the row is posted.
  Bytes PostAndReadBack() {
    dataSet->Post();
    Bytes row = ReadRow(dataSet->Id);
    return ReadValue(row);
  }

  // Expects a single Read to deliver the whole value, and leaves the position at the end.
  static Bytes ReadAll(TStream& stream) {
    Bytes bytes(static_cast<std::size_t>(stream.Size()));
    stream.SetPosition(0);
    EXPECT_EQ(stream.Read(bytes.data(), static_cast<std::int32_t>(bytes.size())),
              static_cast<std::int32_t>(bytes.size()));
    return bytes;
  }

  // 2500 bytes, longer than the block sizes of 1000 and 1500 that the compressed columns use.
  const Bytes original = disktest::CompressibleBytes(2500, 3);
  std::unique_ptr<TBlobRowDataSet> dataSet;
};

TEST_F(BlobStream, ReadsTheValueAndLeavesTheFieldUnchanged) {
  auto stream = OpenStream(platform::bmRead);
  ASSERT_TRUE(stream->HasEngineStream());
  EXPECT_EQ(ReadAll(*stream), original);
  stream.reset();
  EXPECT_EQ(dataSet->Closes, 1);
  EXPECT_FALSE(dataSet->Field->Modified);
  EXPECT_EQ(dataSet->ChangeEvents, 0);
  EXPECT_FALSE(dataSet->Modified());
}

// Size and position are checked before the first write, so it is the opening that empties the
// value.
TEST_F(BlobStream, AWriteStreamStartsEmptyWhateverTheFieldHeld) {
  auto stream = OpenStream(platform::bmWrite);
  EXPECT_EQ(stream->Size(), 0);
  EXPECT_EQ(stream->Position(), 0);
  const Bytes replacement = disktest::CompressibleBytes(900, 8);
  ASSERT_EQ(stream->Write(replacement.data(), 900), 900);
  stream.reset();
  EXPECT_TRUE(dataSet->Field->Modified);
  EXPECT_EQ(dataSet->ChangeEvents, 1);
  EXPECT_TRUE(dataSet->Modified()) << "the field-change event marks the dataset modified";
  EXPECT_EQ(PostAndReadBack(), replacement);
}

// Opening for writing already counts as a change, so closing without a single write still marks
// the field and stores NULL.
TEST_F(BlobStream, AWriteStreamClosedUntouchedEmptiesTheValue) {
  OpenStream(platform::bmWrite).reset();
  EXPECT_TRUE(dataSet->Field->Modified);
  EXPECT_EQ(PostAndReadBack(), Bytes{});
  EXPECT_TRUE(IsFieldNull(kBlobField, dataSet->Row.data()));
}

TEST_F(BlobStream, WritingNothingDoesNotMarkTheField) {
  // Opened for both, since a write-only stream would count as changed from the start.
  auto stream = OpenStream(platform::bmReadWrite);
  const std::byte none{};
  EXPECT_EQ(stream->Write(&none, 0), 0);
  stream.reset();
  EXPECT_FALSE(dataSet->Field->Modified);
  EXPECT_EQ(dataSet->ChangeEvents, 0);
  EXPECT_EQ(PostAndReadBack(), original);
}

// SetSize counts as a change even from 0 to 0, unlike a write of no bytes.
TEST_F(BlobStream, SetSizeZeroOnAnEmptyBLOBMarksTheField) {
  // Only the buffer is replaced; the table's row still holds the original value until it is
  // posted.
  dataSet->Row = NewRow();  // the BLOB field NULL
  auto stream = OpenStream(platform::bmReadWrite);
  ASSERT_EQ(stream->Size(), 0);
  stream->SetSize(0);
  stream.reset();
  EXPECT_TRUE(dataSet->Field->Modified);
  EXPECT_EQ(dataSet->ChangeEvents, 1);
  EXPECT_EQ(PostAndReadBack(), Bytes{});
}

// The mode is checked before the engine is asked for a stream, so a refused attempt leaves nothing
// to close. Reading stays possible.
TEST_F(BlobStream, AReadOnlyDataSetOnlyReads) {
  dataSet->ReadOnly = true;
  for (const TBlobStreamMode mode : {platform::bmWrite, platform::bmReadWrite}) {
    const auto raised = testutil::RaisedBy([&] { OpenStream(mode); });
    EXPECT_EQ(raised.code, 10106);
    EXPECT_EQ(raised.message, "Dataset is in read only mode - Native error: 10106");
  }
  EXPECT_EQ(dataSet->Opens, 0) << "nothing was opened";
  auto stream = OpenStream(platform::bmRead);
  EXPECT_EQ(ReadAll(*stream), original);
}

// Calls become harmless no-ops that return 0, even a seek to 5. As nothing was opened, closing
// neither reaches the data set nor fires the change event, although the mode was write.
TEST_F(BlobStream, WithoutAnEngineStreamEverythingGivesNothing) {
  dataSet->NoEngineStream = true;
  auto stream = OpenStream(platform::bmWrite);
  EXPECT_FALSE(stream->HasEngineStream());
  const Bytes bytes(10, std::byte{1});
  Bytes got(10);
  EXPECT_EQ(stream->Write(bytes.data(), 10), 0);
  EXPECT_EQ(stream->Read(got.data(), 10), 0);
  EXPECT_EQ(stream->Seek(5, TStream::kFromBeginning), 0);
  EXPECT_EQ(stream->Size(), 0);
  stream->SetSize(4);
  stream.reset();
  EXPECT_EQ(dataSet->Closes, 0);
  EXPECT_EQ(dataSet->ChangeEvents, 0);
}

TEST_F(BlobStream, TakesTheEngineStreamsBlockSizeAndNamesItselfItsOwner) {
  // Differs from the column's 102400, so the size can only have come from the engine stream.
  dataSet->EngineBlockSize = 4321;
  auto stream = OpenStream(platform::bmRead);
  EXPECT_EQ(stream->BlockSize(), 4321);
  ASSERT_TRUE(dataSet->Stream);
  EXPECT_EQ(dataSet->Stream->Owner(), stream.get());
  // Kept to look at the engine stream after the dataset's stream has let go of it. The pointer
  // stays valid because the failing close leaves the object in dataSet->Stream.
  TVSXLocalBLOBStream* engine = dataSet->Stream.get();
  // The back reference goes before the dataset closes the engine stream.
  dataSet->FailClose = true;
  EXPECT_EQ(testutil::NativeErrorOf([&] { stream->Close(); }), 10119);
  EXPECT_EQ(engine->Owner(), nullptr);
  EXPECT_FALSE(stream->HasEngineStream());
  // The first Close gave up the engine stream before it failed, so this one does nothing and the
  // count stays at 1.
  stream->Close();
  EXPECT_EQ(dataSet->Closes, 1) << "a closed stream stays closed";
  dataSet->FailClose = false;
  // Finishes the close that failed above, now that it can succeed.
  dataSet->CloseBlob(dataSet->Field);
}

TEST_F(BlobStream, TheDestructorHandsFailuresToTheApplication) {
  // Declared before the stream, so the handler is still installed when a stream left open by a
  // failed ASSERT is destroyed.
  HandledExceptions handled;
  dataSet->FailChangeEvent = true;
  auto stream = OpenStream(platform::bmWrite);
  const Bytes bytes = disktest::CompressibleBytes(100, 5);
  // The write succeeds although the handler is set to fail: the change event fires when the stream
  // closes, not on each write.
  ASSERT_EQ(stream->Write(bytes.data(), 100), 100);
  // An exception leaving a destructor would end the program, so it goes to the application's
  // handler instead.
  EXPECT_NO_THROW(stream.reset());
  ASSERT_EQ(handled.Messages.size(), 1u);
  EXPECT_EQ(handled.Messages[0], "change handler failed");
  EXPECT_TRUE(dataSet->Field->Modified) << "the field was marked before the event";
  EXPECT_EQ(PostAndReadBack(), bytes) << "the value reached the row all the same";

  dataSet->FailChangeEvent = false;
  // A read stream fires no change event, which leaves the failing close as the only source of the
  // second message.
  stream = OpenStream(platform::bmRead);
  dataSet->FailClose = true;
  EXPECT_NO_THROW(stream.reset());
  ASSERT_EQ(handled.Messages.size(), 2u);
  EXPECT_EQ(handled.Messages[1], "Nil pointer occured - Native error: 10119");
  dataSet->FailClose = false;
  dataSet->CloseBlob(dataSet->Field);
}

// One column and one random sequence; the name becomes part of the test's name.
struct ModelCase {
  const char* name;
  std::uint8_t algorithm;
  std::int32_t blockSize;
  std::uint32_t seed;
};

class BlobStreamModel : public BlobStream, public ::testing::WithParamInterface<ModelCase> {};

// Random writes, reads, seeks, truncations and size changes through the
// dataset's stream, each checked against a byte vector. A compressed value
// only grows at its end: a write before it moves nothing.
TEST_P(BlobStreamModel, ReadWriteSeekAndTruncateFollowTheModel) {
  const ModelCase& c = GetParam();
  UseColumn(c.algorithm, c.algorithm == kCompressionNone ? 0 : 6, c.blockSize);
  SCOPED_TRACE(::testing::Message() << "seed " << c.seed);
  // The same seed gives the same sequence, so the traced seed and step are enough to repeat a
  // failure.
  std::mt19937 random(c.seed);
  const auto below = [&random](std::int64_t limit) {
    // A limit of 0 gives 0 and avoids a division by zero.
    return limit <= 0 ? 0 : static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(limit));
  };
  const bool compressed = c.algorithm != kCompressionNone;

  Bytes model = original;
  std::int64_t position = 0;
  bool modified = false;
  auto stream = OpenStream(platform::bmReadWrite);
  // The model after a size change: a shorter value pulls the position in; a
  // compressed value is extended by writing zeros at its end, which leaves
  // the position there.
  const auto resize = [&](std::int64_t newSize) {
    if (compressed && newSize > static_cast<std::int64_t>(model.size())) position = newSize;
    model.resize(static_cast<std::size_t>(newSize), std::byte{0});
    // With 2500 bytes and position 100, a new size of 50 gives position 50. A new size of 3000
    // leaves it at 100 in a plain column but moves it to 3000 in a compressed one.
    position = std::min(position, newSize);
    modified = true;
  };
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(::testing::Message() << "step " << step);
    const auto size = static_cast<std::int64_t>(model.size());
    switch (random() % 6) {
      case 0:
      case 1: {  // write
        const Bytes piece = disktest::RandomBytes(static_cast<std::size_t>(below(3000)), random());
        const std::int32_t written = stream->Write(piece.data(), static_cast<std::int32_t>(piece.size()));
        std::int32_t expected = static_cast<std::int32_t>(piece.size());
        // A compressed column refuses a write before its end by returning 0. At or beyond the end
        // it accepts the whole piece.
        if (compressed && position < size) expected = 0;
        ASSERT_EQ(written, expected);
        // An empty piece must neither extend the value nor count as a change, even when the
        // position is past the end.
        if (written > 0) {
          const auto end = position + written;
          // A write past the end fills the gap with zeros: with size 2500, position 2600 and 10
          // bytes the value grows to 2610, and bytes 2500 to 2599 are zero.
          if (end > size) model.resize(static_cast<std::size_t>(end), std::byte{0});
          std::copy(piece.begin(), piece.end(), model.begin() + position);
          position = end;
          modified = true;
        }
        break;
      }
      case 2: {  // read
        const std::int64_t count = below(4000);
        Bytes got(static_cast<std::size_t>(count));
        const std::int32_t read = stream->Read(got.data(), static_cast<std::int32_t>(count));
        // After a seek past the end the difference is negative and becomes 0, so nothing is read
        // and the position stays.
        const std::int64_t expected = std::clamp<std::int64_t>(size - position, 0, count);
        ASSERT_EQ(read, expected);
        ASSERT_TRUE(std::equal(got.begin(), got.begin() + read, model.begin() + position));
        position += read;
        break;
      }
      case 3: {  // seek from each origin
        const int origin = static_cast<int>(random() % 3);
        const std::int64_t offset =
            below(size + 200) - (origin == TStream::kFromBeginning ? 0 : size / 2 + 100);
        const std::int64_t base = origin == TStream::kFromBeginning ? 0
                                  : origin == TStream::kFromCurrent ? position
                                                                    : size;
        // A target before the start ends at 0, while one past the end is kept and changes no size.
        position = std::max<std::int64_t>(base + offset, 0);
        ASSERT_EQ(stream->Seek(offset, origin), position);
        break;
      }
      case 4:  // truncate at the position
        stream->Truncate();
        // A position past the end makes Truncate lengthen the value: with size 2500 and position
        // 2600 it becomes 2600.
        resize(position);
        break;
      case 5: {  // set the size, shorter or longer
        const std::int64_t newSize = below(size + 1500);
        stream->SetSize(newSize);
        resize(newSize);
        break;
      }
    }
    // Size and position are compared after each step; the bytes are compared by the reads and once
    // more in full after the loop.
    ASSERT_EQ(stream->Size(), static_cast<std::int64_t>(model.size()));
    ASSERT_EQ(stream->Position(), position);
  }
  EXPECT_EQ(ReadAll(*stream), model);
  stream.reset();
  EXPECT_EQ(dataSet->Field->Modified, modified);
  // However many changes were made, closing fires a single event.
  EXPECT_EQ(dataSet->ChangeEvents, modified ? 1 : 0);
  EXPECT_EQ(PostAndReadBack(), model);
}

// The same column under two seeds gives two different sequences. The case names become test names,
// for which gtest allows just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Columns, BlobStreamModel,
                         ::testing::Values(ModelCase{"Plain", kCompressionNone, 102400, 11},
                                           ModelCase{"PlainAgain", kCompressionNone, 102400, 12},
                                           ModelCase{"Zlib", kCompressionZlib, 1000, 13},
                                           ModelCase{"ZlibAgain", kCompressionZlib, 1000, 14},
                                           ModelCase{"Bzip", kCompressionBzip, 1500, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vsx
