#include "engine/sql/parse/sql_params.h"

#include "platform/collation.h"
#include "platform/exception.h"
#include "platform/format.h"

namespace vsx {
namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (platform::AnsiUpperChar(a[i]) != platform::AnsiUpperChar(b[i])) return false;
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
