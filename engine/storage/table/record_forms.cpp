#include "engine/storage/table/record_forms.h"

#include <cstring>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/bits_array.h"
#include "engine/storage/table/field_defs.h"

namespace vsx {

void TVSXRecordID::Store(std::span<std::byte, kSize> form) const noexcept {
  codec::StoreAt<0>(form, PageNo);
  codec::StoreAt<4>(form, SlotNo);
}

TVSXRecordID TVSXRecordID::Load(std::span<const std::byte, kSize> form) noexcept {
  return {codec::LoadAt<std::int32_t, 0>(form), codec::LoadAt<std::uint16_t, 4>(form)};
}

std::optional<TVSXRecordID> TVSXRecordID::Decode(std::span<const std::byte> bytes) noexcept {
  if (bytes.size() < kSize) return std::nullopt;
  return Load(bytes.first<kSize>());
}

void TVSXBlobRef::Store(std::span<std::byte, kSize> form) const noexcept {
  codec::StoreAt<0>(form, PageNo);
  codec::StoreAt<4>(form, BlobID);
}

TVSXBlobRef TVSXBlobRef::Load(std::span<const std::byte, kSize> form) noexcept {
  return {codec::LoadAt<std::int32_t, 0>(form), codec::LoadAt<std::int16_t, 4>(form)};
}

std::optional<TVSXBlobRef> TVSXBlobRef::Decode(std::span<const std::byte> bytes) noexcept {
  if (bytes.size() < kSize) return std::nullopt;
  return Load(bytes.first<kSize>());
}

namespace {

// A BLOB field's reference and handle in a memory-form record.
constexpr std::int32_t kMemoryBlobSize = TVSXBlobRef::kSize + kBlobCacheHandleSize;

std::span<std::byte, kMemoryBlobSize> BlobForm(const TVSXFieldDef& field, std::byte* record) noexcept {
  return std::span<std::byte, kMemoryBlobSize>(record + field.MemoryOffset(), kMemoryBlobSize);
}

std::span<const std::byte, kMemoryBlobSize> BlobForm(const TVSXFieldDef& field, const std::byte* record) noexcept {
  return std::span<const std::byte, kMemoryBlobSize>(record + field.MemoryOffset(), kMemoryBlobSize);
}

}  // namespace

TVSXBlobRef GetBlobRef(const TVSXFieldDef& field, const std::byte* record) noexcept {
  return TVSXBlobRef::Load(BlobForm(field, record).first<TVSXBlobRef::kSize>());
}

void SetBlobRef(const TVSXFieldDef& field, std::byte* record, const TVSXBlobRef& ref) noexcept {
  ref.Store(BlobForm(field, record).first<TVSXBlobRef::kSize>());
}

std::uint32_t GetBlobCacheHandle(const TVSXFieldDef& field, const std::byte* record) noexcept {
  return codec::LoadAt<std::uint32_t, TVSXBlobRef::kSize>(BlobForm(field, record));
}

void SetBlobCacheHandle(const TVSXFieldDef& field, std::byte* record, std::uint32_t handle) noexcept {
  codec::StoreAt<TVSXBlobRef::kSize>(BlobForm(field, record), handle);
}

bool IsFieldNull(std::int32_t fieldNo, const std::byte* record) noexcept {
  return IsBitSet(fieldNo, record);
}

void SetFieldNull(std::int32_t fieldNo, std::byte* record, bool isNull) noexcept {
  SetBitValue(isNull, fieldNo, record);
}

// A laid-out record is the bitmap followed by every field's region, so the
// forms are written region by region: no whole-record size (a walk over all
// fields) and no second pass over the bytes for each row converted.
void ToMemoryForm(const TVSXFieldDefs& fieldDefs, const std::byte* stored, std::byte* memory) {
  const std::int32_t count = fieldDefs.GetCount();
  if (count == 0) return;  // an empty layout has no bytes (and may have no buffer)
  // Fields whose bytes follow each other in both forms are copied as one
  // run: a row is then a few copies (one more per BLOB field), not one per
  // field. The bitmap starts the first run.
  std::size_t runStored = 0;
  std::size_t runMemory = 0;
  std::size_t runSize = static_cast<std::size_t>(NullBitmapSize(count));
  for (std::int32_t i = 0; i < count; ++i) {
    const TVSXFieldDef& field = fieldDefs.GetFieldDef(i);
    const std::size_t storedSize = static_cast<std::size_t>(field.StoredDataSize());
    const std::size_t storedOffset = static_cast<std::size_t>(field.StoredOffset());
    const std::size_t memoryOffset = static_cast<std::size_t>(field.MemoryOffset());
    if (storedOffset != runStored + runSize || memoryOffset != runMemory + runSize) {
      std::memcpy(memory + runMemory, stored + runStored, runSize);
      runStored = storedOffset;
      runMemory = memoryOffset;
      runSize = 0;
    }
    runSize += storedSize;
    // The memory-only rest of the region (a BLOB's cache handle) starts at 0
    // and ends the run.
    const std::size_t memorySize = static_cast<std::size_t>(field.MemoryDataSize());
    if (memorySize > storedSize) {
      std::memcpy(memory + runMemory, stored + runStored, runSize);
      std::memset(memory + memoryOffset + storedSize, 0, memorySize - storedSize);
      runStored = storedOffset + storedSize;
      runMemory = memoryOffset + memorySize;
      runSize = 0;
    }
  }
  std::memcpy(memory + runMemory, stored + runStored, runSize);
}

void ToStoredForm(const TVSXFieldDefs& fieldDefs, const std::byte* memory, std::byte* stored) {
  const std::int32_t count = fieldDefs.GetCount();
  if (count == 0) return;  // an empty layout has no bytes (and may have no buffer)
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
