#include "engine/storage/base/temporary_stream.h"

#include <algorithm>

namespace vsx {

TVSXTemporaryStream::TVSXTemporaryStream(bool disableTempFiles, std::int64_t threshold)
    : m_disableTempFiles(disableTempFiles), m_threshold(std::min(threshold, kMaxThreshold)), m_memoryStream(std::make_unique<TVSXMemoryStream>()) {
  SetBlockSize(kDefaultBlockSize);
}

TVSXTemporaryStream::~TVSXTemporaryStream() = default;

TVSXStream& TVSXTemporaryStream::Inner() const {
  if (m_inMemory) return *m_memoryStream;
  return *m_fileStream;
}

void TVSXTemporaryStream::MoveToFile() {
  auto file = TVSXFileStream::CreateTemporary();
  file->LoadFromStream(*m_memoryStream);
  file->SetPosition(m_memoryStream->Position());
  m_fileName = file->FileName();
  m_fileStream = std::move(file);
  m_memoryStream.reset();
  m_inMemory = false;
}

void TVSXTemporaryStream::SetSize(std::int64_t newSize) {
  Inner().SetSize(newSize);
}

std::int32_t TVSXTemporaryStream::Read(void* buffer, std::int32_t count) {
  return Inner().Read(buffer, count);
}

std::int32_t TVSXTemporaryStream::Write(const void* buffer, std::int32_t count) {
  if (m_inMemory && !m_disableTempFiles && m_memoryStream->GetSize() + count > m_threshold) MoveToFile();
  return Inner().Write(buffer, count);
}

std::int64_t TVSXTemporaryStream::Seek(std::int64_t offset, int origin) {
  return Inner().Seek(offset, origin);
}

void TVSXTemporaryStream::Close() {
  if (m_inMemory) {
    m_memoryStream->Clear();
    return;
  }
  auto file = std::move(m_fileStream);
  m_memoryStream = std::make_unique<TVSXMemoryStream>();
  m_inMemory = true;
  file->Close();
}

}  // namespace vsx
