// tests/engine/storage/file/fake_page_manager.h
// An in-memory storage behind TVSXPageManager for the cache tests: pages live
// in a map, writes count the change counter on as the disk does, and a test
// can play another process (ChangeBehindTheCache) or make reads fail.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/page_manager.h"
#include "engine/storage/file/table_pages_cache.h"

namespace vsx::testing {

class FakePageManager : public TVSXPageManager {
 public:
  explicit FakePageManager(std::uint16_t pageSize = 256) : TVSXPageManager(pageSize, TVSXPage::kHeaderSize) {}

  // Stores a page of the given type whose first data byte is value.
  void Seed(std::int32_t pageNo, std::uint8_t value, std::int16_t type = 10) {
    std::vector<std::byte> image(PageSize(), std::byte{0});
    codec::StoreI32LE(image.data() + page_header::kChangeCounter, 100);
    codec::StoreU16LE(image.data() + page_header::kPageType, static_cast<std::uint16_t>(type));
    image[TVSXPage::kHeaderSize] = std::byte{value};
    stored[pageNo] = image;
    m_next = std::max(m_next, pageNo + 1);
  }

  std::uint8_t StoredValue(std::int32_t pageNo) const {
    return static_cast<std::uint8_t>(stored.at(pageNo)[TVSXPage::kHeaderSize]);
  }
  std::int32_t StoredCounter(std::int32_t pageNo) const {
    return codec::LoadI32LE(stored.at(pageNo).data() + page_header::kChangeCounter);
  }

  // Another process rewrites the page; bumpCounter false forges a change the
  // counter does not show.
  void ChangeBehindTheCache(std::int32_t pageNo, std::uint8_t value, bool bumpCounter = true) {
    auto& image = stored.at(pageNo);
    image[TVSXPage::kHeaderSize] = std::byte{value};
    if (bumpCounter) codec::StoreI32LE(image.data() + 4, codec::LoadI32LE(image.data() + 4) + 1);
  }

  void AllocatePage(TVSXPage& page) override {
    std::int32_t pageNo;
    if (!freePages.empty()) {
      pageNo = *freePages.begin();
      freePages.erase(freePages.begin());
    } else {
      pageNo = m_next++;
    }
    page.SetPageNo(pageNo);
    page.AllocateBuffer();
  }

  void FreePage(std::int32_t pageNo) override {
    freed.push_back(pageNo);
    freePages.insert(pageNo);
    auto it = stored.find(pageNo);
    if (it != stored.end()) codec::StoreI32LE(it->second.data() + 4, TVSXPage::kInvalidCounter);
  }

  bool ReadPage(TVSXPage& page) override {
    ++reads;
    if (!page.GetBuffer()) page.AllocateBuffer();
    auto it = stored.find(page.PageNo());
    if (it == stored.end() || failingReads.count(page.PageNo())) {
      page.SetChangeCounter(TVSXPage::kInvalidCounter);
      return false;
    }
    std::memcpy(page.RawBuffer(), it->second.data(), PageSize());
    page.SetReadFromDisk(true);
    return true;
  }

  void WritePage(TVSXPage& page) override {
    if (failingWrites.count(page.PageNo())) throw EVSXException(10469, "write failed");
    const std::int64_t counter = std::int64_t{page.ChangeCounter()} + 1;
    page.SetChangeCounter(counter >= 0x7FFFFFFD ? 0 : static_cast<std::int32_t>(counter));
    stored[page.PageNo()].assign(page.GetBuffer(), page.GetBuffer() + PageSize());
    written.push_back(page.PageNo());
  }

  bool RefreshesFromStorage() const override { return MultiUser(); }
  std::int32_t ReadPageCounter(std::int32_t pageNo) override {
    if (failCounterReads || !stored.count(pageNo)) return TVSXPage::kInvalidCounter;
    return StoredCounter(pageNo);
  }
  bool IsPageUpToDate(std::int32_t sessionID, TVSXPage& page) override {
    return !MultiUser() || tablePages.IsPageUpToDate(sessionID, page);
  }
  void NotePageRead(std::int32_t sessionID, TVSXPage& page) override {
    if (MultiUser()) tablePages.NotePageRead(sessionID, page);
  }

  std::map<std::int32_t, std::vector<std::byte>> stored;
  std::set<std::int32_t> freePages;
  std::set<std::int32_t> failingReads;
  std::set<std::int32_t> failingWrites;
  bool failCounterReads = false;
  std::vector<std::int32_t> freed;
  std::vector<std::int32_t> written;
  int reads = 0;
  TVSXDiskTablePagesCacheManager tablePages;

 private:
  std::int32_t m_next = 0;
};

inline std::uint8_t ValueOf(const TVSXPage& page) {
  return static_cast<std::uint8_t>(page.GetData()[0]);
}
inline void SetValue(TVSXPage& page, std::uint8_t value) {
  page.ChangeData()[0] = std::byte{value};
  page.SetModified(true);
}

}  // namespace vsx::testing
