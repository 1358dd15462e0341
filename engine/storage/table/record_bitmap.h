// engine/storage/table/record_bitmap.h
// TVSXRecordBitmap: a cursor's cache of the rows that pass its restrictions
// (filter, range, record filter, distinct key), so that record counts,
// record numbers and repeated moves need no new scan.
//
//  * A bit per row position: the table data numbers its rows into bits
//    (TVSXTableData::RecordIDToBitNo / BitNoToRecordID). Bit numbers are
//    64-bit and the bits are kept sparse (sparse_bit_set.h): memory follows
//    the rows that pass, not the size of the table or of an index's
//    position numbers. Size is the number of bit positions the bitmap
//    covers (bits at and above it are clear).
//  * Complete: the set bits are exactly the passing rows. IndexMode: the bits
//    are numbered by key-path position in an index instead
//    (TVSXTableData::IndexPositionOfPath / PathOfIndexPosition, whose
//    position numbers key_path.h defines); the *Path operations address
//    bits so.
//  * Stamp: the table's change stamp when the bitmap was reset (-1 at
//    creation); the bitmap is stale when the stamp differs from the table's
//    (change_count.h).
//  * Include / Exclude grow the bits to reach a row; in index mode they
//    clear the bitmap instead (the row's index position is not known here).
//    IncludePath grows the bits the same way; ExcludePath of a bit beyond
//    them changes nothing.
//  * Record numbers count set bits: GetRecNoOfRecord / GetRecNoByPath give
//    1 + the set bits before the row's bit (-1 when that bit lies beyond
//    the bits); GetRecordIDByRecNo / GetPathByRecNo give the RecNo-th set
//    bit (10428 "Invalid bit no = %d, number of bits = %d" when fewer are
//    set).
//  * FindNext / FindNextPath: the first set bit from the start (forward) or
//    the end (backward) when FromStart, else the nearest set bit after
//    (before) From's bit; false when there is none. Backward from a bit
//    beyond the bits finds the last set bit.
// Errors: a missing table data raises 10425 "Nil pointer occured"; a
//  negative bit number or size (a table kind's fault) raises 10395 "Invalid
//  bit no = %d, number of bits = %d".
// Threads: one cursor's, under its table's database lock.
#pragma once

#include <cstdint>

#include "engine/storage/btree/sparse_bit_set.h"
#include "engine/storage/btree/key_path.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXTableData;

class TVSXRecordBitmap {
 public:
  explicit TVSXRecordBitmap(TVSXTableData* tableData);

  // Not complete, no bits.
  void Clear();
  void SetSize(std::int64_t bitCount);
  std::int64_t Size() const noexcept { return m_size; }
  std::int64_t Count() const noexcept { return m_bits.Count(); }
  bool IsStale() const;
  void SetAll();

  void Include(const TVSXRecordID& recordID);
  void Exclude(const TVSXRecordID& recordID);
  bool IsIncluded(const TVSXRecordID& recordID) const;
  void IncludePath(std::int32_t indexID, const TVSXKeyPath& path);
  void ExcludePath(std::int32_t indexID, const TVSXKeyPath& path);
  bool IsPathSet(std::int32_t indexID, const TVSXKeyPath& path) const;

  std::int64_t GetRecNoOfRecord(const TVSXRecordID& recordID) const;
  std::int64_t GetRecNoByPath(std::int32_t indexID, const TVSXKeyPath& path) const;
  void GetRecordIDByRecNo(TVSXRecordID& recordID, std::int64_t recNo) const;
  void GetPathByRecNo(std::int32_t indexID, TVSXKeyPath& path, std::int64_t recNo) const;
  bool FindNext(bool fromStart, bool forward, TVSXRecordID& recordID, const TVSXRecordID& from) const;
  bool FindNextPath(bool fromStart, bool forward, std::int32_t indexID, TVSXKeyPath& path,
                    const TVSXKeyPath& from) const;

  TVSXTableData& TableData() const noexcept { return *m_tableData; }
  const TVSXSparseBitSet& Bits() const noexcept { return m_bits; }

  bool Complete = false;
  bool IndexMode = false;
  // The index whose order the bits follow in index mode (-1: rows).
  std::int32_t IndexID = -1;
  std::int64_t Stamp = -1;

 private:
  void SetBitNo(std::int64_t bitNo, bool value);
  bool IsBitNoSet(std::int64_t bitNo) const;
  std::int64_t RecNoOfBitNo(std::int64_t bitNo) const;
  std::int64_t BitOfRecNo(std::int64_t recNo) const;
  bool NextSetBit(bool fromStart, bool forward, std::int64_t fromBitNo, std::int64_t& bit) const;
  std::int64_t BitNoOfPath(std::int32_t indexID, const TVSXKeyPath& path) const;

  TVSXTableData* m_tableData;
  TVSXSparseBitSet m_bits;
  std::int64_t m_size = 0;
};

}  // namespace vsx
