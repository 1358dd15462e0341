// BLOB values of a temporary table: appended to the table's BLOB stream,
// read back through local BLOB streams or whole. The stream's form is in
// temp_table_data.h.
#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/compressed_blob_stream.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_stream.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/stream_exact.h"
#include "engine/storage/base/stream_position_keeper.h"
#include "engine/storage/base/temporary_stream.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/local_blob_stream.h"
#include "engine/storage/table/record_forms.h"
#include "engine/storage/temp/temp_table_data.h"

namespace vsx {
namespace {

constexpr std::int32_t kValueHeaderSize = 20;
constexpr std::int32_t kMemoryOnlyCapacity = 1048576;
// Whole-value copies move at most this much per call (calls take 32-bit counts).
constexpr std::int64_t kCopyChunk = std::int64_t{1} << 30;

using ValueHeaderForm = std::array<std::byte, kValueHeaderSize>;

ValueHeaderForm EncodeValueHeader(const TVSXBlobHeader& header) noexcept {
  ValueHeaderForm form{};
  codec::StoreI32LE(form.data(), header.BlockCount);
  codec::StoreI64LE(form.data() + 4, header.LogicalSize);
  codec::StoreI64LE(form.data() + 12, header.StoredLength);
  return form;
}

TVSXBlobHeader DecodeValueHeader(std::span<const std::byte, kValueHeaderSize> form) noexcept {
  TVSXBlobHeader header;
  header.BlockCount = codec::LoadI32LE(form.data());
  header.LogicalSize = codec::LoadI64LE(form.data() + 4);
  header.StoredLength = codec::LoadI64LE(form.data() + 12);
  return header;
}

std::int64_t PositionIn(const TVSXFieldDef& field, const std::byte* buffer) noexcept {
  return codec::LoadI64LE(buffer + field.MemoryOffset());
}

// SeekStreamExact that also refuses a negative position (a stream that cannot
// tell its size reports -1, which a plain seek would take as reached).
void SeekTo(TVSXStream& stream, int seekCode, std::int64_t position) {
  if (position < 0)
    throw EVSXException::CreateFmt(seekCode, kStreamSeekError, {position, stream.Position(), stream.GetSize()});
  SeekStreamExact(stream, seekCode, position);
}

// Reads the header of the value at position; a header or value that runs past
// the end of the stream, or negative sizes, fail as a short read. Leaves the
// stream after the header.
TVSXBlobHeader ReadValueHeader(TVSXStream& stream, std::int64_t position, int seekCode, int readCode) {
  SeekTo(stream, seekCode, position);
  ValueHeaderForm form;
  ReadStreamExact(form.data(), kValueHeaderSize, stream, readCode);
  const TVSXBlobHeader header = DecodeValueHeader(form);
  const std::int64_t start = position + kValueHeaderSize;
  const std::int64_t size = stream.GetSize();
  if (header.BlockCount < 0 || header.LogicalSize < 0 || header.StoredLength < 0 ||
      header.StoredLength > size - start)
    throw EVSXException::CreateFmt(readCode, kStreamReadError,
                                   {start, size, header.StoredLength, std::max<std::int64_t>(size - start, 0)});
  return header;
}

void WriteAllExact(const std::byte* data, std::int64_t count, TVSXStream& stream, int writeCode) {
  for (std::int64_t done = 0; done < count;) {
    const auto piece = static_cast<std::int32_t>(std::min(count - done, kCopyChunk));
    WriteStreamExact(data + done, piece, stream, writeCode);
    done += piece;
  }
}


}  // namespace

TVSXStream& TVSXTemporaryTableData::BLOBStreamFor(int nilPointerCode) {
  if (m_blobStream) return *m_blobStream;
  if (!m_fieldManager || !m_fieldManager->HasBLOBFields()) RaiseNilPointer(nilPointerCode);
  if (m_memoryOnly) {
    m_blobStream = std::make_unique<TVSXMemoryStream>(nullptr, kMemoryOnlyCapacity);
  } else {
    // The values stay in memory as long as the rows may: a file written and
    // read back value by value costs system calls for every BLOB of a result.
    m_blobStream = std::make_unique<TVSXTemporaryStream>(/*disableTempFiles=*/false, m_memoryBound);
  }
  return *m_blobStream;
}

const TVSXFieldDef& TVSXTemporaryTableData::BlobField(std::int32_t fieldNo) const {
  const TVSXFieldDefs& fields = Fields().FieldDefs();
  if (fieldNo < 0 || fieldNo >= fields.GetCount() || !IsBLOBBaseType(fields.GetFieldDef(fieldNo).BaseType()))
    throw std::invalid_argument("TVSXTemporaryTableData: field " + std::to_string(fieldNo) + " is not a BLOB field");
  return fields.GetFieldDef(fieldNo);
}

void TVSXTemporaryTableData::AppendBLOBValue(std::int32_t fieldNo, std::byte* buffer, const TVSXBlobHeader& header,
                                             const std::function<void(TVSXStream&)>& write, int seekCode,
                                             int headerWriteCode, int nilPointerCode) {
  TVSXStream& stream = BLOBStreamFor(nilPointerCode);
  const TVSXFieldDef& field = BlobField(fieldNo);
  const std::int64_t position = stream.GetSize();
  SeekTo(stream, seekCode, position);
  const ValueHeaderForm form = EncodeValueHeader(header);
  try {
    WriteStreamExact(form.data(), kValueHeaderSize, stream, headerWriteCode);
    write(stream);
  } catch (...) {
    // A value cut short is no value: the stream ends where it ended before.
    try {
      stream.SetSize(position);
    } catch (...) {
      // The row never points here, so the torn bytes are only unused space.
    }
    throw;
  }
  codec::StoreI64LE(buffer + field.MemoryOffset(), position);
  SetFieldNull(fieldNo, buffer, false);
}

void TVSXTemporaryTableData::StoreBLOBStream(TVSXCursor& cursor, std::int32_t fieldNo, TVSXStream& stream) {
  TVSXTableLock lock(*this);
  if (!stream.Modified()) return;
  BLOBStreamFor(10144);
  auto* local = dynamic_cast<TVSXLocalBLOBStream*>(&stream);
  if (!local) throw std::invalid_argument("TVSXTemporaryTableData: not a BLOB stream of this engine");
  if (!cursor.CurrentRecord) throw std::invalid_argument("TVSXTemporaryTableData: the cursor has no record buffer");
  BlobField(fieldNo);
  if (local->GetSize() == 0) {
    SetFieldNull(fieldNo, cursor.CurrentRecord, true);
    return;
  }
  local->FlushData();
  TVSXStream& storage = local->Storage();
  const TVSXBLOBDescriptor& descriptor = local->Data().Descriptor();
  TVSXBlobHeader header;
  header.BlockCount = static_cast<std::int32_t>(descriptor.blockCount);
  header.LogicalSize = descriptor.uncompressedSize;
  header.StoredLength = storage.GetSize();
  AppendBLOBValue(
      fieldNo, cursor.CurrentRecord, header, [&](TVSXStream& target) { storage.SaveToStream(target); }, 10422, 10145,
      10144);
}

std::unique_ptr<TVSXStream> TVSXTemporaryTableData::OpenBLOB(TVSXCursor& cursor, bool isInsert,
                                                             std::int32_t fieldNo, std::uint8_t mode) {
  TVSXTableLock lock(*this);
  TVSXStream& values = BLOBStreamFor(10140);
  const TVSXFieldDef& field = BlobField(fieldNo);
  auto storage = std::make_unique<TVSXTemporaryStream>(m_memoryOnly);
  TVSXBLOBDescriptor descriptor;
  descriptor.algorithm = field.BLOBCompressionAlgorithm();
  descriptor.mode = field.BLOBCompressionMode();
  // The same size for writing and reading a value: blocks are found by it.
  descriptor.blockSize =
      field.BLOBBlockSize() > 0 ? field.BLOBBlockSize() : DefaultBLOBBlockSize(descriptor.mode);
  const std::byte* buffer = cursor.CurrentRecord;
  const bool isNew =
      isInsert || mode == TVSXLocalBLOBStream::kModeWrite || !buffer || IsFieldNull(fieldNo, buffer);
  if (!isNew) {
    TStreamPositionKeeper keep(values);
    const std::int64_t position = PositionIn(field, buffer);
    const TVSXBlobHeader header = ReadValueHeader(values, position, 10141, 10142);
    storage->LoadFromStreamRange(values, header.StoredLength, position + kValueHeaderSize);
    storage->SetPosition(0);
    descriptor.blockCount = header.BlockCount;
    descriptor.uncompressedSize = header.LogicalSize;
  }
  auto data = std::make_unique<TVSXCompressedBLOBStream>(*storage, isNew, descriptor);
  return std::make_unique<TVSXLocalBLOBStream>(std::move(storage), std::move(data), &cursor, mode, fieldNo);
}

void TVSXTemporaryTableData::ReadBLOB(TVSXCursor& /*cursor*/, std::int32_t fieldNo, EngineBuffer& data,
                                      TVSXBlobHeader& header, const std::byte* buffer) {
  TVSXTableLock lock(*this);
  header = TVSXBlobHeader{};
  data = EngineBuffer();
  const TVSXFieldDef& field = BlobField(fieldNo);
  if (IsFieldNull(fieldNo, buffer)) return;
  TVSXStream& values = BLOBStreamFor(10509);
  TStreamPositionKeeper keep(values);
  const TVSXBlobHeader stored = ReadValueHeader(values, PositionIn(field, buffer), 10509, 10510);
  // One engine block holds the whole value, so it is read in one call.
  if (stored.StoredLength > std::numeric_limits<std::int32_t>::max())
    throw EVSXException::CreateFmt(10510, kStreamReadError,
                                   {values.Position(), values.GetSize(), stored.StoredLength, std::int64_t{0}});
  EngineBuffer copy(stored.StoredLength);
  ReadStreamExact(copy.data(), static_cast<std::int32_t>(stored.StoredLength), values, 10510);
  header = stored;
  data = std::move(copy);
}

void TVSXTemporaryTableData::WriteBLOB(TVSXCursor& /*cursor*/, std::int32_t fieldNo, const std::byte* data,
                                       const TVSXBlobHeader& header, std::byte* buffer) {
  TVSXTableLock lock(*this);
  BLOBStreamFor(10506);
  BlobField(fieldNo);
  if (header.StoredLength == 0) {
    SetFieldNull(fieldNo, buffer, true);
    return;
  }
  if (header.StoredLength < 0 || header.BlockCount < 0 || header.LogicalSize < 0 || !data)
    throw std::invalid_argument("TVSXTemporaryTableData: a BLOB value with a broken header");
  AppendBLOBValue(
      fieldNo, buffer, header, [&](TVSXStream& target) { WriteAllExact(data, header.StoredLength, target, 10508); },
      10507, 10508, 10506);
}

void TVSXTemporaryTableData::FreeBLOB(TVSXCursor& /*cursor*/, std::int32_t /*fieldNo*/, EngineBuffer& data,
                                      std::byte* /*buffer*/) {
  data = EngineBuffer();
}

}  // namespace vsx
