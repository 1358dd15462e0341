// Damaged BLOB pages read from storage: every read and delete of the value
// raises an engine error, never reads past a page, and a delete that fails
// gives no page back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/disk/disk_blob_manager.h"
#include "tests/engine/storage/disk/blob_table_fixture.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using disktest::Bytes;
using disktest::kSession;
using testutil::NativeErrorOf;

// 256-byte pages: 216 data bytes, 184 on a large value's first page.
constexpr std::uint16_t kPageSize = 256;
constexpr std::int32_t kDataSize = kPageSize - TVSXPage::kHeaderSize;
// 60 data pages, ending 50 bytes into the last one: the list's first 41
// entries follow there, the other 19 on a list page of their own.
constexpr std::int64_t kLargeLength = 184 + 216 * 58 + 50;

struct Stored {
  TVSXBlobRef small;   // 30 bytes, entry 0 of its page
  TVSXBlobRef second;  // 40 bytes, entry 1 on the same page
  TVSXBlobRef large;
  TVSXLargeBlobLayout layout;
};

// The bytes of a stored page, as the next read from storage sees them.
std::byte* PageData(testing::FakePageManager& pm, std::int32_t pageNo) {
  return pm.stored.at(pageNo).data() + TVSXPage::kHeaderSize;
}
std::byte* PageBytes(testing::FakePageManager& pm, std::int32_t pageNo) {
  return pm.stored.at(pageNo).data();
}

struct DamageCase {
  const char* name;
  bool large;
  std::function<void(testing::FakePageManager&, const Stored&)> damage;
  int readCode;
  int deleteCode;
};

// Small entries: offset 2 of the page; header fields id 0, count 2, length 6, logical 14.
const DamageCase kDamageCases[] = {
    {"MoreEntriesThanThePageHolds", false,
     [](auto& pm, const Stored& s) { codec::StoreU16LE(PageData(pm, s.small.PageNo), 3); }, 20289, 20289},
    {"EntryLongerThanThePage", false,
     [](auto& pm, const Stored& s) { codec::StoreI64LE(PageData(pm, s.small.PageNo) + 2 + 6, 5000); }, 20289,
     20289},
    {"NegativeEntryLength", false,
     [](auto& pm, const Stored& s) { codec::StoreI64LE(PageData(pm, s.small.PageNo) + 2 + 6, -1); }, 20289, 20289},
    {"TwoEntriesWithOneId", false,
     [](auto& pm, const Stored& s) { codec::StoreU16LE(PageData(pm, s.small.PageNo) + 2 + 22 + 30, 0); }, 20289,
     20289},
    {"SmallPageOfAnotherType", false,
     [](auto& pm, const Stored& s) { codec::StoreU16LE(PageBytes(pm, s.small.PageNo) + 8, 10); }, 20153, 20153},
    {"EntryMissing", false, [](auto& pm, const Stored& s) { codec::StoreU16LE(PageData(pm, s.small.PageNo), 0); },
     0, 20171},
    {"LocatorPageCountOff", true,
     [](auto& pm, const Stored& s) { codec::StoreI32LE(PageData(pm, s.large.PageNo) + 22 + 6, 61); }, 20296, 20296},
    {"LocatorListOffsetOff", true,
     [](auto& pm, const Stored& s) { codec::StoreU16LE(PageData(pm, s.large.PageNo) + 22 + 4, 52); }, 20296, 20296},
    {"NoFirstListPage", true,
     [](auto& pm, const Stored& s) { codec::StoreI32LE(PageData(pm, s.large.PageNo) + 22, -1); }, 20296, 20296},
    {"NegativeStoredLength", true,
     [](auto& pm, const Stored& s) { codec::StoreI64LE(PageData(pm, s.large.PageNo) + 6, -1); }, 20296, 20296},
    {"StoredLengthOfOneMorePage", true,
     [](auto& pm, const Stored& s) { codec::StoreI64LE(PageData(pm, s.large.PageNo) + 6, kLargeLength + 216); },
     20296, 20296},
    {"PageListedTwice", true,
     [](auto& pm, const Stored& s) {
       std::byte* list = PageData(pm, s.layout.ListPages[0]) + 50;
       codec::StoreI32LE(list + 4 * 5, codec::LoadI32LE(list + 4 * 4));
     },
     20296, 20296},
    {"ListNotStartingAtTheFirstPage", true,
     [](auto& pm, const Stored& s) { codec::StoreI32LE(PageData(pm, s.layout.ListPages[0]) + 50, s.layout.DataPages[1]); },
     20296, 20296},
    {"ListChainComingBack", true,
     [](auto& pm, const Stored& s) { SetPageNextPage(pm.stored.at(s.layout.ListPages[0]), s.layout.ListPages[0]); },
     20296, 20296},
    {"ListChainEndingEarly", true,
     [](auto& pm, const Stored& s) { SetPageNextPage(pm.stored.at(s.layout.ListPages[0]), -1); }, 20296, 20296},
    {"ListNamingANegativePage", true,
     [](auto& pm, const Stored& s) { codec::StoreI32LE(PageData(pm, s.layout.ListPages[1]) + 8, -3); }, 20296,
     20296},
    {"DataPageOfAnotherType", true,
     [](auto& pm, const Stored& s) { codec::StoreU16LE(PageBytes(pm, s.layout.DataPages[7]) + 8, 10); }, 20153,
     20153},
    {"FirstPageOfAnotherType", true,
     [](auto& pm, const Stored& s) { codec::StoreU16LE(PageBytes(pm, s.large.PageNo) + 8, 12); }, 20153, 20153},
};

class BlobDamage : public ::testing::TestWithParam<DamageCase> {
 protected:
  BlobDamage() {
    disktest::MakeFields(fields, {{"DATA", atBlob}});
    records = disktest::NewRecordManager(pm, fields);
    blobs = std::make_unique<TVSXDiskBlobManager>(pm, fields, *records);
    blobs->CreatePageIndex();
    pm.ApplyChanges(disktest::kEngineSession);
    stored.small = Store(30);
    stored.second = Store(40);
    stored.large = Store(kLargeLength);
    pm.ApplyChanges(kSession);
    stored.layout = TVSXLargeBlobStore(pm).ReadLayout(kSession, stored.large.PageNo);
    pm.ReleaseAll();
  }

  TVSXBlobRef Store(std::int64_t length) {
    return disktest::StoreValue(*blobs, Bytes(static_cast<std::size_t>(length), std::byte{0x5A}));
  }

  testing::FakePageManager pm{kPageSize};
  TVSXFieldDefs fields;
  std::unique_ptr<TVSXDiskRecordManager> records;
  std::unique_ptr<TVSXDiskBlobManager> blobs;
  Stored stored;
};

TEST_P(BlobDamage, ReadsAndDeletesRaiseAndGiveNoPageBack) {
  const DamageCase& c = GetParam();
  ASSERT_EQ(stored.layout.DataPages.size(), 60u);
  ASSERT_EQ(stored.layout.ListPages.size(), 2u);
  ASSERT_EQ(stored.small.PageNo, stored.second.PageNo);
  c.damage(pm, stored);
  const TVSXBlobRef ref = c.large ? stored.large : stored.small;
  EXPECT_EQ(NativeErrorOf([&] {
              TVSXBlobCacheEntry entry(0);
              blobs->LoadBlob(kSession, entry, ref);
            }),
            c.readCode);
  TVSXBlobRef deleted = ref;
  EXPECT_EQ(NativeErrorOf([&] { blobs->DeleteBlob(kSession, deleted); }), c.deleteCode);
  EXPECT_EQ(deleted, ref);
  const TVSXPageSessionEntry* session = pm.Session(kSession);
  EXPECT_TRUE(session == nullptr || session->RemovedPages.Count() == 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, BlobDamage, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same value, undamaged, reads and deletes: the cases above fail for
// their damage only.
TEST_F(BlobDamage, UndamagedValuesReadAndDelete) {
  for (const TVSXBlobRef& ref : {stored.small, stored.second, stored.large}) {
    TVSXBlobCacheEntry entry(0);
    blobs->LoadBlob(kSession, entry, ref);
    EXPECT_GT(entry.StoredLength(), 0);
    TVSXBlobRef deleted = ref;
    blobs->DeleteBlob(kSession, deleted);
  }
  // Each page once: the small page, 60 data pages, the list's own page.
  EXPECT_EQ(pm.Session(kSession)->RemovedPages.Count(), 62);
  pm.ApplyChanges(kSession);
}

// A value given back twice in one session (two references to it) would have
// its pages freed twice.
TEST_F(BlobDamage, AValueDeletedTwiceInASessionIsRefusedTheSecondTime) {
  TVSXBlobRef first = stored.large;
  blobs->DeleteBlob(kSession, first);
  TVSXBlobRef second = stored.large;
  EXPECT_EQ(NativeErrorOf([&] { blobs->DeleteBlob(kSession, second); }), 20296);
  EXPECT_EQ(pm.Session(kSession)->RemovedPages.Count(), 61);
}

}  // namespace
}  // namespace vsx
