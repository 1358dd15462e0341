#include "engine/storage/base/file_stream.h"

#include <algorithm>
#include <span>

#include "engine/storage/base/engine_error.h"
#include "platform/exception.h"
#include "platform/temp_file.h"
#include "platform/win_error.h"

namespace vsx {
namespace {

constexpr std::uint16_t kAccessBits = 3;

[[noreturn]] void RaiseOSError(std::uint32_t code) {
  throw platform::EOSError(
      code, platform::Format("System Error.  Code: %d.\n%s", {code, platform::SysErrorMessage(code)}));
}

platform::TFileAccess AccessOf(std::uint16_t mode) {
  // A write-only stream still opens for reading too: share-mode locks need a
  // readable descriptor. Read() refuses it instead.
  return (mode & kAccessBits) == TVSXFileStream::kOpenRead ? platform::TFileAccess::Read
                                                           : platform::TFileAccess::ReadWrite;
}

}  // namespace

TVSXFileStream::TVSXFileStream(std::string fileName, bool isTemporary, std::uint16_t mode)
    : m_fileName(std::move(fileName)), m_mode(mode), m_isTemporary(isTemporary) {
  SetBlockSize(kDefaultBlockSize);
  if (mode == kCreateMode) {
    const auto creation = isTemporary ? platform::TFileCreation::TruncateDeleteOnClose
                                      : platform::TFileCreation::TruncateAlways;
    if (m_file.Open(m_fileName, platform::TFileAccess::ReadWrite, platform::TFileShare::ReadWrite,
                    creation) != platform::kErrorSuccess)
      throw EVSXException::CreateFmt(10104, "Cannot create file. FileName = %s", {m_fileName});
  } else if (m_file.Open(m_fileName, AccessOf(mode), platform::TFileShare::ReadWrite,
                         platform::TFileCreation::OpenExisting) != platform::kErrorSuccess) {
    throw EVSXException::CreateFmt(10105, "Cannot open file. FileName = %s, Mode = %d",
                                   {m_fileName, static_cast<int>(mode)});
  }
}

std::unique_ptr<TVSXFileStream> TVSXFileStream::CreateTemporary() {
  std::unique_ptr<TVSXFileStream> stream(new TVSXFileStream());
  platform::TempFile file = platform::TempFile::Create();
  stream->m_fileName = file.FileName();
  stream->m_isTemporary = true;
  const std::uint32_t error = stream->m_file.AdoptTemporary(std::move(file));
  if (error != platform::kErrorSuccess) RaiseOSError(error);
  return stream;
}

TVSXFileStream::~TVSXFileStream() = default;  // the handle closes silently

void TVSXFileStream::Close() {
  if (!m_file.IsOpen()) return;
  m_knownSize = kSizeUnknown;
  // Not retried: the descriptor is gone either way and may already be reused.
  const std::uint32_t error = m_file.Close();
  if (error != platform::kErrorSuccess) RaiseOSError(error);
}

std::int32_t TVSXFileStream::Read(void* buffer, std::int32_t count) {
  if (count <= 0 || (m_mode & kAccessBits) == kOpenWrite) return 0;
  std::size_t done = 0;
  const std::span<std::byte> into(static_cast<std::byte*>(buffer), static_cast<std::size_t>(count));
  if (m_file.Read(m_position, into, done) != platform::kErrorSuccess) return 0;
  m_position += static_cast<std::int64_t>(done);
  return static_cast<std::int32_t>(done);
}

std::int32_t TVSXFileStream::Write(const void* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  const std::span<const std::byte> from(static_cast<const std::byte*>(buffer),
                                        static_cast<std::size_t>(count));
  if (m_file.Write(m_position, from) != platform::kErrorSuccess) {
    m_knownSize = kSizeUnknown;  // part of it may have reached the file
    return 0;
  }
  m_position += count;
  if (m_knownSize != kSizeUnknown) m_knownSize = std::max(m_knownSize, m_position);
  return count;
}

std::int64_t TVSXFileStream::Seek(std::int64_t offset, int origin) {
  if (!m_file.IsOpen()) return -1;
  std::int64_t base = 0;
  if (origin == kFromCurrent) base = m_position;
  if (origin == kFromEnd && (base = GetSize()) < 0) return -1;
  // As lseek: a position before the start is refused and the old one kept.
  if (offset < 0 && base + offset < 0) return -1;
  m_position = base + offset;
  return m_position;
}

void TVSXFileStream::SetSize(std::int64_t newSize) {
  const std::int64_t position = Position();
  if (newSize < 0) RaiseOSError(platform::kErrorInvalidParameter);
  const std::uint32_t error = m_file.SetSize(newSize);
  if (error != platform::kErrorSuccess) {
    m_knownSize = kSizeUnknown;
    RaiseOSError(error);
  }
  if (m_isTemporary) m_knownSize = newSize;
  SetPosition(std::min(position, newSize));
}

std::int64_t TVSXFileStream::GetSize() {
  if (m_knownSize != kSizeUnknown) return m_knownSize;
  if (!m_file.IsOpen()) return -1;
  std::int64_t size = 0;
  if (m_file.GetSize(size) != platform::kErrorSuccess) return -1;
  if (m_isTemporary) m_knownSize = size;
  return size;
}

void MakeTempFileName(std::string& fileName) {
  fileName = platform::TempFile::Create().FileName();
}

}  // namespace vsx
