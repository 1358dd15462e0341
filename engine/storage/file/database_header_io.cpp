/*
 * Moves the three header blocks between memory and an open database file, and builds on that to
 * lay out a new file and to validate an existing one. Both algorithms work through one header
 * object, whose positions say where each block read or write goes, so those positions must be
 * right before the call. Creation starts from default positions; opening derives them step by
 * step, since each block's size leads to the next one. Failures leave as exceptions, after any
 * byte lock taken here has been given back.
 */
#include "engine/storage/file/database_header_io.h"

#include <algorithm>
#include <array>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/database_file.h"
#include "engine/storage/file/lock_map.h"
#include "engine/storage/file/page_cipher.h"
#include "engine/storage/file/page_crc.h"
#include "engine/storage/file/page_header.h"
#include "engine/storage/file/page_size_rule.h"

namespace vsx {
namespace {

constexpr int kErrReadANotOpen = 10459;
constexpr int kErrWriteANotOpen = 10460;
constexpr int kErrWriteA = 10462;
constexpr int kErrReadA = 10464;
constexpr int kErrReadBNotOpen = 30436;
constexpr int kErrWriteBNotOpen = 30437;
constexpr int kErrWriteB = 30438;
constexpr int kErrReadB = 30439;
constexpr int kErrReadCNotOpen = 30441;
constexpr int kErrReadC = 30442;
constexpr int kErrWriteCNotOpen = 30443;
constexpr int kErrWriteC = 30444;
constexpr int kErrWrongPassword = 30445;
constexpr int kErrWriteObjectId = 30406;
constexpr int kErrLocked = 20230;
constexpr int kErrInvalidFormat = 20237;

// Runs ahead of the file's own open check, so the caller sees the code of the block operation that
// failed instead of the general 30376.
void CheckOpened(const TVSXDatabaseFile& file, int nativeCode) {
  if (!file.Opened()) throw EVSXException(nativeCode, "Error - database file is not opened.");
}

[[noreturn]] void RaiseInvalidFormat() {
  throw EVSXException(kErrInvalidFormat, "Invalid database format");
}

// Reads a block into a scratch copy and takes it over only when the read
// worked: a failed read never leaves bytes in the block that were not read
// (which a later write would store). A short file reads as zeros beyond its
// end, never as the defaults.
template <std::size_t N>
void ReadWhole(TVSXDatabaseFile& file, std::span<std::byte, N> block, int nativeCode, std::int64_t position) {
  std::array<std::byte, N> read{};
  file.ReadBufferExact(read, nativeCode, position);
  std::copy(read.begin(), read.end(), block.begin());
}

}  // namespace

void TVSXDatabaseHeader::ReadBlockA(TVSXDatabaseFile& file) {
  CheckOpened(file, kErrReadANotOpen);
  ReadWhole(file, BlockA.Bytes(), kErrReadA, Positions.HeaderPos);
}

void TVSXDatabaseHeader::WriteBlockA(TVSXDatabaseFile& file) {
  CheckOpened(file, kErrWriteANotOpen);
  file.WriteBuffer(BlockA.Bytes(), kErrWriteA, Positions.HeaderPos);
}

// Needs BlockBPos to be set already, which on opening happens only after block A has been read and
// its size checked.
void TVSXDatabaseHeader::ReadBlockB(TVSXDatabaseFile& file) {
  CheckOpened(file, kErrReadBNotOpen);
  ReadWhole(file, BlockB.Bytes(), kErrReadB, Positions.BlockBPos);
}

void TVSXDatabaseHeader::WriteBlockB(TVSXDatabaseFile& file) {
  CheckOpened(file, kErrWriteBNotOpen);
  file.WriteBuffer(BlockB.Bytes(), kErrWriteB, Positions.BlockBPos);
}

// Takes only the leading size field from the file. The whole scratch array is then copied, so the
// rest of the in-memory block C becomes zeros, not the file's contents.
std::int16_t TVSXDatabaseHeader::ReadBlockCSize(TVSXDatabaseFile& file) {
  CheckOpened(file, kErrReadCNotOpen);
  std::array<std::byte, kBlockCSize> read{};
  file.ReadBufferExact(std::span(read).first(block_c::kOwnSizeSize), kErrReadC, Positions.BlockCPos);
  std::copy(read.begin(), read.end(), BlockC.Bytes().begin());
  return BlockC.OwnSize();
}

void TVSXDatabaseHeader::WriteBlockC(TVSXDatabaseFile& file) {
  CheckOpened(file, kErrWriteCNotOpen);
  file.WriteBuffer(BlockC.Bytes(), kErrWriteC, Positions.BlockCPos);
}

void CreateDatabaseFile(TVSXDatabaseFile& file, TVSXDatabaseHeader& header, const std::string& fileName,
                        std::string_view password, std::uint8_t cipherIndex, std::uint16_t pageSize,
                        std::uint16_t pagesPerExtent, TVSXRandomProc random, TVSXSleepProc sleep) {
  const bool encrypted = !password.empty();
  // Must come before CreateFile, which would replace an existing file. With an empty password the
  // index is not looked at, so 9 passes there but raises with a password.
  if (encrypted && cipherIndex > 7) {
    throw EVSXException::CreateFmt(
        kErrWriteB, "Cannot create an encrypted database. Unknown cipher index: %d", {cipherIndex});
  }
  CheckPageSize(pageSize);
  file.CreateFile(fileName);

  // A reused header may still carry positions from another file; resetting it makes the writes
  // below land at the default offsets.
  header = TVSXDatabaseHeader{};
  header.BlockA = TVSXHeaderBlockA::NewFile(pageSize, pagesPerExtent, encrypted);
  if (encrypted) {
    header.BlockB.SetCipherIndex(cipherIndex);
    // A view into block B, not a copy: filling and enciphering it changes the block that is
    // written later.
    const auto check = header.BlockB.CheckBytes();
    for (std::byte& b : check) b = static_cast<std::byte>(random(255));
    // The CRC has to be taken while the bytes are still plain, because opening compares it with
    // the deciphered bytes.
    header.BlockB.SetCheckCrc(PageCRC32(check));
    if (!CodePageBuffer(cipherIndex, password, check, TVSXPageCoding::Encipher)) {
      throw EVSXException(kErrWriteB, "Cannot encipher the password check block");
    }
  }
  header.WriteBlockA(file);
  header.WriteBlockB(file);
  header.WriteBlockC(file);

  const std::int64_t lockPos = FileAreaLockPosition(header.Positions.ObjectIdPos);
  if (TryRepeatedly(
          kLockAttempts, kLockSleepMs, [&] { return file.LockByte(1, lockPos); }, sleep)) {
    try {
      const std::array<std::byte, 4> zero{};
      file.WriteBuffer(zero, kErrWriteObjectId, header.Positions.ObjectIdPos);
    } catch (...) {
      file.UnlockByte(1, lockPos);
      throw;
    }
    file.UnlockByte(1, lockPos);
  }
}

TVSXOpenedHeader OpenDatabaseHeader(TVSXDatabaseFile& file, TVSXDatabaseHeader& header,
                                    std::string_view password, std::uint8_t offeredCipherIndex,
                                    TVSXSleepProc sleep) {
  TVSXOpenedHeader result;
  result.CipherIndex = offeredCipherIndex;
  header.Positions = TVSXHeaderPositions{};

  // The header lock sits at block C + 4 of a header at 0: H is not known yet.
  const std::int64_t lockPos = HeaderLockPosition(kBlockCOffset);
  if (!TryRepeatedly(
          kLockAttempts, kLockSleepMs, [&] { return file.LockByte(1, lockPos); }, sleep)) {
    throw EVSXException(kErrLocked, "Database is locked");
  }
  try {
    std::int64_t headerPos = 0;
    // The result is not tested: when nothing is found the position is 0, block A is read from
    // there, and the signature check below decides.
    file.FindHeader(headerPos);
    header.Positions.HeaderPos = headerPos;
    header.ReadBlockA(file);
  } catch (...) {
    file.UnlockByte(1, lockPos);
    throw;
  }
  // Released before the checks, so a file refused below does not keep the header locked for
  // others.
  file.UnlockByte(1, lockPos);
  result.NeedsRepair = header.BlockA.NeedsRepair();

  header.BlockA.CheckSignature();
  // Block B's position comes from this field; a file whose header was found
  // at all has 76 there, so anything else is damage, not a layout to follow.
  if (header.BlockA.OwnSize() != kBlockASize) RaiseInvalidFormat();
  CheckPageSize(header.BlockA.PageSize());
  TVSXHeaderPositions& pos = header.Positions;
  // With a header at 512, block B is at 512 + 76 = 588 and block C at 588 + 280 = 868.
  pos.BlockBPos = pos.HeaderPos + header.BlockA.OwnSize();
  pos.BlockCPos = pos.BlockBPos + kBlockBSize;
  header.ReadBlockB(file);

  if (header.BlockA.IsEncrypted()) {
    const std::uint8_t index = header.BlockB.CipherIndex();
    if (index > 7) RaiseInvalidFormat();
    result.CipherIndex = index;
    // Deciphers a copy, so block B in memory keeps its enciphered bytes and a later WriteBlockB
    // would not store them in plain form.
    std::array<std::byte, block_b::kCheckBytesSize> check;
    std::copy(header.BlockB.CheckBytes().begin(), header.BlockB.CheckBytes().end(), check.begin());
    // A failed decipher and a CRC mismatch are both reported as a wrong password.
    if (!CodePageBuffer(index, password, check, TVSXPageCoding::Decipher) ||
        PageCRC32(check) != header.BlockB.CheckCrc()) {
      throw EVSXException(kErrWrongPassword, "Cannot open database - incorrect password");
    }
  }
  // BlockCPos was computed from the fixed size, so this accepts only 280 as block B's own size. It
  // follows the password test, so a wrong password is reported first.
  if (pos.BlockBPos + header.BlockB.OwnSize() != pos.BlockCPos) RaiseInvalidFormat();
  const std::int16_t blockCSize = header.ReadBlockCSize(file);
  // The size is signed, so negative values are refused here too and cannot move the later
  // positions backwards.
  if (blockCSize < static_cast<std::int16_t>(block_c::kOwnSizeSize)) RaiseInvalidFormat();
  // For block C at 356 with an own size of 100, the object-id counter is at 456 and the first page
  // at 460.
  pos.ObjectIdPos = pos.BlockCPos + blockCSize;
  pos.FirstPagePos = pos.ObjectIdPos + kObjectIdSize;
  return result;
}

}  // namespace vsx
