#include "engine/sql/parse/sql_params.h"

#include "platform/exception.h"
#include "platform/format.h"

namespace vsx {
namespace {

// Upper-case of one Windows-1252 character, as the ANSI rules map it.
char AnsiUpperChar(char c) noexcept {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  if (u >= 0xE0 && u != 0xF7 && u != 0xFF) return static_cast<char>(u - 32);
  switch (u) {
    case 0x9A:
      return static_cast<char>(0x8A);  // s caron
    case 0x9C:
      return static_cast<char>(0x8C);  // oe
    case 0x9E:
      return static_cast<char>(0x8E);  // z caron
    case 0xFF:
      return static_cast<char>(0x9F);  // y diaeresis
    default:
      return c;
  }
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AnsiUpperChar(a[i]) != AnsiUpperChar(b[i])) return false;
  }
  return true;
}

}  // namespace

TVSXSQLParam* TVSXSQLParams::Items(std::int32_t index) const {
  if (index < 0 || index >= Count()) {
    throw platform::Exception(platform::Format("List index out of bounds (%d)", {index}));
  }
  return m_items[static_cast<std::size_t>(index)].get();
}

TVSXSQLParam* TVSXSQLParams::AddParam() {
  m_items.push_back(std::make_unique<TVSXSQLParam>());
  return m_items.back().get();
}

TVSXSQLParam* TVSXSQLParams::FindParam(std::string_view name) const {
  for (const auto& item : m_items) {
    if (SameNameIgnoringCase(item->Name, name)) return item.get();
  }
  return nullptr;
}

}  // namespace vsx
