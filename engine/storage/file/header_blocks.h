// engine/storage/file/header_blocks.h
// The three header blocks of a database file as their stored bytes, with
// typed access to each field (layout in engine/storage/file/header_layout.h).
// Keeping the bytes themselves means a block read and written back keeps its
// reserved fields as the file had them.
//
// Contract
//  * A default-constructed block holds the values of a new file.
//  * Accessors never fail: the arrays always have the block's full size.
//  * CheckSignature raises 10470 "Invalid file format. Found signature: '%s',
//    expected: '%s'" (found text first, the 16 bytes read as characters).
// Threads: plain values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/storage/file/header_layout.h"

namespace vsx {

class TVSXHeaderBlockA {
 public:
  TVSXHeaderBlockA();
  // A new file's block A.
  static TVSXHeaderBlockA NewFile(std::uint16_t pageSize, std::uint16_t pagesPerExtent, bool encrypted);

  std::span<std::byte, kBlockASize> Bytes() noexcept { return m_bytes; }
  std::span<const std::byte, kBlockASize> Bytes() const noexcept { return m_bytes; }

  std::string Signature() const;
  std::int16_t OwnSize() const noexcept;
  double Version() const noexcept;
  std::uint16_t PageSize() const noexcept;
  std::uint16_t PagesPerExtent() const noexcept;
  std::int32_t PageCount() const noexcept;
  std::int32_t LastUsedPage() const noexcept;
  std::int32_t CommitCounter() const noexcept;
  std::uint8_t State() const noexcept;
  // Readers only test whether the flag is non-zero.
  bool IsEncrypted() const noexcept;

  void SetPageSize(std::uint16_t value) noexcept;
  void SetPagesPerExtent(std::uint16_t value) noexcept;
  void SetPageCount(std::int32_t value) noexcept;
  void SetLastUsedPage(std::int32_t value) noexcept;
  void SetCommitCounter(std::int32_t value) noexcept;
  void SetState(std::uint8_t value) noexcept;
  void SetEncrypted(bool value) noexcept;

  // State not consistent, or a version below 2.99 (in extended precision).
  bool NeedsRepair() const noexcept;
  void CheckSignature() const;

 private:
  std::array<std::byte, kBlockASize> m_bytes{};
};

class TVSXHeaderBlockB {
 public:
  TVSXHeaderBlockB();
  std::span<std::byte, kBlockBSize> Bytes() noexcept { return m_bytes; }
  std::span<const std::byte, kBlockBSize> Bytes() const noexcept { return m_bytes; }

  std::int16_t OwnSize() const noexcept;
  std::uint8_t CipherIndex() const noexcept;
  void SetCipherIndex(std::uint8_t value) noexcept;
  std::span<std::byte, block_b::kCheckBytesSize> CheckBytes() noexcept;
  std::span<const std::byte, block_b::kCheckBytesSize> CheckBytes() const noexcept;
  std::uint32_t CheckCrc() const noexcept;
  void SetCheckCrc(std::uint32_t value) noexcept;

 private:
  std::array<std::byte, kBlockBSize> m_bytes{};
};

class TVSXHeaderBlockC {
 public:
  TVSXHeaderBlockC();
  std::span<std::byte, kBlockCSize> Bytes() noexcept { return m_bytes; }
  std::span<const std::byte, kBlockCSize> Bytes() const noexcept { return m_bytes; }
  std::int16_t OwnSize() const noexcept;

 private:
  std::array<std::byte, kBlockCSize> m_bytes{};
};

}  // namespace vsx
