#include "engine/storage/disk/small_blob_page.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/disk/stored_page_checks.h"

namespace vsx {
namespace {

constexpr std::int32_t kHeaderSize = TVSXStoredBlobHeader::kSize;

}  // namespace

TVSXSmallBlobPage::TVSXSmallBlobPage(TVSXPage& page)
    : m_page(page), m_data(page.GetData()), m_dataSize(page.GetDataSize()) {
  CheckPinnedPageType(page, TVSXPageType::TableBlob);
  Validate();
}

void TVSXSmallBlobPage::Validate() {
  auto damaged = [&](std::int32_t entry, std::int64_t offset) {
    throw EVSXException::CreateFmt(20289, "Damaged BLOB page. PageNo=%d, Entry=%d, Offset=%d",
                                   {m_page.PageNo(), entry, static_cast<long long>(offset)});
  };
  if (m_dataSize < kSmallBlobCountSize) damaged(-1, 0);
  const std::int32_t count = codec::LoadU16LE(m_data);
  std::int64_t offset = kSmallBlobCountSize;
  m_offsets.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    if (offset + kHeaderSize > m_dataSize) damaged(i, offset);
    const TVSXStoredBlobHeader header = EntryHeaderAt(static_cast<std::int32_t>(offset));
    if (header.StoredLength < 0 || header.StoredLength > m_dataSize - offset - kHeaderSize) damaged(i, offset);
    m_offsets.push_back(static_cast<std::int32_t>(offset));
    m_ids.push_back(header.BlobID);
    offset += kHeaderSize + header.StoredLength;
  }
  std::vector<std::int16_t> sorted = m_ids;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) damaged(count, offset);
  m_end = static_cast<std::int32_t>(offset);
}

TVSXStoredBlobHeader TVSXSmallBlobPage::EntryHeaderAt(std::int32_t offset) const noexcept {
  return TVSXStoredBlobHeader::Load(std::span<const std::byte, kHeaderSize>(m_data + offset, kHeaderSize));
}

TVSXStoredBlobHeader TVSXSmallBlobPage::EntryHeader(std::int32_t n) const {
  return EntryHeaderAt(GetEntry(n));
}

std::int32_t TVSXSmallBlobPage::Find(std::int16_t blobID) const noexcept {
  const auto it = std::find(m_ids.begin(), m_ids.end(), blobID);
  return it == m_ids.end() ? -1 : static_cast<std::int32_t>(it - m_ids.begin());
}

void TVSXSmallBlobPage::StoreEntryCount() {
  codec::StoreU16LE(m_page.ChangeData(), static_cast<std::uint16_t>(m_offsets.size()));
}

std::uint16_t TVSXSmallBlobPage::NewBlobID() const {
  std::vector<std::uint16_t> taken(m_ids.size());
  for (std::size_t i = 0; i < m_ids.size(); ++i) taken[i] = static_cast<std::uint16_t>(m_ids[i]);
  std::sort(taken.begin(), taken.end());
  std::uint32_t candidate = static_cast<std::uint32_t>(m_ids.size());
  while (candidate != 0xFFFF && std::binary_search(taken.begin(), taken.end(), candidate))
    candidate = candidate == 0xFFFE ? 0 : candidate + 1;
  if (candidate == 0xFFFF) throw EVSXException(20172, "Invalid blob field ID");
  return static_cast<std::uint16_t>(candidate);
}

void TVSXSmallBlobPage::AddBlob(const TVSXBlobCacheEntry& entry, TVSXBlobRef& blobRef) {
  const std::int64_t needed = kHeaderSize + entry.StoredLength();
  if (needed > RoomLeft()) throw std::logic_error("TVSXSmallBlobPage: the entry does not fit the page");
  const auto id = static_cast<std::int16_t>(NewBlobID());
  const TVSXStoredBlobHeader header{id, entry.BlockCount, entry.StoredLength(), entry.LogicalSize};
  std::byte* data = m_page.ChangeData();
  header.Store(std::span<std::byte, kHeaderSize>(data + m_end, kHeaderSize));
  if (entry.StoredLength() > 0)
    std::memcpy(data + m_end + kHeaderSize, entry.Data(), static_cast<std::size_t>(entry.StoredLength()));
  m_offsets.push_back(m_end);
  m_ids.push_back(id);
  m_end += static_cast<std::int32_t>(needed);
  StoreEntryCount();
  m_page.SetModified(true);
  blobRef = {m_page.PageNo(), id};
}

void TVSXSmallBlobPage::DeleteBlob(const TVSXBlobRef& blobRef, std::int32_t& freedBytes) {
  const std::int32_t n = Find(blobRef.BlobID);
  if (n < 0) throw EVSXException(20171, "Cannot find blob field");
  const std::int32_t at = m_offsets[static_cast<std::size_t>(n)];
  const std::int32_t size = kHeaderSize + static_cast<std::int32_t>(EntryHeaderAt(at).StoredLength);
  std::byte* data = m_page.ChangeData();
  std::memmove(data + at, data + at + size, static_cast<std::size_t>(m_end - at - size));
  // The freed bytes keep nothing of the deleted value.
  std::memset(data + m_end - size, 0, static_cast<std::size_t>(size));
  m_offsets.erase(m_offsets.begin() + n);
  m_ids.erase(m_ids.begin() + n);
  for (std::size_t i = static_cast<std::size_t>(n); i < m_offsets.size(); ++i) m_offsets[i] -= size;
  m_end -= size;
  StoreEntryCount();
  m_page.SetModified(true);
  freedBytes = size;
}

bool TVSXSmallBlobPage::ReadBlob(TVSXBlobCacheEntry& entry, const TVSXBlobRef& blobRef) const {
  const std::int32_t n = Find(blobRef.BlobID);
  if (n < 0) return false;
  const std::int32_t at = m_offsets[static_cast<std::size_t>(n)];
  const TVSXStoredBlobHeader header = EntryHeaderAt(at);
  entry.SetBytes(m_data + at + kHeaderSize, header.StoredLength);
  entry.BlockCount = header.BlockCount;
  entry.LogicalSize = header.LogicalSize;
  entry.Modified = false;
  return true;
}

}  // namespace vsx
