#include "engine/storage/file/page_header.h"

#include <array>
#include <string_view>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

constexpr int kErrUnknownPageType = 30382;

constexpr std::array<std::string_view, 13> kPageTypeNames = {
    "Unknown Page",
    "Empty Page",
    "EAM Page",
    "PFS Page",
    "FileSystemDirectory Page",
    "ActiveSessionList Page",
    "TableList Page",
    "TableLocks Page",
    "TableMetaData Page",
    "TableMostUpdated Page",
    "TableRecord Page",
    "TableBlob Page",
    "TableIndex Page",
};

}  // namespace

std::string PageTypeName(std::int16_t type) {
  if (type < 0 || static_cast<std::size_t>(type) >= kPageTypeNames.size()) {
    throw EVSXException::CreateFmt(kErrUnknownPageType, "Unknown Page Type: (%d)", {type});
  }
  return std::string(kPageTypeNames[static_cast<std::size_t>(type)]);
}

void CheckPageType(std::int16_t found, TVSXPageType expected, int nativeCode) {
  if (found == static_cast<std::int16_t>(expected)) return;
  throw EVSXException::CreateFmt(nativeCode, "Wrong page type. Found '%s', but expecting: '%s'",
                                 {PageTypeName(found), PageTypeName(static_cast<std::int16_t>(expected))});
}

void InitPageHeader(std::span<std::byte> page) noexcept {
  std::byte* b = page.data();
  b[0] = std::byte{'V'};
  b[1] = std::byte{'S'};
  b[2] = std::byte{'X'};
  b[3] = std::byte{'P'};
  codec::StoreI32LE(b + page_header::kChangeCounter, 0);
  codec::StoreU16LE(b + page_header::kPageType, 0);
  codec::StoreI32LE(b + page_header::kNextPage, -1);
  codec::StoreU32LE(b + page_header::kDataCrc, 0);
  b[page_header::kCipherIndex] = std::byte{0};
  codec::StoreI32LE(b + page_header::kOwnerObjectId, -1);
  codec::StoreI32LE(b + page_header::kReservedI32, -1);
}

std::int32_t PageChangeCounter(std::span<const std::byte> page) noexcept {
  return codec::LoadI32LE(page.data() + page_header::kChangeCounter);
}
void SetPageChangeCounter(std::span<std::byte> page, std::int32_t value) noexcept {
  codec::StoreI32LE(page.data() + page_header::kChangeCounter, value);
}
std::int16_t PageType(std::span<const std::byte> page) noexcept {
  return static_cast<std::int16_t>(codec::LoadU16LE(page.data() + page_header::kPageType));
}
void SetPageType(std::span<std::byte> page, TVSXPageType type) noexcept {
  codec::StoreU16LE(page.data() + page_header::kPageType, static_cast<std::uint16_t>(type));
}
std::int32_t PageNextPage(std::span<const std::byte> page) noexcept {
  return codec::LoadI32LE(page.data() + page_header::kNextPage);
}
void SetPageNextPage(std::span<std::byte> page, std::int32_t pageNo) noexcept {
  codec::StoreI32LE(page.data() + page_header::kNextPage, pageNo);
}
std::uint32_t PageDataCrc(std::span<const std::byte> page) noexcept {
  return codec::LoadU32LE(page.data() + page_header::kDataCrc);
}
void SetPageDataCrc(std::span<std::byte> page, std::uint32_t crc) noexcept {
  codec::StoreU32LE(page.data() + page_header::kDataCrc, crc);
}
std::uint8_t PageCipherIndex(std::span<const std::byte> page) noexcept {
  return static_cast<std::uint8_t>(page[page_header::kCipherIndex]);
}
void SetPageCipherIndex(std::span<std::byte> page, std::uint8_t index) noexcept {
  page[page_header::kCipherIndex] = std::byte{index};
}
std::int32_t PageOwnerObjectId(std::span<const std::byte> page) noexcept {
  return codec::LoadI32LE(page.data() + page_header::kOwnerObjectId);
}
void SetPageOwnerObjectId(std::span<std::byte> page, std::int32_t id) noexcept {
  codec::StoreI32LE(page.data() + page_header::kOwnerObjectId, id);
}

}  // namespace vsx
