#include "platform/checked_library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Closes a descriptor when it goes.
struct TDescriptor {
  int fd = -1;
  TDescriptor(int value) : fd(value) {}
  TDescriptor(TDescriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  ~TDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string SystemError(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

std::string OwnershipProblem(uid_t owner, unsigned mode, uid_t user) {
  if (owner != user && owner != 0) return "it belongs to another user";
  if ((mode & (S_IWGRP | S_IWOTH)) != 0) return "others may change it";
  return {};
}

std::unique_ptr<TCheckedLibrary> TCheckedLibrary::Open(const std::string& path, std::string& problem) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  TDescriptor folderFd{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folderFd.fd < 0) {
    problem = SystemError("Not loaded: its folder cannot be opened");
    return nullptr;
  }
  struct stat folderStat {};
  if (::fstat(folderFd.fd, &folderStat) != 0) {
    problem = SystemError("Not loaded: its folder cannot be read");
    return nullptr;
  }
  if (const std::string fault = OwnershipProblem(folderStat.st_uid, folderStat.st_mode, ::getuid()); !fault.empty()) {
    problem = "Not loaded: its folder is unsafe (" + fault + ").";
    return nullptr;
  }
  std::vector<TDescriptor> staleFds;
  TDescriptor fileFd{::openat(folderFd.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
  if (fileFd.fd < 0) {
    problem = errno == ELOOP ? "Not loaded: it is a symbolic link." : SystemError("Not loaded: it cannot be opened");
    return nullptr;
  }
  struct stat fileStat {};
  if (::fstat(fileFd.fd, &fileStat) != 0 || !S_ISREG(fileStat.st_mode)) {
    problem = "Not loaded: it is no regular file.";
    return nullptr;
  }
  if (const std::string fault = OwnershipProblem(fileStat.st_uid, fileStat.st_mode, ::getuid()); !fault.empty()) {
    problem = "Not loaded: the file is unsafe (" + fault + ").";
    return nullptr;
  }
  // The descriptor checked above is the file the loader maps. The loader
  // knows a library by its name, so the descriptor stays open while the
  // library is loaded (no other library gets that number meanwhile), and a
  // number still naming a library that never unloaded is skipped.
  std::string byDescriptor;
  for (int tries = 0;; ++tries) {
    byDescriptor = "/proc/self/fd/" + std::to_string(fileFd.fd);
    void* stale = ::dlopen(byDescriptor.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (stale == nullptr) break;
    ::dlclose(stale);
    const int other = ::fcntl(fileFd.fd, F_DUPFD_CLOEXEC, fileFd.fd + 1);
    if (other < 0 || tries >= 64) {
      if (other >= 0) ::close(other);
      problem = "Not loaded: no free name for it.";
      return nullptr;
    }
    // The old number is kept open until the load is done, so dup never returns it.
    staleFds.push_back(std::move(fileFd));
    fileFd.fd = other;
  }
  ::dlerror();
  void* handle = ::dlopen(byDescriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = ::dlerror();
    std::string text = error != nullptr ? error : "unknown error";
    if (const std::size_t at = text.find(byDescriptor); at != std::string::npos) {
      text.replace(at, byDescriptor.size(), name);
    }
    problem = "Not loaded: it is no library that can be loaded (" + text + ").";
    return nullptr;
  }
  problem.clear();
  auto library = std::unique_ptr<TCheckedLibrary>(new TCheckedLibrary(handle, fileFd.fd));
  fileFd.fd = -1;
  return library;
}

TCheckedLibrary::~TCheckedLibrary() {
  if (m_handle != nullptr) ::dlclose(m_handle);
  if (m_fd >= 0) ::close(m_fd);
}

void* TCheckedLibrary::Symbol(const char* name) const {
  return ::dlsym(m_handle, name);
}

void* ProgramModuleHandle() {
  // The program is loaded already: this only hands out its handle.
  static void* const self = ::dlopen(nullptr, RTLD_NOW);
  return self;
}

}  // namespace platform
