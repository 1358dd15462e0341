// platform/checked_library.h
// TCheckedLibrary: a shared library loaded with dlopen only when it and its
// folder belong to the user (or root) and no one else may write them; what
// the organiser's plug-ins are loaded with.
//
// The check is made on the opened file: the folder is opened, the library is
// opened inside it (a symbolic link is refused), both are checked with
// fstat, and the loader is given that very descriptor (/proc/self/fd/N), so
// no file swapped in between the check and the load is ever loaded.
// Open() returns the library, or null with the reason in `problem` (English,
// for the plug-in manager's list).
// Ownership: the library is closed (dlclose), and its file descriptor with
// it, when the object goes; addresses taken from it are invalid from then on.
// Threads: any.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace platform {

class TCheckedLibrary {
 public:
  static std::unique_ptr<TCheckedLibrary> Open(const std::string& path, std::string& problem);
  ~TCheckedLibrary();
  TCheckedLibrary(const TCheckedLibrary&) = delete;
  TCheckedLibrary& operator=(const TCheckedLibrary&) = delete;

  // The export of that exact name, or null.
  void* Symbol(const char* name) const;

 private:
  TCheckedLibrary(void* handle, int fd) : m_handle(handle), m_fd(fd) {}
  void* m_handle;
  int m_fd;  // the checked file, open while the library is loaded
};

// Why a folder or file of that owner and mode may not be loaded from by
// `user`: owned by someone else than the user or root, or writable by its
// group or others; empty when it may.
std::string OwnershipProblem(uid_t owner, unsigned mode, uid_t user);

// The program's own module handle (dlopen of no file).
void* ProgramModuleHandle();

}  // namespace platform
