/*
 * Holds the name rules and the stored header shared by the definitions of a table's structure.
 * Names are cut to short-string length, compared without regard to case, and hashed to a key that
 * lets lists skip most full comparisons. Loading reads the name and then the id, in the order
 * saving writes them.
 */
#include "engine/storage/table/meta_object_def.h"
#include "engine/storage/table/definition_name_key.h"

#include <array>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/stream_items.h"
#include "platform/collation.h"

namespace vsx {

std::string ShortStringOf(std::string_view text) {
  // A 300-character text keeps its first 255; a shorter or empty one is copied whole.
  return std::string(text.substr(0, kMaxDefinitionName));
}

namespace {

// Windows-1252 upper case of every byte, read once: names are keyed on every
// statement run, a character at a time.
const std::array<unsigned char, 256>& UpperBytes() noexcept {
  static const std::array<unsigned char, 256> table = [] {
    std::array<unsigned char, 256> upper{};
    for (std::size_t c = 0; c < upper.size(); ++c)
      upper[c] = static_cast<unsigned char>(platform::AnsiUpperChar(static_cast<char>(c)));
    return upper;
  }();
  return table;
}

}  // namespace

// One case-blind equality of names for the engine and the organiser's lists.
bool SameDefinitionName(std::string_view a, std::string_view b) noexcept {
  return platform::SameTextIgnoringCaseA(a, b);
}

// Names that differ only in case get one key: Id and ID have the same length and the same
// upper-case bytes. Different names may also share a key, so a match must be confirmed with
// SameDefinitionName.
std::uint64_t DefinitionNameKey(std::string_view name) noexcept {
  const std::array<unsigned char, 256>& upper = UpperBytes();
  std::uint64_t key = 1469598103934665603ull ^ name.size();
  // The cast keeps characters above 127 from becoming negative indexes; the multiplication wraps
  // at 64 bits.
  for (char c : name) key = (key ^ upper[static_cast<unsigned char>(c)]) * 1099511628211ull;
  return key;
}

void CheckSameListLength(std::size_t length1, std::size_t length2, int code) {
  if (length1 != length2) {
    throw EVSXException::CreateFmt(code, "Error - different list lengths. L1 = %d, L2 = %d",
                                   {static_cast<std::uint64_t>(length1), static_cast<std::uint64_t>(length2)});
  }
}

void TVSXMetaObjectDef::Assign(const TVSXMetaObjectDef& source) {
  m_name = source.m_name;
  m_objectID = source.m_objectID;
}

void TVSXMetaObjectDef::LoadFromStream(platform::TStream& stream) {
  m_name = stream_items::ReadShortString(stream, 10166, 10167);
  m_objectID = stream_items::ReadI32(stream, 10169);
}

void TVSXMetaObjectDef::SaveToStream(platform::TStream& stream) const {
  stream_items::WriteShortString(stream, m_name, 10164, 10165);
  stream_items::WriteI32(stream, m_objectID, 10168);
}

}  // namespace vsx
