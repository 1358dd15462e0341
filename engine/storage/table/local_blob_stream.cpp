/*
 * Puts an open mode and a modified mark in front of a compressed BLOB stream. Reads, writes and
 * seeks all go to that stream, so they share its position, and the storage beneath is not touched
 * directly here. The mode is tested before a change is passed down, and the mark is set after it.
 */
#include "engine/storage/table/local_blob_stream.h"

#include <stdexcept>

#include "engine/storage/base/engine_error.h"

namespace vsx {

TVSXLocalBLOBStream::TVSXLocalBLOBStream(std::unique_ptr<TVSXStream> storage,
                                         std::unique_ptr<TVSXCompressedBLOBStream> data, TVSXCursor* cursor,
                                         std::uint8_t mode, std::int32_t fieldNo)
    : m_storage(std::move(storage)), m_data(std::move(data)), m_cursor(cursor), m_mode(mode), m_fieldNo(fieldNo) {
  // Tests the members, because the parameters have been moved from and are null by now.
  if (!m_storage || !m_data) throw std::invalid_argument("TVSXLocalBLOBStream: no value stream");
  SetBlockSize(m_data->BlockSize());
}

TVSXLocalBLOBStream::~TVSXLocalBLOBStream() {
  // The compressed stream may still write its held block into the storage.
  m_data.reset();
  m_storage.reset();
}

void TVSXLocalBLOBStream::SetSize(std::int64_t newSize) {
  if (!Writable()) throw EVSXException(10116, "Cannot write to read only stream");
  m_data->SetSize(newSize);
  // Reached only when the resize did not throw, so a failed one does not mark the stream.
  SetModified(true);
}

std::int32_t TVSXLocalBLOBStream::Read(void* buffer, std::int32_t count) {
  return m_data->Read(buffer, count);
}

std::int32_t TVSXLocalBLOBStream::Write(const void* buffer, std::int32_t count) {
  if (!Writable()) throw EVSXException(10115, "Cannot write to read only stream");
  const std::int32_t written = m_data->Write(buffer, count);
  if (written > 0) SetModified(true);
  return written;
}

std::int64_t TVSXLocalBLOBStream::Seek(std::int64_t offset, int origin) {
  return m_data->Seek(offset, origin);
}

}  // namespace vsx
