#include "engine/storage/table/record_bitmap.h"

#include <limits>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/record_manager.h"
#include "engine/storage/table/table_data.h"

namespace vsx {
namespace {

constexpr std::int64_t kMaxBitNo = std::numeric_limits<std::int32_t>::max() - 1;

std::int32_t BitIndex(std::int64_t bitNo, int code) {
  if (bitNo < 0 || bitNo > kMaxBitNo)
    throw EVSXException::CreateFmt(code, "Invalid bit no = %d, number of bits = %d", {bitNo, std::int64_t{0}});
  return static_cast<std::int32_t>(bitNo);
}

}  // namespace

TVSXRecordBitmap::TVSXRecordBitmap(TVSXTableData* tableData) : m_tableData(tableData) {
  if (!tableData) RaiseNilPointer(10425);
}

void TVSXRecordBitmap::Clear() {
  m_bits.SetSize(0);
  Complete = false;
}

void TVSXRecordBitmap::SetSize(std::int64_t bitCount) {
  m_bits.SetSize(BitIndex(bitCount, 10395));
}

bool TVSXRecordBitmap::IsStale() const {
  const TVSXBaseRecordManager* records = m_tableData->RecordManager();
  return !records || Stamp != records->ChangeStamp();
}

void TVSXRecordBitmap::SetBitNo(std::int64_t bitNo, bool value) {
  const std::int32_t bit = BitIndex(bitNo, 10395);
  if (bit >= m_bits.BitCount()) {
    if (!value) return;  // a bit beyond the store is clear already
    m_bits.SetSize(bit + 1);
  }
  m_bits.SetBit(bit, value);
}

bool TVSXRecordBitmap::IsBitNoSet(std::int64_t bitNo) const {
  return bitNo >= 0 && bitNo < m_bits.BitCount() && m_bits.GetBit(static_cast<std::int32_t>(bitNo));
}

std::int64_t TVSXRecordBitmap::BitNoOfPath(std::int32_t indexID, const TVSXKeyPath& path) const {
  return m_tableData->IndexPositionOfPath(indexID, path);
}

void TVSXRecordBitmap::Include(const TVSXRecordID& recordID) {
  if (IndexMode) {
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
  if (bitNo < 0 || bitNo >= m_bits.BitCount()) return -1;
  if (bitNo == 0) return 1;
  return std::int64_t{m_bits.OrdinalAmongSetBits(static_cast<std::int32_t>(bitNo - 1))} + 2;
}

std::int64_t TVSXRecordBitmap::GetRecNoOfRecord(const TVSXRecordID& recordID) const {
  return RecNoOfBitNo(m_tableData->RecordIDToBitNo(recordID));
}

std::int64_t TVSXRecordBitmap::GetRecNoByPath(std::int32_t indexID, const TVSXKeyPath& path) const {
  return RecNoOfBitNo(BitNoOfPath(indexID, path));
}

std::int32_t TVSXRecordBitmap::BitOfRecNo(std::int64_t recNo) const {
  // Out of range, the bit store names the ordinal asked for.
  const std::int64_t ordinal = recNo - 1;
  const bool fits = ordinal >= 0 && ordinal <= std::numeric_limits<std::int32_t>::max();
  return m_bits.NthSetBitIndex(fits ? static_cast<std::int32_t>(ordinal) : -1);
}

void TVSXRecordBitmap::GetRecordIDByRecNo(TVSXRecordID& recordID, std::int64_t recNo) const {
  m_tableData->BitNoToRecordID(recordID, BitOfRecNo(recNo));
}

void TVSXRecordBitmap::GetPathByRecNo(std::int32_t indexID, TVSXKeyPath& path, std::int64_t recNo) const {
  m_tableData->PathOfIndexPosition(indexID, path, BitOfRecNo(recNo));
}

bool TVSXRecordBitmap::NextSetBit(bool fromStart, bool forward, std::int64_t fromBitNo, std::int32_t& bit) const {
  if (fromStart) return m_bits.FindNextSetBit(true, forward, bit, 0);
  if (fromBitNo >= m_bits.BitCount()) return !forward && m_bits.FindNextSetBit(true, false, bit, 0);
  if (fromBitNo < 0) return forward && m_bits.FindNextSetBit(true, true, bit, 0);
  return m_bits.FindNextSetBit(false, forward, bit, static_cast<std::int32_t>(fromBitNo));
}

bool TVSXRecordBitmap::FindNext(bool fromStart, bool forward, TVSXRecordID& recordID,
                                const TVSXRecordID& from) const {
  std::int32_t bit = 0;
  const std::int64_t fromBitNo = fromStart ? 0 : m_tableData->RecordIDToBitNo(from);
  if (!NextSetBit(fromStart, forward, fromBitNo, bit)) return false;
  m_tableData->BitNoToRecordID(recordID, bit);
  return true;
}

bool TVSXRecordBitmap::FindNextPath(bool fromStart, bool forward, std::int32_t indexID, TVSXKeyPath& path,
                                    const TVSXKeyPath& from) const {
  std::int32_t bit = 0;
  const std::int64_t fromBitNo = fromStart ? 0 : BitNoOfPath(indexID, from);
  if (!NextSetBit(fromStart, forward, fromBitNo, bit)) return false;
  m_tableData->PathOfIndexPosition(indexID, path, bit);
  return true;
}

}  // namespace vsx
