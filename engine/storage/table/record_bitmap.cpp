#include "engine/storage/table/record_bitmap.h"

#include <limits>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/record_manager.h"
#include "engine/storage/table/table_data.h"

namespace vsx {
namespace {

std::int32_t BitIndex(std::int64_t bitNo, int code) {
  if (bitNo < 0 || bitNo > std::numeric_limits<std::int32_t>::max() - 1)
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

void TVSXRecordBitmap::SetRow(const TVSXRecordID& recordID, bool value) {
  if (IndexMode) {
    Clear();
    return;
  }
  const std::int32_t bit = BitIndex(m_tableData->RecordIDToBitNo(recordID), 10395);
  if (bit >= m_bits.BitCount()) {
    if (!value) return;  // a bit beyond the store is clear already
    m_bits.SetSize(bit + 1);
  }
  m_bits.SetBit(bit, value);
}

void TVSXRecordBitmap::Include(const TVSXRecordID& recordID) {
  SetRow(recordID, true);
}

void TVSXRecordBitmap::Exclude(const TVSXRecordID& recordID) {
  SetRow(recordID, false);
}

bool TVSXRecordBitmap::IsIncluded(const TVSXRecordID& recordID) const {
  const std::int64_t bit = m_tableData->RecordIDToBitNo(recordID);
  return bit >= 0 && bit < m_bits.BitCount() && m_bits.GetBit(static_cast<std::int32_t>(bit));
}

}  // namespace vsx
