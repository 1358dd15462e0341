// engine/storage/file/page.h
// TVSXPage: one page image held by a page manager, with the bookkeeping the
// cache needs (pins, owning list, session, per-session stamps).
//
// Buffer: PageSize bytes (the manager's geometry), page header first, then the
// data. An owned buffer comes from the engine memory manager, zero-filled, and
// is freed with the page; a lent buffer (OwnsBuffer false) belongs to the
// storage that lent it and outlives the page.
//
// Page header (40 bytes, little-endian, only when the manager's header size is
// not 0):
//   offset size field                         set-up value
//    0      4   signature "VSXP"                "VSXP"
//    4      4   change counter (i32)            0
//    8      2   page type (i16)                 0
//   10      4   next page in a chain (i32)      -1
//   14      4   CRC-32 of the plain data (u32)  0
//   18      2   reserved                        0
//   20      1   cipher index                    0
//   21      1   reserved                        0
//   22      4   owner object id (i32)           -1
//   26      4   reserved (i32)                  -1
//   30      2   reserved (i16)                  0
//   32      8   reserved                        0
//
// Contract
//  * UseCount counts pins; a pinned page is never written, dropped or freed
//    by its manager (a drop detaches it and it dies at its last release).
//  * List is the sorted list that owns the page, nullptr while detached.
// Errors: Resize raises 20038 (no buffer) and 20039 (smaller than a page);
//  Refresh raises 20154 when the page cannot be read again.
// Threads: owned by one page manager; not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/storage/base/memory_manager.h"

namespace vsx {

class TVSXPageManager;
class TVSXSortedPageList;

class TVSXPage {
 public:
  static constexpr std::int32_t kSignatureOffset = 0;
  static constexpr std::int32_t kChangeCounterOffset = 4;
  static constexpr std::int32_t kPageTypeOffset = 8;
  static constexpr std::int32_t kNextPageOffset = 10;
  static constexpr std::int32_t kCrcOffset = 14;
  static constexpr std::int32_t kCipherOffset = 20;
  static constexpr std::int32_t kOwnerOffset = 22;
  static constexpr std::int32_t kReserved26Offset = 26;
  static constexpr std::int32_t kHeaderSize = 40;
  // A counter that stands for "no valid version": freed on disk or unreadable.
  static constexpr std::int32_t kInvalidCounter = 0x7FFFFFFF;
  // Page type 255 given to GetPage accepts any stored type.
  static constexpr std::uint8_t kAnyPageType = 255;

  explicit TVSXPage(TVSXPageManager& manager);
  ~TVSXPage() = default;  // EngineBuffer frees an owned buffer without throwing
  TVSXPage(const TVSXPage&) = delete;
  TVSXPage& operator=(const TVSXPage&) = delete;

  void AllocateBuffer();
  void InitHeader();
  void FreeBuffer();
  // Points the page at memory the storage keeps; the page never frees it.
  void LendBuffer(std::byte* buffer) noexcept;
  void Resize(std::int64_t newSize);
  // Multi-user disk pages: checks the stored change counter and reads the
  // page again when it moved (or could not be read).
  void Refresh();

  std::byte* GetBuffer() const noexcept { return m_buffer; }
  std::byte* GetData() const noexcept;
  std::int32_t GetDataSize() const noexcept;
  std::int32_t GetPageSize() const noexcept;
  std::int32_t GetHeaderSize() const noexcept;

  // Header fields; the page must have a buffer and a 40-byte header.
  std::int32_t ChangeCounter() const;
  void SetChangeCounter(std::int32_t value);
  std::int16_t PageType() const;
  void SetPageType(std::int16_t value);

  bool GetSessionStamp(std::int32_t sessionID, std::int32_t& stamp) const;
  void SetSessionStamp(std::int32_t sessionID, std::int32_t stamp);

  TVSXPageManager& Manager() const noexcept { return *m_manager; }
  std::int32_t PageNo() const noexcept { return m_pageNo; }
  void SetPageNo(std::int32_t pageNo) noexcept { m_pageNo = pageNo; }
  bool OwnsBuffer() const noexcept { return m_ownsBuffer; }
  bool Modified() const noexcept { return m_modified; }
  void SetModified(bool value) noexcept { m_modified = value; }
  std::int32_t UseCount() const noexcept { return m_useCount; }
  TVSXSortedPageList* List() const noexcept { return m_list; }
  std::int32_t SessionID() const noexcept { return m_sessionID; }
  void SetSessionID(std::int32_t sessionID) noexcept { m_sessionID = sessionID; }
  bool ReadFromDisk() const noexcept { return m_readFromDisk; }
  void SetReadFromDisk(bool value) noexcept { m_readFromDisk = value; }
  bool MayEncipher() const noexcept { return m_mayEncipher; }
  void SetMayEncipher(bool value) noexcept { m_mayEncipher = value; }

 private:
  friend class TVSXPageManager;
  friend class TVSXSortedPageList;

  struct Stamp {
    std::int32_t value = -1;
    bool valid = false;
  };

  void CheckHeader() const;

  TVSXPageManager* m_manager;
  std::int32_t m_pageNo = -1;
  EngineBuffer m_owned;
  std::byte* m_buffer = nullptr;  // m_owned.data() or a lent buffer
  bool m_ownsBuffer = true;
  bool m_modified = false;
  std::int32_t m_useCount = 0;
  TVSXSortedPageList* m_list = nullptr;
  std::int32_t m_sessionID = -1;
  bool m_readFromDisk = false;
  bool m_mayEncipher = true;
  std::vector<Stamp> m_sessionStamps;  // index SessionID + 2
};

}  // namespace vsx
