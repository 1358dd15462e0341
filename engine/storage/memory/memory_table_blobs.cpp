// BLOB values of a MEMORY table: streams over them, whole-value reads and
// writes, and their release from record buffers. Who frees a value is
// memory_blob_store.h's rule: a value a stored row holds is never freed
// from a buffer.
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/stream_exact.h"
#include "engine/storage/base/temporary_stream.h"
#include "engine/storage/memory/memory_table_data.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/local_blob_stream.h"

namespace vsx {
namespace {

// The record buffer holds only a 4-byte little-endian handle at the field's memory offset; the
// value itself lies in m_blobs. The NULL flag is not looked at here, so callers test IsFieldNull
// first.
std::uint32_t HandleIn(const TVSXFieldDef& field, const std::byte* buffer) noexcept {
  return codec::LoadU32LE(buffer + field.MemoryOffset());
}

void SetHandleIn(const TVSXFieldDef& field, std::byte* buffer, std::uint32_t handle) noexcept {
  codec::StoreU32LE(buffer + field.MemoryOffset(), handle);
}

}  // namespace

// The range test stands before the type test, so GetFieldDef is not asked for a number outside the
// definitions.
const TVSXFieldDef& TVSXMemoryTableData::BlobField(std::int32_t fieldNo) const {
  const TVSXFieldDefs& fields = Fields().FieldDefs();
  if (fieldNo < 0 || fieldNo >= fields.GetCount() || !IsBLOBBaseType(fields.GetFieldDef(fieldNo).BaseType()))
    throw std::invalid_argument("TVSXMemoryTableData: field " + std::to_string(fieldNo) + " is not a BLOB field");
  return fields.GetFieldDef(fieldNo);
}

// The field is looked up before the store takes the block, so a wrong field number throws with
// nothing added. The handle already in the buffer is simply overwritten: StoreBLOBStream and
// WriteBLOB call ReleaseBLOB first for that reason.
std::uint32_t TVSXMemoryTableData::NewBlobValue(std::int32_t fieldNo, std::byte* buffer, EngineBuffer block) {
  const TVSXFieldDef& field = BlobField(fieldNo);
  const std::uint32_t handle = m_blobs->Add(fieldNo, std::move(block));
  SetHandleIn(field, buffer, handle);
  SetFieldNull(fieldNo, buffer, false);
  return handle;
}

// StoreBLOBStream and WriteBLOB call this while holding the table lock, so the lock has to allow
// nesting. A second release does nothing, because the first leaves the field NULL.
void TVSXMemoryTableData::ReleaseBLOB(std::byte* buffer, std::int32_t fieldNo) {
  TVSXTableLock lock(*this);
  if (!m_fieldManager || !m_fieldManager->HasBLOBFields() || IsFieldNull(fieldNo, buffer)) return;
  const TVSXFieldDef& field = BlobField(fieldNo);
  const std::uint32_t handle = HandleIn(field, buffer);
  if (handle == 0) RaiseNilPointer(10118);
  // A value no row stores belongs to this buffer; one a row stores stays.
  if (m_blobs->Find(handle, fieldNo)) m_blobs->FreeUnused(handle);
  // The buffer lets go of the handle even when the value stays in the store for a row; the stored
  // row has its own copy of the handle.
  SetHandleIn(field, buffer, 0);
  SetFieldNull(fieldNo, buffer, true);
}

void TVSXMemoryTableData::StoreBLOBStream(TVSXCursor& cursor, std::int32_t fieldNo, TVSXStream& stream) {
  TVSXTableLock lock(*this);
  if (!stream.Modified()) return;
  if (!cursor.CurrentRecord) RaiseNilPointer(20361);
  // Storage() and Data() exist only on this engine's own stream. The test comes before the
  // release, so a foreign stream leaves the old value in place.
  auto* local = dynamic_cast<TVSXLocalBLOBStream*>(&stream);
  if (!local) throw std::invalid_argument("TVSXMemoryTableData: not a BLOB stream of this engine");
  ReleaseBLOB(cursor.CurrentRecord, fieldNo);
  if (local->GetSize() == 0) return;  // released: NULL
  // The flush must precede the reads of the storage size and the descriptor, so that both describe
  // the complete value.
  local->FlushData();
  TVSXStream& storage = local->Storage();
  const TVSXBLOBDescriptor& descriptor = local->Data().Descriptor();
  // This counts the bytes as stored, which can differ from uncompressedSize when the field is
  // compressed.
  const std::int64_t size = storage.GetSize();
  EngineBuffer block = TVSXMemoryBlobStore::NewBlock(static_cast<std::int32_t>(descriptor.blockCount),
                                                     descriptor.uncompressedSize, size);
  storage.SetPosition(0);
  // An engine block holds less than 2 GB, so the stored bytes fit one read.
  const std::int32_t read = storage.Read(TVSXMemoryBlobStore::StoredBytesOf(block), static_cast<std::int32_t>(size));
  // With 5000 bytes stored and 4096 read, the error reports position 0, sizes 5000 and 5000, and
  // 4096 read. It is raised before NewBlobValue, so a partial block never gets a handle.
  if (read != size)
    throw EVSXException::CreateFmt(10117, kStreamReadError, {std::int64_t{0}, size, size, std::int64_t{read}});
  NewBlobValue(fieldNo, cursor.CurrentRecord, std::move(block));
}

std::unique_ptr<TVSXStream> TVSXMemoryTableData::OpenBLOB(TVSXCursor& cursor, bool /*isInsert*/,
                                                           std::int32_t fieldNo, std::uint8_t mode) {
  TVSXTableLock lock(*this);
  const TVSXFieldDef& field = BlobField(fieldNo);
  if (field.BLOBBlockSize() == 0) throw EVSXException(10420, "Stream block size = 0 is not allowed");
  auto storage = std::make_unique<TVSXTemporaryStream>(true);
  TVSXBLOBDescriptor descriptor;
  descriptor.blockSize = field.BLOBBlockSize();
  descriptor.algorithm = field.BLOBCompressionAlgorithm();
  descriptor.mode = field.BLOBCompressionMode();
  const std::byte* buffer = cursor.CurrentRecord;
  // Write mode starts empty even over an existing value, which stays in the record until
  // StoreBLOBStream replaces it. The buffer test must come before IsFieldNull, which reads the
  // buffer.
  const bool isNew = mode == TVSXLocalBLOBStream::kModeWrite || !buffer || IsFieldNull(fieldNo, buffer);
  if (!isNew) {
    const EngineBuffer* block = m_blobs->Find(HandleIn(field, buffer), fieldNo);
    if (!block) RaiseNilPointer(10112);
    const std::int64_t length = TVSXMemoryBlobStore::StoredLengthOf(*block);
    // The stream gets its own copy, so edits do not reach the store's block, which stored rows may
    // share.
    WriteStreamExact(TVSXMemoryBlobStore::StoredBytesOf(*block), static_cast<std::int32_t>(length), *storage, 20362);
    storage->SetPosition(0);
    descriptor.blockCount = TVSXMemoryBlobStore::BlockCountOf(*block);
    descriptor.uncompressedSize = TVSXMemoryBlobStore::LogicalSizeOf(*block);
  }
  // The compressed stream works on *storage. Moving the unique_ptr on the next line passes on
  // ownership only; the storage object keeps its address.
  auto data = std::make_unique<TVSXCompressedBLOBStream>(*storage, isNew, descriptor);
  return std::make_unique<TVSXLocalBLOBStream>(std::move(storage), std::move(data), &cursor, mode, fieldNo);
}

void TVSXMemoryTableData::ReadBLOB(TVSXCursor& /*cursor*/, std::int32_t fieldNo, EngineBuffer& data,
                                   TVSXBlobHeader& header, const std::byte* buffer) {
  TVSXTableLock lock(*this);
  // Both results are cleared first, so a NULL field or an error leaves nothing of an earlier call
  // in them.
  header = TVSXBlobHeader{};
  data = EngineBuffer();
  if (IsFieldNull(fieldNo, buffer)) return;
  const TVSXFieldDef& field = BlobField(fieldNo);
  const EngineBuffer* block = m_blobs->Find(HandleIn(field, buffer), fieldNo);
  if (!block) RaiseNilPointer(10511);
  header.BlockCount = TVSXMemoryBlobStore::BlockCountOf(*block);
  header.LogicalSize = TVSXMemoryBlobStore::LogicalSizeOf(*block);
  header.StoredLength = TVSXMemoryBlobStore::StoredLengthOf(*block);
  if (header.StoredLength == 0) return;
  EngineBuffer copy(header.StoredLength);
  std::memcpy(copy.data(), TVSXMemoryBlobStore::StoredBytesOf(*block), static_cast<std::size_t>(header.StoredLength));
  data = std::move(copy);
}

void TVSXMemoryTableData::WriteBLOB(TVSXCursor& /*cursor*/, std::int32_t fieldNo, const std::byte* data,
                                    const TVSXBlobHeader& header, std::byte* buffer) {
  TVSXTableLock lock(*this);
  // The old value may be freed here, before data is copied, so data must not point into that
  // value. A copy made by ReadBLOB is fine.
  ReleaseBLOB(buffer, fieldNo);
  if (header.StoredLength == 0) {
    // ReleaseBLOB returns early for a field that is already NULL, so the handle and the flag are
    // set here in either case.
    SetHandleIn(BlobField(fieldNo), buffer, 0);
    SetFieldNull(fieldNo, buffer, true);
    return;
  }
  EngineBuffer block = TVSXMemoryBlobStore::NewBlock(header.BlockCount, header.LogicalSize, header.StoredLength);
  std::memcpy(TVSXMemoryBlobStore::StoredBytesOf(block), data, static_cast<std::size_t>(header.StoredLength));
  NewBlobValue(fieldNo, buffer, std::move(block));
}

// Frees only the caller's copy, such as one filled by ReadBLOB; the value in the store and the
// handle in the buffer stay.
void TVSXMemoryTableData::FreeBLOB(TVSXCursor& /*cursor*/, std::int32_t /*fieldNo*/, EngineBuffer& data,
                                   std::byte* /*buffer*/) {
  data = EngineBuffer();
}

}  // namespace vsx
