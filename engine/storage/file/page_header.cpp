#include "engine/storage/file/page_header.h"

#include <array>
#include <string_view>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

constexpr int kErrUnknownPageType = 30382;
constexpr int kErrShortPage = 20039;

using codec::LoadAt;
using codec::StoreAt;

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

std::span<const std::byte, kPageHeaderSize> PageHeaderOf(std::span<const std::byte> page) {
  if (page.size() < kPageHeaderSize) throw EVSXException(kErrShortPage, "Invalid page modification");
  return page.first<kPageHeaderSize>();
}

std::span<std::byte, kPageHeaderSize> PageHeaderOf(std::span<std::byte> page) {
  if (page.size() < kPageHeaderSize) throw EVSXException(kErrShortPage, "Invalid page modification");
  return page.first<kPageHeaderSize>();
}

void InitPageHeader(std::span<std::byte> page) {
  const std::span<std::byte, kPageHeaderSize> header = PageHeaderOf(page);
  header[0] = std::byte{'V'};
  header[1] = std::byte{'S'};
  header[2] = std::byte{'X'};
  header[3] = std::byte{'P'};
  StoreAt<page_header::kChangeCounter>(header, std::int32_t{0});
  StoreAt<page_header::kPageType>(header, std::uint16_t{0});
  StoreAt<page_header::kNextPage>(header, std::int32_t{-1});
  StoreAt<page_header::kDataCrc>(header, std::uint32_t{0});
  header[page_header::kCipherIndex] = std::byte{0};
  StoreAt<page_header::kOwnerObjectId>(header, std::int32_t{-1});
  StoreAt<page_header::kReservedI32>(header, std::int32_t{-1});
}

std::int32_t PageChangeCounter(std::span<const std::byte> page) {
  return LoadAt<std::int32_t, page_header::kChangeCounter>(PageHeaderOf(page));
}
void SetPageChangeCounter(std::span<std::byte> page, std::int32_t value) {
  StoreAt<page_header::kChangeCounter>(PageHeaderOf(page), value);
}
std::int16_t PageType(std::span<const std::byte> page) {
  return LoadAt<std::int16_t, page_header::kPageType>(PageHeaderOf(page));
}
void SetPageType(std::span<std::byte> page, TVSXPageType type) {
  StoreAt<page_header::kPageType>(PageHeaderOf(page), static_cast<std::uint16_t>(type));
}
std::int32_t PageNextPage(std::span<const std::byte> page) {
  return LoadAt<std::int32_t, page_header::kNextPage>(PageHeaderOf(page));
}
void SetPageNextPage(std::span<std::byte> page, std::int32_t pageNo) {
  StoreAt<page_header::kNextPage>(PageHeaderOf(page), pageNo);
}
std::uint32_t PageDataCrc(std::span<const std::byte> page) {
  return LoadAt<std::uint32_t, page_header::kDataCrc>(PageHeaderOf(page));
}
void SetPageDataCrc(std::span<std::byte> page, std::uint32_t crc) {
  StoreAt<page_header::kDataCrc>(PageHeaderOf(page), crc);
}
std::uint8_t PageCipherIndex(std::span<const std::byte> page) {
  return static_cast<std::uint8_t>(PageHeaderOf(page)[page_header::kCipherIndex]);
}
void SetPageCipherIndex(std::span<std::byte> page, std::uint8_t index) {
  PageHeaderOf(page)[page_header::kCipherIndex] = std::byte{index};
}
std::int32_t PageOwnerObjectId(std::span<const std::byte> page) {
  return LoadAt<std::int32_t, page_header::kOwnerObjectId>(PageHeaderOf(page));
}
void SetPageOwnerObjectId(std::span<std::byte> page, std::int32_t id) {
  StoreAt<page_header::kOwnerObjectId>(PageHeaderOf(page), id);
}

}  // namespace vsx
