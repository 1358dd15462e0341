// platform/temp_file.h
// TempFile: a new, empty temporary file that only this process can reach.
//
// Contract
//  * Create() makes the file with mkstemp in $TMPDIR (/tmp when unset or
//    empty), named "VSX" followed by six random characters, mode 0600, and
//    unlinks the name at once: the descriptor is the only way to the file, and
//    closing it frees the space. Nothing ever reopens the file by name.
//  * FileName() is the name the file had; it is informational only.
//  * The object owns the descriptor until ReleaseHandle() hands it over; the
//    destructor closes a descriptor still owned (a failed close is ignored,
//    there is nothing to keep: the file is already unlinked).
// Errors: Create() throws EOSError (code in the Windows numbering the engine
//  expects: 3 path not found, 5 access denied, 112 disk full, else 29).
// Threads: Create() may run on any thread; an object is not shared.
#pragma once

#include <string>

namespace platform {

class TempFile {
 public:
  static TempFile Create();

  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  int Handle() const noexcept { return m_handle; }
  const std::string& FileName() const noexcept { return m_fileName; }
  // The caller owns the descriptor afterwards; Handle() becomes -1.
  int ReleaseHandle() noexcept;

  // $TMPDIR, or /tmp when it is unset or empty; never with a trailing slash.
  static std::string Directory();

 private:
  TempFile(int handle, std::string fileName) : m_handle(handle), m_fileName(std::move(fileName)) {}

  int m_handle = -1;
  std::string m_fileName;
};

}  // namespace platform
