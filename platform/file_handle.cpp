#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/file_faults.h"
#include "platform/file_system.h"
#include "platform/ofd_lock.h"
#include "platform/share_mode_lock.h"
#include "platform/win_error.h"

namespace platform {
namespace {

std::uint32_t LastError() noexcept {
  return WinErrorFromErrno(errno);
}

// Opens name and takes its share-mode locks; -1 and the error on failure.
// A file the call creates gets permissions (before the umask).
int OpenShared(const std::string& name, TFileAccess access, TFileShare share, int extraFlags,
               std::uint32_t& error, mode_t permissions = 0666) {
  const int flags = (access == TFileAccess::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | extraFlags;
  int fd;
  do {
    fd = ::open(name.c_str(), flags, permissions);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = LastError();
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = kErrorAccessDenied;
    ::close(fd);
    return -1;
  }
  error = AcquireShareLocks(fd, access, share);
  if (error != kErrorSuccess) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Opens or creates name and empties it; not O_TRUNC, which would empty a file
// whose share modes then refuse the open.
int OpenTruncated(const std::string& name, TFileAccess access, TFileShare share, bool deleteOnClose,
                  std::uint32_t& error) {
  if (access != TFileAccess::ReadWrite) {
    error = kErrorAccessDenied;
    return -1;
  }
  const int fd = OpenShared(name, access, share, O_CREAT, error, deleteOnClose ? 0600 : 0666);
  if (fd < 0) return -1;
  while (::ftruncate(fd, 0) != 0) {
    if (errno == EINTR) continue;
    error = LastError();
    ::close(fd);
    return -1;
  }
  // A name that cannot be unlinked stays behind; the open file works all the same.
  if (deleteOnClose) (void)DeleteFile(name);
  return fd;
}

}  // namespace

TFileHandle::~TFileHandle() {
  if (m_fd >= 0) ::close(m_fd);
}

std::uint32_t TFileHandle::Injected(int op) {
  const auto fault = FileFaults::OnCall(m_name, static_cast<TFileOp>(op), m_serial);
  return fault ? *fault : kErrorSuccess;
}

std::uint32_t TFileHandle::Open(const std::string& name, TFileAccess access, TFileShare share,
                                TFileCreation creation) {
  if (m_fd >= 0) return kErrorInvalidParameter;
  if (const auto fault = FileFaults::OnCall(name, TFileOp::Open, 0)) return *fault;

  std::uint32_t error = kErrorSuccess;
  int fd = -1;
  if (creation == TFileCreation::OpenExisting) {
    fd = OpenShared(name, access, share, 0, error);
  } else if (creation == TFileCreation::TruncateAlways || creation == TFileCreation::TruncateDeleteOnClose) {
    fd = OpenTruncated(name, access, share, creation == TFileCreation::TruncateDeleteOnClose, error);
  } else {
    // Replace an existing file only when no handle anywhere has it open: the
    // exclusive probe stays open while the old file is unlinked, so no other
    // open can slip in between the check and the replacement.
    int probe = -1;
    if (FileExists(name)) {
      probe = OpenShared(name, TFileAccess::Read, TFileShare::Exclusive, 0, error);
      if (probe < 0) return error;
      error = DeleteFile(name);
      if (error != kErrorSuccess) {
        ::close(probe);
        return error;
      }
    }
    fd = OpenShared(name, access, share, O_CREAT | O_EXCL, error);
    if (probe >= 0) ::close(probe);
  }
  if (fd < 0) return error;
  if (creation != TFileCreation::OpenExisting) FileFaults::OnDone(name, TFileOp::SetSize, 0);
  m_fd = fd;
  m_name = name;
  m_access = access;
  m_share = share;
  m_serial = FileFaults::NewHandleSerial();
  m_locks.clear();
  return kErrorSuccess;
}

std::uint32_t TFileHandle::AdoptTemporary(TempFile file) {
  if (m_fd >= 0 || file.Handle() < 0) return kErrorInvalidParameter;
  // Never handed to a program this process starts; cannot fail on an open descriptor.
  (void)::fcntl(file.Handle(), F_SETFD, FD_CLOEXEC);
  m_name = file.FileName();
  m_fd = file.ReleaseHandle();
  m_access = TFileAccess::ReadWrite;
  m_share = TFileShare::Exclusive;
  m_serial = FileFaults::NewHandleSerial();
  m_locks.clear();
  return kErrorSuccess;
}

std::uint32_t TFileHandle::Close() {
  if (m_fd < 0) return kErrorInvalidHandle;
  const std::uint32_t injected = Injected(static_cast<int>(TFileOp::Close));
  // Never retry close after EINTR: the descriptor is gone either way and its
  // number may already belong to someone else.
  const int rc = ::close(m_fd);
  const std::uint32_t error = rc == 0 ? kErrorSuccess : LastError();
  m_fd = -1;
  m_locks.clear();
  return injected != kErrorSuccess ? injected : error;
}

std::uint32_t TFileHandle::Read(std::int64_t position, std::span<std::byte> buffer, std::size_t& done) {
  done = 0;
  if (m_fd < 0) return kErrorInvalidHandle;
  if (const std::uint32_t e = Injected(static_cast<int>(TFileOp::Read))) return e;
  if (position < 0) return kErrorNegativeSeek;
  while (done < buffer.size()) {
    const ssize_t got = ::pread(m_fd, buffer.data() + done, buffer.size() - done,
                                static_cast<off_t>(position + static_cast<std::int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (got == 0) break;  // end of file: a short read is a success
    done += static_cast<std::size_t>(got);
  }
  return kErrorSuccess;
}

std::uint32_t TFileHandle::Write(std::int64_t position, std::span<const std::byte> buffer) {
  if (m_fd < 0) return kErrorInvalidHandle;
  if (const std::uint32_t e = Injected(static_cast<int>(TFileOp::Write))) return e;
  if (m_access != TFileAccess::ReadWrite) return kErrorAccessDenied;
  if (position < 0) return kErrorNegativeSeek;
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t put = ::pwrite(m_fd, buffer.data() + done, buffer.size() - done,
                                 static_cast<off_t>(position + static_cast<std::int64_t>(done)));
    if (put < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    done += static_cast<std::size_t>(put);
  }
  FileFaults::OnDone(m_name, TFileOp::Write, position, buffer);
  return kErrorSuccess;
}

std::uint32_t TFileHandle::GetSize(std::int64_t& size) {
  size = -1;
  if (m_fd < 0) return kErrorInvalidHandle;
  if (const std::uint32_t e = Injected(static_cast<int>(TFileOp::GetSize))) return e;
  struct stat info {};
  if (fstat(m_fd, &info) != 0) return LastError();
  size = static_cast<std::int64_t>(info.st_size);
  return kErrorSuccess;
}

bool TFileHandle::StillNamed() const noexcept {
  if (m_fd < 0) return false;
  struct stat open {};
  struct stat named {};
  return fstat(m_fd, &open) == 0 && ::stat(m_name.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

std::uint32_t TFileHandle::SetSize(std::int64_t size) {
  if (m_fd < 0) return kErrorInvalidHandle;
  if (const std::uint32_t e = Injected(static_cast<int>(TFileOp::SetSize))) return e;
  if (m_access != TFileAccess::ReadWrite) return kErrorAccessDenied;
  if (size < 0) return kErrorNegativeSeek;
  while (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
    if (errno != EINTR) return LastError();
  }
  FileFaults::OnDone(m_name, TFileOp::SetSize, size);
  return kErrorSuccess;
}

std::uint32_t TFileHandle::Flush() {
  if (m_fd < 0) return kErrorInvalidHandle;
  if (const std::uint32_t e = Injected(static_cast<int>(TFileOp::Flush))) return e;
  while (::fdatasync(m_fd) != 0) {
    if (errno != EINTR) return LastError();
  }
  FileFaults::OnDone(m_name, TFileOp::Flush, 0);
  return kErrorSuccess;
}

bool TFileHandle::OverlapsHeld(std::int64_t position, std::int64_t length) const {
  auto it = m_locks.lower_bound(position);
  if (it != m_locks.end() && it->first < position + length) return true;
  if (it != m_locks.begin()) {
    --it;
    if (it->first + it->second > position) return true;
  }
  return false;
}

std::uint32_t TFileHandle::Lock(std::int64_t position, std::int64_t length) {
  if (m_fd < 0) return kErrorInvalidHandle;
  if (const std::uint32_t e = Injected(static_cast<int>(TFileOp::Lock))) return e;
  if (position < 0 || length <= 0 || position > kShareLockBase - length) return kErrorInvalidParameter;
  // The kernel would merge a second lock of this description into the first;
  // Windows refuses it, and the engine's IsByteLocked depends on the refusal.
  if (OverlapsHeld(position, length)) return kErrorLockViolation;
  const short type = m_access == TFileAccess::ReadWrite ? F_WRLCK : F_RDLCK;
  const std::uint32_t error = OfdSetLock(m_fd, type, position, length);
  if (error == kErrorSuccess) m_locks.emplace(position, length);
  return error;
}

std::uint32_t TFileHandle::TestLock(std::int64_t position, std::int64_t length) {
  if (m_fd < 0) return kErrorInvalidHandle;
  if (const std::uint32_t e = Injected(static_cast<int>(TFileOp::Lock))) return e;
  if (position < 0 || length <= 0 || position > kShareLockBase - length) return kErrorInvalidParameter;
  if (OverlapsHeld(position, length)) return kErrorLockViolation;
  return OfdTestLock(m_fd, m_access == TFileAccess::ReadWrite ? F_WRLCK : F_RDLCK, position, length);
}

std::uint32_t TFileHandle::Unlock(std::int64_t position, std::int64_t length) {
  if (m_fd < 0) return kErrorInvalidHandle;
  if (const std::uint32_t e = Injected(static_cast<int>(TFileOp::Unlock))) return e;
  const auto it = m_locks.find(position);
  if (it == m_locks.end() || it->second != length) return kErrorNotLocked;
  const std::uint32_t error = OfdSetLock(m_fd, F_UNLCK, position, length);
  if (error == kErrorSuccess) m_locks.erase(it);
  return error;
}

}  // namespace platform
