// engine/storage/table/record_bitmap.h
// TVSXRecordBitmap: a cursor's cache of the rows that pass its restrictions
// (filter, range, record filter, distinct key), so that record counts,
// record numbers and repeated moves need no new scan.
//
//  * A bit per row position: the table data numbers its rows into bits
//    (TVSXTableData::RecordIDToBitNo / BitNoToRecordID).
//  * Complete: the set bits are exactly the passing rows. IndexMode: the bits
//    are numbered by key-path position in an index instead.
//  * Stamp: the table's change stamp when the bitmap was reset (-1 at
//    creation); the bitmap is stale when the stamp differs from the table's
//    (change_count.h).
//  * Include / Exclude grow the bits to reach a row; in index mode they
//    clear the bitmap instead (the row's index position is not known here).
// Errors: a missing table data raises 10425 "Nil pointer occured"; bit
//  numbers beyond the bit store's reach raise 10394 / 10395 (bits_array.h).
// Threads: one cursor's, under its table's database lock.
#pragma once

#include <cstdint>

#include "engine/storage/btree/bits_array.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXTableData;

class TVSXRecordBitmap {
 public:
  explicit TVSXRecordBitmap(TVSXTableData* tableData);

  // Not complete, no bits.
  void Clear();
  void SetSize(std::int64_t bitCount);
  std::int64_t Size() const noexcept { return m_bits.BitCount(); }
  std::int64_t Count() const noexcept { return m_bits.SetBitCount(); }
  bool IsStale() const;
  void SetAll() noexcept { m_bits.SetAllBits(); }

  void Include(const TVSXRecordID& recordID);
  void Exclude(const TVSXRecordID& recordID);
  bool IsIncluded(const TVSXRecordID& recordID) const;

  TVSXTableData& TableData() const noexcept { return *m_tableData; }
  TVSXBitsArray& Bits() noexcept { return m_bits; }

  bool Complete = false;
  bool IndexMode = false;
  std::int64_t Stamp = -1;

 private:
  void SetRow(const TVSXRecordID& recordID, bool value);

  TVSXTableData* m_tableData;
  TVSXBitsArray m_bits;
};

}  // namespace vsx
