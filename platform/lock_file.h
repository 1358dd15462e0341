// platform/lock_file.h
// TLockFile: an exclusive hold on a small file that lasts while the object
// lives. The kernel drops it when the process ends, however it ends (a crash,
// kill -9), so a hold can never be left behind: whoever holds the file is
// alive. Used to say which running organiser owns the local socket.
//
// Contract
//  * TryAcquire never blocks: it returns the hold, or null when another
//    holder has the file (or the file cannot be opened or created).
//  * The hold is an open-file-description lock on the file's first byte
//    (platform/ofd_lock.h): two holds exclude each other within one process
//    too, so tests can run several holders side by side.
//  * The file is created with mode 0600 and never deleted (deleting it while
//    another process waits on it would let two holders exist). A symbolic
//    link in its place is refused.
// Threads: any; one object is used by one thread at a time.
#pragma once

#include <memory>
#include <string>

namespace platform {

class TLockFile {
 public:
  static std::unique_ptr<TLockFile> TryAcquire(const std::string& path) noexcept;
  ~TLockFile();
  TLockFile(const TLockFile&) = delete;
  TLockFile& operator=(const TLockFile&) = delete;

 private:
  explicit TLockFile(int fd) noexcept : m_fd(fd) {}
  int m_fd;
};

}  // namespace platform
