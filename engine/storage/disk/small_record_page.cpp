#include "engine/storage/disk/small_record_page.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/storage/base/engine_error.h"

namespace vsx {

TVSXSmallRecordPage::TVSXSmallRecordPage(TVSXPage& page, std::int32_t recordSize, std::int32_t recordsPerPage)
    : m_page(page),
      m_data(page.GetData()),
      m_recordSize(recordSize),
      m_recordsPerPage(recordsPerPage),
      m_bitmapSize(BitmapSize(recordsPerPage)) {
  if (!m_data || recordSize <= 0 || recordsPerPage <= 0 ||
      page.GetDataSize() < m_bitmapSize + std::int64_t{recordSize} * recordsPerPage)
    throw EVSXException(20140, "Invalid number of records on page");
}

std::int32_t TVSXSmallRecordPage::RecordsPerPage(std::int32_t pageDataSize, std::int32_t recordSize) noexcept {
  if (recordSize <= 0 || pageDataSize <= 1) return 0;
  const double rows = static_cast<double>(pageDataSize - 1) / (static_cast<double>(recordSize) + 0.125);
  return static_cast<std::int32_t>(rows);
}

bool TVSXSmallRecordPage::IsSlotUsed(std::int32_t slot) const noexcept {
  if (slot < 0 || slot >= m_recordsPerPage) return false;
  return (std::to_integer<unsigned>(m_data[slot / 8]) >> (slot % 8)) & 1u;
}

std::int64_t TVSXSmallRecordPage::UsedDataBytes() const noexcept {
  // The bitmap and the slots up to the last used one: a free slot's bytes
  // are never read.
  for (std::int32_t byte = m_bitmapSize; byte-- > 0;) {
    const unsigned bits = std::to_integer<unsigned>(m_data[byte]);
    if (bits == 0) continue;
    const std::int32_t last = byte * 8 + (std::bit_width(bits) - 1);
    return m_bitmapSize + std::int64_t{std::min(last + 1, m_recordsPerPage)} * m_recordSize;
  }
  return m_bitmapSize;
}

std::byte* TVSXSmallRecordPage::ChangeData() {
  return m_page.ChangeData(UsedDataBytes());
}

void TVSXSmallRecordPage::SetSlotUsed(std::int32_t slot, bool used) {
  std::byte* data = ChangeData();
  const std::byte mask{static_cast<unsigned char>(1u << (slot % 8))};
  if (used)
    data[slot / 8] |= mask;
  else
    data[slot / 8] &= ~mask;
}

const std::byte* TVSXSmallRecordPage::SlotBytes(std::int32_t slot) const noexcept {
  return m_data + m_bitmapSize + static_cast<std::ptrdiff_t>(slot) * m_recordSize;
}

std::byte* TVSXSmallRecordPage::ChangeSlotBytes(std::int32_t slot) {
  return ChangeData() + m_bitmapSize + static_cast<std::ptrdiff_t>(slot) * m_recordSize;
}

bool TVSXSmallRecordPage::Names(const TVSXRecordID& recordID) const noexcept {
  return IsSlotUsed(recordID.SlotNo);
}

TVSXRecordID TVSXSmallRecordPage::IdOf(std::int32_t slot) const noexcept {
  return {m_page.PageNo(), static_cast<std::uint16_t>(slot)};
}

void TVSXSmallRecordPage::AddRecord(const std::byte* row, TVSXRecordID& recordID) {
  // The first free slot, a bitmap byte at a time past full ones.
  for (std::int32_t byte = 0; byte * 8 < m_recordsPerPage; ++byte) {
    const unsigned bits = std::to_integer<unsigned>(m_data[byte]);
    if (bits == 0xFFu) continue;
    std::int32_t bit = 0;
    while ((bits >> bit) & 1u) ++bit;
    const std::int32_t slot = byte * 8 + bit;
    if (slot >= m_recordsPerPage) break;
    std::byte* data = ChangeData();
    data[byte] |= std::byte{static_cast<unsigned char>(1u << bit)};
    std::memcpy(data + m_bitmapSize + static_cast<std::ptrdiff_t>(slot) * m_recordSize, row,
                static_cast<std::size_t>(m_recordSize));
    m_page.SetModified(true);
    recordID = IdOf(slot);
    return;
  }
  throw EVSXException(20141, "Cannot add record to page. Page is full");
}

bool TVSXSmallRecordPage::UpdateRecord(const std::byte* row, const TVSXRecordID& recordID) {
  if (!Names(recordID)) return false;
  std::memcpy(ChangeSlotBytes(recordID.SlotNo), row, static_cast<std::size_t>(m_recordSize));
  m_page.SetModified(true);
  return true;
}

bool TVSXSmallRecordPage::DeleteRecord(const TVSXRecordID& recordID) {
  if (!Names(recordID)) return false;
  SetSlotUsed(recordID.SlotNo, false);
  m_page.SetModified(true);
  return true;
}

bool TVSXSmallRecordPage::ReadRecord(const TVSXRecordID& recordID, std::byte* row) const {
  if (!Names(recordID)) return false;
  std::memcpy(row, SlotBytes(recordID.SlotNo), static_cast<std::size_t>(m_recordSize));
  return true;
}

void TVSXSmallRecordPage::GetFirstRecord(TVSXRecordID& recordID) const {
  for (std::int32_t slot = 0; slot < m_recordsPerPage; ++slot) {
    if (IsSlotUsed(slot)) {
      recordID = IdOf(slot);
      return;
    }
  }
  throw EVSXException::CreateFmt(20143, "Record not found. PageNo=%d, PageRecordCount=%d",
                                 {m_page.PageNo(), GetRecordCount()});
}

void TVSXSmallRecordPage::GetLastRecord(TVSXRecordID& recordID) const {
  for (std::int32_t slot = m_recordsPerPage - 1; slot >= 0; --slot) {
    if (IsSlotUsed(slot)) {
      recordID = IdOf(slot);
      return;
    }
  }
  throw EVSXException(20144, "Record not found");
}

bool TVSXSmallRecordPage::GetNextRecord(TVSXRecordID& recordID) const {
  for (std::int32_t slot = recordID.SlotNo + 1; slot < m_recordsPerPage; ++slot) {
    if (IsSlotUsed(slot)) {
      recordID = IdOf(slot);
      return true;
    }
  }
  return false;
}

bool TVSXSmallRecordPage::GetPriorRecord(TVSXRecordID& recordID) const {
  for (std::int32_t slot = std::min<std::int32_t>(recordID.SlotNo, m_recordsPerPage) - 1; slot >= 0; --slot) {
    if (IsSlotUsed(slot)) {
      recordID = IdOf(slot);
      return true;
    }
  }
  return false;
}

void TVSXSmallRecordPage::GetRecordByNumber(std::int32_t n, TVSXRecordID& recordID) const {
  std::int32_t seen = 0;
  for (std::int32_t slot = 0; n >= 0 && slot < m_recordsPerPage; ++slot) {
    if (!IsSlotUsed(slot)) continue;
    if (seen++ == n) {
      recordID = IdOf(slot);
      return;
    }
  }
  throw EVSXException(20146, "Record not found");
}

std::int32_t TVSXSmallRecordPage::GetRecordCount() const noexcept {
  return CountRecordsBefore(IdOf(m_recordsPerPage));
}

std::int32_t TVSXSmallRecordPage::CountRecordsBefore(const TVSXRecordID& recordID) const noexcept {
  const std::int32_t end = std::min<std::int32_t>(recordID.SlotNo, m_recordsPerPage);
  std::int32_t count = 0;
  const std::int32_t wholeBytes = end / 8;
  for (std::int32_t i = 0; i < wholeBytes; ++i) count += std::popcount(std::to_integer<unsigned>(m_data[i]));
  for (std::int32_t slot = wholeBytes * 8; slot < end; ++slot) count += IsSlotUsed(slot) ? 1 : 0;
  return count;
}

}  // namespace vsx
