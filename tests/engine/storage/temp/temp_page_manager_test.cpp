/*
 * Exercises a page manager that numbers 4096-byte pages from 0, keeps those below a memory limit
 * in memory and puts the rest in a temporary file. The helpers work through the page cache: a page
 * is added or fetched, copied, released and, if changed, committed with ApplyChanges. Other tests
 * go past the cache with a TVSXPage of their own handed to AllocatePage, ReadPage or WritePage, or
 * read the file directly through its handle. The last test runs random operations beside a map
 * that holds the expected bytes of each live page.
 */
#include "engine/storage/temp/temp_page_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "engine/storage/file/page.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

constexpr std::int32_t kSession = 0;
constexpr std::int64_t kPage = TVSXTemporaryPageManager::kPageSize;

using Bytes = std::vector<std::byte>;

// The same seed gives the same bytes, so a test can rebuild the expected content from a number
// instead of storing it.
Bytes PatternOf(std::uint32_t seed) {
  Bytes bytes(kPage);
  std::mt19937 random(seed);
  for (std::byte& b : bytes) b = static_cast<std::byte>(random() & 0xFF);
  return bytes;
}

// A new page of the session filled with bytes, committed.
std::int32_t AddPage(TVSXTemporaryPageManager& pages, const Bytes& bytes) {
  TVSXPage& page = pages.AddPage(kSession, 0);
  std::memcpy(page.ChangeData(), bytes.data(), bytes.size());
  // The number is taken while the page is still held, because the reference is not used after
  // ReleasePage.
  const std::int32_t pageNo = page.PageNo();
  pages.ReleasePage(page);
  pages.ApplyChanges(kSession);
  return pageNo;
}

// Replaces the whole content of an allocated page and commits it; the page is marked modified
// before it is released.
void Overwrite(TVSXTemporaryPageManager& pages, std::int32_t pageNo, const Bytes& bytes) {
  TVSXPage& page = pages.GetPage(kSession, pageNo, false, TVSXPage::kAnyPageType);
  std::memcpy(page.ChangeData(), bytes.data(), bytes.size());
  page.SetModified(true);
  pages.ReleasePage(page);
  pages.ApplyChanges(kSession);
}

// Copies the bytes out before the release, so the result does not depend on the page staying
// cached.
Bytes Content(TVSXTemporaryPageManager& pages, std::int32_t pageNo) {
  TVSXPage& page = pages.GetPage(kSession, pageNo, false, TVSXPage::kAnyPageType);
  Bytes bytes(page.GetData(), page.GetData() + kPage);
  pages.ReleasePage(page);
  return bytes;
}

TEST(TempPageManagerTest, PagesPastTheMemoryLimitGoToTheFileByNumber) {
  // The 100 bytes over do not make a fourth page: 12388 / 4096 gives a limit of 3, so pages 0 to 2
  // stay in memory and page 3 is the file's first.
  TVSXTemporaryPageManager pages(false, 3 * kPage + 100);
  EXPECT_EQ(pages.PageSize(), 4096);
  EXPECT_EQ(pages.PageHeaderSize(), 0);
  ASSERT_EQ(pages.MemoryLimit(), 3);
  for (std::uint32_t n = 0; n < 3; ++n) EXPECT_EQ(AddPage(pages, PatternOf(n)), static_cast<std::int32_t>(n));
  EXPECT_EQ(pages.Stream(), nullptr);
  EXPECT_EQ(AddPage(pages, PatternOf(3)), 3);
  EXPECT_EQ(AddPage(pages, PatternOf(4)), 4);
  ASSERT_NE(pages.Stream(), nullptr);
  // Page 4 lies one page into the file.
  Bytes onFile(kPage);
  // The offset is (4 - 3) * 4096 = 4096. Reading through the handle checks the file itself, not a
  // cached copy.
  ASSERT_EQ(::pread(pages.Stream()->Handle(), onFile.data(), kPage, kPage), kPage);
  EXPECT_EQ(onFile, PatternOf(4));
  EXPECT_EQ(pages.GetPageCount(), 5);
  EXPECT_EQ(pages.NextPage(), 5);
  // Emptying the cache makes the reads below fetch each page from where it is stored.
  pages.SetMaxCachedPages(0);
  pages.ReleaseAll();
  for (std::uint32_t n = 0; n < 5; ++n) EXPECT_EQ(Content(pages, static_cast<std::int32_t>(n)), PatternOf(n));
}

TEST(TempPageManagerTest, MemoryOnlyNeverMakesAFile) {
  // The bound of 0 would send every page to the file if memoryOnly did not override it.
  TVSXTemporaryPageManager pages(true, 0);
  for (std::uint32_t n = 0; n < 200; ++n) AddPage(pages, PatternOf(n));
  EXPECT_EQ(pages.Stream(), nullptr);
  EXPECT_EQ(pages.MemoryPages().AllocatedCount(), 200);
  EXPECT_EQ(Content(pages, 150), PatternOf(150));
}

TEST(TempPageManagerTest, FreedNumbersAreUsedAgainBeforeNewOnes) {
  // With a limit of 2, pages 0 and 1 are in memory and 2 to 5 in the file, so the two pages freed
  // below cover both places.
  TVSXTemporaryPageManager pages(false, 2 * kPage);
  for (std::uint32_t n = 0; n < 6; ++n) AddPage(pages, PatternOf(n));
  const std::int64_t fileSize = pages.Stream()->Size();
  pages.FreePage(1);  // memory
  pages.FreePage(4);  // file
  EXPECT_EQ(pages.GetPageCount(), 4);
  EXPECT_FALSE(pages.IsAllocated(4));
  EXPECT_EQ(AddPage(pages, PatternOf(11)), 1);
  EXPECT_EQ(AddPage(pages, PatternOf(14)), 4);
  // Both freed numbers are taken again, so this page gets the first number never used.
  EXPECT_EQ(AddPage(pages, PatternOf(16)), 6);
  EXPECT_EQ(pages.NextPage(), 7);
  EXPECT_LE(fileSize, pages.Stream()->Size());
  EXPECT_EQ(Content(pages, 4), PatternOf(14));
  EXPECT_EQ(Content(pages, 1), PatternOf(11));
}

TEST(TempPageManagerTest, AReusedFilePageStartsZeroed) {
  // A limit of 0 puts even page 0 in the file, where its old pattern was written before the page
  // was freed.
  TVSXTemporaryPageManager pages(false, 0);
  AddPage(pages, PatternOf(1));
  pages.FreePage(0);
  TVSXPage& page = pages.AddPage(kSession, 0);
  EXPECT_EQ(page.PageNo(), 0);
  EXPECT_EQ(Bytes(page.GetData(), page.GetData() + kPage), Bytes(kPage));
  pages.ReleasePage(page);
  // The second AddPage was never applied, so discarding it gives number 0 back.
  pages.DiscardChanges(kSession);
  EXPECT_FALSE(pages.IsAllocated(0));
}

TEST(TempPageManagerTest, PagesThatAreNotAllocatedRaise) {
  TVSXTemporaryPageManager pages(false, kPage);
  AddPage(pages, PatternOf(0));
  AddPage(pages, PatternOf(1));
  pages.FreePage(1);
  pages.FreePage(1);  // twice: nothing more happens
  EXPECT_EQ(pages.GetPageCount(), 1);
  // Page 1 was freed, 2 was never handed out, and -1 lies below the range.
  for (const std::int32_t pageNo : {1, 2, -1}) {
    TVSXPage page(pages);
    page.SetPageNo(pageNo);
    page.AllocateBuffer();
    const testutil::Raised read = testutil::RaisedBy([&] { pages.ReadPage(page); });
    EXPECT_EQ(read.code, 10396);
    EXPECT_EQ(read.message, "Page allocation not released - Native error: 10396");
    EXPECT_EQ(testutil::NativeErrorOf([&] { pages.WritePage(page); }), 10397);
  }
}

// Offsets are (page number - memory limit) * 4096. In the last case 2^44 / 4096 is 2^32 pages,
// which cut to 32 bits would be 0, so the limit stops at the largest page number.
TEST(TempPageManagerTest, FileOffsetsAre64Bit) {
  EXPECT_EQ(TVSXTemporaryPageManager::FileOffsetOf(0x7FFFFFFF, 0), std::int64_t{0x7FFFFFFF} * 4096);
  EXPECT_EQ(TVSXTemporaryPageManager::FileOffsetOf(1'000'000, 100), std::int64_t{999'900} * 4096);
  // A bound of 16 TiB still gives a page-number limit, not a wrapped one.
  EXPECT_EQ(TVSXTemporaryPageManager(false, std::int64_t{1} << 44).MemoryLimit(), 0x7FFFFFFF);
}

TEST(TempPageManagerTest, APageBeyondFourGigabytesIsWrittenAndReadBack) {
  // Page numbers handed out one after another, all in the file; the file is
  // sized but never written up to the last one, so it stays a sparse file.
  TVSXTemporaryPageManager pages(false, 0);
  TVSXPage page(pages);
  constexpr std::int32_t kLast = 1'050'000;  // 4.3 GB into the file
  // One page object takes each new number in turn, 0 to kLast, and ends up holding the last. Its
  // offset, 1,050,000 * 4096 = 4,300,800,000, is just past 2^32.
  for (std::int32_t n = 0; n <= kLast; ++n) pages.AllocatePage(page);
  ASSERT_EQ(page.PageNo(), kLast);
  ASSERT_GT(pages.Stream()->Size(), std::int64_t{1} << 32);
  const Bytes pattern = PatternOf(77);
  std::memcpy(page.ChangeBuffer(), pattern.data(), pattern.size());
  pages.WritePage(page);

  Bytes onFile(kPage);
  ASSERT_EQ(::pread(pages.Stream()->Handle(), onFile.data(), kPage, std::int64_t{kLast} * kPage), kPage);
  EXPECT_EQ(onFile, pattern);
  // A second page object, so the bytes compared come from ReadPage and not from the buffer that
  // was written.
  TVSXPage again(pages);
  again.SetPageNo(kLast);
  ASSERT_TRUE(pages.ReadPage(again));
  EXPECT_EQ(Bytes(again.GetBuffer(), again.GetBuffer() + kPage), pattern);
}

// Random work through the page cache against a map of page contents, with a
// tiny cache so that file pages are read back again and again.
TEST(TempPageManagerTest, AgreesWithAMapOfPagesAcrossTheMemoryLimit) {
  const unsigned seed = 5150u;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  TVSXTemporaryPageManager pages(false, 8 * kPage);
  pages.SetMaxCachedPages(2);
  std::map<std::int32_t, Bytes> model;
  for (int step = 0; step < 1500; ++step) {
    // Of 100 draws, 40 add a page, 20 overwrite, 25 read, 10 remove and 5 add a page and discard
    // it. An empty model forces an add, since the other branch picks an existing page.
    const unsigned action = random() % 100;
    if (action < 40 || model.empty()) {
      const Bytes bytes = PatternOf(random());
      const std::int32_t pageNo = AddPage(pages, bytes);
      // A number handed out must not belong to a live page; numbers of removed pages may return.
      ASSERT_EQ(model.count(pageNo), 0u) << "step " << step;
      model[pageNo] = bytes;
    } else {
      auto it = model.begin();
      std::advance(it, static_cast<long>(random() % model.size()));
      if (action < 60) {
        it->second = PatternOf(random());
        Overwrite(pages, it->first, it->second);
      } else if (action < 85) {
        ASSERT_EQ(Content(pages, it->first), it->second) << "page " << it->first << " step " << step;
      } else if (action < 95) {
        pages.RemovePage(kSession, it->first);
        pages.ApplyChanges(kSession);
        model.erase(it);
      } else {
        // The model is left alone here, so the count check below fails if a discarded page stays
        // allocated.
        TVSXPage& added = pages.AddPage(kSession, 0);
        pages.ReleasePage(added);
        pages.DiscardChanges(kSession);
      }
    }
    ASSERT_EQ(pages.GetPageCount(), static_cast<std::int32_t>(model.size())) << "step " << step;
    pages.CheckInvariants();
  }
  // Without a file the run would never have passed the limit of 8 pages and would have tested
  // memory only.
  ASSERT_NE(pages.Stream(), nullptr);
  for (const auto& [pageNo, bytes] : model) EXPECT_EQ(Content(pages, pageNo), bytes) << "page " << pageNo;
}

}  // namespace
}  // namespace vsx
