// engine/storage/file/database_header_io.h
// TVSXDatabaseHeader: the in-memory header of an open database file (blocks
// A, B, C and the positions derived from them), with the block I/O and the
// create and open algorithms of the file format.
//
// Positions (64-bit), recomputed when a file is opened:
//   HeaderPos (H)    where block A was found (0 in an ordinary file)
//   BlockBPos        H + block A's own size
//   BlockCPos        BlockBPos + 280
//   ObjectIdPos      BlockCPos + block C's own size
//   FirstPagePos     ObjectIdPos + 4
//
// CreateDatabaseFile (file name, password, cipher index, page size, pages per
// extent): a page size the page-size rule refuses raises 20237 before
// anything is touched; otherwise the file is created anew (an existing one replaced unless another
// handle has it open); block A with the encrypted flag 0xFF when the password
// is not empty; when encrypted, block B gets the cipher index, 256 check
// bytes drawn below 255, their CRC-32 at offset 260, and the check bytes
// enciphered; blocks A, B, C are written, then the object-id counter 0 under
// the file-area lock. The file stays open, with no pages.
//
// OpenDatabaseHeader (file already open): under the header lock (H + 360 for
// H = 0, 4500 tries 20 ms apart, else 20230 "Database is locked") the header
// is located and block A read; then the signature is checked (10470), block B
// read, the password checked when encrypted (30445 "Cannot open database -
// incorrect password"), block B's own size checked (20237 "Invalid database
// format"), block C's own size read. Nothing is written. A block A own size
// other than 76, a page size the page-size rule refuses (page_size_rule.h),
// a cipher index outside 0-7 or a block C own size below 2 is a damaged file:
// 20237. Opening never waits but for the header lock itself, never retries a
// check, and reads only the header blocks (plus the header search when the
// first bytes are not a header): a damaged file fails at once.
//
// A block read that fails raises its code and leaves the in-memory block as
// it was: bytes that were not read never reach a later write.
//
// Block I/O codes: read A 10464, write A 10462, read B 30439, write B 30438,
// read C size 30442, write C 30444; on a closed file "Error - database file is
// not opened." with 10459, 10460, 30436, 30437, 30441, 30443.
// Threads: one header per open database; the owner serialises calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/base/password.h"
#include "engine/storage/file/header_blocks.h"
#include "engine/storage/file/random_source.h"
#include "engine/storage/file/try_repeatedly.h"

namespace vsx {

class TVSXDatabaseFile;

struct TVSXHeaderPositions {
  std::int64_t HeaderPos = 0;
  std::int64_t BlockBPos = kBlockBOffset;
  std::int64_t BlockCPos = kBlockCOffset;
  std::int64_t ObjectIdPos = kObjectIdOffset;
  std::int64_t FirstPagePos = kFirstPageOffset;
};

struct TVSXOpenedHeader {
  bool NeedsRepair = false;
  // The cipher index to use: the file's own when it is encrypted, else the
  // one offered.
  std::uint8_t CipherIndex = 0;
};

class TVSXDatabaseHeader {
 public:
  TVSXHeaderBlockA BlockA;
  TVSXHeaderBlockB BlockB;
  TVSXHeaderBlockC BlockC;
  TVSXHeaderPositions Positions;

  std::int32_t PageSize() const noexcept { return BlockA.PageSize(); }
  std::int32_t PageDataSize() const noexcept { return BlockA.PageSize() - 40; }

  void ReadBlockA(TVSXDatabaseFile& file);
  void WriteBlockA(TVSXDatabaseFile& file);
  void ReadBlockB(TVSXDatabaseFile& file);
  void WriteBlockB(TVSXDatabaseFile& file);
  std::int16_t ReadBlockCSize(TVSXDatabaseFile& file);
  void WriteBlockC(TVSXDatabaseFile& file);
};

void CreateDatabaseFile(TVSXDatabaseFile& file, TVSXDatabaseHeader& header, const std::string& fileName,
                        std::string_view password, std::uint8_t cipherIndex, std::uint16_t pageSize,
                        std::uint16_t pagesPerExtent, TVSXRandomProc random = RandomBelow,
                        TVSXSleepProc sleep = SleepMilliseconds);

TVSXOpenedHeader OpenDatabaseHeader(TVSXDatabaseFile& file, TVSXDatabaseHeader& header,
                                    std::string_view password, std::uint8_t offeredCipherIndex,
                                    TVSXSleepProc sleep = SleepMilliseconds);

// The same with a session's password record: creation uses its algorithm;
// opening an encrypted file hands the file's cipher index back in it.
inline void CreateDatabaseFile(TVSXDatabaseFile& file, TVSXDatabaseHeader& header,
                               const std::string& fileName, const TVSXPassword& password,
                               std::uint16_t pageSize, std::uint16_t pagesPerExtent,
                               TVSXSleepProc sleep = SleepMilliseconds) {
  CreateDatabaseFile(file, header, fileName, password.Password, password.CryptoAlgorithm, pageSize,
                     pagesPerExtent, RandomBelow, sleep);
}
inline TVSXOpenedHeader OpenDatabaseHeader(TVSXDatabaseFile& file, TVSXDatabaseHeader& header,
                                           TVSXPassword& password, TVSXSleepProc sleep = SleepMilliseconds) {
  const TVSXOpenedHeader opened =
      OpenDatabaseHeader(file, header, password.Password, password.CryptoAlgorithm, sleep);
  password.CryptoAlgorithm = opened.CipherIndex;
  return opened;
}

}  // namespace vsx
