// tests/engine/storage/file/fake_free_space_host.h
// A file in memory for the free-space manager: block A's two counts (whose
// writes a test can make fail), a header lock that a test can withhold, and
// pages that vanish when the file is cut. It checks that block A never counts
// pages the file does not have.
#pragma once

#include <gtest/gtest.h>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/free_space_manager.h"
#include "tests/engine/storage/file/fake_page_manager.h"

namespace vsx::testing {

class FakeFreeSpaceHost : public TVSXFreeSpaceHost {
 public:
  explicit FakeFreeSpaceHost(std::uint16_t pageSize) : pages(pageSize) {}

  TVSXPageManager& MapPages() override { return pages; }
  void TakeHeaderLock(int nativeCode) override {
    if (!lockAvailable) throw EVSXException(nativeCode, "Database is locked");
    ++lockDepth;
  }
  void ReleaseHeaderLock() noexcept override { --lockDepth; }
  void ReadPageCounts(std::int32_t& pageCount, std::int32_t& lastUsedPage) override {
    EXPECT_GT(lockDepth, 0) << "block A read outside the header lock";
    pageCount = blockPageCount;
    lastUsedPage = blockLastUsed;
  }
  void WritePageCounts(std::int32_t pageCount, std::int32_t lastUsedPage) override {
    EXPECT_GT(lockDepth, 0) << "block A written outside the header lock";
    ++countWrites;
    if (failingCountWrites > 0) {
      --failingCountWrites;
      throw EVSXException(10462, "block A write failed");
    }
    EXPECT_LE(pageCount, filePageCount) << "block A counts pages the file does not have";
    blockPageCount = pageCount;
    blockLastUsed = lastUsedPage;
  }
  void SetFilePageCount(std::int32_t count) override {
    EXPECT_GT(lockDepth, 0) << "file resized outside the header lock";
    EXPECT_GE(count, blockPageCount) << "the file cut below block A's count";
    ++resizes;
    filePageCount = count;
    pages.stored.erase(pages.stored.lower_bound(count), pages.stored.end());
  }

  FakePageManager pages;
  std::int32_t blockPageCount = 0;
  std::int32_t blockLastUsed = -1;
  std::int32_t filePageCount = 0;
  int resizes = 0;
  int lockDepth = 0;
  bool lockAvailable = true;
  int countWrites = 0;         // WritePageCounts calls, failed ones included
  int failingCountWrites = 0;  // so many next WritePageCounts calls fail
};

}  // namespace vsx::testing
