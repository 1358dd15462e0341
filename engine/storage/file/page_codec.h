// engine/storage/file/page_codec.h
// Writing and reading one page of a database file: the change counter, the
// CRC of the plain data and the encipherment of the data bytes (never of the
// 40-byte header). Map pages (PFS, EAM) and pages of the direct-access
// internal files are always stored plain.
//
// Writing (WritePage)
//  1. change counter = NextChangeCounter (engine/storage/file/change_counter.h);
//  2. when enciphering: page offset 20 = the database's cipher index, offset
//     14 = PageCRC32 of the PageDataSize plain data bytes, and the data bytes
//     are enciphered in a scratch copy, which is what gets written;
//  3. the whole page goes to the file. The caller's page stays plain and keeps
//     the new counter, cipher index and CRC, as if deciphered back.
// Reading (ReadPage)
//  * a failed read, or a short one (the page lies past the end of the file),
//    sets the in-memory change counter to 0x7FFFFFFF (no valid version) and
//    checks nothing else; the result is false;
//  * in an encrypted database, a page that is not a map page (and whose kind
//    allows encipherment) is deciphered
//    with the cipher index at its offset 20 and its CRC compared with offset
//    14; in a plain database the CRC field is neither written nor checked.
// Errors (EVSXException)
//  * a page that cannot be enciphered is not written: the write's code
//    (10469 by default) with "Encrypt page error. PageNo: %d";
//  * a page that cannot be deciphered (cipher index outside 0-7, coder
//    failure) or whose CRC differs: 30446, its counter set to 0x7FFFFFFF so
//    the bytes are never taken for a version of the page.
// Threads: pure over the caller's page and file; the caller serialises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vsx {

class TVSXDatabaseFile;

// How a database enciphers its pages.
struct TVSXPageCipherKey {
  bool Encrypted = false;  // block A's encrypted flag
  std::uint8_t CipherIndex = 0;
  std::string_view Password;  // borrowed: must outlive the call
};

struct TVSXPageKind {
  bool MapPage = false;        // PFS or EAM page
  bool AllowsEncipher = true;  // false for pages of the direct-access internal files
};

inline constexpr int kErrWritePage = 10469;
inline constexpr int kErrDecryptPage = 30446;

void WritePage(TVSXDatabaseFile& file, std::int64_t position, std::span<std::byte> page, std::int32_t pageNo,
               const TVSXPageCipherKey& key, TVSXPageKind kind, int nativeCode = kErrWritePage);

bool ReadPage(TVSXDatabaseFile& file, std::int64_t position, std::span<std::byte> page, std::int32_t pageNo,
              const TVSXPageCipherKey& key, TVSXPageKind kind);

// The steps above without the file, for callers that do their own I/O.
// EncodePageForWrite returns the bytes to store (page itself, or scratch
// filled with the enciphered copy).
std::span<const std::byte> EncodePageForWrite(std::span<std::byte> page, std::span<std::byte> scratch,
                                              std::int32_t pageNo, const TVSXPageCipherKey& key,
                                              TVSXPageKind kind, int nativeCode = kErrWritePage);
void DecodePageAfterRead(std::span<std::byte> page, std::int32_t pageNo, const TVSXPageCipherKey& key,
                         TVSXPageKind kind);

}  // namespace vsx
