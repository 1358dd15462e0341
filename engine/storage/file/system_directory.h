// engine/storage/file/system_directory.h
// TVSXSystemDirectory: where a database's other system files start. A
// transacted internal file (page type 4) whose first page is always page 2,
// holding 5-byte entries (little-endian):
//
//   offset  size  field
//     0       1   kind: 1 = table list file, 2 = active-sessions file
//     1       4   start page of that internal file (i32)
//
// A new database has two entries, kind 2 first, then kind 1. All work runs in
// session -2.
// Errors: 30392 when the file's first page is not page 2; those of the
//  internal file.
// Threads: not thread-safe; the database data's critical section serialises
//  calls.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/file/internal_file_content.h"

namespace vsx {

inline constexpr std::int32_t kSystemDirectoryPage = 2;
inline constexpr std::uint8_t kSystemFileTableList = 1;
inline constexpr std::uint8_t kSystemFileActiveSessions = 2;
inline constexpr std::size_t kSystemDirectoryEntrySize = 5;

struct TVSXSystemDirectoryEntry {
  std::uint8_t Kind = 0;
  std::int32_t StartPage = -1;
};

class TVSXSystemDirectory {
 public:
  // file must outlive the object.
  explicit TVSXSystemDirectory(TVSXInternalFileContent& file) : m_file(file) {}

  void Create();
  void Load();
  void Save();
  void Add(std::uint8_t kind, std::int32_t startPage);
  // -1 when absent.
  std::int32_t Find(std::uint8_t kind) const;
  const std::vector<TVSXSystemDirectoryEntry>& Entries() const noexcept { return m_entries; }

 private:
  TVSXInternalFileContent& m_file;
  std::vector<TVSXSystemDirectoryEntry> m_entries;
};

}  // namespace vsx
