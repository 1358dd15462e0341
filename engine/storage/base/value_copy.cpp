// engine/storage/base/value_copy.cpp
#include "engine/storage/base/value_copy.h"

#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {
namespace {

constexpr int kCopyFailed = 30054;
constexpr const char* kCopyFailedText = "Cannot copy data into new memory";

template <class Unit>
std::int64_t TerminatedBytes(const Unit* text) {
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  const std::int64_t bytes =
      (static_cast<std::int64_t>(length) + 1) * static_cast<std::int64_t>(sizeof(Unit));
  if (bytes > std::numeric_limits<std::int32_t>::max()) throw EVSXException(kCopyFailed, kCopyFailedText);
  return bytes;
}

bool HasGraphicHeader(std::span<const std::byte> blob) {
  const auto kind = codec::GetU16LE(blob);
  const auto version = codec::GetU16LE(blob, 2);
  const auto size = codec::GetU32LE(blob, 4);
  return kind == 1 && version == 0x0100 && size && *size == blob.size() - 8;
}

// UTF-16LE code units; an odd last byte is no unit.
std::u16string Utf16LEUnits(std::span<const std::byte> bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = codec::GetU16LE(bytes, 2 * i).value();
  return text;
}

}  // namespace

void CopyValueToNewMemory(std::uint8_t baseType, const void* data, void*& dest, std::int32_t& size) {
  dest = nullptr;
  size = 0;
  if (data == nullptr) throw EVSXException(kCopyFailed, kCopyFailedText);
  std::int64_t bytes;
  switch (baseType) {
    case btChar:
    case btString:
      bytes = TerminatedBytes(static_cast<const char*>(data));
      break;
    case btWideChar:
    case btWideString:
      bytes = TerminatedBytes(static_cast<const char16_t*>(data));
      break;
    default:
      bytes = GetBaseTypeDataSize(baseType, 0);
      break;
  }
  EngineBuffer block(bytes);
  std::memcpy(block.data(), data, static_cast<std::size_t>(bytes));
  dest = block.Release();
  size = static_cast<std::int32_t>(bytes);
}

void CopyFieldValue(const platform::TFieldValue& source, platform::TFieldValue& dest) {
  using namespace platform;
  const TFieldType sourceType = source.DataType();
  const TFieldType destType = dest.DataType();
  if (sourceType == ftVarBytes) {
    const bool sourceNull = source.IsNull();
    if (sourceNull && dest.IsNull()) return;
    if (sourceNull) {
      dest.Clear();
      return;
    }
    const std::vector<std::byte> bytes = source.GetAsBytes();
    if (!dest.IsNull() && dest.GetAsBytes() == bytes) return;
    dest.SetAsBytes(bytes);
    return;
  }
  if (sourceType == ftLargeint) {
    if (source.IsNull()) {
      dest.Clear();
    } else {
      dest.SetAsLargeint(source.GetAsLargeint());
    }
    return;
  }
  if (source.IsBlob() && dest.IsBlob()) {
    const std::vector<std::byte> contents = source.ReadBlob();
    const std::size_t skip = HasGraphicHeader(contents) ? 8 : 0;
    dest.WriteBlob(std::span<const std::byte>(contents).subspan(skip));
    return;
  }
  if (sourceType == ftWideString && dest.IsBlob()) {
    const std::u16string text = source.GetAsWideString();
    std::vector<std::byte> bytes(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) codec::StoreU16LE(bytes.data() + 2 * i, text[i]);
    dest.WriteBlob(bytes);
    return;
  }
  if (destType == ftWideString && source.IsBlob()) {
    dest.SetAsWideString(Utf16LEUnits(source.ReadBlob()));
    return;
  }
  if (destType == ftLargeint) {
    // A null stays null rather than becoming 0.
    if (source.IsNull()) {
      dest.Clear();
    } else {
      dest.SetAsLargeint(source.GetAsInteger());
    }
    return;
  }
  dest.Assign(source);
}

}  // namespace vsx
