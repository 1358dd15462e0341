/*
 * Checks what a local blob stream allows in its read, write and read-write modes, and that its
 * changes reach the table. SetUp stores one row with a known value; a test reads that row into a
 * buffer, opens a stream on its blob field and changes the stream. Nothing is in the table until
 * Post has run, after which Stored reads the row afresh for the comparison.
 */
#include "engine/storage/table/local_blob_stream.h"

#include <gtest/gtest.h>

#include "tests/engine/storage/disk/blob_table_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using disktest::Bytes;
using disktest::CompressibleBytes;
using disktest::kBlobField;
using disktest::kSession;
using testutil::NativeErrorOf;

// A ZLIB column of 1000-byte blocks, so that values span several blocks.
class LocalBlobStream : public disktest::BlobTable {
 protected:
  void SetUp() override {
    Open(kCompressionZlib, 6, 1000);
    Bytes row = NewRow();
    // The 2500 bytes take three blocks: two full ones and one of 500 bytes.
    WriteValue(row, original, 700);
    id = InsertRow(row);
  }

  std::unique_ptr<TVSXLocalBLOBStream> OpenOn(Bytes& row, std::uint8_t mode) {
    return blobs->OpenBlobStream(kSession, row.data(), kBlobField, mode, nullptr, /*inMemory=*/true);
  }
  // Stores what the stream holds into the row and the row into the table.
  void Post(Bytes& row, TVSXLocalBLOBStream& stream) {
    // The same row buffer passes through all three calls, so the record is updated last, with what
    // the first two left in the buffer.
    blobs->StoreStreamInBuffer(row.data(), kBlobField, stream);
    blobs->SaveRowBlobs(kSession, row.data());
    ASSERT_TRUE(records->UpdateRecord(kSession, row.data(), id));
  }
  Bytes Stored() {
    Bytes row = ReadRow(id);
    return ReadValue(row);
  }

  const Bytes original = CompressibleBytes(2500, 3);
  TVSXRecordID id;
};

TEST_F(LocalBlobStream, AReadOnlyStreamRefusesChanges) {
  Bytes row = ReadRow(id);
  auto stream = OpenOn(row, TVSXLocalBLOBStream::kModeRead);
  const Bytes more = CompressibleBytes(10, 4);
  stream->Seek(0, platform::TStream::kFromEnd);
  EXPECT_EQ(NativeErrorOf([&] { stream->Write(more.data(), 10); }), 10115);
  EXPECT_EQ(NativeErrorOf([&] { stream->SetSize(3); }), 10116);
  EXPECT_EQ(stream->GetSize(), 2500);
  EXPECT_FALSE(stream->Modified());
  blobs->StoreStreamInBuffer(row.data(), kBlobField, *stream);  // nothing written: nothing stored
  const TVSXBlobCacheEntry* entry = blobs->EntryOf(row.data(), kBlobField);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->Modified);
  // The stream goes first, before the blob it was opened on is released.
  stream.reset();
  blobs->ReleaseBlob(row.data(), kBlobField, false);
  EXPECT_EQ(Stored(), original);
}

TEST_F(LocalBlobStream, AWriteStreamStartsEmptyAndReplacesTheValue) {
  Bytes row = ReadRow(id);
  auto stream = OpenOn(row, TVSXLocalBLOBStream::kModeWrite);
  EXPECT_EQ(stream->GetSize(), 0);
  // The replacement is shorter than the 2500 bytes it replaces, so a leftover tail of the old
  // value would show in the comparison.
  const Bytes replacement = CompressibleBytes(1500, 5);
  ASSERT_EQ(stream->Write(replacement.data(), 1500), 1500);
  EXPECT_TRUE(stream->Modified());
  Post(row, *stream);
  EXPECT_EQ(Stored(), replacement);
}

TEST_F(LocalBlobStream, AReadWriteStreamAppendsAndCuts) {
  Bytes row = ReadRow(id);
  auto stream = OpenOn(row, TVSXLocalBLOBStream::kModeReadWrite);
  ASSERT_EQ(stream->GetSize(), 2500);
  const Bytes tail = CompressibleBytes(1700, 6);
  // The write starts in the half-filled third block and runs on to 4200 bytes, so it has to
  // complete an existing block as well as add new ones.
  stream->Seek(0, platform::TStream::kFromEnd);
  ASSERT_EQ(stream->Write(tail.data(), 1700), 1700);
  Post(row, *stream);
  Bytes expected = original;
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(Stored(), expected);

  // A cut inside a block, and one at a block boundary that leaves the
  // dropped blocks' bytes behind the chain in the stream's copy.
  for (std::int64_t size : {3333, 2000}) {
    stream->SetSize(size);
    Post(row, *stream);
    expected.resize(static_cast<std::size_t>(size));
    EXPECT_EQ(Stored(), expected) << size;
    Bytes stored = ReadRow(id);
    const std::byte* data = nullptr;
    TVSXBlobHeader info;
    blobs->ReadBlobToMemory(kSession, stored.data(), data, info, kBlobField);
    // The length stored with the row must be where the chain starting at block 0 ends, not the
    // size of the stream's storage, which may still include dropped blocks.
    EXPECT_EQ(info.StoredLength, stream->Data().Blocks().EndOfChain(0)) << size;
    if (size % 1000 == 0) {
      EXPECT_LT(info.StoredLength, stream->Storage().GetSize());
    }
    blobs->ReleaseBlob(stored.data(), kBlobField, false);
  }
}

}  // namespace
}  // namespace vsx
