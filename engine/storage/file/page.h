// engine/storage/file/page.h
// TVSXPage: one page image held by a page manager, with the bookkeeping the
// cache needs (pins, owning list, session, per-session stamps).
//
// Buffer: PageSize bytes (the manager's geometry), page header first, then the
// data. An owned buffer comes from the engine memory manager, zero-filled, and
// is freed with the page; a lent buffer (OwnsBuffer false) belongs to the
// storage that lent it and outlives the page.
//
// Page header: 40 bytes when the manager's header size is not 0, laid out
// in engine/storage/file/page_header.h.
//
// Contract
//  * Reading goes through GetBuffer/GetData; every change of the bytes goes
//    through ChangeBuffer/ChangeData (or a setter here), which first lets an
//    open operation savepoint of the page's session keep the earlier bytes
//    (page_savepoint.h). RawBuffer is only for the storage filling the
//    page with its stored bytes and for the savepoint putting earlier bytes
//    back: neither is a change to keep.
//  * UseCount counts pins; a pinned page is never written, dropped or freed
//    by its manager (a drop detaches it and it dies at its last release).
//  * ReadPins counts read pins (page_manager.h): they keep the object alive
//    the same way, from any number of sessions at once, but leave its bytes
//    free to change.
//  * List is the sorted list that owns the page, nullptr while detached.
//  * A page read ahead of its first request carries a ReadAheadMark until
//    its manager first hands it out (page_manager.h says when it is trusted
//    then and when it is read again).
// Errors: Resize raises 20038 (no buffer) and 20039 (smaller than a page);
//  Refresh raises 20154 when the page cannot be read again.
// Threads: owned by one page manager; not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/file/change_counter.h"
#include "engine/storage/file/page_header.h"

namespace vsx {

class TVSXPageManager;
class TVSXSortedPageList;

class TVSXPage {
 public:
  static constexpr std::int32_t kHeaderSize = static_cast<std::int32_t>(kPageHeaderSize);
  // A counter that stands for "no valid version": freed on disk or unreadable.
  static constexpr std::int32_t kInvalidCounter = kNoValidVersion;
  // Page type 255 given to GetPage accepts any stored type.
  static constexpr std::uint8_t kAnyPageType = 255;

  explicit TVSXPage(TVSXPageManager& manager);
  ~TVSXPage() = default;  // EngineBuffer frees an owned buffer without throwing
  TVSXPage(const TVSXPage&) = delete;
  TVSXPage& operator=(const TVSXPage&) = delete;

  void AllocateBuffer();
  // Back to the state of a new page, keeping an owned buffer of exactly one
  // page (its bytes stale: only a read that fills the whole page may follow).
  // False when there is no such buffer to keep.
  bool ResetForReuse() noexcept;
  void InitHeader();
  void FreeBuffer();
  // Points the page at memory the storage keeps; the page never frees it.
  void LendBuffer(std::byte* buffer) noexcept;
  void Resize(std::int64_t newSize);
  // Multi-user disk pages: checks the stored change counter and reads the
  // page again when it moved (or could not be read).
  void Refresh();

  const std::byte* GetBuffer() const noexcept { return m_buffer; }
  const std::byte* GetData() const noexcept;
  // The bytes for a change (see Contract); nullptr without a buffer.
  std::byte* ChangeBuffer();
  std::byte* ChangeData();
  // The same, from a caller that knows the page's layout: before the change
  // nothing at or past usedBytes from the buffer's start (usedDataBytes from
  // the data's start) means anything to a reader of that layout, so an open
  // savepoint keeps only the bytes before it (of a buffer of the page's own;
  // a lent buffer is kept whole). A value past the page is the whole page.
  std::byte* ChangeBuffer(std::int64_t usedBytes);
  std::byte* ChangeData(std::int64_t usedDataBytes);
  std::byte* RawBuffer() const noexcept { return m_buffer; }
  std::int32_t GetDataSize() const noexcept;
  std::int32_t GetPageSize() const noexcept;
  std::int32_t GetHeaderSize() const noexcept;

  // Header fields; the page must have a buffer and a 40-byte header.
  std::int32_t ChangeCounter() const;
  void SetChangeCounter(std::int32_t value);
  std::int16_t PageType() const;
  void SetPageType(std::int16_t value);

  bool GetSessionStamp(std::int32_t sessionID, std::int64_t& stamp) const;
  void SetSessionStamp(std::int32_t sessionID, std::int64_t stamp);

  TVSXPageManager& Manager() const noexcept { return *m_manager; }
  std::int32_t PageNo() const noexcept { return m_pageNo; }
  void SetPageNo(std::int32_t pageNo) noexcept { m_pageNo = pageNo; }
  bool OwnsBuffer() const noexcept { return m_ownsBuffer; }
  bool Modified() const noexcept { return m_modified; }
  void SetModified(bool value) noexcept { m_modified = value; }
  std::int32_t UseCount() const noexcept { return m_useCount; }
  std::int32_t ReadPins() const noexcept { return m_readPins; }
  // Kept alive by a pin or a read pin: never evicted, reused or destroyed.
  bool Pinned() const noexcept { return m_useCount > 0 || m_readPins > 0; }
  TVSXSortedPageList* List() const noexcept { return m_list; }
  std::int32_t SessionID() const noexcept { return m_sessionID; }
  void SetSessionID(std::int32_t sessionID) noexcept { m_sessionID = sessionID; }
  bool ReadFromDisk() const noexcept { return m_readFromDisk; }
  void SetReadFromDisk(bool value) noexcept { m_readFromDisk = value; }
  bool MayEncipher() const noexcept { return m_mayEncipher; }
  void SetMayEncipher(bool value) noexcept { m_mayEncipher = value; }
  // Who read the page ahead of its request and under which table scope and
  // stamp (TVSXDiskTablePagesCacheManager); Set false once handed out.
  struct ReadAheadMark {
    bool Set = false;
    std::int32_t SessionID = -1;
    std::uint64_t Scope = 0;  // 0: read outside any table's scope
    std::int64_t Stamp = -1;
  };
  const ReadAheadMark& ReadAhead() const noexcept { return m_readAhead; }
  void SetReadAhead(const ReadAheadMark& mark) noexcept { m_readAhead = mark; }
  void ClearReadAhead() noexcept { m_readAhead = ReadAheadMark{}; }
  // The innermost open savepoint known to hold what it needs to undo this
  // page (its serial; 0 for none), so later changes skip the look-up.
  std::uint64_t SavepointSerial() const noexcept { return m_savepointSerial; }
  void SetSavepointSerial(std::uint64_t serial) noexcept { m_savepointSerial = serial; }

 private:
  friend class TVSXPageManager;
  friend class TVSXSortedPageList;

  struct Stamp {
    std::int64_t value = -1;
    bool valid = false;
  };

  void CheckHeader() const;
  void BeforeChange(std::int64_t usedBytes = kWholePage);
  static constexpr std::int64_t kWholePage = INT64_MAX;

  TVSXPageManager* m_manager;
  std::int32_t m_pageNo = -1;
  EngineBuffer m_owned;
  std::byte* m_buffer = nullptr;  // m_owned.data() or a lent buffer
  bool m_ownsBuffer = true;
  bool m_modified = false;
  std::int32_t m_useCount = 0;
  std::int32_t m_readPins = 0;
  TVSXSortedPageList* m_list = nullptr;
  std::int32_t m_sessionID = -1;
  bool m_readFromDisk = false;
  bool m_mayEncipher = true;
  std::uint64_t m_savepointSerial = 0;
  ReadAheadMark m_readAhead;
  std::vector<Stamp> m_sessionStamps;  // index SessionID + 2
  // The page's neighbours in its list's use order (sorted_page_list.h): a
  // page sits in one list at a time, so one pair of links serves, and moving
  // a page to the most recent end allocates nothing.
  TVSXPage* m_usePrev = nullptr;
  TVSXPage* m_useNext = nullptr;
};

}  // namespace vsx
