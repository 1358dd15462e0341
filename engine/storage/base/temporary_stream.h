// engine/storage/base/temporary_stream.h
// TVSXTemporaryStream: a stream that lives in memory while it is small and
// moves to a private temporary file once a write would take it past
// Threshold (1048576 bytes unless the maker gives its own bound; never above
// kMaxThreshold, as a memory stream holds less than 2 GiB).
//
// States
//   InMemory  -- a Write with Size + Count > Threshold, DisableTempFiles off
//                (content copied, position kept) -->  InFile
//   InFile is final: the stream never returns to memory (only Close() drops
//   the file and leaves an empty in-memory stream). Exactly one of the two
//   inner streams exists at any time.
// Contract: Read, Write, Seek and SetSize forward to the inner stream in use;
//  with DisableTempFiles the content stays in memory whatever its size.
// Ownership: the inner stream is owned; the temporary file (see
//  TVSXFileStream::CreateTemporary) disappears with it. Close() releases it
//  and reports a failed close; the destructor releases it silently.
// Threads: none taken; see TVSXStream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/storage/base/file_stream.h"
#include "engine/storage/base/memory_stream.h"

namespace vsx {

class TVSXTemporaryStream : public TVSXStream {
 public:
  static constexpr std::int64_t kThreshold = 1048576;
  static constexpr std::int64_t kMaxThreshold = std::int64_t{1} << 30;

  explicit TVSXTemporaryStream(bool disableTempFiles, std::int64_t threshold = kThreshold);
  ~TVSXTemporaryStream() override;

  void SetSize(std::int64_t newSize) override;
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;
  std::int64_t GetSize() override { return Inner().GetSize(); }

  // Releases the inner stream now (empty memory stream afterwards).
  void Close();

  bool InMemory() const noexcept { return m_inMemory; }
  bool DisableTempFiles() const noexcept { return m_disableTempFiles; }
  const std::string& FileName() const noexcept { return m_fileName; }
  TVSXMemoryStream* MemoryStream() const noexcept { return m_memoryStream.get(); }
  TVSXFileStream* FileStream() const noexcept { return m_fileStream.get(); }

 private:
  TVSXStream& Inner() const;
  void MoveToFile();

  bool m_disableTempFiles;
  std::int64_t m_threshold;
  bool m_inMemory = true;
  std::unique_ptr<TVSXMemoryStream> m_memoryStream;
  std::unique_ptr<TVSXFileStream> m_fileStream;
  std::string m_fileName;
};

}  // namespace vsx
