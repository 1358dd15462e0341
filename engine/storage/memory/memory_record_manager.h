// engine/storage/memory/memory_record_manager.h
// TVSXMemoryRecordManager: the rows of a table of the in-memory database, one
// array of memory-form records (record_forms.h) with a bitmap of deleted
// rows. Nothing of it reaches a file; a change takes effect at once.
//
// Layout
//   Records  Capacity x RecordSize bytes of engine memory: row n at
//            n x RecordSize, exactly as a record buffer holds it.
//   Deleted  (Capacity + 7) div 8 bytes: bit n (bit n mod 8 of byte n div 8)
//            set = row n deleted. Bits above MaxRecNo mean nothing.
// A row's TVSXRecordID is {PageNo = row number, SlotNo = 0}.
//
// Invariants (CheckInvariants(), engine/storage/base/invariants.h; a debug
// build checks the bounds and the changed row after every change)
//  1. With rows, MinRecNo and MaxRecNo are the lowest and highest live row;
//     without, both are 0.
//  2. The live rows are the rows of MinRecNo..MaxRecNo whose Deleted bit is
//     clear; there are RecordCount of them.
//  3. While NoGaps is set (until the first delete) the live rows are exactly
//     0 .. RecordCount - 1.
// Row numbers are not reused while the table has rows: an insert takes
// MaxRecNo + 1; once the table is empty the next row is 0 again. Capacity
// grows by GrowBy rows and never shrinks while the table has rows. Underneath,
// the arrays keep room for about half as many rows again as they hold
// (Reserved), so a long run of inserts copies them O(log n) times rather
// than every GrowBy rows; rows past Capacity are zero and never read.
//
// Errors: RecordSize 0 raises 10011 "Invalid record size = 0" (unless
//  DesignTimeMode). InsertRecord and UpdateRecord report any failure (no
//  memory) as false and leave everything as it was. GetRecord copies the row
//  when the request has a buffer (record_manager.h); a failed copy raises
//  10019 "Error retrieving record".
// Threads: used under its table's database lock.
#pragma once

#include <array>
#include <cstdint>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/table/record_manager.h"

namespace vsx {

class TVSXMemoryRecordManager final : public TVSXBaseRecordManager {
 public:
  // growBy below 1 grows by one row at a time.
  TVSXMemoryRecordManager(std::int32_t recordSize, std::int32_t growBy);
  ~TVSXMemoryRecordManager() override = default;

  void DeleteAllRecords(std::int32_t sessionID) override;
  bool InsertRecord(std::int32_t sessionID, const std::byte* buffer, TVSXRecordID& recordID) override;
  bool UpdateRecord(std::int32_t sessionID, const std::byte* buffer, const TVSXRecordID& recordID) override;
  bool DeleteRecord(std::int32_t sessionID, const TVSXRecordID& recordID) override;
  void GetRecord(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo) override;
  int CompareRecordIDs(const TVSXRecordID& a, const TVSXRecordID& b) const override;
  // An estimate after deletions: the row's place between MinRecNo and
  // MaxRecNo scaled to RecordCount; exact (N + 1) while NoGaps is set.
  std::int64_t GetApproxRecNo(std::int32_t sessionID, const TVSXRecordID& recordID) override;

  // The row number of the live row with Position live rows before it
  // (Position counts from 0); -1 outside 0..RecordCount. Position =
  // RecordCount gives a number above every live row.
  std::int64_t RecordNumberAt(std::int64_t position) const;
  // The 1-based physical position of live row RowNo (the live rows numbered
  // 0..RowNo); -1 when RowNo is not below Capacity.
  std::int64_t RecNoOf(std::int64_t rowNo) const;

  std::int32_t Capacity() const noexcept { return m_capacity; }
  // Rows the arrays have room for, Capacity or more.
  std::int64_t Reserved() const noexcept { return m_reserved; }
  std::int32_t MinRecNo() const noexcept { return m_minRecNo; }
  std::int32_t MaxRecNo() const noexcept { return m_maxRecNo; }
  std::int32_t GrowBy() const noexcept { return m_growBy; }
  bool NoGaps() const noexcept { return m_noGaps != 0; }
  bool IsLive(std::int64_t rowNo) const noexcept;
  // Recounts the live rows too.
  void CheckInvariants() const;

 private:
  bool IsDeleted(std::int64_t rowNo) const noexcept;
  void SetDeleted(std::int64_t rowNo, bool deleted) noexcept;
  // The nearest live row after (before) rowNo within MinRecNo..MaxRecNo; -1
  // when there is none.
  std::int64_t NextLive(std::int64_t rowNo, bool forward) const noexcept;
  bool Grow() noexcept;
  // Invariants 1 and 3, without the recount.
  void CheckBounds() const;
  void CheckRow(std::int64_t rowNo, bool live) const;
  // Makes the arrays hold rows rows (more than Reserved); false when they
  // cannot, with everything as it was.
  bool Reserve(std::int64_t rows) noexcept;
  void ReadRow(std::int64_t rowNo, TVSXNavigationInfo& navigationInfo) const;

  EngineBuffer m_records;
  EngineBuffer m_deleted;
  std::int32_t m_capacity = 0;
  std::int64_t m_reserved = 0;
  std::int32_t m_minRecNo = 0;
  std::int32_t m_maxRecNo = 0;
  std::int32_t m_growBy;
  std::uint8_t m_noGaps = 255;
  // Live rows per Deleted byte value: its number of clear bits.
  static const std::array<std::uint8_t, 256> kZeroBits;
};

}  // namespace vsx
