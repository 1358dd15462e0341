// The stored forms of rows and BLOB values, byte for byte, written from the
// layout tables (not from the code under test), in both directions.
#include "engine/storage/disk/blob_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/storage/disk/small_blob_page.h"
#include "engine/storage/file/internal_page_pin.h"
#include "tests/engine/storage/disk/blob_table_fixture.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "tests/engine/storage/file/file_format_fixtures.h"

namespace vsx {
namespace {

using disktest::kSession;
using fixtures::Bytes;
using fixtures::Hex;

// Copies the start of a page's data area as the session sees it, so changes not yet applied are
// included. The copy is made while the pin is held and stays valid after it.
Bytes DataOf(testing::FakePageManager& pm, std::int32_t pageNo, std::size_t count) {
  TVSXPagePin pin(pm, pm.GetPage(kSession, pageNo, true, TVSXPage::kAnyPageType));
  return Bytes(pin.Page().GetData(), pin.Page().GetData() + count);
}

TEST(BlobFormatTest, HeaderAndLocatorBytes) {
  // Little-endian fields of 2, 4, 8 and 8 bytes, 22 in all. The logical size needs more than 32
  // bits, so a truncated store or load would show.
  const Bytes header = Hex(
      "03 00"
      "02 00 00 00"
      "02 01 00 00 00 00 00 00"
      "05 00 00 00 01 00 00 00");
  const TVSXStoredBlobHeader fields{3, 2, 0x0102, 0x100000005LL};
  Bytes stored(22);
  fields.Store(std::span<std::byte, 22>(stored.data(), 22));
  EXPECT_EQ(stored, header);
  const auto loaded = TVSXStoredBlobHeader::Load(std::span<const std::byte, 22>(header.data(), 22));
  EXPECT_EQ(loaded.BlobID, 3);
  EXPECT_EQ(loaded.BlockCount, 2);
  EXPECT_EQ(loaded.StoredLength, 0x0102);
  EXPECT_EQ(loaded.LogicalSize, 0x100000005LL);

  // List page, list offset and data page count take 4, 2 and 4 bytes; offset 0x150 is stored as 50
  // 01.
  const Bytes locator = Hex("09 00 00 00  50 01  04 00 00 00");
  Bytes out(10);
  TVSXLargeBlobLocator{9, 0x150, 4}.Store(std::span<std::byte, 10>(out.data(), 10));
  EXPECT_EQ(out, locator);
  const auto back = TVSXLargeBlobLocator::Load(std::span<const std::byte, 10>(locator.data(), 10));
  EXPECT_EQ(back.FirstListPage, 9);
  EXPECT_EQ(back.ListOffset, 0x150);
  EXPECT_EQ(back.DataPageCount, 4);
}

TEST(BlobFormatTest, GeometryFollowsTheStoredLength) {
  struct Case {
    std::int64_t length;
    std::int64_t pages;
    std::int32_t listOffset;
    bool ownPage;
  };
  // 4056 data bytes: 4024 on the first page.
  for (const Case& c : {Case{4024, 1, 0, true}, Case{4023, 1, 4055, false}, Case{4032, 2, 8, false},
                        Case{8080, 2, 0, true}, Case{8081, 3, 1, false}, Case{8078, 2, 4054, false}}) {
    const auto g = TVSXLargeBlobGeometry::For(c.length, 4056);
    EXPECT_EQ(g.DataPageCount, c.pages) << c.length;
    EXPECT_EQ(g.ListOffset, c.listOffset) << c.length;
    EXPECT_EQ(g.ListOnOwnPage, c.ownPage) << c.length;
    // The bytes per page must add up to the value, with nothing lost or counted twice at page
    // borders.
    std::int64_t total = 0;
    for (std::int64_t i = 0; i < g.DataPageCount; ++i) total += g.BytesOnPage(i);
    EXPECT_EQ(total, c.length);
  }
  EXPECT_TRUE(IsSmallBlob(4031, 4056));
  EXPECT_FALSE(IsSmallBlob(4032, 4056));
  // Entries are 4 bytes: the 2 bytes left at 4054 hold none, a whole page holds 4056 / 4 = 1014.
  EXPECT_EQ(BlobListEntriesFrom(4054, 4056), 0);
  EXPECT_EQ(BlobListEntriesFrom(0, 4056), 1014);
}

TEST(BlobFormatTest, SmallBlobPageBytes) {
  testing::FakePageManager pm(128);
  // The entry count, then each entry's id, block count, stored length, logical size and bytes. The
  // ids 0 and 1 come from AddBlob, as the loop below supplies none.
  const Bytes expected = Hex(
      "02 00"
      "00 00  00 00 00 00  03 00 00 00 00 00 00 00  07 00 00 00 00 00 00 00  AA BB CC"
      "01 00  01 00 00 00  02 00 00 00 00 00 00 00  02 00 00 00 00 00 00 00  DD EE"
      "00 00");
  std::int32_t pageNo = -1;
  {
    TVSXPagePin pin(pm, pm.AddPage(kSession, 11));
    pageNo = pin.Page().PageNo();
    TVSXSmallBlobPage page(pin.Page());
    for (auto [bytes, blocks, logical] : {std::tuple{Hex("AA BB CC"), 0, 7}, std::tuple{Hex("DD EE"), 1, 2}}) {
      TVSXBlobCacheEntry entry(0);
      entry.SetBytes(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      entry.BlockCount = blocks;
      entry.LogicalSize = logical;
      TVSXBlobRef ref;
      page.AddBlob(entry, ref);
    }
  }
  EXPECT_EQ(DataOf(pm, pageNo, expected.size()), expected);

  // A page written by hand reads back.
  pm.Seed(5, 0, 11);
  // Seeding the stored bytes directly tests the reader without relying on what AddBlob wrote.
  std::copy(expected.begin(), expected.end(), pm.stored[5].begin() + TVSXPage::kHeaderSize);
  TVSXPagePin pin(pm, pm.GetPage(kSession, 5, true, 11));
  TVSXSmallBlobPage page(pin.Page());
  TVSXBlobCacheEntry entry(0);
  ASSERT_TRUE(page.ReadBlob(entry, {5, 1}));
  EXPECT_EQ(Bytes(entry.Data(), entry.Data() + entry.StoredLength()), Hex("DD EE"));
  EXPECT_EQ(entry.BlockCount, 1);
  // The count plus entries of 22 + 3 and 22 + 2 bytes: 51, just before the two trailing zeros in
  // expected.
  EXPECT_EQ(page.EndOffset(), 2 + 25 + 24);
}

TEST(BlobFormatTest, LargeBlobPagesBytes) {
  // 88 data bytes: 56 on the first page, the other 44 on the second, then
  // the list (pages 0 and 1) right behind them.
  testing::FakePageManager pm(128);
  TVSXFieldDefs fields;
  disktest::MakeFields(fields, {{"DATA", atBlob}});
  TVSXDiskRecordManager records(pm, fields, 1);
  TVSXDiskBlobManager blobs(pm, fields, records);
  Bytes value(100);
  // Each byte equals its own position, so a piece copied to the wrong place cannot pass.
  for (std::size_t i = 0; i < value.size(); ++i) value[i] = std::byte{static_cast<std::uint8_t>(i)};
  const TVSXBlobRef ref = disktest::StoreValue(blobs, value);
  // A large value has no entry id on its page; the reference carries -1 instead.
  ASSERT_EQ(ref, (TVSXBlobRef{0, -1}));

  // Both lengths are 0x64 = 100. The locator puts the list on page 1 at offset 0x2C = 44, right
  // after the value's last 44 bytes, and counts 2 data pages.
  Bytes first = Hex(
      "00 00  00 00 00 00  64 00 00 00 00 00 00 00  64 00 00 00 00 00 00 00"
      "01 00 00 00  2C 00  02 00 00 00");
  first.insert(first.end(), value.begin(), value.begin() + 56);
  EXPECT_EQ(DataOf(pm, 0, 88), first);
  Bytes second(value.begin() + 56, value.end());
  // The list names the first page too, and its two entries end at 44 + 8 = 52, the length compared
  // below.
  const Bytes list = Hex("00 00 00 00  01 00 00 00");
  second.insert(second.end(), list.begin(), list.end());
  EXPECT_EQ(DataOf(pm, 1, 52), second);
  EXPECT_EQ(disktest::LoadValue(blobs, ref), value);
}

}  // namespace
}  // namespace vsx
