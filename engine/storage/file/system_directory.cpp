#include "engine/storage/file/system_directory.h"

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

using TEntryBytes = std::span<const std::byte, kSystemDirectoryEntrySize>;

TVSXSystemDirectoryEntry DecodeEntry(TEntryBytes in) noexcept {
  return {static_cast<std::uint8_t>(in[0]), codec::LoadAt<std::int32_t, 1>(in)};
}

void EncodeEntry(const TVSXSystemDirectoryEntry& entry, std::span<std::byte, kSystemDirectoryEntrySize> out) {
  out[0] = static_cast<std::byte>(entry.Kind);
  codec::StoreAt<1>(out, entry.StartPage);
}

}  // namespace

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
  for (std::size_t i = 0; i < count; ++i)
    entries.push_back(
        DecodeEntry(TEntryBytes(bytes.data() + i * kSystemDirectoryEntrySize, kSystemDirectoryEntrySize)));
  m_entries = std::move(entries);
}

void TVSXSystemDirectory::Save() {
  std::vector<std::byte> bytes(m_entries.size() * kSystemDirectoryEntrySize);
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    EncodeEntry(m_entries[i], std::span<std::byte, kSystemDirectoryEntrySize>(
                                  bytes.data() + i * kSystemDirectoryEntrySize, kSystemDirectoryEntrySize));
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
