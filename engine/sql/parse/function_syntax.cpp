#include "engine/sql/parse/function_syntax.h"

#include <array>
#include <atomic>

#include "engine/sql/parse/keywords.h"

namespace vsx {
namespace {

constexpr std::uint16_t kFunctionWords[] = {
    KeywordId("UPPER"),   KeywordId("LOWER"),        KeywordId("TRIM"),         KeywordId("LTRIM"),
    KeywordId("RTRIM"),   KeywordId("SUBSTRING"),    KeywordId("LENGTH"),       KeywordId("POS"),
    KeywordId("POSITION"), KeywordId("TOSTRING"),    KeywordId("TODATE"),       KeywordId("EXTRACT"),
    KeywordId("ABS"),     KeywordId("ACOS"),         KeywordId("ASIN"),         KeywordId("ATAN"),
    KeywordId("CEIL"),    KeywordId("COS"),          KeywordId("EXP"),          KeywordId("FLOOR"),
    KeywordId("LOG"),     KeywordId("POWER"),        KeywordId("RAND"),         KeywordId("ROUND"),
    KeywordId("SIGN"),    KeywordId("SIN"),          KeywordId("SQR"),          KeywordId("SQRT"),
    KeywordId("CAST"),    KeywordId("COALESCE"),     KeywordId("CASE"),         KeywordId("LASTAUTOINC"),
    KeywordId("ROWNUM"),  KeywordId("MIMETOBIN"),    KeywordId("COUNT"),        KeywordId("AVG"),
    KeywordId("MAX"),     KeywordId("MIN"),          KeywordId("SUM"),
};

using Slots = std::array<std::array<std::atomic<TVSXFunctionParse>, kFunctionPlaceCount>, kKeywordCount>;

struct FunctionTable {
  Slots slots;
  FunctionTable() noexcept {
    for (auto& word : slots)
      for (auto& slot : word) slot.store(nullptr, std::memory_order_relaxed);
    for (const TVSXFunctionSyntax& builtin : BuiltinFunctionSyntax())
      slots[builtin.KeywordId][builtin.Place].store(builtin.Parse, std::memory_order_relaxed);
  }
};

Slots& Registry() noexcept {
  static FunctionTable table;
  return table.slots;
}

}  // namespace

void RegisterFunctionSyntax(std::uint16_t keywordId, TVSXFunctionPlace place, TVSXFunctionParse parse) noexcept {
  if (keywordId >= kKeywordCount || place >= kFunctionPlaceCount) return;
  Registry()[keywordId][place].store(parse);
}

TVSXFunctionParse FindFunctionSyntax(std::uint16_t keywordId, TVSXFunctionPlace place) noexcept {
  if (keywordId >= kKeywordCount || place >= kFunctionPlaceCount) return nullptr;
  return Registry()[keywordId][place].load();
}

bool IsFunctionKeyword(std::uint16_t keywordId) noexcept {
  for (std::uint16_t word : kFunctionWords)
    if (word == keywordId) return true;
  return false;
}

bool HasFunctionSyntax(std::uint16_t keywordId) noexcept {
  for (int place = 0; place < kFunctionPlaceCount; ++place)
    if (FindFunctionSyntax(keywordId, static_cast<TVSXFunctionPlace>(place))) return true;
  return false;
}

}  // namespace vsx
