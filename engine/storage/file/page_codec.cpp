#include "engine/storage/file/page_codec.h"

#include <algorithm>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/change_counter.h"
#include "engine/storage/file/database_file.h"
#include "engine/storage/file/page_cipher.h"
#include "engine/storage/file/page_crc.h"
#include "engine/storage/file/page_header.h"

namespace vsx {
namespace {

bool Enciphers(const TVSXPageCipherKey& key, TVSXPageKind kind) {
  return key.Encrypted && !kind.MapPage && kind.AllowsEncipher;
}

void CheckPageSize(std::span<const std::byte> page, int nativeCode) {
  if (page.size() <= kPageHeaderSize) {
    throw EVSXException::CreateFmt(nativeCode, "Error - invalid page size = %d",
                                   {static_cast<std::int64_t>(page.size())});
  }
}

}  // namespace

std::span<const std::byte> EncodePageForWrite(std::span<std::byte> page, std::span<std::byte> scratch,
                                              std::int32_t pageNo, const TVSXPageCipherKey& key,
                                              TVSXPageKind kind, int nativeCode) {
  CheckPageSize(page, nativeCode);
  SetPageChangeCounter(page, NextChangeCounter(PageChangeCounter(page)));
  if (!Enciphers(key, kind)) return page;

  const std::span<std::byte> data = page.subspan(kPageHeaderSize);
  SetPageCipherIndex(page, key.CipherIndex);
  SetPageDataCrc(page, PageCRC32(data));
  if (scratch.size() < page.size()) RaiseNilPointer(nativeCode);
  std::copy(page.begin(), page.end(), scratch.begin());
  if (!CodePageBuffer(key.CipherIndex, key.Password, scratch.subspan(kPageHeaderSize, data.size()),
                      TVSXPageCoding::Encipher)) {
    throw EVSXException::CreateFmt(nativeCode, "Encrypt page error. PageNo: %d", {pageNo});
  }
  return scratch.first(page.size());
}

void DecodePageAfterRead(std::span<std::byte> page, std::int32_t pageNo, const TVSXPageCipherKey& key,
                         TVSXPageKind kind) {
  CheckPageSize(page, kErrDecryptPage);
  if (!Enciphers(key, kind)) return;
  const std::span<std::byte> data = page.subspan(kPageHeaderSize);
  if (!CodePageBuffer(PageCipherIndex(page), key.Password, data, TVSXPageCoding::Decipher)) {
    SetPageChangeCounter(page, kNoValidVersion);
    throw EVSXException::CreateFmt(kErrDecryptPage,
                                   "Decrypt page error. Cannot decipher page data. PageNo: %d", {pageNo});
  }
  if (PageCRC32(data) != PageDataCrc(page)) {
    SetPageChangeCounter(page, kNoValidVersion);
    throw EVSXException::CreateFmt(kErrDecryptPage, "Decrypt page error. Check CRC failed. PageNo: %d",
                                   {pageNo});
  }
}

void WritePage(TVSXDatabaseFile& file, std::int64_t position, std::span<std::byte> page, std::int32_t pageNo,
               const TVSXPageCipherKey& key, TVSXPageKind kind, int nativeCode) {
  std::vector<std::byte> scratch(Enciphers(key, kind) ? page.size() : 0);
  const std::span<const std::byte> stored = EncodePageForWrite(page, scratch, pageNo, key, kind, nativeCode);
  file.WriteBuffer(stored, nativeCode, position);
}

bool ReadPage(TVSXDatabaseFile& file, std::int64_t position, std::span<std::byte> page, std::int32_t pageNo,
              const TVSXPageCipherKey& key, TVSXPageKind kind) {
  CheckPageSize(page, kErrDecryptPage);
  std::size_t done = 0;
  // Short means the page lies past the end of the file: no page either.
  if (!file.ReadBuffer(page, position, done) || done < page.size()) {
    SetPageChangeCounter(page, kNoValidVersion);
    return false;
  }
  DecodePageAfterRead(page, pageNo, key, kind);
  return true;
}

}  // namespace vsx
