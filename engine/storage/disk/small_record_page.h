// engine/storage/disk/small_record_page.h
// TVSXSmallRecordPage: the rows of one table held in one TableRecord page
// (page type 10), several fixed-size rows per page.
//
// Data area (after the 40-byte page header), little-endian:
//   offset 0                 size B = (RecordsPerPage + 7) / 8
//                            slot bitmap: bit S (bit S mod 8 of byte S / 8,
//                            least significant first) set = slot S holds a row
//   offset B + S * RecordSize  size RecordSize  the stored-form row of slot S
//                            (record_forms.h), S = 0 .. RecordsPerPage - 1
// The rest of the data area is unused; a freed slot's bytes stay as they
// were. The header's owner field (offset 22) names the table; the record
// manager writes it when it adds the page.
//
// RecordsPerPage = trunc((PageDataSize - 1) / (RecordSize + 0.125)): each row
// costs its bytes and one bitmap bit, one byte is kept for rounding the
// bitmap up (record size 100 on 4056 data bytes: 40 rows, a 5-byte bitmap).
//
// Contract
//  * The page is borrowed, pinned by the caller for the wrapper's life.
//  * Only slots below RecordsPerPage exist: bitmap bits past them (damage)
//    are never read as rows, and a TVSXRecordID naming such a slot names no
//    row. So no call reads or writes outside the data area, whatever bytes
//    the page holds.
//  * Changes mark the page modified.
// Errors: 20140 "Invalid number of records on page" (data area too small for
//  the geometry, at construction); 20141 "Cannot add record to page. Page is
//  full"; 20143 "Record not found. PageNo=%d, PageRecordCount=%d" and 20144
//  "Record not found" (no first / last row); 20146 "Record not found"
//  (GetRecordByNumber past the rows).
// Threads: under the table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/storage/file/page.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXSmallRecordPage {
 public:
  TVSXSmallRecordPage(TVSXPage& page, std::int32_t recordSize, std::int32_t recordsPerPage);

  // Rows of recordSize bytes a data area of pageDataSize bytes holds (0: none fits).
  static std::int32_t RecordsPerPage(std::int32_t pageDataSize, std::int32_t recordSize) noexcept;
  static constexpr std::int32_t BitmapSize(std::int32_t recordsPerPage) noexcept { return (recordsPerPage + 7) / 8; }

  void AddRecord(const std::byte* row, TVSXRecordID& recordID);
  bool UpdateRecord(const std::byte* row, const TVSXRecordID& recordID);
  bool DeleteRecord(const TVSXRecordID& recordID);
  bool ReadRecord(const TVSXRecordID& recordID, std::byte* row) const;

  void GetFirstRecord(TVSXRecordID& recordID) const;
  void GetLastRecord(TVSXRecordID& recordID) const;
  // The nearest used slot after / before recordID's slot on this page.
  bool GetNextRecord(TVSXRecordID& recordID) const;
  bool GetPriorRecord(TVSXRecordID& recordID) const;
  // The slot of the n-th used slot (0-based, slot order).
  void GetRecordByNumber(std::int32_t n, TVSXRecordID& recordID) const;

  std::int32_t GetRecordCount() const noexcept;
  // Used slots below recordID's slot.
  std::int32_t CountRecordsBefore(const TVSXRecordID& recordID) const noexcept;
  bool IsSlotUsed(std::int32_t slot) const noexcept;

  TVSXPage& Page() const noexcept { return m_page; }

 private:
  // The page's data for a change: an open savepoint keeps the bitmap and the
  // slots up to the last used one (UsedDataBytes), all a reader looks at.
  std::byte* ChangeData();
  std::int64_t UsedDataBytes() const noexcept;
  void SetSlotUsed(std::int32_t slot, bool used);
  const std::byte* SlotBytes(std::int32_t slot) const noexcept;
  // The slot's bytes for a change (TVSXPage::ChangeData).
  std::byte* ChangeSlotBytes(std::int32_t slot);
  bool Names(const TVSXRecordID& recordID) const noexcept;
  TVSXRecordID IdOf(std::int32_t slot) const noexcept;

  TVSXPage& m_page;
  const std::byte* m_data;  // read only: changes go through the page
  std::int32_t m_recordSize;
  std::int32_t m_recordsPerPage;
  std::int32_t m_bitmapSize;
};

}  // namespace vsx
