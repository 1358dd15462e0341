#include "engine/storage/file/system_directory.h"

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {

void TVSXSystemDirectory::Create() {
  const std::int32_t startPage = m_file.Create(kEngineSessionID);
  if (startPage != kSystemDirectoryPage) {
    throw EVSXException::CreateFmt(
        30392, "Error Creating SystemDirectory. SystemDirectoryPageNo=%d. Real PageNo=%d.",
        {startPage, kSystemDirectoryPage});
  }
  m_entries.clear();
}

void TVSXSystemDirectory::Load() {
  m_file.Open(kSystemDirectoryPage);
  const std::int32_t size = m_file.GetUncompressedSize(kEngineSessionID);
  const std::size_t count = size > 0 ? static_cast<std::size_t>(size) / kSystemDirectoryEntrySize : 0;
  std::vector<std::byte> bytes(count * kSystemDirectoryEntrySize);
  if (!bytes.empty()) m_file.ReadFile(kEngineSessionID, bytes, true);
  std::vector<TVSXSystemDirectoryEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::byte* at = bytes.data() + i * kSystemDirectoryEntrySize;
    entries.push_back({static_cast<std::uint8_t>(at[0]), codec::LoadI32LE(at + 1)});
  }
  m_entries = std::move(entries);
}

void TVSXSystemDirectory::Save() {
  std::vector<std::byte> bytes(m_entries.size() * kSystemDirectoryEntrySize);
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    std::byte* at = bytes.data() + i * kSystemDirectoryEntrySize;
    at[0] = static_cast<std::byte>(m_entries[i].Kind);
    codec::StoreI32LE(at + 1, m_entries[i].StartPage);
  }
  m_file.WriteFile(kEngineSessionID, bytes, 0, 0);
}

void TVSXSystemDirectory::Add(std::uint8_t kind, std::int32_t startPage) {
  m_entries.push_back({kind, startPage});
}

std::int32_t TVSXSystemDirectory::Find(std::uint8_t kind) const {
  for (const auto& entry : m_entries) {
    if (entry.Kind == kind) return entry.StartPage;
  }
  return -1;
}

}  // namespace vsx
