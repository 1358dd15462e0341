// Converts values built from arbitrary bytes, then compares the result with
// its source:
//   byte 0  source base type (mod 25)    byte 1  target base type (mod 25)
//   byte 2  flags: bit 0 case-insensitive, bit 1 pass the size
//   rest    the value: texts get their terminator added, fixed types are
//           padded with zeros to their size
// Engine errors are expected; crashes and sanitizer reports are not.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/sql/values/compare_values.h"
#include "engine/sql/values/convert_value.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace {

std::vector<std::byte> SourceBytes(std::uint8_t type, const std::uint8_t* data, std::size_t size) {
  std::vector<std::byte> bytes(size);
  if (size > 0) std::memcpy(bytes.data(), data, size);
  if (vsx::IsStringBaseType(type) || type == vsx::btMemo || type == vsx::btWideMemo || type == vsx::btBlob) {
    if (bytes.size() % 2 == 1) bytes.push_back(std::byte{0});
    bytes.push_back(std::byte{0});
    bytes.push_back(std::byte{0});
  } else {
    bytes.resize(std::max<std::size_t>(bytes.size(), 16), std::byte{0});
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 4096) return 0;
  const auto source = static_cast<std::uint8_t>(data[0] % 25);
  const auto target = static_cast<std::uint8_t>(data[1] % 25);
  const bool caseInsensitive = (data[2] & 1) != 0;
  const bool passSize = (data[2] & 2) != 0;
  const std::vector<std::byte> bytes = SourceBytes(source, data + 3, size - 3);
  const auto givenSize = passSize ? static_cast<std::int32_t>(size - 3) : -1;
  vsx::TVSXValueBytes out;
  try {
    vsx::ConvertValueInto(bytes.data(), givenSize, source, target, out);
  } catch (const vsx::EVSXException&) {
    return 0;
  }
  // Both buffers are valid values of their types now: compare across types.
  const auto length = static_cast<std::int32_t>(data[2] >> 2) - 1;
  try {
    vsx::CompareValueBuffers(bytes.data(), out.Data(), source, target, false, false, length, caseInsensitive);
    vsx::CompareValueBuffers(out.Data(), out.Data(), target, target, false, false, length, caseInsensitive);
  } catch (const vsx::EVSXException&) {
  }
  return 0;
}
