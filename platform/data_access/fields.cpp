// platform/data_access/fields.cpp
#include "platform/data_access/fields.h"

#include <algorithm>

#include "platform/collation.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"

namespace platform {

// Holds a dataset's field pointers in order and finds them by name, number or position. Add,
// Remove, Clear and Release keep the list and each field's m_dataSet link in step; Clear and
// Release also send deFieldListChange once the list is empty. FieldByName and CheckFieldNames both
// rest on FindField, which remembers where its last match was.
std::vector<std::string_view> SplitFieldNames(std::string_view fieldNames) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (start <= fieldNames.size()) {
    std::size_t end = fieldNames.find(';', start);
    if (end == std::string_view::npos) end = fieldNames.size();
    std::string_view name = fieldNames.substr(start, end - start);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // The views point into the caller's text, which must outlive the result. "A; B;" gives "A" and
    // "B": the empty piece after the last semicolon is dropped here.
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

TField* TFields::Items(int index) const {
  if (index < 0 || index >= Count()) DatabaseError(db_text::kFieldIndexError, m_dataSet);
  return m_list[static_cast<std::size_t>(index)];
}

TField* TFields::FindField(std::string_view name) const {
  const std::size_t count = m_list.size();
  // Fields without a name may be several: the first of them, as ever.
  const std::size_t start = name.empty() || m_findFrom >= count ? 0 : m_findFrom;
  for (std::size_t i = 0; i < count; ++i) {
    // Wraps round so that every field is tried once: with five fields and start 3 the order is 3,
    // 4, 0, 1, 2.
    const std::size_t at = start + i < count ? start + i : start + i - count;
    if (SameTextIgnoringCaseA(m_list[at]->FieldName(), name)) {
      m_findFrom = at + 1;
      return m_list[at];
    }
  }
  return nullptr;
}

TField* TFields::FieldByName(std::string_view name) const {
  TField* field = FindField(name);
  if (field == nullptr) DatabaseErrorFmt(db_text::kFieldNotFound, {name}, m_dataSet);
  return field;
}

TField* TFields::FieldByNumber(int fieldNo) const {
  // Calculated and lookup fields all have number -1, so asking for -1 gives just the first of
  // them.
  for (TField* field : m_list)
    if (field->FieldNo() == fieldNo) return field;
  return nullptr;
}

int TFields::IndexOf(const TField* field) const {
  const auto it = std::find(m_list.begin(), m_list.end(), field);
  return it == m_list.end() ? -1 : static_cast<int>(it - m_list.begin());
}

void TFields::CheckFieldNames(std::string_view fieldNames) const {
  for (std::string_view name : SplitFieldNames(fieldNames)) FieldByName(name);
}

void TFields::Clear() {
  while (!m_list.empty()) {
    TField* field = m_list.back();
    m_list.pop_back();
    // Unlinked and already off the list before the delete, so the field's destructor finds no
    // dataset to leave and the loop's list is not changed under it.
    field->m_dataSet = nullptr;
    delete field;
  }
  m_dataSet->DataEvent(deFieldListChange, 0);
}

std::vector<TField*> TFields::Release() {
  std::vector<TField*> released;
  // The swap empties the list first, so listeners to the event below see no fields, while the
  // caller receives them still alive.
  released.swap(m_list);
  for (TField* field : released) field->m_dataSet = nullptr;
  m_dataSet->DataEvent(deFieldListChange, 0);
  return released;
}

void TFields::Add(TField* field) {
  m_list.push_back(field);
  field->m_dataSet = m_dataSet;
}

void TFields::Remove(TField* field) {
  const auto it = std::find(m_list.begin(), m_list.end(), field);
  // A field that is not in this list keeps its dataset link, which may be to another dataset.
  if (it == m_list.end()) return;
  // m_findFrom needs no adjusting: it is only a starting point, and FindField goes back to 0 when
  // it lies past the end.
  m_list.erase(it);
  field->m_dataSet = nullptr;
}

}  // namespace platform
