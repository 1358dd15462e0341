// engine/storage/table/local_blob_stream.h
// TVSXLocalBLOBStream: the stream a cursor hands out for one BLOB field of
// its current record. It reads and writes the uncompressed value through a
// compressed BLOB stream (compressed_blob_stream.h) over a temporary stream
// that holds a copy of the stored bytes; the table takes the stored bytes
// back (StoreStreamInBuffer) when the cursor closes the stream.
//
// Mode (the engine's BLOB open mode; the dataset maps read -> 1, write -> 0,
// read-write -> 2):
//   0 write       the stream starts empty
//   1 read only   Write raises 10115, SetSize 10116, "Cannot write to read
//                 only stream"; nothing changes
//   2 read-write  the stored value, then appended to (compressed values grow
//                 only at their end) or cut
// Modified (TVSXStream's) is set by a Write that stores at least one byte and
// by SetSize; the dataset's wrapping stream sets it too.
//
// Ownership: owns the compressed stream and the temporary stream under it;
// the compressed stream goes first, since it flushes into the other. Cursor
// and Owner (the dataset's wrapping stream, set by the wrapper; sql_seam.h)
// are borrowed.
// Before taking the stored bytes, an owner calls FlushData() (the compressed
// stream holds its partial last block in memory until then).
// Threads: as any engine stream; the cursor's table lock guards its use.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/storage/base/compressed_blob_stream.h"
#include "engine/storage/base/stream.h"
#include "engine/storage/table/sql_seam.h"

namespace vsx {

class TVSXCursor;

class TVSXLocalBLOBStream : public TVSXStream {
 public:
  static constexpr std::uint8_t kModeWrite = 0;
  static constexpr std::uint8_t kModeRead = 1;
  static constexpr std::uint8_t kModeReadWrite = 2;

  // data must lie over storage.
  TVSXLocalBLOBStream(std::unique_ptr<TVSXStream> storage, std::unique_ptr<TVSXCompressedBLOBStream> data,
                      TVSXCursor* cursor, std::uint8_t mode, std::int32_t fieldNo);
  ~TVSXLocalBLOBStream() override;

  void SetSize(std::int64_t newSize) override;
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, int origin) override;
  std::int64_t GetSize() override { return m_data->GetSize(); }

  // Stores the held partial block, so Storage() holds the whole value.
  void FlushData() { m_data->Flush(); }
  TVSXCompressedBLOBStream& Data() const noexcept { return *m_data; }
  TVSXStream& Storage() const noexcept { return *m_storage; }
  std::uint8_t Mode() const noexcept { return m_mode; }
  bool Writable() const noexcept { return m_mode != kModeRead; }
  std::int32_t FieldNo() const noexcept { return m_fieldNo; }
  TVSXCursor* Cursor() const noexcept { return m_cursor; }
  TVSXBlobStreamOwner* Owner() const noexcept { return m_owner; }
  void SetOwner(TVSXBlobStreamOwner* owner) noexcept { m_owner = owner; }

 private:
  std::unique_ptr<TVSXStream> m_storage;
  std::unique_ptr<TVSXCompressedBLOBStream> m_data;
  TVSXCursor* m_cursor;
  std::uint8_t m_mode;
  std::int32_t m_fieldNo;
  TVSXBlobStreamOwner* m_owner = nullptr;
};

}  // namespace vsx
