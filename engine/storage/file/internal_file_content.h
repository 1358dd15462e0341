// engine/storage/file/internal_file_content.h
// TVSXInternalFileContent: what the system directory and the table list need
// from a transacted internal file: create or open it, and read or write its
// whole content within a session's transaction through the page cache.
//
// Contract
//  * Closed (start page -1) until Create or Open; Create gives the start page.
//  * ReadFile fills the whole buffer from the file's start (the caller asks
//    for at most GetUncompressedSize bytes); WriteFile replaces the content.
//  * Changes become visible to other sessions and processes when the
//    session's transaction is applied.
// Errors: EVSXException from the implementation.
// Threads: not thread-safe; the database data's critical section serialises
//  calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vsx {

class TVSXInternalFileContent {
 public:
  virtual ~TVSXInternalFileContent() = default;

  virtual std::int32_t Create(std::int32_t sessionID) = 0;
  virtual void Open(std::int32_t startPage) = 0;
  virtual void Close() = 0;
  virtual std::int32_t GetStartPage() const = 0;

  virtual std::int32_t GetUncompressedSize(std::int32_t sessionID) = 0;
  virtual void ReadFile(std::int32_t sessionID, std::span<std::byte> buffer, bool refresh) = 0;
  virtual void WriteFile(std::int32_t sessionID, std::span<const std::byte> buffer, int level,
                         std::uint8_t compression) = 0;
};

// The engine's own structural work runs in this session.
inline constexpr std::int32_t kEngineSessionID = -2;

}  // namespace vsx
