#include "platform/lock_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ofd_lock.h"
#include "platform/win_error.h"

namespace platform {

std::unique_ptr<TLockFile> TLockFile::TryAcquire(const std::string& path) noexcept {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  if (OfdSetLock(fd, F_WRLCK, 0, 1) != kErrorSuccess) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TLockFile>(new TLockFile(fd));
}

TLockFile::~TLockFile() {
  // Closing the description releases its lock; there is nothing to retry.
  ::close(m_fd);
}

}  // namespace platform
