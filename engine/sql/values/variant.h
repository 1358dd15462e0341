// engine/sql/values/variant.h
// TVSXVariant: one SQL value of one base type (1-24, 0 = untyped) held as the
// bytes of its memory form, plus a NULL flag.
//
// State
//   DataType  base type of the value (kept while NULL)
//   Size      bytes in Data (strings include their terminator: ANSI length + 1,
//             wide (length + 1) * 2)
//   Data      the value bytes, or none
//   Borrowed  Data points into a buffer owned by someone else
//   NullFlag  255 NULL, 0 value present
// A value is NULL when NullFlag != 0 or Data is none.
//
// Ownership
//  * Owned values of up to kInlineCapacity bytes live inside the object, so
//    numbers, dates and short texts cost no allocation. Larger owned values
//    come from EngineMemoryManager(). Both are released on Clear, on
//    reassignment and on destruction.
//  * A borrowed buffer (SetData or Assign without copying) must outlive the
//    value or the next call that replaces it; the value never frees or writes
//    into it.
//  * Not copyable: Assign states whether bytes are copied or shared.
// Errors: EVSXException with the native codes named at each call.
// Threads: a value belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/storage/base/memory_manager.h"

namespace vsx {

class TVSXVariant {
 public:
  static constexpr std::uint8_t kNullFlagNull = 255;
  static constexpr std::int32_t kInlineCapacity = 24;

  // A NULL of the given type, without a buffer.
  explicit TVSXVariant(std::uint8_t dataType = 0) noexcept : m_dataType(dataType) {}
  virtual ~TVSXVariant() = default;
  TVSXVariant(const TVSXVariant&) = delete;
  TVSXVariant& operator=(const TVSXVariant&) = delete;

  std::uint8_t DataType() const noexcept { return m_dataType; }
  std::int32_t Size() const noexcept { return m_size; }
  const std::byte* Data() const noexcept { return m_data; }
  bool Borrowed() const noexcept { return m_borrowed; }
  std::uint8_t NullFlag() const noexcept { return m_nullFlag; }

  // Frees an owned buffer; the value becomes a NULL of dataType with no data.
  void Clear(std::uint8_t dataType);
  // Marks the value NULL; type and buffer stay.
  void SetNull() noexcept { m_nullFlag = kNullFlagNull; }
  bool IsNull() const noexcept { return m_nullFlag != 0 || m_data == nullptr; }
  // 30016 "Value is Null".
  void CheckNotNull() const;

  // Clears, then takes source's type, size and NULL flag; a non-NULL source's
  // bytes are copied (copyData) or shared (borrowed from source).
  void Assign(const TVSXVariant& source, bool copyData);
  // Makes the value non-NULL with size bytes of dataType: copied into an own
  // buffer, or borrowed from buffer.
  void SetData(const void* buffer, std::int32_t size, std::uint8_t dataType, bool copyData);
  // Copies Size bytes to buffer. False when NULL or an empty string (Size <= 1,
  // nothing copied); 20056 "Buffer size exceeded" when maxSize != -1 and
  // maxSize < Size.
  bool GetData(void* buffer, std::int32_t maxSize) const;

  // Characters of a string value without the terminator; -1 for NULL or
  // non-string values.
  std::int32_t GetStringLength() const noexcept;

 protected:
  // Drops the current buffer (freeing an owned heap block) and returns room
  // for size owned bytes: the inline area when it fits, else a heap block.
  std::byte* PrepareOwnedBuffer(std::int32_t size);
  bool OwnsHeapBuffer() const noexcept { return m_heap && m_data == m_heap.data(); }
  bool OwnsBuffer() const noexcept { return m_data != nullptr && !m_borrowed; }
  void ReleaseBuffer();

  std::byte* m_data = nullptr;
  std::int32_t m_size = 0;
  std::uint8_t m_dataType = 0;
  std::uint8_t m_nullFlag = kNullFlagNull;
  bool m_borrowed = false;
  EngineBuffer m_heap;
  alignas(8) std::byte m_inline[kInlineCapacity] = {};
};

}  // namespace vsx
