// platform/data_access/index_defs.cpp
#include "platform/data_access/index_defs.h"

#include "platform/collation.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/fields.h"

namespace platform {
namespace {

bool SameName(std::string_view a, std::string_view b) { return SameTextIgnoringCaseA(a, b); }

// Whether the index's fields begin with the wanted ones, all of them when
// `whole` (the same count).
bool LeadsWith(const TIndexDef& def, const std::vector<std::string_view>& wanted, bool whole) {
  const std::vector<std::string_view> fields = SplitFieldNames(def.Fields);
  if (fields.size() < wanted.size() || (whole && fields.size() != wanted.size())) return false;
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (!SameName(fields[i], wanted[i])) return false;
  return true;
}

}  // namespace

void TIndexDef::Assign(const TPersistent& source) {
  const auto* def = dynamic_cast<const TIndexDef*>(&source);
  if (def == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  Name = def->Name;
  Fields = def->Fields;
  DescFields = def->DescFields;
  CaseInsFields = def->CaseInsFields;
  Expression = def->Expression;
  Source = def->Source;
  Options = def->Options;
  GroupingLevel = def->GroupingLevel;
}

TIndexDef* TIndexDefs::Items(int index) const {
  if (index < 0 || index >= Count()) DatabaseError(db_text::kFieldIndexError, m_dataSet);
  return m_items[static_cast<std::size_t>(index)].get();
}

TIndexDef* TIndexDefs::AddIndexDef() {
  m_items.push_back(std::make_unique<TIndexDef>(this));
  return m_items.back().get();
}

TIndexDef* TIndexDefs::Add(const std::string& name, const std::string& fields, TIndexOptions options) {
  if (!name.empty() && IndexOf(name) >= 0) DatabaseErrorFmt(db_text::kDuplicateIndexName, {name}, m_dataSet);
  TIndexDef* def = AddIndexDef();
  def->Name = name;
  def->Fields = fields;
  def->Options = options;
  return def;
}

int TIndexDefs::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameName(m_items[static_cast<std::size_t>(i)]->Name, name)) return i;
  return -1;
}

TIndexDef* TIndexDefs::Find(std::string_view name) const {
  const int index = IndexOf(name);
  if (index < 0) DatabaseErrorFmt(db_text::kIndexNotFound, {name}, m_dataSet);
  return m_items[static_cast<std::size_t>(index)].get();
}

TIndexDef* TIndexDefs::GetIndexForFields(std::string_view fields, bool caseInsensitive) const {
  const std::vector<std::string_view> wanted = SplitFieldNames(fields);
  if (wanted.empty()) return nullptr;
  // An index of exactly these fields first, then one that begins with them.
  for (const bool whole : {true, false}) {
    for (const auto& def : m_items) {
      if ((def->Options & ixExpression) != 0) continue;
      if (caseInsensitive && (def->Options & ixCaseInsensitive) == 0 && def->CaseInsFields.empty()) continue;
      if (LeadsWith(*def, wanted, whole)) return def.get();
    }
  }
  return nullptr;
}

TIndexDef* TIndexDefs::FindIndexForFields(std::string_view fields) const {
  TIndexDef* def = GetIndexForFields(fields, false);
  if (def == nullptr) DatabaseErrorFmt(db_text::kNoIndexForFields, {fields}, m_dataSet);
  return def;
}

void TIndexDefs::Delete(int index) {
  Items(index);
  m_items.erase(m_items.begin() + index);
}

void TIndexDefs::Clear() { m_items.clear(); }

void TIndexDefs::Assign(const TPersistent& source) {
  const auto* defs = dynamic_cast<const TIndexDefs*>(&source);
  if (defs == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (defs == this) return;
  m_items.clear();
  for (const auto& def : defs->m_items) AddIndexDef()->Assign(*def);
}

void TIndexDefs::Update() {
  if (!Updated && m_dataSet != nullptr) m_dataSet->UpdateIndexDefs();
  Updated = true;
}

}  // namespace platform
