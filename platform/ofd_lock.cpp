#include "platform/ofd_lock.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/win_error.h"

namespace platform {
namespace {

struct flock MakeLock(short type, std::int64_t start, std::int64_t length) noexcept {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(start);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;  // required to be 0 for OFD locks
  return lock;
}

}  // namespace

std::uint32_t OfdSetLock(int fd, short type, std::int64_t start, std::int64_t length) noexcept {
  struct flock lock = MakeLock(type, start, length);
  for (;;) {
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return kErrorSuccess;
    if (errno == EINTR) continue;
    // Another description holds a conflicting lock: EAGAIN or EACCES by the
    // kernel's choice; both are the Windows lock violation, never access denied.
    if (errno == EAGAIN || errno == EACCES) return kErrorLockViolation;
    return WinErrorFromErrno(errno);
  }
}

std::uint32_t OfdTestLock(int fd, short type, std::int64_t start, std::int64_t length) noexcept {
  struct flock lock = MakeLock(type, start, length);
  while (fcntl(fd, F_OFD_GETLK, &lock) != 0) {
    if (errno != EINTR) return WinErrorFromErrno(errno);
    lock = MakeLock(type, start, length);
  }
  return lock.l_type == F_UNLCK ? kErrorSuccess : kErrorLockViolation;
}

bool OfdOthersHold(int fd, std::int64_t position) noexcept {
  // Asking for a write lock reports any lock of another description.
  struct flock lock = MakeLock(F_WRLCK, position, 1);
  while (fcntl(fd, F_OFD_GETLK, &lock) != 0) {
    if (errno != EINTR) return true;  // cannot tell: assume held, the safe answer
    lock = MakeLock(F_WRLCK, position, 1);
  }
  return lock.l_type != F_UNLCK;
}

}  // namespace platform
