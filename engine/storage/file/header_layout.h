// engine/storage/file/header_layout.h
// Byte layout of a database file's header. All integers little-endian; no
// padding; offsets exact. H is the header position (0 in an ordinary file).
//
//   position   size  content
//   H          76    header block A
//   H + 76     280   header block B (password check)
//   H + 356    20    header block C
//   H + 376    4     object-id counter (i32, last id handed out)
//   H + 380 + n * PageSize   PageSize   page n (n = 0, 1, ...)
//
// Block A
//   off size field                          new file
//   0   16   signature "VORSAL1XDATABASE"   as given, no terminator
//   16  2    own size (i16)                 76
//   18  8    format version (f64)           5.18
//   26  2    page size (u16)                creator's (default 4096)
//   28  2    pages per extent (u16)         creator's (default 8)
//   30  4    page count (i32)               0
//   34  4    highest used page (i32)        -1
//   38  4    commit counter (i32)           0
//   42  1    state: 2 consistent, 1 commit being written     2
//   43  1    encrypted flag (non-zero = enciphered)          0xFF or 0
//   44  32   reserved                       0
//
// Block B
//   0   2    own size (i16)                 280
//   2   1    cipher index 0-7               creator's when encrypted, else 0
//   3   1    reserved                       0
//   4   256  password check bytes, enciphered               random, else 0
//   260 4    CRC-32 of the plain check bytes (u32)           else 0
//   264 16   reserved                       0
//
// Block C
//   0   2    own size (i16)                 20; offsets 2-19 reserved, 0
#pragma once

#include <cstdint>
#include <string_view>

namespace vsx {

inline constexpr std::string_view kDatabaseSignature = "VORSAL1XDATABASE";
inline constexpr double kDatabaseVersion = 5.18;
// Files older than this, or with a state other than consistent, need repair.
inline constexpr double kRepairBelowVersion = 2.99;

inline constexpr std::int64_t kBlockASize = 76;
inline constexpr std::int64_t kBlockBSize = 280;
inline constexpr std::int64_t kBlockCSize = 20;
inline constexpr std::int64_t kObjectIdSize = 4;
inline constexpr std::int64_t kBlockBOffset = kBlockASize;                         // 76
inline constexpr std::int64_t kBlockCOffset = kBlockBOffset + kBlockBSize;         // 356
inline constexpr std::int64_t kObjectIdOffset = kBlockCOffset + kBlockCSize;       // 376
inline constexpr std::int64_t kFirstPageOffset = kObjectIdOffset + kObjectIdSize;  // 380

namespace block_a {
inline constexpr std::size_t kSignature = 0;
inline constexpr std::size_t kSignatureSize = 16;
inline constexpr std::size_t kOwnSize = 16;
inline constexpr std::size_t kVersion = 18;
inline constexpr std::size_t kPageSize = 26;
inline constexpr std::size_t kPagesPerExtent = 28;
inline constexpr std::size_t kPageCount = 30;
inline constexpr std::size_t kLastUsedPage = 34;
inline constexpr std::size_t kCommitCounter = 38;
inline constexpr std::size_t kState = 42;
inline constexpr std::size_t kEncrypted = 43;
inline constexpr std::size_t kReserved = 44;
}  // namespace block_a

namespace block_b {
inline constexpr std::size_t kOwnSize = 0;
inline constexpr std::size_t kCipherIndex = 2;
inline constexpr std::size_t kCheckBytes = 4;
inline constexpr std::size_t kCheckBytesSize = 256;
inline constexpr std::size_t kCheckCrc = 260;
}  // namespace block_b

namespace block_c {
inline constexpr std::size_t kOwnSize = 0;
inline constexpr std::size_t kOwnSizeSize = 2;
}  // namespace block_c

inline constexpr std::uint8_t kStateConsistent = 2;
inline constexpr std::uint8_t kStateCommitting = 1;
inline constexpr std::uint8_t kEncryptedFlag = 0xFF;

}  // namespace vsx
