/*
 * Tests of a page manager that keeps its pages in memory: handing out and freeing page numbers,
 * growing the store, and saving to or loading from a stream. AddFilledPage goes through the
 * session's steps of add, change, release and apply, while FirstByte reads through GetPage and
 * StoredPage looks at the store directly. Saved turns a manager into bytes, which the stream tests
 * cut short, damage or compare to show that a load either restores the same content or is refused.
 */
#include "engine/storage/btree/memory_page_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/storage/base/memory_stream.h"
#include "engine/storage/file/page.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

constexpr std::int32_t kSession = 0;

// A page of the session with its first data byte set, committed.
std::int32_t AddFilledPage(TVSXMemoryPageManager& pages, std::uint8_t value) {
  TVSXPage& page = pages.AddPage(kSession, 0);
  page.ChangeData()[0] = std::byte{value};
  // With no page header, byte 4095 is the last of the 4096 data bytes, so both ends of the page
  // are marked.
  page.ChangeData()[4095] = std::byte{value};
  // The number is taken while the page is still held, since the reference is not to be used after
  // the release.
  const std::int32_t pageNo = page.PageNo();
  pages.ReleasePage(page);
  pages.ApplyChanges(kSession);
  return pageNo;
}

std::uint8_t FirstByte(TVSXMemoryPageManager& pages, std::int32_t pageNo) {
  // Reads through the session's cache rather than the store, so a page left over from before a
  // load would show here.
  TVSXPage& page = pages.GetPage(kSession, pageNo, false, TVSXPage::kAnyPageType);
  const auto value = std::to_integer<std::uint8_t>(page.GetData()[0]);
  pages.ReleasePage(page);
  return value;
}

std::vector<std::byte> Saved(TVSXMemoryPageManager& pages) {
  TVSXMemoryStream stream;
  pages.SaveToStream(stream);
  return {stream.Memory(), stream.Memory() + stream.Size()};
}

TEST(MemoryPageManagerTest, PagesHaveNoHeaderAndLendTheStoredBuffer) {
  TVSXMemoryPageManager pages;
  EXPECT_EQ(pages.PageSize(), 4096);
  EXPECT_EQ(pages.PageHeaderSize(), 0);
  EXPECT_EQ(pages.PageDataSize(), 4096);
  const std::int32_t pageNo = AddFilledPage(pages, 7);
  TVSXPage& page = pages.GetPage(kSession, pageNo, false, TVSXPage::kAnyPageType);
  EXPECT_FALSE(page.OwnsBuffer());
  EXPECT_EQ(page.GetBuffer(), pages.StoredPage(pageNo)) << "read without a copy";
  pages.ReleasePage(page);
  EXPECT_EQ(pages.AllocatedCount(), 1);
  EXPECT_EQ(pages.PageCapacity(), TVSXMemoryPageManager::kGrowBy);
}

TEST(MemoryPageManagerTest, AFreedPageNumberIsTheNextOneHandedOutWithItsBytes) {
  TVSXMemoryPageManager pages;
  // Pages 0 to 3 hold 1 to 4, so page 1 holds 2, the value looked for in the reused buffer below.
  for (std::uint8_t v : {1, 2, 3, 4}) AddFilledPage(pages, v);
  pages.FreePage(2);
  pages.FreePage(1);
  EXPECT_EQ(pages.AllocatedCount(), 2);
  TVSXPage fresh(pages);
  pages.AllocatePage(fresh);
  EXPECT_EQ(fresh.PageNo(), 1) << "the lowest free number";
  EXPECT_EQ(std::to_integer<int>(fresh.GetData()[0]), 2) << "a reused buffer keeps its old contents";
  EXPECT_EQ(pages.HighestPageNo(), 3);
  pages.FreePage(9);  // never allocated: nothing changes
  EXPECT_EQ(pages.AllocatedCount(), 3);
}

TEST(MemoryPageManagerTest, TheStoreGrowsFiftyPagesAtATime) {
  TVSXMemoryPageManager pages;
  for (int i = 0; i < 51; ++i) {
    TVSXPage page(pages);
    pages.AllocatePage(page);
    ASSERT_EQ(page.PageNo(), i);
  }
  // Numbers 0 to 49 fill the first fifty places; number 50 needs a second growth, to 100.
  EXPECT_EQ(pages.PageCapacity(), 100);
  EXPECT_EQ(pages.HighestPageNo(), 50);
}

TEST(MemoryPageManagerTest, OnlyAllocatedPagesAreReadOrWritten) {
  TVSXMemoryPageManager pages;
  const std::int32_t pageNo = AddFilledPage(pages, 5);
  // One number above the only page in use, yet within the capacity of fifty, so the refusals come
  // from the number not being allocated. The buffer is there, so its absence cannot be the cause.
  TVSXPage stray(pages);
  stray.SetPageNo(pageNo + 1);
  stray.AllocateBuffer();
  EXPECT_EQ(testutil::RaisedBy([&] { pages.ReadPage(stray); }).message,
            "Page allocation not released - Native error: 10392");
  EXPECT_EQ(testutil::NativeErrorOf([&] { pages.WritePage(stray); }), 10393);
  // A page with its own buffer is copied into the store.
  TVSXPage own(pages);
  own.SetPageNo(pageNo);
  own.AllocateBuffer();
  own.ChangeData()[0] = std::byte{42};
  pages.WritePage(own);
  EXPECT_EQ(std::to_integer<int>(pages.StoredPage(pageNo)[0]), 42);
}

TEST(MemoryPageManagerTest, SavedPagesLoadBackToTheSameContent) {
  TVSXMemoryPageManager pages;
  for (std::uint8_t v = 1; v <= 60; ++v) AddFilledPage(pages, v);
  pages.FreePage(10);
  pages.FreePage(30);
  const std::vector<std::byte> form = Saved(pages);
  // Sixty pages need a capacity of 100. The form is 20 bytes of counts and sizes, 8 ahead of the
  // bits, 107 / 8 = 13 bytes of bits and 100 full pages, used or not: 409641 bytes.
  ASSERT_EQ(form.size(), 20u + 8 + (100 + 7) / 8 + 100u * 4096);

  TVSXMemoryPageManager loaded;
  AddFilledPage(loaded, 99);  // replaced by the load
  TVSXMemoryStream stream;
  stream.Write(form.data(), static_cast<std::int32_t>(form.size()));
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  EXPECT_EQ(loaded.PageCapacity(), pages.PageCapacity());
  EXPECT_EQ(loaded.HighestPageNo(), 59);
  EXPECT_EQ(loaded.AllocatedCount(), 58);
  EXPECT_FALSE(loaded.IsPageUsed(10));
  EXPECT_EQ(FirstByte(loaded, 0), 1) << "no page of the old content is still cached";
  EXPECT_EQ(FirstByte(loaded, 59), 60);
  EXPECT_EQ(std::to_integer<int>(loaded.StoredPage(59)[4095]), 60);
  EXPECT_EQ(Saved(loaded), form);
  TVSXPage next(loaded);
  loaded.AllocatePage(next);
  EXPECT_EQ(next.PageNo(), 10);
}

// Every proper prefix of a saved form fails to load with a read error of
// the engine, and the manager keeps what it held.
TEST(MemoryPageManagerTest, AStreamCutAnywhereFailsClearlyAndChangesNothing) {
  TVSXMemoryPageManager pages;
  for (std::uint8_t v = 1; v <= 3; ++v) AddFilledPage(pages, v);
  const std::vector<std::byte> form = Saved(pages);
  TVSXMemoryPageManager target;
  const std::int32_t kept = AddFilledPage(target, 77);
  const std::vector<std::byte> before = Saved(target);
  // Offsets inside the pages are all alike: every page boundary and a few
  // inside them are enough, besides every offset of the counts and bits.
  std::vector<std::size_t> cuts;
  // A store of fifty pages has its counts and bits in the first 20 + 8 + 7 = 35 bytes, which the
  // single steps below 64 cover. The later step of 4093 is three short of a page, so the cut moves
  // to another offset within the page each time.
  for (std::size_t cut = 0; cut < form.size(); cut += cut < 64 ? 1 : 4093) cuts.push_back(cut);
  cuts.push_back(form.size() - 1);
  for (std::size_t cut : cuts) {
    SCOPED_TRACE(cut);
    TVSXMemoryStream stream;
    if (cut > 0) stream.Write(form.data(), static_cast<std::int32_t>(cut));
    stream.SetPosition(0);
    const testutil::Raised raised = testutil::RaisedBy([&] { target.LoadFromStream(stream); });
    ASSERT_NE(raised.code, 0);
    EXPECT_NE(raised.message.find("Cannot read from stream"), std::string::npos) << raised.message;
    ASSERT_EQ(Saved(target), before);
  }
  EXPECT_EQ(FirstByte(target, kept), 77);
}

// Counts that disagree fail as a damaged item, before anything is allocated.
TEST(MemoryPageManagerTest, DamagedCountsAreRefused) {
  TVSXMemoryPageManager pages;
  // Two pages in a store of fifty: the undamaged form has capacity 50, highest page 1 and
  // allocated count 2, and the damaged values below are to be read against these.
  AddFilledPage(pages, 1);
  AddFilledPage(pages, 2);
  const std::vector<std::byte> form = Saved(pages);
  struct Damage {
    std::size_t offset;
    std::int32_t value;
    int code;
  };
  const Damage damages[] = {
      {0, -1, 10369},         // negative capacity
      {0, 1 << 30, 10369},    // more pages than the stream holds
      {4, 50, 10370},         // highest page beyond the capacity
      {8, 0, 10371},          // no growth
      {16, 3, 10374},         // allocated count not the bits set
      {20, 49, 10369},        // the bit array of another capacity
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.offset);
    std::vector<std::byte> damaged = form;
    std::memcpy(damaged.data() + damage.offset, &damage.value, 4);
    TVSXMemoryStream stream;
    stream.Write(damaged.data(), static_cast<std::int32_t>(damaged.size()));
    stream.SetPosition(0);
    TVSXMemoryPageManager target;
    EXPECT_EQ(testutil::NativeErrorOf([&] { target.LoadFromStream(stream); }), damage.code);
    // A capacity still at 0 shows that the refusal came before the store was grown.
    EXPECT_EQ(target.PageCapacity(), 0);
  }
  std::vector<std::byte> badHeader = form;
  // Only two bytes are changed here, as a four-byte write at 14 would run into the allocated count
  // at 16.
  badHeader[14] = std::byte{0xFF};  // header size 0xFF.. not below the page size
  badHeader[15] = std::byte{0xFF};
  TVSXMemoryStream stream;
  stream.Write(badHeader.data(), static_cast<std::int32_t>(badHeader.size()));
  stream.SetPosition(0);
  TVSXMemoryPageManager target;
  EXPECT_EQ(testutil::NativeErrorOf([&] { target.LoadFromStream(stream); }), 10373);
}

TEST(MemoryPageManagerTest, ALoadWaitsForChangesToBeAppliedOrDiscarded) {
  TVSXMemoryPageManager source;
  AddFilledPage(source, 1);
  const std::vector<std::byte> form = Saved(source);
  TVSXMemoryPageManager pages;
  // Added and released but not applied, so the session still has a pending change when the load is
  // tried.
  TVSXPage& page = pages.AddPage(kSession, 0);
  pages.ReleasePage(page);
  TVSXMemoryStream stream;
  stream.Write(form.data(), static_cast<std::int32_t>(form.size()));
  stream.SetPosition(0);
  EXPECT_EQ(testutil::NativeErrorOf([&] { pages.LoadFromStream(stream); }), 20097);
  pages.DiscardChanges(kSession);
  stream.SetPosition(0);
  pages.LoadFromStream(stream);
  EXPECT_EQ(FirstByte(pages, 0), 1);
}

}  // namespace
}  // namespace vsx
