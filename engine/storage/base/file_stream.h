// engine/storage/base/file_stream.h
// TVSXFileStream: a stream over one file, read and written at a position of
// its own through platform::TFileHandle (so file faults injected for tests
// reach streams as they reach pages).
//
// Contract
//  * Create(name, isTemporary, kCreateMode) makes a new, empty file with read
//    and write access (an existing file is emptied in place); with isTemporary
//    the name is unlinked as soon as the file is open, so the file disappears
//    when the stream closes. Any other mode opens an existing file: the low two
//    bits choose read (0), write (1) or read-write (2); a write-only stream
//    reads nothing. Share bits are the caller's business (byte-range locks):
//    a stream denies no other handle, and is refused only by a handle that
//    denies it (platform/file_handle.h).
//  * CreateTemporary() is the way to a temporary file: a private file made by
//    platform::TempFile (mkstemp, "VSX" prefix, 0600, unlinked at once). No
//    temporary file is ever reopened by name.
//  * Read/Write return the number of bytes moved, 0 on an error; Seek returns
//    the new position or -1 (a position before the start, or a closed file).
//    SetSize raises platform::EOSError when the file cannot be cut or
//    extended; the position then is NewSize when it lay beyond NewSize, else
//    unchanged.
//  * A temporary stream is the only handle on its file, so it keeps the
//    file's size itself once known instead of asking the system on every
//    GetSize (and Seek from the end); any failed write or resize forgets it.
// Errors: 10104 "Cannot create file. FileName = %s", 10105 "Cannot open file.
//  FileName = %s, Mode = %d"; EOSError carries the Windows code of
//  platform/win_error.h.
// Ownership: the stream owns its file handle. Close() closes it and raises
//  EOSError when the system reports a failure; the destructor closes silently.
// Threads: none taken; see TVSXStream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/storage/base/stream.h"
#include "platform/file_handle.h"

namespace vsx {

class TVSXFileStream : public TVSXStream {
 public:
  static constexpr std::uint16_t kCreateMode = 0xFFFF;
  static constexpr std::uint16_t kOpenRead = 0x0000;
  static constexpr std::uint16_t kOpenWrite = 0x0001;
  static constexpr std::uint16_t kOpenReadWrite = 0x0002;

  TVSXFileStream(std::string fileName, bool isTemporary, std::uint16_t mode);
  static std::unique_ptr<TVSXFileStream> CreateTemporary();
  ~TVSXFileStream() override;

  void SetSize(std::int64_t newSize) override;
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;
  std::int64_t GetSize() override;

  void Close();

  // The system's descriptor, -1 once closed.
  int Handle() const noexcept { return m_file.Descriptor(); }
  const std::string& FileName() const noexcept { return m_fileName; }
  std::uint16_t Mode() const noexcept { return m_mode; }
  bool IsTemporary() const noexcept { return m_isTemporary; }

 private:
  TVSXFileStream() = default;

  static constexpr std::int64_t kSizeUnknown = -1;

  platform::TFileHandle m_file;
  std::int64_t m_position = 0;
  // The file's size while only this stream can change it (temporary files).
  std::int64_t m_knownSize = kSizeUnknown;
  std::string m_fileName;
  std::uint16_t m_mode = kCreateMode;
  bool m_isTemporary = false;
};

// The name of a new temporary file in the system's temporary directory,
// prefix "VSX". The file is made and unlinked at once, so the name is only a
// unique label: callers that need the file itself use
// TVSXFileStream::CreateTemporary(). Raises platform::EOSError.
void MakeTempFileName(std::string& fileName);

}  // namespace vsx
