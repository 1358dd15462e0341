#include "engine/storage/file/table_list.h"

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "platform/collation.h"

namespace vsx {
namespace {

constexpr std::size_t kIdOffset = 256;
constexpr std::size_t kMetadataOffset = 260;
constexpr std::size_t kMostUpdatedOffset = 264;
constexpr std::size_t kLocksOffset = 268;

std::string Cut(std::string_view name) {
  return std::string(name.substr(0, kTableNameMaxLength));
}

}  // namespace

void EncodeTableListEntry(const TVSXTableListEntry& entry, std::span<std::byte, kTableListEntrySize> out) {
  std::fill(out.begin(), out.end(), std::byte{0});
  const std::string name = Cut(entry.Name);
  out[0] = static_cast<std::byte>(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) out[1 + i] = static_cast<std::byte>(name[i]);
  codec::StoreAt<kIdOffset>(out, entry.TableId);
  codec::StoreAt<kMetadataOffset>(out, entry.MetadataStart);
  codec::StoreAt<kMostUpdatedOffset>(out, entry.MostUpdatedStart);
  codec::StoreAt<kLocksOffset>(out, entry.LocksStart);
}

TVSXTableListEntry DecodeTableListEntry(std::span<const std::byte, kTableListEntrySize> in) {
  TVSXTableListEntry entry;
  const auto length = static_cast<std::size_t>(in[0]);  // at most 255: always inside the field
  entry.Name.reserve(length);
  for (std::size_t i = 0; i < length; ++i) entry.Name.push_back(static_cast<char>(in[1 + i]));
  entry.TableId = codec::LoadAt<std::int32_t, kIdOffset>(in);
  entry.MetadataStart = codec::LoadAt<std::int32_t, kMetadataOffset>(in);
  entry.MostUpdatedStart = codec::LoadAt<std::int32_t, kMostUpdatedOffset>(in);
  entry.LocksStart = codec::LoadAt<std::int32_t, kLocksOffset>(in);
  return entry;
}

std::int32_t TVSXTableListFile::Create() {
  const std::int32_t startPage = m_file.Create(kEngineSessionID);
  m_file.Close();
  return startPage;
}

void TVSXTableListFile::Open(std::int32_t startPage) {
  if (m_opened) throw EVSXException(30393, "Table list file already opened.");
  m_file.Open(startPage);
  m_opened = true;
}

void TVSXTableListFile::Close() {
  m_file.Close();
  m_opened = false;
  m_entries.clear();
}

void TVSXTableListFile::Load() {
  const std::int32_t size = m_file.GetUncompressedSize(kEngineSessionID);
  const std::size_t count = size > 0 ? static_cast<std::size_t>(size) / kTableListEntrySize : 0;
  std::vector<std::byte> bytes(count * kTableListEntrySize);
  if (!bytes.empty()) m_file.ReadFile(kEngineSessionID, bytes, true);
  std::vector<TVSXTableListEntry> entries;
  entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    entries.push_back(DecodeTableListEntry(std::span<const std::byte, kTableListEntrySize>(
        bytes.data() + i * kTableListEntrySize, kTableListEntrySize)));
  }
  m_entries = std::move(entries);
}

void TVSXTableListFile::Save() {
  std::vector<std::byte> bytes(m_entries.size() * kTableListEntrySize);
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    EncodeTableListEntry(m_entries[i], std::span<std::byte, kTableListEntrySize>(
                                           bytes.data() + i * kTableListEntrySize, kTableListEntrySize));
  }
  m_file.WriteFile(kEngineSessionID, bytes, 0, 0);
}

int TVSXTableListFile::IndexOf(std::string_view name) const {
  const std::string wanted = platform::AnsiUpperCase(Cut(name));
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (platform::AnsiUpperCase(m_entries[i].Name) == wanted) return static_cast<int>(i);
  }
  return -1;
}

bool TVSXTableListFile::Exists(std::string_view name) {
  Load();
  return IndexOf(name) >= 0;
}

void TVSXTableListFile::AddTable(std::int32_t tableId, std::string_view name, std::int32_t metadataStart,
                                 std::int32_t mostUpdatedStart, std::int32_t locksStart) {
  Load();
  if (IndexOf(name) >= 0) {
    throw EVSXException::CreateFmt(30395, "Cannot create table. Table '%s' already exists",
                                   {std::string(name)});
  }
  m_entries.push_back({Cut(name), tableId, metadataStart, mostUpdatedStart, locksStart});
  Save();
}

TVSXTableListEntry TVSXTableListFile::GetTable(std::string_view name) {
  Load();
  const int index = IndexOf(name);
  if (index < 0) throw EVSXException::CreateFmt(30396, "Table '%s' not exists.", {std::string(name)});
  return m_entries[static_cast<std::size_t>(index)];
}

void TVSXTableListFile::DeleteTable(std::string_view name) {
  Load();
  const int index = IndexOf(name);
  if (index < 0) throw EVSXException::CreateFmt(30405, "Table '%s' not exists.", {std::string(name)});
  m_entries.erase(m_entries.begin() + index);
  Save();
}

void TVSXTableListFile::RenameTable(std::string_view name, std::string_view newName) {
  Load();
  const int index = IndexOf(name);
  if (index < 0) throw EVSXException::CreateFmt(30397, "Table '%s' not exists.", {std::string(name)});
  m_entries[static_cast<std::size_t>(index)].Name = Cut(newName);
  Save();
}

std::vector<std::string> TVSXTableListFile::GetTableNames() {
  Load();
  std::vector<std::string> names;
  names.reserve(m_entries.size());
  for (const auto& entry : m_entries) names.push_back(entry.Name);
  return names;
}

}  // namespace vsx
