#include "engine/sql/components/adv_index_def.h"

#include <stdexcept>

#include "platform/collation.h"

namespace vsx {
namespace {

// An index that belongs to one session and is never copied into a table.
bool IsTemporaryIndex(const TVSXAdvIndexDef& def) {
  return def.Temporary || platform::AnsiUpperCase(def.Name).find("TEMPORARY") != std::string::npos;
}

}  // namespace

void TVSXAdvIndexDef::Assign(const TVSXAdvIndexDef& source) {
  if (&source == this) return;
  Name = source.Name;
  Fields = source.Fields;
  DescFields = source.DescFields;
  CaseInsFields = source.CaseInsFields;
  Options = source.Options;
  MaxIndexedSizes = source.MaxIndexedSizes;
  Temporary = source.Temporary;
}

TVSXAdvIndexDef& TVSXAdvIndexDefs::Items(std::int32_t index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("TVSXAdvIndexDefs: index out of range");
  return *m_items[static_cast<std::size_t>(index)];
}

TVSXAdvIndexDef& TVSXAdvIndexDefs::AddIndexDef() {
  m_items.push_back(std::make_unique<TVSXAdvIndexDef>());
  return *m_items.back();
}

void TVSXAdvIndexDefs::Assign(const TVSXAdvIndexDefs& source, bool skipTemporary) {
  if (&source == this) {
    if (skipTemporary) std::erase_if(m_items, [](const auto& def) { return IsTemporaryIndex(*def); });
    return;
  }
  Clear();
  for (const auto& def : source.m_items) {
    if (skipTemporary && IsTemporaryIndex(*def)) continue;
    AddIndexDef().Assign(*def);
  }
}

}  // namespace vsx
