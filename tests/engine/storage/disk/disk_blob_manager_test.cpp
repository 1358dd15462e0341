#include "engine/storage/disk/disk_blob_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/memory_stream.h"
#include "engine/storage/disk/small_blob_page.h"
#include "engine/storage/file/internal_page_pin.h"
#include "engine/storage/table/table_operation.h"
#include "tests/engine/storage/disk/blob_table_fixture.h"
#include "tests/engine/storage/table/fake_table_kind.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using disktest::BlobTable;
using disktest::Bytes;
using disktest::CompressibleBytes;
using disktest::kBlobField;
using disktest::kEngineSession;
using disktest::kSession;
using disktest::LoadValue;
using disktest::RandomBytes;
using disktest::StoreValue;
using testutil::NativeErrorOf;

enum class Content { Random, Compressible };

struct ValueCase {
  const char* name;
  std::size_t size;
  std::uint8_t algorithm;
  std::uint8_t mode;
  Content content;
  int storedAs;  // 1 small, 2 large, 0 either (compressed values)
};

constexpr std::size_t kTenMB = 10u << 20;

// Stored lengths on 4056 data bytes: 4031 is the largest small value; a
// large value's first page holds 4024 bytes, so 8080 ends exactly at the end
// of its second page; 8078 leaves 2 bytes there, too few for a list entry.
const ValueCase kValueCases[] = {
    {"Empty", 0, kCompressionNone, 0, Content::Random, 0},
    {"OneByte", 1, kCompressionNone, 0, Content::Random, 1},
    {"LargestSmall_4031", 4031, kCompressionNone, 0, Content::Random, 1},
    {"SmallestLarge_4032", 4032, kCompressionNone, 0, Content::Random, 2},
    {"EndsAtAPageEnd_8080", 8080, kCompressionNone, 0, Content::Random, 2},
    {"ListStartsOnANewPage_8078", 8078, kCompressionNone, 0, Content::Random, 2},
    {"SeveralPages", 300000, kCompressionNone, 0, Content::Random, 2},
    {"TenMBRandomZlib", kTenMB, kCompressionZlib, 6, Content::Random, 2},
    {"TenMBCompressibleZlib", kTenMB, kCompressionZlib, 6, Content::Compressible, 2},
    {"TenMBRandomBzip", kTenMB, kCompressionBzip, 9, Content::Random, 2},
    {"TenMBCompressibleBzip", kTenMB, kCompressionBzip, 9, Content::Compressible, 2},
};

class BlobValues : public BlobTable, public ::testing::WithParamInterface<ValueCase> {};

// Each value written through a stream, stored, read back whole and by
// ranges, then deleted with its row: afterwards the free-space maps show
// exactly the pages used before it was stored.
TEST_P(BlobValues, StoreReadAndDeleteGiveEveryPageBack) {
  const ValueCase& c = GetParam();
  Open(c.algorithm, c.mode);
  const std::set<std::int32_t> usedBefore = file.UsedPages();
  const Bytes value = c.content == Content::Random ? RandomBytes(c.size, 7) : CompressibleBytes(c.size, 7);

  Bytes row = NewRow();
  WriteValue(row, value, 100000);
  EXPECT_EQ(IsFieldNull(kBlobField, row.data()), value.empty());
  const TVSXRecordID id = InsertRow(row);
  EXPECT_EQ(blobs->Cache().Count(), 0u);
  file.pm.ApplyChanges(kSession);

  const TVSXBlobRef ref = RefOf(row);
  EXPECT_EQ(ref.HasValue(), !value.empty());
  if (c.storedAs != 0) {
    EXPECT_EQ(ref.BlobID == TVSXBlobRef::kLargeBlob, c.storedAs == 2);
  }
  if (ref.BlobID == TVSXBlobRef::kLargeBlob) {
    TVSXLargeBlobStore large(file.pm);
    const TVSXLargeBlobLayout layout = large.ReadLayout(kSession, ref.PageNo);
    for (std::int32_t page : layout.DataPages) EXPECT_TRUE(file.IsUsed(page)) << page;
    for (std::int32_t page : layout.ListPages) EXPECT_TRUE(file.IsUsed(page)) << page;
  }

  Bytes stored = ReadRow(id);
  EXPECT_EQ(ReadValue(stored), value);
  CheckRanges(stored, value, 40, 11);

  blobs->DeleteRowBlobs(kSession, stored.data());
  ASSERT_TRUE(records->DeleteRecord(kSession, id));
  file.pm.ApplyChanges(kSession);
  EXPECT_EQ(file.UsedPages(), usedBefore);
  file.pm.FreeSpace()->CheckInvariants();
}

INSTANTIATE_TEST_SUITE_P(Sizes, BlobValues, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlobTable, SmallIdsStartFromTheEntryCountAndSkipTakenOnes) {
  const Bytes value = RandomBytes(10, 1);
  std::vector<TVSXBlobRef> refs(3);
  for (TVSXBlobRef& ref : refs) ref = StoreValue(*blobs, value);
  for (std::size_t i = 0; i < refs.size(); ++i) {
    EXPECT_EQ(refs[i].PageNo, refs[0].PageNo);
    EXPECT_EQ(refs[i].BlobID, static_cast<std::int16_t>(i));
  }
  EXPECT_EQ(blobs->PageIndex().GetUsedSpace(kSession, refs[0].PageNo), 3 * 32);
  blobs->DeleteBlob(kSession, refs[1]);
  EXPECT_EQ(refs[1], (TVSXBlobRef{-1, -1}));
  const TVSXBlobRef fourth = StoreValue(*blobs, value);
  EXPECT_EQ(fourth, (TVSXBlobRef{refs[0].PageNo, 3}));
  // The entries after the deleted one moved down; each still reads back.
  for (const TVSXBlobRef& ref : {refs[0], refs[2], fourth}) EXPECT_EQ(LoadValue(*blobs, ref), value);
}

TEST_F(BlobTable, TheLastSmallValueOnAPageTakesThePageWithIt) {
  TVSXBlobRef first = StoreValue(*blobs, RandomBytes(100, 1));
  TVSXBlobRef second = StoreValue(*blobs, RandomBytes(100, 2));
  file.pm.ApplyChanges(kSession);
  ASSERT_TRUE(file.IsUsed(first.PageNo));
  blobs->DeleteBlob(kSession, first);
  file.pm.ApplyChanges(kSession);
  EXPECT_TRUE(file.IsUsed(second.PageNo));
  const std::int32_t page = second.PageNo;
  blobs->DeleteBlob(kSession, second);
  file.pm.ApplyChanges(kSession);
  EXPECT_FALSE(file.IsUsed(page));
  EXPECT_EQ(blobs->PageIndex().GetUsedSpace(kSession, page), -1);
}

TEST_F(BlobTable, ALargeValuesListGoesWhereItsLastByteEnds) {
  struct Case {
    std::int64_t length;
    bool ownListPage;
    std::int32_t listOffset;
    std::size_t listPages;
  };
  // 4024 bytes on the first page, 4056 on each further one; 1014 entries a list page.
  for (const Case& c : {Case{4032, false, 8, 1}, Case{8080, true, 0, 1}, Case{8078, false, 4054, 2},
                        Case{4024 + 4056 * 1013 + 100, false, 100, 2}}) {
    const Bytes value = RandomBytes(static_cast<std::size_t>(c.length), 3);
    const TVSXBlobRef ref = StoreValue(*blobs, value);
    ASSERT_EQ(ref.BlobID, TVSXBlobRef::kLargeBlob);
    const TVSXLargeBlobLayout layout = TVSXLargeBlobStore(file.pm).ReadLayout(kSession, ref.PageNo);
    SCOPED_TRACE(c.length);
    EXPECT_EQ(layout.ListStartsOnLastDataPage, !c.ownListPage);
    EXPECT_EQ(layout.Locator.ListOffset, c.listOffset);
    EXPECT_EQ(layout.ListPages.size(), c.listPages);
    EXPECT_EQ(layout.ListPages[0] == layout.DataPages.back(), !c.ownListPage);
    EXPECT_EQ(layout.DataPages.front(), ref.PageNo);
    EXPECT_EQ(LoadValue(*blobs, ref), value);
    file.pm.DiscardChanges(kSession);
  }
}

// Writing an empty value makes the field NULL; storing the row then gives
// the old value's pages back and leaves the reference "deleted".
TEST_F(BlobTable, AnEmptyValueMakesTheFieldNullAndStoringDropsTheOldOne) {
  Bytes row = NewRow();
  WriteValue(row, RandomBytes(50000, 5));
  const TVSXRecordID id = InsertRow(row);
  file.pm.ApplyChanges(kSession);
  const std::int32_t oldFirst = RefOf(row).PageNo;
  const TVSXLargeBlobLayout old = TVSXLargeBlobStore(file.pm).ReadLayout(kSession, oldFirst);

  Bytes edited = ReadRow(id);
  WriteValue(edited, {});
  EXPECT_TRUE(IsFieldNull(kBlobField, edited.data()));
  blobs->SaveRowBlobs(kSession, edited.data());
  EXPECT_EQ(RefOf(edited), (TVSXBlobRef{-1, -1}));
  ASSERT_TRUE(records->UpdateRecord(kSession, edited.data(), id));
  file.pm.ApplyChanges(kSession);
  for (std::int32_t page : old.DataPages) EXPECT_FALSE(file.IsUsed(page));
  for (std::int32_t page : old.ListPages) EXPECT_FALSE(file.IsUsed(page));
  Bytes reread = ReadRow(id);
  EXPECT_TRUE(IsFieldNull(kBlobField, reread.data()));
  EXPECT_TRUE(ReadValue(reread).empty());
}

// A large value replaced by a small one: the large value's pages go back.
TEST_F(BlobTable, AShrunkValueGivesItsPagesBack) {
  Bytes row = NewRow();
  WriteValue(row, RandomBytes(200000, 5));
  const TVSXRecordID id = InsertRow(row);
  file.pm.ApplyChanges(kSession);
  const TVSXLargeBlobLayout old = TVSXLargeBlobStore(file.pm).ReadLayout(kSession, RefOf(row).PageNo);
  ASSERT_EQ(old.DataPages.size(), 50u);

  Bytes edited = ReadRow(id);
  const Bytes smaller = RandomBytes(10, 6);
  WriteValue(edited, smaller);
  blobs->SaveRowBlobs(kSession, edited.data());
  ASSERT_TRUE(records->UpdateRecord(kSession, edited.data(), id));
  file.pm.ApplyChanges(kSession);
  std::set<std::int32_t> oldPages(old.DataPages.begin(), old.DataPages.end());
  oldPages.insert(old.ListPages.begin(), old.ListPages.end());
  // The new value's small page may reuse one of them; none of the rest is kept.
  oldPages.erase(RefOf(edited).PageNo);
  for (std::int32_t page : oldPages) EXPECT_FALSE(file.IsUsed(page)) << page;
  Bytes reread = ReadRow(id);
  EXPECT_EQ(ReadValue(reread), smaller);
  file.pm.FreeSpace()->CheckInvariants();
}

// Emptying and dropping the table's values gives back every page they and
// the index held, a value no row refers to any more included.
TEST_F(BlobTable, DroppingTheValuesGivesBackEveryPage) {
  file.pm.ApplyChanges(kSession);
  const std::int32_t blobRoot = blobs->PageIndex().RootPageNo();
  const std::int32_t rowRoot = records->PageIndex().RootPageNo();
  for (std::size_t size : {10u, 3000u, 50000u, 20u, 0u}) {
    Bytes row = NewRow();
    WriteValue(row, RandomBytes(size, static_cast<std::uint32_t>(size)));
    InsertRow(row);
  }
  (void)StoreValue(*blobs, RandomBytes(200, 1));  // lost by its row, still listed
  file.pm.ApplyChanges(kSession);
  const std::set<std::int32_t> used = file.UsedPages();

  blobs->DeleteAllBlobs(kSession);
  records->DeleteAllRecords(kSession);
  file.pm.ApplyChanges(kSession);
  std::set<std::int32_t> left = file.UsedPages();
  // Only the two indexes' roots remain of the table: gone are the 13 pages
  // of the 50000-byte value (its list on the last), the page of the small
  // values and the row page.
  std::set<std::int32_t> tablePages;
  std::set_difference(used.begin(), used.end(), left.begin(), left.end(),
                      std::inserter(tablePages, tablePages.end()));
  EXPECT_TRUE(file.IsUsed(blobRoot));
  EXPECT_TRUE(file.IsUsed(rowRoot));
  EXPECT_EQ(tablePages.size(), 15u);

  blobs->DropBlobs(kSession);
  records->DropPageIndex(kSession);
  file.pm.ApplyChanges(kSession);
  EXPECT_FALSE(file.IsUsed(blobRoot));
  EXPECT_FALSE(file.IsUsed(rowRoot));
  left = file.UsedPages();
  // Nothing of the table is left but the free-space maps' own pages.
  for (std::int32_t page : used) EXPECT_TRUE(left.count(page) == 0 || file.pm.FreeSpace()->IsMapPage(page)) << page;
  file.pm.FreeSpace()->CheckInvariants();
}

TEST_F(BlobTable, ClosingWithAValueStillCachedIsReported) {
  Bytes row = NewRow();
  WriteValue(row, RandomBytes(10, 1));
  EXPECT_EQ(NativeErrorOf([&] { blobs->Close(); }), 20150);
  EXPECT_EQ(blobs->Cache().Count(), 0u);
  EXPECT_EQ(blobs->EntryOf(row.data(), kBlobField), nullptr);
  EXPECT_EQ(NativeErrorOf([&] { blobs->Close(); }), 0);
}

// A value whose block count does not fit the stored 32-bit field is refused
// before anything changes: the field keeps its unsaved value.
TEST_F(BlobTable, AValueTooLargeToStoreIsRefusedBeforeAnythingChanges) {
  Bytes row = NewRow();
  const Bytes kept = RandomBytes(5, 2);
  blobs->WriteBlobFromMemory(row.data(), kept.data(), {0, 5, 5}, kBlobField);

  auto storage = std::make_unique<TVSXMemoryStream>();
  const Bytes old = RandomBytes(10, 3);
  storage->Write(old.data(), 10);
  TVSXBLOBDescriptor descriptor;
  descriptor.blockSize = 102400;
  descriptor.blockCount = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  descriptor.uncompressedSize = 10;
  auto data = std::make_unique<TVSXCompressedBLOBStream>(*storage, false, descriptor);
  TVSXLocalBLOBStream stream(std::move(storage), std::move(data), nullptr, TVSXLocalBLOBStream::kModeReadWrite,
                             kBlobField);
  stream.Seek(0, platform::TStream::kFromEnd);
  ASSERT_EQ(stream.Write(old.data(), 1), 1);
  EXPECT_EQ(NativeErrorOf([&] { blobs->StoreStreamInBuffer(row.data(), kBlobField, stream); }), 20173);
  EXPECT_EQ(NativeErrorOf([&] {
              blobs->WriteBlobFromMemory(row.data(), kept.data(), {0, 5, -1}, kBlobField);
            }),
            20188);

  const TVSXBlobCacheEntry* entry = blobs->EntryOf(row.data(), kBlobField);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->Modified);
  ASSERT_EQ(entry->StoredLength(), 5);
  EXPECT_EQ(std::memcmp(entry->Data(), kept.data(), 5), 0);
  EXPECT_FALSE(IsFieldNull(kBlobField, row.data()));
  blobs->ReleaseBlob(row.data(), kBlobField, true);
}

TEST_F(BlobTable, ValuesTravelWholeThroughMemory) {
  Bytes row = NewRow();
  const Bytes value = RandomBytes(9000, 4);
  blobs->WriteBlobFromMemory(row.data(), value.data(), {3, 12345, 9000}, kBlobField);
  const TVSXRecordID id = InsertRow(row);
  Bytes stored = ReadRow(id);
  const std::byte* data = nullptr;
  TVSXBlobHeader info;
  blobs->ReadBlobToMemory(kSession, stored.data(), data, info, kBlobField);
  EXPECT_EQ(info.BlockCount, 3);
  EXPECT_EQ(info.LogicalSize, 12345);
  ASSERT_EQ(info.StoredLength, 9000);
  EXPECT_EQ(std::memcmp(data, value.data(), value.size()), 0);
  // A released entry that is not modified goes; a NULL field reads as nothing.
  blobs->ReleaseBlob(stored.data(), kBlobField, false);
  EXPECT_EQ(blobs->Cache().Count(), 0u);
  Bytes empty = NewRow();
  blobs->ReadBlobToMemory(kSession, empty.data(), data, info, kBlobField);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(info.StoredLength, 0);
}

// Values of small id 255 were also written for large values: the page
// decides which form is tried first, the other one follows on failure.
TEST_F(BlobTable, Id255IsReadAndDeletedInWhicheverFormItHas) {
  const Bytes large = RandomBytes(20000, 8);
  const TVSXBlobRef largeRef = StoreValue(*blobs, large);
  const Bytes small = RandomBytes(40, 9);
  const TVSXBlobRef smallRef = StoreValue(*blobs, small);
  {
    TVSXPagePin pin(file.pm, file.pm.GetPage(kSession, smallRef.PageNo, true, 11));
    codec::StoreU16LE(pin.Page().ChangeData() + 2, 255);  // the entry's id
    pin.Page().SetModified(true);
  }
  for (auto [ref, expected] : {std::pair{TVSXBlobRef{largeRef.PageNo, 255}, &large},
                               std::pair{TVSXBlobRef{smallRef.PageNo, 255}, &small}}) {
    EXPECT_EQ(LoadValue(*blobs, ref), *expected);
    TVSXBlobRef deleted = ref;
    blobs->DeleteBlob(kSession, deleted);
    EXPECT_EQ(deleted, (TVSXBlobRef{-1, -1}));
  }
  const TVSXPageSessionEntry* session = file.pm.Session(kSession);
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(session->RemovedPages.Contains(largeRef.PageNo));
  EXPECT_TRUE(session->RemovedPages.Contains(smallRef.PageNo));
}

TEST_F(BlobTable, StreamsOpenOnlyOnSoundFields) {
  Bytes row = NewRow();
  WriteValue(row, RandomBytes(100, 1));
  const TVSXRecordID id = InsertRow(row);
  Bytes stored = ReadRow(id);
  // A stored value whose logical size is negative: refused, and its entry goes.
  {
    TVSXPagePin pin(file.pm, file.pm.GetPage(kSession, RefOf(stored).PageNo, true, 11));
    codec::StoreI64LE(pin.Page().ChangeData() + 2 + 14, -5);
    pin.Page().SetModified(true);
  }
  EXPECT_EQ(NativeErrorOf([&] {
              (void)blobs->OpenBlobStream(kSession, stored.data(), kBlobField, TVSXLocalBLOBStream::kModeRead,
                                          nullptr, true);
            }),
            20248);
  EXPECT_EQ(blobs->Cache().Count(), 0u);
  fields.GetFieldDef(kBlobField).SetBLOBBlockSize(0);
  EXPECT_EQ(NativeErrorOf([&] {
              (void)blobs->OpenBlobStream(kSession, stored.data(), kBlobField, TVSXLocalBLOBStream::kModeWrite,
                                          nullptr, true);
            }),
            20149);
}

// An operation undone after the row's values were stored leaves the buffer
// as it was: its old reference and its unsaved value, still modified.
TEST(DiskBlobManagerOperationTest, AnUndoneOperationGivesTheBufferItsUnsavedValueBack) {
  fakes::FakeDatabaseData database;
  fakes::FakeTableData table(database, database.failPoint);
  TVSXPageManager& pm = *database.PageManager();
  TVSXFieldDefs fields;
  disktest::MakeFields(fields, {{"ID", atInteger}, {"DATA", atBlob}});
  auto records = disktest::NewRecordManager(pm, fields);
  TVSXDiskBlobManager blobs(pm, fields, *records);
  blobs.CreatePageIndex();
  pm.ApplyChanges(kEngineSession);

  Bytes row(static_cast<std::size_t>(fields.GetMemoryRecordSize()), std::byte{0});
  const Bytes first = RandomBytes(30, 1);
  blobs.WriteBlobFromMemory(row.data(), first.data(), {0, 30, 30}, kBlobField);
  blobs.SaveRowBlobs(kSession, row.data());
  pm.ApplyChanges(kSession);
  const TVSXBlobRef firstRef = GetBlobRef(fields.GetFieldDef(kBlobField), row.data());

  const Bytes second = RandomBytes(700, 2);  // large on 472 data bytes
  blobs.WriteBlobFromMemory(row.data(), second.data(), {0, 700, 700}, kBlobField);
  {
    TVSXTableOperation operation(table, kSession);
    blobs.SaveRowBlobs(kSession, row.data(), &operation);
    EXPECT_EQ(blobs.EntryOf(row.data(), kBlobField), nullptr);
    EXPECT_EQ(GetBlobRef(fields.GetFieldDef(kBlobField), row.data()).BlobID, TVSXBlobRef::kLargeBlob);
    // Not completed: undone as it goes out of scope.
  }
  EXPECT_EQ(GetBlobRef(fields.GetFieldDef(kBlobField), row.data()), firstRef);
  const TVSXBlobCacheEntry* entry = blobs.EntryOf(row.data(), kBlobField);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->Modified);
  ASSERT_EQ(entry->StoredLength(), 700);
  EXPECT_EQ(std::memcmp(entry->Data(), second.data(), 700), 0);
  TVSXBlobCacheEntry stillThere(kBlobField);
  blobs.LoadBlob(kSession, stillThere, firstRef);
  EXPECT_EQ(stillThere.StoredLength(), 30);

  // A row deletion undone keeps the unsaved value modified too.
  {
    TVSXTableOperation operation(table, kSession);
    blobs.DeleteRowBlobs(kSession, row.data(), &operation);
    EXPECT_FALSE(blobs.EntryOf(row.data(), kBlobField)->Modified);
  }
  EXPECT_TRUE(blobs.EntryOf(row.data(), kBlobField)->Modified);
  EXPECT_EQ(pm.Session(kSession)->RemovedPages.Count(), 0);

  blobs.SaveRowBlobs(kSession, row.data());
  TVSXBlobCacheEntry saved(kBlobField);
  blobs.LoadBlob(kSession, saved, GetBlobRef(fields.GetFieldDef(kBlobField), row.data()));
  ASSERT_EQ(saved.StoredLength(), 700);
  EXPECT_EQ(std::memcmp(saved.Data(), second.data(), 700), 0);
  EXPECT_EQ(blobs.Cache().Count(), 0u);
}

}  // namespace
}  // namespace vsx
