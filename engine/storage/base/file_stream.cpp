#include "engine/storage/base/file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/storage/base/engine_error.h"
#include "platform/exception.h"
#include "platform/temp_file.h"

namespace vsx {
namespace {

std::uint32_t WindowsCodeOf(int error) {
  switch (error) {
    case EBADF:
      return 6;
    case ENOSPC:
    case EDQUOT:
      return 112;
    case EINVAL:
      return 87;
    case EFBIG:
      return 665;
    case EACCES:
    case EPERM:
    case EROFS:
      return 5;
    default:
      return 29;
  }
}

[[noreturn]] void RaiseOSError(int error) {
  throw platform::EOSError(
      WindowsCodeOf(error),
      platform::Format("System Error.  Code: %d.\n%s", {WindowsCodeOf(error), std::strerror(error)}));
}

int OpenFlagsOf(std::uint16_t mode) {
  switch (mode & 3) {
    case 0:
      return O_RDONLY;
    case 1:
      return O_WRONLY;
    default:
      return O_RDWR;
  }
}

}  // namespace

TVSXFileStream::TVSXFileStream(std::string fileName, bool isTemporary, std::uint16_t mode)
    : m_fileName(std::move(fileName)), m_mode(mode), m_isTemporary(isTemporary) {
  SetBlockSize(kDefaultBlockSize);
  if (mode == kCreateMode) {
    m_handle = ::open(m_fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, isTemporary ? 0600 : 0666);
    if (m_handle < 0)
      throw EVSXException::CreateFmt(10104, "Cannot create file. FileName = %s", {m_fileName});
    if (isTemporary) ::unlink(m_fileName.c_str());
  } else {
    m_handle = ::open(m_fileName.c_str(), OpenFlagsOf(mode) | O_CLOEXEC);
    if (m_handle < 0) {
      throw EVSXException::CreateFmt(10105, "Cannot open file. FileName = %s, Mode = %d",
                                     {m_fileName, static_cast<int>(mode)});
    }
  }
}

TVSXFileStream::TVSXFileStream(AdoptHandle, int handle, std::string fileName)
    : m_handle(handle), m_fileName(std::move(fileName)), m_mode(kCreateMode), m_isTemporary(true) {
  SetBlockSize(kDefaultBlockSize);
}

std::unique_ptr<TVSXFileStream> TVSXFileStream::CreateTemporary() {
  platform::TempFile file = platform::TempFile::Create();
  ::fcntl(file.Handle(), F_SETFD, FD_CLOEXEC);
  std::string name = file.FileName();
  const int handle = file.ReleaseHandle();
  return std::unique_ptr<TVSXFileStream>(new TVSXFileStream(AdoptHandle{}, handle, std::move(name)));
}

TVSXFileStream::~TVSXFileStream() {
  if (m_handle >= 0) ::close(m_handle);
}

void TVSXFileStream::Close() {
  if (m_handle < 0) return;
  const int handle = m_handle;
  m_handle = -1;
  // Not retried after EINTR: the descriptor may already be reused.
  if (::close(handle) != 0) RaiseOSError(errno);
}

std::int32_t TVSXFileStream::Read(void* buffer, std::int32_t count) {
  if (count <= 0 || m_handle < 0) return 0;
  auto* at = static_cast<char*>(buffer);
  std::int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(m_handle, at + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 0;
    if (n == 0) break;
    done += static_cast<std::int32_t>(n);
  }
  return done;
}

std::int32_t TVSXFileStream::Write(const void* buffer, std::int32_t count) {
  if (count <= 0 || m_handle < 0) return 0;
  const auto* at = static_cast<const char*>(buffer);
  std::int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(m_handle, at + done, static_cast<std::size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? done : 0;
    done += static_cast<std::int32_t>(n);
  }
  return done;
}

std::int64_t TVSXFileStream::Seek(std::int64_t offset, int origin) {
  int whence = SEEK_SET;
  if (origin == kFromCurrent) whence = SEEK_CUR;
  if (origin == kFromEnd) whence = SEEK_END;
  const off_t result = ::lseek(m_handle, static_cast<off_t>(offset), whence);
  return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

void TVSXFileStream::SetSize(std::int64_t newSize) {
  const std::int64_t position = Position();
  if (newSize < 0 || ::ftruncate(m_handle, static_cast<off_t>(newSize)) != 0) {
    RaiseOSError(newSize < 0 ? EINVAL : errno);
  }
  SetPosition(position > newSize ? newSize : position);
}

void MakeTempFileName(std::string& fileName) {
  fileName = platform::TempFile::Create().FileName();
}

}  // namespace vsx
