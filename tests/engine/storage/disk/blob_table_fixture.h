// tests/engine/storage/disk/blob_table_fixture.h
// A table (ID INTEGER, DATA BLOB) in a database file of 4096-byte pages
// (4056 data bytes) with its record and BLOB managers, for the tests of BLOB
// values: rows written through BLOB streams, stored, read back whole and by
// ranges, and deleted, with the file's free-space maps to check pages
// against.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "engine/storage/base/compression.h"
#include "engine/storage/disk/disk_blob_manager.h"
#include "tests/engine/storage/disk/disk_table_fixtures.h"

namespace vsx::disktest {

inline constexpr std::int32_t kBlobField = 1;

class BlobTable : public ::testing::Test {
 protected:
  void SetUp() override { Open(kCompressionNone, 0); }
  void TearDown() override {
    if (blobs) {
      EXPECT_EQ(blobs->Cache().Count(), 0u) << "cache entries left";
    }
  }

  void Open(std::uint8_t algorithm, std::uint8_t mode, std::int32_t blockSize = 102400) {
    blobs.reset();
    records.reset();
    fields.Clear();
    MakeFields(fields, {{"ID", atInteger}, {"DATA", atBlob}});
    TVSXFieldDef& data = fields.GetFieldDef(kBlobField);
    data.SetBLOBCompressionAlgorithm(algorithm);
    data.SetBLOBCompressionMode(mode);
    data.SetBLOBBlockSize(blockSize);
    records = NewRecordManager(file.pm, fields);
    blobs = std::make_unique<TVSXDiskBlobManager>(file.pm, fields, *records);
    blobs->CreatePageIndex();
    file.pm.ApplyChanges(kEngineSession);
  }

  // A new row: every field NULL.
  Bytes NewRow() const {
    Bytes row(static_cast<std::size_t>(fields.GetMemoryRecordSize()), std::byte{0});
    for (std::int32_t i = 0; i < fields.GetCount(); ++i) SetFieldNull(i, row.data(), true);
    return row;
  }

  // Writes value through a stream opened to write anew, in pieces.
  void WriteValue(Bytes& row, const Bytes& value, std::size_t piece = 65536) {
    auto stream = blobs->OpenBlobStream(kSession, row.data(), kBlobField, TVSXLocalBLOBStream::kModeWrite, nullptr,
                                        /*inMemory=*/false);
    for (std::size_t at = 0; at < value.size(); at += piece) {
      const std::size_t count = std::min(piece, value.size() - at);
      ASSERT_EQ(stream->Write(value.data() + at, static_cast<std::int32_t>(count)),
                static_cast<std::int32_t>(count));
    }
    if (value.empty()) stream->SetSize(0);
    blobs->StoreStreamInBuffer(row.data(), kBlobField, *stream);
  }

  // Stores the row's values and inserts it.
  TVSXRecordID InsertRow(Bytes& row) {
    blobs->SaveRowBlobs(kSession, row.data());
    TVSXRecordID id;
    EXPECT_TRUE(records->InsertRecord(kSession, row.data(), id));
    return id;
  }

  // The stored row, as a cursor reads it (no cache entries).
  Bytes ReadRow(const TVSXRecordID& id) {
    Bytes row(static_cast<std::size_t>(fields.GetMemoryRecordSize()));
    TVSXNavigationInfo info{grmCurrent, -1, id, row.data(), false, false};
    records->GetRecord(kSession, info);
    EXPECT_EQ(info.Result, grrRecordRead);
    return row;
  }

  // The row's value read whole through a read-only stream.
  Bytes ReadValue(Bytes& row) {
    auto stream = blobs->OpenBlobStream(kSession, row.data(), kBlobField, TVSXLocalBLOBStream::kModeRead, nullptr,
                                        /*inMemory=*/false);
    Bytes value(static_cast<std::size_t>(stream->GetSize()));
    std::size_t at = 0;
    while (at < value.size()) {
      const std::int32_t got = stream->Read(value.data() + at, static_cast<std::int32_t>(
                                                                   std::min<std::size_t>(value.size() - at, 1 << 20)));
      if (got <= 0) break;
      at += static_cast<std::size_t>(got);
    }
    EXPECT_EQ(at, value.size());
    stream.reset();
    blobs->ReleaseBlob(row.data(), kBlobField, false);
    return value;
  }

  // Reads count ranges of the value at random places and compares them.
  void CheckRanges(Bytes& row, const Bytes& expected, int count, std::uint32_t seed) {
    auto stream = blobs->OpenBlobStream(kSession, row.data(), kBlobField, TVSXLocalBLOBStream::kModeRead, nullptr,
                                        /*inMemory=*/false);
    std::mt19937 random(seed);
    for (int i = 0; i < count && !expected.empty(); ++i) {
      const std::size_t from = random() % expected.size();
      const std::size_t length = std::min<std::size_t>(1 + random() % 300000, expected.size() - from + 10);
      Bytes got(length);
      stream->Seek(static_cast<std::int64_t>(from), platform::TStream::kFromBeginning);
      const std::int32_t read = stream->Read(got.data(), static_cast<std::int32_t>(length));
      const std::size_t wanted = std::min(length, expected.size() - from);
      ASSERT_EQ(read, static_cast<std::int32_t>(wanted)) << "range at " << from;
      ASSERT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(wanted),
                             expected.begin() + static_cast<long>(from)))
          << "range at " << from << " length " << length;
    }
    stream.reset();
    blobs->ReleaseBlob(row.data(), kBlobField, false);
  }

  TVSXBlobRef RefOf(const Bytes& row) const { return GetBlobRef(fields.GetFieldDef(kBlobField), row.data()); }

  DiskFile file;
  TVSXFieldDefs fields;
  std::unique_ptr<TVSXDiskRecordManager> records;
  std::unique_ptr<TVSXDiskBlobManager> blobs;
};

// Stores value (its own stored form, uncompressed) and gives its reference.
inline TVSXBlobRef StoreValue(TVSXDiskBlobManager& blobs, const Bytes& value, std::int32_t session = kSession) {
  TVSXBlobCacheEntry entry(kBlobField);
  entry.SetBytes(value.data(), static_cast<std::int64_t>(value.size()));
  entry.LogicalSize = static_cast<std::int64_t>(value.size());
  TVSXBlobRef ref;
  blobs.StoreBlob(session, entry, ref);
  return ref;
}

// The stored value of ref, whole.
inline Bytes LoadValue(TVSXDiskBlobManager& blobs, const TVSXBlobRef& ref, std::int32_t session = kSession) {
  TVSXBlobCacheEntry entry(kBlobField);
  blobs.LoadBlob(session, entry, ref);
  return Bytes(entry.Data(), entry.Data() + entry.StoredLength());
}

inline Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
  Bytes bytes(size);
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < size; i += 4) {
    const std::uint32_t word = random();
    for (std::size_t k = 0; k < 4 && i + k < size; ++k) bytes[i + k] = std::byte{static_cast<std::uint8_t>(word >> (8 * k))};
  }
  return bytes;
}

// Text-like bytes that compress well.
inline Bytes CompressibleBytes(std::size_t size, std::uint32_t seed) {
  static const char* const kWords[] = {"task ", "due ", "tomorrow ", "call ", "Anna ", "about ", "the ",
                                       "invoice ", "meeting ", "notes\n"};
  Bytes bytes(size);
  std::mt19937 random(seed);
  std::size_t at = 0;
  while (at < size) {
    const char* word = kWords[random() % 10];
    for (const char* c = word; *c && at < size; ++c) bytes[at++] = std::byte{static_cast<std::uint8_t>(*c)};
  }
  return bytes;
}

}  // namespace vsx::disktest
