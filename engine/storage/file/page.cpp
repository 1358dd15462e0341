#include "engine/storage/file/page.h"

#include <cstring>
#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/page_manager.h"
#include "engine/storage/file/page_savepoint.h"

namespace vsx {

TVSXPage::TVSXPage(TVSXPageManager& manager) : m_manager(&manager) {}

void TVSXPage::BeforeChange(std::int64_t usedBytes) {
  // Pages outside the cache's lists (being read, added or detached) are
  // nobody's undo business.
  if (m_list && m_manager->SavepointsOpen()) NoteSavepointChange(*m_manager, *this, usedBytes);
}

std::byte* TVSXPage::ChangeBuffer() {
  BeforeChange();
  return m_buffer;
}

std::byte* TVSXPage::ChangeData() {
  BeforeChange();
  return m_buffer ? m_buffer + GetHeaderSize() : nullptr;
}

std::byte* TVSXPage::ChangeBuffer(std::int64_t usedBytes) {
  BeforeChange(usedBytes);
  return m_buffer;
}

std::byte* TVSXPage::ChangeData(std::int64_t usedDataBytes) {
  const std::int32_t header = GetHeaderSize();
  BeforeChange(usedDataBytes >= kWholePage - header ? kWholePage : header + usedDataBytes);
  return m_buffer ? m_buffer + header : nullptr;
}

void TVSXPage::AllocateBuffer() {
  BeforeChange();
  FreeBuffer();
  m_owned = EngineBuffer(m_manager->PageSize(), /*zeroed=*/true);
  m_buffer = m_owned.data();
  m_ownsBuffer = true;
  InitHeader();
}

bool TVSXPage::ResetForReuse() noexcept {
  if (!m_ownsBuffer || !m_buffer || Pinned() || m_list != nullptr) return false;
  try {
    if (m_owned.size() != GetPageSize()) return false;
  } catch (...) {
    return false;
  }
  m_pageNo = -1;
  m_modified = false;
  m_sessionID = -1;
  m_readFromDisk = false;
  m_mayEncipher = true;
  m_savepointSerial = 0;
  m_readAhead = ReadAheadMark{};
  // Stamps vouch for the bytes of the page that was here before.
  m_sessionStamps.clear();
  return true;
}

void TVSXPage::InitHeader() {
  if (!m_buffer || m_manager->PageHeaderSize() < kHeaderSize) return;
  BeforeChange();
  InitPageHeader(std::span<std::byte>(m_buffer, kPageHeaderSize));
}

void TVSXPage::FreeBuffer() {
  m_buffer = nullptr;
  m_ownsBuffer = true;
  m_owned.Reset();
}

void TVSXPage::LendBuffer(std::byte* buffer) noexcept {
  m_owned = EngineBuffer();
  m_buffer = buffer;
  m_ownsBuffer = false;
}

void TVSXPage::Resize(std::int64_t newSize) {
  if (!m_buffer) throw EVSXException(20038, "Invalid page buffer. Buffer is Nil");
  if (newSize < GetPageSize()) throw EVSXException(20039, "Invalid page modification");
  BeforeChange();
  if (m_ownsBuffer) {
    m_owned.Resize(newSize, /*zeroGrownPart=*/true);
  } else {
    EngineBuffer copy(newSize, /*zeroed=*/true);
    std::memcpy(copy.data(), m_buffer, static_cast<std::size_t>(GetPageSize()));
    m_owned = std::move(copy);
    m_ownsBuffer = true;
  }
  m_buffer = m_owned.data();
}

void TVSXPage::Refresh() {
  if (!m_manager->RefreshesFromStorage()) return;
  const std::int32_t stored = m_manager->ReadPageCounter(m_pageNo);
  // An unreadable counter proves nothing about the cached copy, so it is read
  // again as a whole rather than kept as current.
  if (stored != kInvalidCounter && stored == ChangeCounter()) return;
  if (!m_manager->ReadPage(*this))
    throw EVSXException::CreateFmt(20154, "Cannot read page. PageNo: %d", {m_pageNo});
}

const std::byte* TVSXPage::GetData() const noexcept {
  return m_buffer ? m_buffer + GetHeaderSize() : nullptr;
}
std::int32_t TVSXPage::GetDataSize() const noexcept {
  return m_manager->PageDataSize();
}
std::int32_t TVSXPage::GetPageSize() const noexcept {
  return m_manager->PageSize();
}
std::int32_t TVSXPage::GetHeaderSize() const noexcept {
  return m_manager->PageHeaderSize();
}

void TVSXPage::CheckHeader() const {
  if (!m_buffer) throw EVSXException(20038, "Invalid page buffer. Buffer is Nil");
  if (GetHeaderSize() < kHeaderSize) throw std::logic_error("TVSXPage: page has no header");
}

std::int32_t TVSXPage::ChangeCounter() const {
  CheckHeader();
  return PageChangeCounter(std::span<const std::byte>(m_buffer, kPageHeaderSize));
}

void TVSXPage::SetChangeCounter(std::int32_t value) {
  CheckHeader();
  BeforeChange();
  SetPageChangeCounter(std::span<std::byte>(m_buffer, kPageHeaderSize), value);
}

std::int16_t TVSXPage::PageType() const {
  CheckHeader();
  return vsx::PageType(std::span<const std::byte>(m_buffer, kPageHeaderSize));
}

void TVSXPage::SetPageType(std::int16_t value) {
  CheckHeader();
  BeforeChange();
  vsx::SetPageType(std::span<std::byte>(m_buffer, kPageHeaderSize), static_cast<TVSXPageType>(value));
}

bool TVSXPage::GetSessionStamp(std::int32_t sessionID, std::int64_t& stamp) const {
  const std::int64_t index = static_cast<std::int64_t>(sessionID) + 2;
  if (index < 0 || index >= static_cast<std::int64_t>(m_sessionStamps.size())) return false;
  const Stamp& s = m_sessionStamps[static_cast<std::size_t>(index)];
  stamp = s.value;
  return s.valid;
}

void TVSXPage::SetSessionStamp(std::int32_t sessionID, std::int64_t stamp) {
  const std::int64_t index = static_cast<std::int64_t>(sessionID) + 2;
  if (index < 0) throw std::out_of_range("TVSXPage: invalid session id");
  if (index >= static_cast<std::int64_t>(m_sessionStamps.size()))
    m_sessionStamps.resize(static_cast<std::size_t>(index) + 1);
  m_sessionStamps[static_cast<std::size_t>(index)] = Stamp{stamp, true};
}

}  // namespace vsx
