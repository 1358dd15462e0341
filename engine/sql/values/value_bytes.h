// engine/sql/values/value_bytes.h
// Reading and writing one value of a base type in its memory form, and
// TVSXValueBytes, the small-buffer owner that conversions fill.
//
// Memory forms (little-endian):
//   1, 3   8-bit text, zero-terminated       2, 4   UTF-16 text, zero-terminated
//   5/9    int8/uint8   6/10 int16/uint16     7/11  int32/uint32   8 int64
//   12     IEEE single  13, 22 IEEE double    14    x87 extended (10 bytes)
//   15     int32 day number   16 int32 milliseconds   17 TVSXTimeStamp (8)
//   21     int16, 0 false, any other value true (written as -1)
// The fixed-size readers take a buffer of at least the type's size, which the
// caller has bounded (a value buffer, a record field; a stored form from a
// stream is bounded when it is read, see TVSXVariant::LoadFromStream).
// Text readers never go past a given size: a size below 1 means "up to the
// terminator", as the callers that have no size rely on.
// Threads: pure functions; a TVSXValueBytes belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

// Integer types 5-11, LOGICAL and the 32-bit date types as a 64-bit value:
// signed types sign-extended, BYTE, WORD and CARDINAL zero-extended.
// Inline: every comparison and key of an integer column reads through it.
inline std::int64_t LoadIntegerValue(std::uint8_t baseType, const std::byte* at) noexcept {
  switch (baseType) {
    case btShortint:
      return static_cast<std::int8_t>(at[0]);
    case btByte:
      return static_cast<std::uint8_t>(at[0]);
    case btSmallint:
    case btLogical:
      return codec::LoadLE<std::int16_t>(at);
    case btWord:
      return codec::LoadLE<std::uint16_t>(at);
    case btInteger:
    case btDate:
    case btTime:
      return codec::LoadLE<std::int32_t>(at);
    case btCardinal:
      return codec::LoadLE<std::uint32_t>(at);
    case btLargeint:
      return codec::LoadLE<std::int64_t>(at);
    default:
      return 0;
  }
}
// The low bytes of value in the width of baseType (two's complement).
void StoreIntegerValue(std::uint8_t baseType, std::byte* at, std::int64_t value) noexcept;
// SINGLE, DOUBLE, EXTENDED, CURRENCY.
long double LoadFloatValue(std::uint8_t baseType, const std::byte* at) noexcept;
void StoreFloatValue(std::uint8_t baseType, std::byte* at, long double value) noexcept;

// Text of an 8-bit string buffer up to its zero byte, or size bytes at most.
std::string_view AnsiTextOf(const std::byte* at, std::int32_t size) noexcept;
// Text of a UTF-16 buffer up to its zero character, or size / 2 units at most.
std::u16string WideTextOf(const std::byte* at, std::int32_t size);
// Units of a UTF-16 buffer up to its zero character, at most maxUnits
// (negative: no limit).
std::size_t WideLength(const std::byte* at, std::int64_t maxUnits) noexcept;

// An owned value buffer: up to kInlineCapacity bytes inside, larger ones from
// the engine memory manager.
class TVSXValueBytes {
 public:
  static constexpr std::int32_t kInlineCapacity = 24;
  TVSXValueBytes() = default;
  TVSXValueBytes(const TVSXValueBytes&) = delete;
  TVSXValueBytes& operator=(const TVSXValueBytes&) = delete;

  // Room for size bytes; the previous content is dropped.
  std::byte* Allocate(std::int32_t size);
  // Frees a heap block; the content is gone.
  void Reset();
  void AssignAnsi(std::string_view text);
  void AssignWide(std::u16string_view text);

  const std::byte* Data() const noexcept { return m_size < 0 ? nullptr : Pointer(); }
  std::byte* Data() noexcept { return m_size < 0 ? nullptr : Pointer(); }
  std::int32_t Size() const noexcept { return m_size; }
  // A new engine block holding the bytes (the caller frees it).
  std::byte* ReleaseToEngineBlock();

 private:
  const std::byte* Pointer() const noexcept { return m_heap ? m_heap.data() : m_inline; }
  std::byte* Pointer() noexcept { return m_heap ? m_heap.data() : m_inline; }

  std::int32_t m_size = -1;
  EngineBuffer m_heap;
  alignas(8) std::byte m_inline[kInlineCapacity];  // not cleared: only Size bytes are ever read
};

}  // namespace vsx
