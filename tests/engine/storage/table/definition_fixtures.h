// tests/engine/storage/table/definition_fixtures.h
// Stored forms of definitions built item by item from the layout tables (not
// from the code under test), and the round trips through a memory stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_stream.h"
#include "tests/engine/storage/file/file_format_fixtures.h"

namespace vsx::fixtures {

// Little-endian items appended in order.
class FormBuilder {
 public:
  FormBuilder& U8(std::uint8_t v) {
    m_bytes.push_back(static_cast<std::byte>(v));
    return *this;
  }
  FormBuilder& Bool(bool v) { return U8(v ? 0xFF : 0x00); }
  FormBuilder& I16(std::int16_t v) { return LE(static_cast<std::uint16_t>(v), 2); }
  FormBuilder& I32(std::int32_t v) { return LE(static_cast<std::uint32_t>(v), 4); }
  FormBuilder& I64(std::int64_t v) { return LE(static_cast<std::uint64_t>(v), 8); }
  FormBuilder& Raw(const Bytes& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  FormBuilder& Text(std::string_view text) {
    for (char c : text) U8(static_cast<std::uint8_t>(c));
    return *this;
  }
  // Length byte, then the characters.
  FormBuilder& Short(std::string_view text) { return U8(static_cast<std::uint8_t>(text.size())).Text(text); }
  // The definition header.
  FormBuilder& Header(std::string_view name, std::int32_t id) { return Short(name).I32(id); }
  // A value in its stream form: type, NULL flag, size and bytes.
  FormBuilder& NullValue(std::uint8_t type) { return U8(type).U8(0xFF); }
  FormBuilder& Value(std::uint8_t type, const Bytes& data) {
    return U8(type).U8(0).I32(static_cast<std::int32_t>(data.size())).Raw(data);
  }
  const Bytes& bytes() const { return m_bytes; }

 private:
  FormBuilder& LE(std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) m_bytes.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes m_bytes;
};

template <class T>
Bytes SavedBytes(const T& object) {
  TVSXMemoryStream stream;
  object.SaveToStream(stream);
  return Bytes(stream.Memory(), stream.Memory() + stream.Size());
}

// Loads object from the bytes; the stream's position afterwards is returned.
template <class T>
std::int64_t LoadBytes(T& object, const Bytes& bytes) {
  TVSXMemoryStream stream;
  if (!bytes.empty()) stream.Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  stream.Seek(0, platform::TStream::kFromBeginning);
  object.LoadFromStream(stream);
  return stream.Position();
}

// One damaged item of a stored form and the read code it must raise.
struct DamageCase {
  const char* what;
  std::size_t offset;  // where patch overwrites the form
  Bytes patch;
  int code;
};

// Each damaged copy of form, loaded into a fresh T, raises its case's code.
template <class T>
void ExpectDamageCodes(const Bytes& form, const std::vector<DamageCase>& cases) {
  for (const DamageCase& c : cases) {
    Bytes bytes = form;
    std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.offset));
    T object;
    int code = 0;
    try {
      LoadBytes(object, bytes);
    } catch (const EVSXException& e) {
      code = e.NativeError();
    }
    EXPECT_EQ(code, c.code) << c.what;
  }
}

}  // namespace vsx::fixtures
