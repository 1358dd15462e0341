// engine/storage/table/record_key_ref.h
// TVSXRecordKeyRef: the key layout of an index over a table's rows, built
// from an index definition. The leaf reference is the row's TVSXRecordID
// (RefSize 6, set by the record index).
//
// Key layout: the index columns one after another, no gaps. A column is a
// null flag byte (1 = NULL, then the value bytes are zero) followed by
//  * a whole column: the value's MemoryDataSize bytes as the record buffer
//    holds them, or
//  * a prefix column: the first L bytes of the value (L = the column's
//    MaxIndexedSize) and 2 pad bytes, always 0.
// Only text and byte columns (CHAR, STRING, WIDECHAR, WIDESTRING, BYTES) are
// cut to a prefix; a fixed-size value (a number, a date) is always whole,
// since half an integer does not order like the integer. The full key holds
// every column whole.
//
// Comparison (CompareSearchKey), column by column up to ColumnCount: NULL
// sorts before every value (after, in a descending column); texts by the
// platform collation, case-insensitive columns ignoring case, and never past
// the bytes the column holds. CompareLengths[i] >= 0 compares only that many
// characters (a partial key, SetCompareLengths). When a prefix column
// compares equal:
//  * in node mode the comparison ends there with 0;
//  * in leaf mode with the entry's reference known, and when a value fills
//    its whole prefix (so the stored bytes may not be all of it) and the
//    comparison wanted more characters than the prefix holds, the two rows
//    are read and their full keys decide (CompareFullKeys over all columns).
//
// Borrowed: the table (must outlive the layout) and RecordBuffer, the record
// the last MakeKey read (must outlive the comparisons that use it).
// Errors: Setup: 20044 "Pointer is nil" (no table), 20045 "Pointer is nil"
//  (no field definitions), 20043 "Cannot find index field '%s'", 20295
//  "Cannot index BLOB field '%s'. ..."; 20170 "Cannot retrieve record for
//  index" when a row a comparison needs cannot be read (or there is no record
//  buffer); comparison errors of CompareValueBuffers pass through.
// Threads: one operation at a time (ColumnCount, CompareLengths and
//  RecordBuffer are its working state).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/btree/btree_key_ref.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXIndexDef;
class TVSXIndexedTable;

class TVSXRecordKeyRef final : public TVSXBTreeKeyRef {
 public:
  TVSXRecordKeyRef();

  void Setup(const TVSXIndexDef& indexDef, TVSXIndexedTable* table);
  void SetKeyColumnCount(std::int32_t count) override;

  // Fills every column of an on-page key from a memory-form record and
  // remembers the record as RecordBuffer.
  void MakeKey(const std::byte* record, std::byte* key);
  // The same into a full key; RecordBuffer is left as it is.
  void MakeFullKey(const std::byte* record, std::byte* key) const;
  void ReadFullKey(const TVSXRecordID& recordPos, std::byte* key, std::int32_t sessionID);
  // Whether two memory-form records hold the same key: every column's field
  // NULL in both, or its value bytes alike (their full keys are then equal
  // byte for byte). False says nothing: equal texts may differ past their
  // terminator.
  bool SameKeyBytes(const std::byte* recordA, const std::byte* recordB) const;
  // Enable: the length in characters of each string value of record, -1 for
  // the other columns; !Enable: -1 everywhere.
  void SetCompareLengths(const std::byte* record, bool enable);
  // Whether every field named (table numbering) is a whole column of the key,
  // so its value can be read back from an on-page key.
  bool HoldsWhole(const std::vector<std::int32_t>& fieldNos) const;
  // A memory-form record from an on-page key: the key's whole columns get
  // their values, every other field is NULL (record: a memory record of the
  // table's size).
  void ReadKeyColumns(const std::byte* key, std::byte* record) const;

  int CompareSearchKey(const std::byte* key1, const std::byte* key2, const std::byte* ref2,
                       const std::byte* record1Ref, std::int32_t sessionID, bool leafMode) override;
  int CompareFullKeys(const std::byte* key1, const std::byte* key2) override;
  // The order of two leaf entries made from rows in memory (on-page key,
  // full key, reference): the order CompareSearchKey in leaf mode and then
  // the references give them, a prefix tie settled by the two full keys
  // instead of by reading the rows (full keys may be null for a layout
  // without prefix columns).
  int CompareEntries(const std::byte* key1, const std::byte* full1, const std::byte* ref1, const std::byte* key2,
                     const std::byte* full2, const std::byte* ref2);

  // Sort words for a bulk build (TVSXEntrySorter's key words): how many
  // words MakeSortWords writes for this layout, 0 where none serve. They
  // serve when the first column is a text ordered by the collation (a whole
  // column, or an 8-bit prefix column), every column takes part and no
  // partial key is set; they hold the NULL flag and the base letters of the
  // column's first characters (inverted for a descending column), so that
  // two entries whose words differ are ordered by them as CompareEntries
  // orders them.
  std::size_t SortWordCount() const;
  void MakeSortWords(const std::byte* key, std::byte* words) const;

  TVSXIndexedTable* Table() const noexcept { return m_table; }
  const std::byte* RecordBuffer() const noexcept { return m_recordBuffer; }
  void SetRecordBuffer(const std::byte* record) noexcept { m_recordBuffer = record; }
  const std::vector<std::int32_t>& CompareLengths() const noexcept { return m_compareLengths; }

 private:
  int CompareColumn(std::int32_t index, const std::byte* value1, bool null1, const std::byte* value2, bool null2,
                    std::int32_t valueBytes) const;
  // Whether equal prefixes of column index still leave the values undecided.
  bool PrefixUndecided(std::int32_t index, const std::byte* value1, const std::byte* value2) const;
  // The on-page comparison: with settle, a prefix tie of values that may
  // go on past their prefix sets undecided and gives 0.
  int CompareKeyColumns(const std::byte* key1, const std::byte* key2, bool leafMode, bool settle,
                        bool& undecided) const;
  int CompareRows(const std::byte* record1Ref, const std::byte* ref2, std::int32_t sessionID);

  TVSXIndexedTable* m_table = nullptr;
  const std::byte* m_recordBuffer = nullptr;
  std::vector<std::int32_t> m_compareLengths;
  // Per column, how its values are ordered (record_key_ref.cpp's TValueOrder).
  std::vector<std::uint8_t> m_valueOrders;
  // Per field of the table (its number), 1 when a whole column of the key
  // holds it (HoldsWhole's answer, made once at Setup).
  std::vector<std::uint8_t> m_wholeFields;
  // Every column orders by a fixed-size value.
  bool m_fixedKey = false;
};

}  // namespace vsx
