#include "engine/sql/values/value_bytes.h"

#include <bit>
#include <cstring>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/extended_float.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

void StoreIntegerValue(std::uint8_t baseType, std::byte* at, std::int64_t value) noexcept {
  const auto bits = static_cast<std::uint64_t>(value);
  switch (baseType) {
    case btShortint:
    case btByte:
      at[0] = static_cast<std::byte>(bits & 0xFF);
      break;
    case btSmallint:
    case btWord:
    case btLogical:
      codec::StoreLE(at, static_cast<std::uint16_t>(bits));
      break;
    case btInteger:
    case btCardinal:
    case btDate:
    case btTime:
      codec::StoreLE(at, static_cast<std::uint32_t>(bits));
      break;
    case btLargeint:
      codec::StoreLE(at, bits);
      break;
    default:
      break;
  }
}

long double LoadFloatValue(std::uint8_t baseType, const std::byte* at) noexcept {
  switch (baseType) {
    case btSingle:
      return std::bit_cast<float>(codec::LoadLE<std::uint32_t>(at));
    case btFloat:
    case btCurrency:
      return codec::LoadF64LE(at);
    case btExtended:
      return LoadExtended(at);
    default:
      return 0;
  }
}

void StoreFloatValue(std::uint8_t baseType, std::byte* at, long double value) noexcept {
  switch (baseType) {
    case btSingle:
      codec::StoreLE(at, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
      break;
    case btFloat:
    case btCurrency:
      codec::StoreF64LE(at, static_cast<double>(value));
      break;
    case btExtended:
      StoreExtended(at, value);
      break;
    default:
      break;
  }
}

std::string_view AnsiTextOf(const std::byte* at, std::int32_t size) noexcept {
  const char* text = reinterpret_cast<const char*>(at);
  if (size < 1) return std::string_view(text);
  return std::string_view(text, ::strnlen(text, static_cast<std::size_t>(size)));
}

std::size_t WideLength(const std::byte* at, std::int64_t maxUnits) noexcept {
  std::size_t length = 0;
  while ((maxUnits < 0 || static_cast<std::int64_t>(length) < maxUnits) &&
         codec::LoadLE<std::uint16_t>(at + 2 * length) != 0) {
    ++length;
  }
  return length;
}

std::u16string WideTextOf(const std::byte* at, std::int32_t size) {
  const std::size_t length = WideLength(at, size < 1 ? -1 : size / 2);
  std::u16string text(length, u'\0');
  for (std::size_t i = 0; i < length; ++i)
    text[i] = static_cast<char16_t>(codec::LoadLE<std::uint16_t>(at + 2 * i));
  return text;
}

std::byte* TVSXValueBytes::Allocate(std::int32_t size) {
  if (size <= kInlineCapacity && size >= 0) {
    if (m_heap) m_heap.Reset();
  } else if (!(m_heap && m_size == size)) {
    m_heap = EngineBuffer(size);
  }
  m_size = size;
  return Pointer();
}

void TVSXValueBytes::Reset() {
  m_size = -1;
  if (m_heap) m_heap.Reset();
}

void TVSXValueBytes::AssignAnsi(std::string_view text) {
  std::byte* at = Allocate(static_cast<std::int32_t>(text.size() + 1));
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  at[text.size()] = std::byte{0};
}

void TVSXValueBytes::AssignWide(std::u16string_view text) {
  std::byte* at = Allocate(static_cast<std::int32_t>((text.size() + 1) * 2));
  for (std::size_t i = 0; i < text.size(); ++i)
    codec::StoreLE(at + 2 * i, static_cast<std::uint16_t>(text[i]));
  codec::StoreLE(at + 2 * text.size(), std::uint16_t{0});
}

std::byte* TVSXValueBytes::ReleaseToEngineBlock() {
  if (m_heap) {
    m_size = -1;
    return m_heap.Release();
  }
  EngineBuffer block(m_size);
  if (m_size > 0) std::memcpy(block.data(), m_inline, static_cast<std::size_t>(m_size));
  m_size = -1;
  return block.Release();
}

}  // namespace vsx
