#include "engine/storage/table/record_forms.h"

#include <cstring>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/bits_array.h"
#include "engine/storage/table/field_defs.h"

namespace vsx {

void TVSXRecordID::Store(std::byte* at) const noexcept {
  codec::StoreI32LE(at, PageNo);
  codec::StoreU16LE(at + 4, SlotNo);
}

std::optional<TVSXRecordID> TVSXRecordID::Decode(std::span<const std::byte> bytes) noexcept {
  const auto page = codec::GetI32LE(bytes, 0);
  const auto slot = codec::GetU16LE(bytes, 4);
  if (!page || !slot) return std::nullopt;
  return TVSXRecordID{*page, *slot};
}

void TVSXBlobRef::Store(std::byte* at) const noexcept {
  codec::StoreI32LE(at, PageNo);
  codec::StoreU16LE(at + 4, static_cast<std::uint16_t>(BlobID));
}

std::optional<TVSXBlobRef> TVSXBlobRef::Decode(std::span<const std::byte> bytes) noexcept {
  const auto page = codec::GetI32LE(bytes, 0);
  const auto blob = codec::GetLE<std::int16_t>(bytes, 4);
  if (!page || !blob) return std::nullopt;
  return TVSXBlobRef{*page, *blob};
}

TVSXBlobRef GetBlobRef(const TVSXFieldDef& field, const std::byte* record) noexcept {
  return *TVSXBlobRef::Decode({record + field.MemoryOffset(), TVSXBlobRef::kSize});
}

void SetBlobRef(const TVSXFieldDef& field, std::byte* record, const TVSXBlobRef& ref) noexcept {
  ref.Store(record + field.MemoryOffset());
}

std::uint32_t GetBlobCacheHandle(const TVSXFieldDef& field, const std::byte* record) noexcept {
  return codec::LoadU32LE(record + field.MemoryOffset() + TVSXBlobRef::kSize);
}

void SetBlobCacheHandle(const TVSXFieldDef& field, std::byte* record, std::uint32_t handle) noexcept {
  codec::StoreU32LE(record + field.MemoryOffset() + TVSXBlobRef::kSize, handle);
}

bool IsFieldNull(std::int32_t fieldNo, const std::byte* record) noexcept {
  return IsBitSet(fieldNo, record);
}

void SetFieldNull(std::int32_t fieldNo, std::byte* record, bool isNull) noexcept {
  SetBitValue(isNull, fieldNo, record);
}

void ToMemoryForm(const TVSXFieldDefs& fieldDefs, const std::byte* stored, std::byte* memory) {
  const std::int32_t count = fieldDefs.GetCount();
  std::memset(memory, 0, static_cast<std::size_t>(fieldDefs.GetMemoryRecordSize()));
  std::memcpy(memory, stored, static_cast<std::size_t>(NullBitmapSize(count)));
  for (std::int32_t i = 0; i < count; ++i) {
    const TVSXFieldDef& field = fieldDefs.GetFieldDef(i);
    std::memcpy(memory + field.MemoryOffset(), stored + field.StoredOffset(),
                static_cast<std::size_t>(field.StoredDataSize()));
  }
}

void ToStoredForm(const TVSXFieldDefs& fieldDefs, const std::byte* memory, std::byte* stored) {
  const std::int32_t count = fieldDefs.GetCount();
  std::memset(stored, 0, static_cast<std::size_t>(fieldDefs.GetStoredRecordSize()));
  std::memcpy(stored, memory, static_cast<std::size_t>(NullBitmapSize(count)));
  for (std::int32_t i = 0; i < count; ++i) {
    const TVSXFieldDef& field = fieldDefs.GetFieldDef(i);
    std::memcpy(stored + field.StoredOffset(), memory + field.MemoryOffset(),
                static_cast<std::size_t>(field.StoredDataSize()));
  }
}

bool RecordsEqual(const TVSXFieldDefs& fieldDefs, const std::byte* a, const std::byte* b) {
  const std::int32_t count = fieldDefs.GetCount();
  if (std::memcmp(a, b, static_cast<std::size_t>(NullBitmapSize(count))) != 0) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    const TVSXFieldDef& field = fieldDefs.GetFieldDef(i);
    if (std::memcmp(a + field.MemoryOffset(), b + field.MemoryOffset(),
                    static_cast<std::size_t>(field.StoredDataSize())) != 0)
      return false;
  }
  return true;
}

bool BuffersEqual(const void* a, const void* b, std::int32_t count) {
  if (a == nullptr) RaiseNilPointer(10122);
  if (b == nullptr) RaiseNilPointer(10123);
  return count <= 0 || std::memcmp(a, b, static_cast<std::size_t>(count)) == 0;
}

}  // namespace vsx
