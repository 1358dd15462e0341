#include "engine/storage/base/string_format_mime64.h"

#include <array>
#include <cstring>

namespace vsx {
namespace {

constexpr int kNotInTable = -1;
constexpr int kPadValue = 64;

constexpr std::array<int, 256> MakeSymbolValues() {
  std::array<int, 256> values{};
  for (int& v : values) v = kNotInTable;
  for (std::size_t i = 0; i < TStringFormat_MIME64::kCharTable.size(); ++i)
    values[static_cast<unsigned char>(TStringFormat_MIME64::kCharTable[i])] = static_cast<int>(i);
  return values;
}

constexpr std::array<int, 256> kSymbolValues = MakeSymbolValues();

}  // namespace

std::string TStringFormat_MIME64::Decode(const char* text, std::int64_t len) const {
  if (text == nullptr || len == 0) return {};
  const std::size_t length = len < 0 ? std::strlen(text) : static_cast<std::size_t>(len);

  std::string kept;
  kept.reserve(length + 3);
  for (std::size_t i = 0; i < length; ++i) {
    if (kSymbolValues[static_cast<unsigned char>(text[i])] != kNotInTable) kept.push_back(text[i]);
  }
  while (kept.size() % 4 != 0) kept.push_back(kPadChar);

  std::string result;
  result.reserve(kept.size() / 4 * 3);
  // Bytes still owed to the result; may go negative when "=" outnumber what
  // is left, which ends the data instead of moving the output back.
  std::int64_t remaining = static_cast<std::int64_t>(kept.size() / 4 * 3);
  for (std::size_t at = 0; at < kept.size(); at += 4) {
    std::uint32_t value = 0;
    int pads = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      int symbol = kSymbolValues[static_cast<unsigned char>(kept[at + i])];
      if (symbol == kPadValue) {
        ++pads;
        symbol = 0;
      }
      value = (value << 6) | static_cast<std::uint32_t>(symbol);
    }
    if (pads >= 3) break;
    remaining -= pads;
    if (remaining <= 0) break;
    const char bytes[3] = {static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>(value & 0xFF)};
    result.append(bytes, static_cast<std::size_t>(remaining < 3 ? remaining : 3));
    remaining -= 3;
  }
  return result;
}

}  // namespace vsx
