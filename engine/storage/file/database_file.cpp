#include "engine/storage/file/database_file.h"

#include <algorithm>
#include <cctype>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/file/header_search.h"
#include "engine/storage/file/try_repeatedly.h"
#include "platform/win_error.h"

namespace vsx {
namespace {

constexpr int kErrCreate = 30361;
constexpr int kErrOpen = 30364;
constexpr int kErrClose = 30365;
constexpr int kErrAccessMode = 30366;
constexpr int kErrShareMode = 30367;
constexpr int kErrTruncate = 30370;
constexpr int kErrGetSize = 30371;
constexpr int kErrSetPosition = 30372;
constexpr int kErrGetPosition = 30373;
constexpr int kErrBlankName = 30374;
constexpr int kErrClosed = 30376;
constexpr int kErrOpened = 30377;
constexpr int kErrFlush = 30379;

constexpr int kReopenTries = 3;
constexpr int kReopenPauseMs = 1000;

platform::TFileAccess ToAccess(std::uint8_t mode) {
  return mode == kAccessReadOnly ? platform::TFileAccess::Read : platform::TFileAccess::ReadWrite;
}

platform::TFileShare ToShare(std::uint8_t mode) {
  switch (mode) {
    case kShareNone:
      return platform::TFileShare::Exclusive;
    case kShareReadWrite:
      return platform::TFileShare::ReadWrite;
    default:
      return platform::TFileShare::Read;
  }
}

bool IsBlank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' '; });
}

std::int64_t Signed(std::size_t value) {
  return static_cast<std::int64_t>(value);
}

}  // namespace

bool IsNetworkError(std::uint32_t errorCode) noexcept {
  using namespace platform;
  switch (errorCode) {
    case kErrorAccessDenied:
    case kErrorInvalidHandle:
    case kErrorWriteFault:
    case kErrorReadFault:
    case kErrorGenFailure:
    case kErrorBadNetPath:
    case kErrorAdapHdwErr:
    case kErrorUnexpNetErr:
    case kErrorNetnameDeleted:
    case kErrorNetworkAccessDenied:
    case kErrorBadNetName:
      return true;
    default:
      return false;
  }
}

TVSXDatabaseFile::~TVSXDatabaseFile() {
  if (m_opened) m_handle.Close();  // failures are reported by CloseFile only
}

void TVSXDatabaseFile::CheckOpen(const char* operation) const {
  if (!m_opened) {
    throw EVSXException::CreateFmt(kErrClosed, "Cannot perform this operation (%s) on a closed file",
                                   {operation});
  }
}

void TVSXDatabaseFile::RaiseLocksLost(int nativeCode, const char* operation) const {
  throw EVSXException::CreateFmt(nativeCode,
                                 "Cannot perform this operation (%s): the handle of file '%s' was reopened "
                                 "and its byte-range locks are lost",
                                 {operation, m_fileName});
}

void TVSXDatabaseFile::CreateFile(const std::string& fileName) {
  if (m_opened) {
    throw EVSXException::CreateFmt(kErrOpened, "Cannot perform this operation (%s) on a opened file",
                                   {"CreateFile"});
  }
  if (IsBlank(fileName)) throw EVSXException(kErrBlankName, "Cannot create file with blank FileName");
  // CreateAlways replaces a read-only file too, and refuses (leaving it alone)
  // a file that any handle anywhere has open.
  const std::uint32_t error =
      m_handle.Open(fileName, platform::TFileAccess::ReadWrite, platform::TFileShare::Exclusive,
                    platform::TFileCreation::CreateAlways);
  if (error != platform::kErrorSuccess) {
    throw EVSXException::CreateFmt(kErrCreate, "Cannot create file: '%s' Error code: %d. ErrorMessage: %s",
                                   {fileName, error, platform::SysErrorMessage(error)});
  }
  m_fileName = fileName;
  m_accessMode = kAccessReadWrite;
  m_shareMode = kShareNone;
  m_opened = true;
  m_locksLost = false;
  m_position = 0;
}

void TVSXDatabaseFile::OpenFile(const std::string& fileName, std::uint8_t accessMode,
                                std::uint8_t shareMode) {
  if (m_opened) {
    throw EVSXException::CreateFmt(kErrOpened, "Cannot perform this operation (%s) on a opened file",
                                   {"OpenFile"});
  }
  if (accessMode > kAccessReadWrite) {
    throw EVSXException::CreateFmt(kErrAccessMode, "Unknown Access mode: '%d'", {accessMode});
  }
  if (shareMode > kShareRead)
    throw EVSXException::CreateFmt(kErrShareMode, "Unknown Share mode: '%d'", {shareMode});
  const std::uint32_t error = m_handle.Open(fileName, ToAccess(accessMode), ToShare(shareMode),
                                            platform::TFileCreation::OpenExisting);
  if (error != platform::kErrorSuccess) {
    m_lastError = error;
    throw EVSXException::CreateFmt(kErrOpen, "Cannot open file:'%s' Error code: %d. ErrorMessage: %s",
                                   {fileName, error, platform::SysErrorMessage(error)});
  }
  m_fileName = fileName;
  m_accessMode = accessMode;
  m_shareMode = shareMode;
  m_opened = true;
  m_locksLost = false;
  m_position = 0;
}

void TVSXDatabaseFile::CloseFile() {
  CheckOpen("CloseFile");
  const std::uint32_t error = m_handle.Close();
  m_opened = false;
  m_locksLost = false;
  m_position = 0;
  if (error != platform::kErrorSuccess) {
    throw EVSXException::CreateFmt(kErrClose, "Cannot close file:'%s' Error code: %d. ErrorMessage: %s",
                                   {m_fileName, error, platform::SysErrorMessage(error)});
  }
}

void TVSXDatabaseFile::BeginAccess() {
  if (m_accessCount == 0) OpenFile(m_fileName, m_accessMode, m_shareMode);
  ++m_accessCount;
}

void TVSXDatabaseFile::EndAccess() {
  if (m_accessCount < 1) return;
  if (--m_accessCount == 0) CloseFile();
}

bool TVSXDatabaseFile::ReplaceHandle() {
  // Its locks go with the old handle; whoever relied on them must not go on
  // as if they were still held.
  if (m_handle.HeldLockCount() > 0) m_locksLost = true;
  if (m_handle.IsOpen()) m_handle.Close();
  for (int attempt = 0; attempt < kReopenTries; ++attempt) {
    if (m_handle.Open(m_fileName, ToAccess(m_accessMode), ToShare(m_shareMode),
                      platform::TFileCreation::OpenExisting) == platform::kErrorSuccess) {
      return true;
    }
    if (attempt + 1 < kReopenTries) (m_sleep ? m_sleep : SleepMilliseconds)(kReopenPauseMs);
  }
  return false;
}

TVSXDatabaseFile::TReopen TVSXDatabaseFile::Reopen() {
  std::int64_t size = 0;
  if (m_handle.IsOpen() && m_handle.GetSize(size) == platform::kErrorSuccess) return TReopen::Retry;
  if (!ReplaceHandle()) return TReopen::Failed;
  return m_locksLost ? TReopen::LocksLost : TReopen::Retry;
}

void TVSXDatabaseFile::CheckLocksHeld(int nativeCode, const char* operation) const {
  if (m_locksLost) RaiseLocksLost(nativeCode, operation);
}

template <class Attempt>
TVSXDatabaseFile::TTried TVSXDatabaseFile::TryTwice(Attempt attempt) {
  if (attempt()) return TTried::Done;
  switch (Reopen()) {
    case TReopen::Retry:
      return attempt() ? TTried::Done : TTried::Failed;
    case TReopen::LocksLost:
      return TTried::LocksLost;
    case TReopen::Failed:
      break;
  }
  return TTried::Failed;
}

template <class Call>
std::uint32_t TVSXDatabaseFile::CallTwice(int nativeCode, const char* operation, Call call) {
  std::uint32_t error = platform::kErrorSuccess;
  const TTried tried = TryTwice([&] {
    error = call();
    return error == platform::kErrorSuccess;
  });
  if (tried == TTried::LocksLost) RaiseLocksLost(nativeCode, operation);
  return error;
}

bool TVSXDatabaseFile::SeekOnce(std::int64_t position) {
  if (!m_handle.IsOpen()) {
    m_lastError = platform::kErrorInvalidHandle;
    return false;
  }
  if (position < 0) {
    m_lastError = platform::kErrorNegativeSeek;
    return false;
  }
  m_position = position;
  return true;
}

bool TVSXDatabaseFile::Seek(std::int64_t position) {
  CheckOpen("Seek");
  if (m_locksLost) return false;
  return TryTwice([&] { return SeekOnce(position); }) == TTried::Done;
}

void TVSXDatabaseFile::SetPosition(std::int64_t position, int nativeCode) {
  CheckOpen("SetPosition");
  const int code = nativeCode == 0 ? kErrSetPosition : nativeCode;
  if (m_locksLost) RaiseLocksLost(code, "SetPosition");
  if (!Seek(position)) {
    if (m_locksLost) RaiseLocksLost(code, "SetPosition");
    throw EVSXException::CreateFmt(
        code, "Cannot Set File Position to %d. FileName='%s'. FilePosition = %d, FileSize = %d",
        {position, m_fileName, m_position, QuietSize()});
  }
}

std::int64_t TVSXDatabaseFile::GetPosition() {
  CheckOpen("GetPosition");
  if (m_locksLost) RaiseLocksLost(kErrGetPosition, "GetPosition");
  if (TryTwice([&] { return m_handle.IsOpen(); }) != TTried::Done) {
    if (m_locksLost) RaiseLocksLost(kErrGetPosition, "GetPosition");
    const std::uint32_t error = platform::kErrorInvalidHandle;
    throw EVSXException::CreateFmt(kErrGetPosition,
                                   "Cannot Get File Position. FileName='%s' ErrorCode:%d. ErrorMessage: %s",
                                   {m_fileName, error, platform::SysErrorMessage(error)});
  }
  return m_position;
}

std::int64_t TVSXDatabaseFile::QuietSize() {
  std::int64_t size = -1;
  return m_handle.GetSize(size) == platform::kErrorSuccess ? size : -1;
}

std::int64_t TVSXDatabaseFile::GetSize() {
  CheckOpen("GetSize");
  if (m_locksLost) RaiseLocksLost(kErrGetSize, "GetSize");
  std::int64_t size = -1;
  const std::uint32_t error = CallTwice(kErrGetSize, "GetSize", [&] { return m_handle.GetSize(size); });
  if (error != platform::kErrorSuccess) {
    throw EVSXException::CreateFmt(kErrGetSize,
                                   "Cannot Get File Size for file: '%s'. ErrorCode:%d. ErrorMessage: %s",
                                   {m_fileName, error, platform::SysErrorMessage(error)});
  }
  return size;
}

void TVSXDatabaseFile::SetSize(std::int64_t size) {
  CheckOpen("SetSize");
  if (m_locksLost) RaiseLocksLost(kErrTruncate, "SetSize");
  SetPosition(size);
  m_writtenSinceFlush = true;
  const std::uint32_t error = CallTwice(kErrTruncate, "SetSize", [&] { return m_handle.SetSize(size); });
  if (error != platform::kErrorSuccess) {
    throw EVSXException::CreateFmt(kErrTruncate,
                                   "Cannot Truncate File '%s' to %d bytes. ErrorCode:%d. ErrorMessage: %s",
                                   {m_fileName, size, error, platform::SysErrorMessage(error)});
  }
}

bool TVSXDatabaseFile::ReadOnce(std::span<std::byte> buffer, std::int64_t position, std::size_t& done) {
  done = 0;
  if (!SeekOnce(position)) return false;
  m_lastError = m_handle.Read(position, buffer, done);
  if (m_lastError != platform::kErrorSuccess) return false;
  m_position = position + Signed(done);
  return true;
}

bool TVSXDatabaseFile::ReadBuffer(std::span<std::byte> buffer, std::int64_t position, std::size_t& done) {
  CheckOpen("ReadBuffer");
  if (m_locksLost) return false;
  return TryTwice([&] { return ReadOnce(buffer, position, done); }) == TTried::Done;
}

bool TVSXDatabaseFile::ReadBuffer(std::span<std::byte> buffer, std::int64_t position) {
  std::size_t done = 0;
  return ReadBuffer(buffer, position, done);
}

void TVSXDatabaseFile::ReadBufferExact(std::span<std::byte> buffer, int nativeCode, std::int64_t position) {
  CheckOpen("ReadBufferExact");
  if (m_locksLost) RaiseLocksLost(nativeCode, "ReadBufferExact");
  // Each round reads twice, probing the region's locks in between.
  const auto round = [&] {
    if (ReadBuffer(buffer, position)) return true;
    if (!buffer.empty()) IsRegionLocked(Signed(buffer.size()), position);
    if (ReadBuffer(buffer, position)) return true;
    if (m_locksLost) RaiseLocksLost(nativeCode, "ReadBufferExact");
    return false;
  };
  if (TryTwice(round) == TTried::Done) return;
  if (m_locksLost) RaiseLocksLost(nativeCode, "ReadBufferExact");
  const std::uint32_t error = m_lastError;
  throw EVSXException::CreateFmt(nativeCode,
                                 "Cannot Read from file: '%s' Position = %d, Count = %d, FilePosition = %d, "
                                 "FileSize = %d, ErrorCode:%d. ErrorMessage: %s",
                                 {m_fileName, position, Signed(buffer.size()), m_position, QuietSize(), error,
                                  platform::SysErrorMessage(error)});
}

void TVSXDatabaseFile::WriteBuffer(std::span<const std::byte> buffer, int nativeCode, std::int64_t position) {
  CheckOpen("WriteBuffer");
  if (m_locksLost) RaiseLocksLost(nativeCode, "WriteBuffer");
  SetPosition(position, nativeCode);
  m_writtenSinceFlush = true;
  const std::uint32_t error =
      CallTwice(nativeCode, "WriteBuffer", [&] { return m_handle.Write(position, buffer); });
  if (error != platform::kErrorSuccess) {
    throw EVSXException::CreateFmt(nativeCode,
                                   "Cannot Write to file: '%s' Position = %d, Count = %d, FilePosition = %d, "
                                   "FileSize = %d, ErrorCode:%d. ErrorMessage: %s",
                                   {m_fileName, position, Signed(buffer.size()), m_position, QuietSize(),
                                    error, platform::SysErrorMessage(error)});
  }
  m_position = position + Signed(buffer.size());
}

void TVSXDatabaseFile::FlushFileBuffers() {
  CheckOpen("FlushFileBuffers");
  if (m_locksLost) RaiseLocksLost(kErrFlush, "FlushFileBuffers");
  const std::uint32_t error = CallTwice(kErrFlush, "FlushFileBuffers", [&] { return m_handle.Flush(); });
  if (error != platform::kErrorSuccess) {
    throw EVSXException::CreateFmt(kErrFlush,
                                   "Cannot flush file buffers for file: '%s'. ErrorCode:%d. ErrorMessage: %s",
                                   {m_fileName, error, platform::SysErrorMessage(error)});
  }
  m_writtenSinceFlush = false;
}

bool TVSXDatabaseFile::LockOnce(std::int64_t length, std::int64_t position, bool lock) {
  m_lastError = lock ? m_handle.Lock(position, length) : m_handle.Unlock(position, length);
  if (m_lastError == platform::kErrorSuccess) return true;
  if (!m_networkFailure) m_networkFailure = IsNetworkError(m_lastError);
  // A failed lock is reported as failed whatever the cause: counting it as
  // obtained would let two processes into the same region.
  return false;
}

bool TVSXDatabaseFile::LockOrUnlock(std::int64_t length, std::int64_t position, bool lock) {
  if (!lock && DesignTimeMode()) {
    LockOnce(length, position, false);
    return true;
  }
  if (m_locksLost) return false;
  bool retry = false;
  const auto attempt = [&] {
    // A network failure seen before a good reopen belongs to the old handle.
    if (retry) m_networkFailure = false;
    retry = true;
    return LockOnce(length, position, lock);
  };
  if (TryTwice(attempt) == TTried::Done) return true;
  // A lock this handle keeps although it was asked to let go would shut
  // everyone else out for as long as the handle lives: drop the handle.
  if (!lock && m_handle.Holds(position, length)) ReplaceHandle();
  return false;
}

bool TVSXDatabaseFile::LockByte(std::int64_t length, std::int64_t position) {
  CheckOpen("LockByte");
  return LockOrUnlock(length, position, true);
}

bool TVSXDatabaseFile::UnlockByte(std::int64_t length, std::int64_t position) {
  CheckOpen("UnlockByte");
  return LockOrUnlock(length, position, false);
}

bool TVSXDatabaseFile::IsByteLocked(std::int64_t position) {
  CheckOpen("IsByteLocked");
  return IsRegionLocked(1, position);
}

bool TVSXDatabaseFile::IsRegionLocked(std::int64_t length, std::int64_t position) {
  CheckOpen("IsRegionLocked");
  // Asked without taking the lock: one call instead of a lock and an unlock.
  // Lost locks answer as a refused lock would.
  if (m_locksLost) return true;
  bool retry = false;
  const auto attempt = [&] {
    if (retry) m_networkFailure = false;
    retry = true;
    m_lastError = m_handle.TestLock(position, length);
    if (m_lastError == platform::kErrorSuccess) return true;
    if (!m_networkFailure) m_networkFailure = IsNetworkError(m_lastError);
    return false;
  };
  return TryTwice(attempt) != TTried::Done;
}

bool TVSXDatabaseFile::FindHeader(std::int64_t& position) {
  CheckOpen("FindHeader");
  const std::int64_t saved = m_position;
  const auto found =
      SearchHeader(QuietSize(), [this](std::int64_t at, std::span<std::byte> buffer, std::size_t& done) {
        return ReadBuffer(buffer, at, done);
      });
  m_position = saved;
  position = found.value_or(0);
  return found.has_value();
}

}  // namespace vsx
