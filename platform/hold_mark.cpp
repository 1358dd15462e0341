#include "platform/hold_mark.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win_error.h"

namespace platform {
namespace {

int OpenForReading(const std::string& name) noexcept {
  for (;;) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

}  // namespace

std::uint32_t THoldMark::Take(const std::string& name) {
  Release();
  const int fd = OpenForReading(name);
  if (fd < 0) return WinErrorFromErrno(errno);
  // A shared lock: it never conflicts with another holder's mark, and a
  // read-only descriptor may take it.
  const std::uint32_t error = OfdSetLock(fd, F_RDLCK, kHoldMarkByte, 1);
  if (error != kErrorSuccess) {
    ::close(fd);
    return error;
  }
  m_fd = fd;
  return kErrorSuccess;
}

void THoldMark::Release() noexcept {
  if (m_fd < 0) return;
  // Closing the description drops its lock; there is nothing to retry.
  ::close(m_fd);
  m_fd = -1;
}

bool OthersHoldMark(const std::string& name) {
  const int fd = OpenForReading(name);
  if (fd < 0) return false;
  const bool held = OfdOthersHold(fd, kHoldMarkByte);
  ::close(fd);
  return held;
}

}  // namespace platform
