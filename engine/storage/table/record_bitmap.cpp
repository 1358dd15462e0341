/*
 * Translates a row or a key path into a bit number through the table data, then answers
 * membership, record number and step requests from a sparse bit set. Row and path methods share
 * the same private bit helpers and differ only in that translation. Only Include and Exclude look
 * at IndexMode, so the caller must use the methods that match the numbering in force. Complete is
 * only ever reset here; setting it, like setting the stamp, is left to the caller.
 */
#include "engine/storage/table/record_bitmap.h"

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/record_manager.h"
#include "engine/storage/table/table_data.h"

namespace vsx {
namespace {

[[noreturn]] void RaiseInvalidBit(int code, std::int64_t bitNo, std::int64_t bitCount) {
  throw EVSXException::CreateFmt(code, "Invalid bit no = %d, number of bits = %d", {bitNo, bitCount});
}

}  // namespace

TVSXRecordBitmap::TVSXRecordBitmap(TVSXTableData* tableData) : m_tableData(tableData) {
  if (!tableData) RaiseNilPointer(10425);
}

// IndexMode, IndexID and Stamp keep their values, so the numbering stays as chosen and a refill
// does not by itself make a stale bitmap current.
void TVSXRecordBitmap::Clear() {
  m_bits.Clear();
  m_size = 0;
  Complete = false;
}

void TVSXRecordBitmap::SetSize(std::int64_t bitCount) {
  if (bitCount < 0 || bitCount > TVSXSparseBitSet::kMaxBit) RaiseInvalidBit(10395, bitCount, m_size);
  // Bits above the new size must go now: Count and Next do not look at m_size, and a later growth
  // would bring them back into view.
  if (bitCount < m_size) m_bits.ClearFrom(bitCount);
  m_size = bitCount;
}

void TVSXRecordBitmap::SetAll() {
  // An empty bitmap has no last bit; the range would run from 0 to -1.
  if (m_size > 0) m_bits.SetRange(0, m_size - 1);
}

bool TVSXRecordBitmap::IsStale() const {
  const TVSXBaseRecordManager* records = m_tableData->RecordManager();
  // Without a record manager there is no stamp to compare, so the bitmap counts as stale.
  return !records || Stamp != records->ChangeStamp();
}

void TVSXRecordBitmap::SetBitNo(std::int64_t bitNo, bool value) {
  if (bitNo < 0 || bitNo > TVSXSparseBitSet::kMaxBit) RaiseInvalidBit(10395, bitNo, m_size);
  if (bitNo >= m_size) {
    if (!value) return;  // a bit beyond the size is clear already
    // Setting bit 9 at size 4 makes the size 10, and bits 4 to 8 read as clear.
    m_size = bitNo + 1;
  }
  m_bits.Set(bitNo, value);
}

bool TVSXRecordBitmap::IsBitNoSet(std::int64_t bitNo) const {
  return bitNo >= 0 && bitNo < m_size && m_bits.Get(bitNo);
}

std::int64_t TVSXRecordBitmap::BitNoOfPath(std::int32_t indexID, const TVSXKeyPath& path) const {
  return m_tableData->IndexPositionOfPath(indexID, path);
}

void TVSXRecordBitmap::Include(const TVSXRecordID& recordID) {
  if (IndexMode) {
    // This drops Complete too, so the emptied set is not taken for a full answer.
    Clear();
    return;
  }
  SetBitNo(m_tableData->RecordIDToBitNo(recordID), true);
}

void TVSXRecordBitmap::Exclude(const TVSXRecordID& recordID) {
  if (IndexMode) {
    Clear();
    return;
  }
  SetBitNo(m_tableData->RecordIDToBitNo(recordID), false);
}

bool TVSXRecordBitmap::IsIncluded(const TVSXRecordID& recordID) const {
  return IsBitNoSet(m_tableData->RecordIDToBitNo(recordID));
}

void TVSXRecordBitmap::IncludePath(std::int32_t indexID, const TVSXKeyPath& path) {
  SetBitNo(BitNoOfPath(indexID, path), true);
}

void TVSXRecordBitmap::ExcludePath(std::int32_t indexID, const TVSXKeyPath& path) {
  SetBitNo(BitNoOfPath(indexID, path), false);
}

bool TVSXRecordBitmap::IsPathSet(std::int32_t indexID, const TVSXKeyPath& path) const {
  return IsBitNoSet(BitNoOfPath(indexID, path));
}

std::int64_t TVSXRecordBitmap::RecNoOfBitNo(std::int64_t bitNo) const {
  if (bitNo < 0 || bitNo >= m_size) return -1;
  // With bits 2, 5 and 9 set, bit 5 gives 2. The bit need not be set itself: bit 6 gives 3.
  return m_bits.Rank(bitNo) + 1;
}

std::int64_t TVSXRecordBitmap::GetRecNoOfRecord(const TVSXRecordID& recordID) const {
  return RecNoOfBitNo(m_tableData->RecordIDToBitNo(recordID));
}

std::int64_t TVSXRecordBitmap::GetRecNoByPath(std::int32_t indexID, const TVSXKeyPath& path) const {
  return RecNoOfBitNo(BitNoOfPath(indexID, path));
}

std::int64_t TVSXRecordBitmap::BitOfRecNo(std::int64_t recNo) const {
  // Select counts from 0: with bits 2, 5 and 9 set, record number 2 asks for Select(1) and gets
  // bit 5. The error reports this zero-based number and the count of set bits, not the size.
  const std::int64_t bit = m_bits.Select(recNo - 1);
  if (bit < 0) RaiseInvalidBit(10428, recNo - 1, m_bits.Count());
  return bit;
}

void TVSXRecordBitmap::GetRecordIDByRecNo(TVSXRecordID& recordID, std::int64_t recNo) const {
  m_tableData->BitNoToRecordID(recordID, BitOfRecNo(recNo));
}

void TVSXRecordBitmap::GetPathByRecNo(std::int32_t indexID, TVSXKeyPath& path, std::int64_t recNo) const {
  m_tableData->PathOfIndexPosition(indexID, path, BitOfRecNo(recNo));
}

bool TVSXRecordBitmap::NextSetBit(bool fromStart, bool forward, std::int64_t fromBitNo, std::int64_t& bit) const {
  // Next looks strictly beyond the given bit, so a search from an end begins one place outside the
  // range; otherwise bit 0 or the highest bit would be skipped.
  if (fromStart) fromBitNo = forward ? -1 : TVSXSparseBitSet::kMaxBit + 1;
  return m_bits.Next(fromBitNo, forward, bit);
}

bool TVSXRecordBitmap::FindNext(bool fromStart, bool forward, TVSXRecordID& recordID,
                                const TVSXRecordID& from) const {
  std::int64_t bit = 0;
  // From is not translated when starting at an end, so it need not hold a valid position then;
  // NextSetBit replaces the 0.
  const std::int64_t fromBitNo = fromStart ? 0 : m_tableData->RecordIDToBitNo(from);
  if (!NextSetBit(fromStart, forward, fromBitNo, bit)) return false;
  m_tableData->BitNoToRecordID(recordID, bit);
  return true;
}

bool TVSXRecordBitmap::FindNextPath(bool fromStart, bool forward, std::int32_t indexID, TVSXKeyPath& path,
                                    const TVSXKeyPath& from) const {
  std::int64_t bit = 0;
  const std::int64_t fromBitNo = fromStart ? 0 : BitNoOfPath(indexID, from);
  // When no bit is found, path keeps its old value.
  if (!NextSetBit(fromStart, forward, fromBitNo, bit)) return false;
  m_tableData->PathOfIndexPosition(indexID, path, bit);
  return true;
}

}  // namespace vsx
