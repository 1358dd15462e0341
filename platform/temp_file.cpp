#include "platform/temp_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/exception.h"

namespace platform {
namespace {

std::uint32_t WindowsCodeOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return 3;
    case EACCES:
    case EPERM:
    case EROFS:
      return 5;
    case ENOSPC:
    case EDQUOT:
      return 112;
    default:
      return 29;
  }
}

}  // namespace

std::string TempFile::Directory() {
  const char* dir = std::getenv("TMPDIR");
  std::string result = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

TempFile TempFile::Create() {
  const std::string pattern = Directory() + "/VSXXXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp already opens with 0600 and O_EXCL; the umask cannot widen it.
  const int handle = ::mkstemp(name.data());
  if (handle < 0) {
    const int error = errno;
    throw EOSError(WindowsCodeOf(error),
                   "Cannot create temporary file in " + Directory() + ": " + std::strerror(error));
  }
  TempFile file(handle, std::string(name.data()));
  // Unlinked at once: no other process can open it, and nothing is left
  // behind when this process ends, however it ends.
  if (::unlink(name.data()) != 0) {
    const int error = errno;
    throw EOSError(WindowsCodeOf(error),
                   "Cannot unlink temporary file " + file.m_fileName + ": " + std::strerror(error));
  }
  return file;
}

TempFile::TempFile(TempFile&& other) noexcept
    : m_handle(std::exchange(other.m_handle, -1)), m_fileName(std::move(other.m_fileName)) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    if (m_handle >= 0) ::close(m_handle);
    m_handle = std::exchange(other.m_handle, -1);
    m_fileName = std::move(other.m_fileName);
  }
  return *this;
}

TempFile::~TempFile() {
  if (m_handle >= 0) ::close(m_handle);
}

int TempFile::ReleaseHandle() noexcept {
  return std::exchange(m_handle, -1);
}

}  // namespace platform
