// engine/storage/file/table_list.h
// TVSXTableListFile: every table of a database with its id and the start
// pages of its three internal files, kept in a transacted internal file
// (page type 6) in the order of creation. All work runs in session -2.
//
// Entry (272 bytes, little-endian):
//
//   offset  size  field
//     0     256   table name: length byte, then up to 255 characters
//   256       4   table id (i32)
//   260       4   start page of the metadata file (page type 8)
//   264       4   start page of the most-updated file (page type 9)
//   268       4   start page of the table-locks file (page type 7)
//
// Contract
//  * Names compare case-insensitively (both sides upper-cased); stored names
//    are cut to 255 characters.
//  * Every change and every lookup first reads the list again, so that a
//    table another process added, dropped or renamed in the meantime is
//    neither missed nor overwritten. Callers hold the tables lock around
//    changes (engine/storage/file/lock_map.h).
//  * A failed change leaves the in-memory list changed and the file as last
//    saved; the caller discards session -2's transaction.
// Errors: 30393 already open; 30395 table exists; 30396, 30397, 30405 table
//  missing (lookup, rename, delete); those of the internal file.
// Threads: not thread-safe; the database data's critical section serialises
//  calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/file/internal_file_content.h"

namespace vsx {

struct TVSXTableListEntry {
  std::string Name;
  std::int32_t TableId = 0;
  std::int32_t MetadataStart = -1;
  std::int32_t MostUpdatedStart = -1;
  std::int32_t LocksStart = -1;
};

inline constexpr std::size_t kTableListEntrySize = 272;
inline constexpr std::size_t kTableNameMaxLength = 255;

void EncodeTableListEntry(const TVSXTableListEntry& entry, std::span<std::byte, kTableListEntrySize> out);
// The length byte is at most 255, so the name always lies inside its field.
TVSXTableListEntry DecodeTableListEntry(std::span<const std::byte, kTableListEntrySize> in);

class TVSXTableListFile {
 public:
  // file must outlive the object.
  explicit TVSXTableListFile(TVSXInternalFileContent& file) : m_file(file) {}

  std::int32_t Create();
  void Open(std::int32_t startPage);
  void Close();
  bool Opened() const noexcept { return m_opened; }

  void Load();
  void Save();

  void AddTable(std::int32_t tableId, std::string_view name, std::int32_t metadataStart,
                std::int32_t mostUpdatedStart, std::int32_t locksStart);
  TVSXTableListEntry GetTable(std::string_view name);
  void DeleteTable(std::string_view name);
  void RenameTable(std::string_view name, std::string_view newName);
  int IndexOf(std::string_view name) const;
  bool Exists(std::string_view name);
  std::vector<std::string> GetTableNames();

  const std::vector<TVSXTableListEntry>& Entries() const noexcept { return m_entries; }

 private:
  TVSXInternalFileContent& m_file;
  bool m_opened = false;
  std::vector<TVSXTableListEntry> m_entries;
};

}  // namespace vsx
