// platform/data_access/field_defs.cpp
#include "platform/data_access/field_defs.h"

#include "platform/collation.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"
#include "platform/data_access/field_classes.h"

namespace platform {

// Keeps a dataset's column definitions and turns them into fields. Edits to the list end in
// TFieldDefs::Changed, which passes the news to the dataset; Update works the other way, having
// the dataset fill the list. CreateField picks the class by DataType, applies the definition
// through SetUpField and only then joins the field to the dataset.
void TFieldDef::SetRequired(bool value) {
  if (value) {
    Attributes |= faRequired;
  } else {
    Attributes &= ~static_cast<TFieldAttributes>(faRequired);
  }
}

int TFieldDef::Index() const {
  for (int i = 0; i < m_owner->Count(); ++i)
    if (m_owner->Items(i) == this) return i;
  return -1;
}

TField* TFieldDef::CreateField(TComponent* owner) {
  TDataSet* dataSet = m_owner->DataSet();
  TField* field = CreateFieldOfType(DataType, owner);
  if (field == nullptr) DatabaseErrorFmt(db_text::kUnsupportedFieldType, {Name}, dataSet);
  // The caller has no pointer to the field until this returns, so a failure in set-up or in
  // joining the dataset must free it here.
  try {
    SetUpField(*field);
    field->SetDataSet(dataSet);
  } catch (...) {
    delete field;
    throw;
  }
  return field;
}

void TFieldDef::SetUpField(TField& field) const {
  // A field kept from the last open mostly has its definition's size and
  // name already.
  if (field.Size() != Size) {
    // A field whose own size is 0 has a type without a settable size and keeps 0 whatever the
    // definition says; GUID fields are left alone too. A BLOB field takes only a positive size.
    if (DataType != ftGuid && !IsBlobFieldType(DataType) && field.Size() != 0) field.SetSize(Size);
    if (IsBlobFieldType(DataType) && Size > 0) field.SetSize(Size);
  }
  if (field.FieldName() != Name) field.SetFieldName(Name);
  field.Required = Required();
  field.ReadOnly = (Attributes & faReadonly) != 0;
  // The kind is only ever raised to fkInternalCalc here, never put back; a kept field relies on
  // TField::ResetProperties for its return to fkData.
  if (InternalCalcField) field.SetFieldKind(fkInternalCalc);
}

void TFieldDef::Assign(const TPersistent& source) {
  const auto* def = dynamic_cast<const TFieldDef*>(&source);
  if (def == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  Name = def->Name;
  DataType = def->DataType;
  Size = def->Size;
  Precision = def->Precision;
  FieldNo = def->FieldNo;
  Attributes = def->Attributes;
  InternalCalcField = def->InternalCalcField;
  // The owner is not copied: the definition stays in its own list, and that list's dataset is
  // told.
  m_owner->Changed();
}

void TFieldDefs::RaiseIndexError() const { DatabaseError(db_text::kFieldIndexError, m_dataSet); }

TFieldDef* TFieldDefs::AddFieldDef() {
  m_items.push_back(std::make_unique<TFieldDef>(this));
  // Count() already includes the new entry, so the first definition gets 1, not 0.
  m_items.back()->FieldNo = Count();
  Changed();
  return m_items.back().get();
}

TFieldDef* TFieldDefs::Add(const std::string& name, TFieldType dataType, int size, bool required) {
  if (name.empty()) DatabaseError(db_text::kFieldNameMissing, m_dataSet);
  if (IndexOf(name) >= 0) DatabaseErrorFmt(db_text::kDuplicateFieldName, {name}, m_dataSet);
  // Both checks come before this, so a refused name leaves the list as it was.
  TFieldDef* def = AddFieldDef();
  def->Name = name;
  def->DataType = dataType;
  def->Size = size;
  def->SetRequired(required);
  return def;
}

int TFieldDefs::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextIgnoringCaseA(m_items[static_cast<std::size_t>(i)]->Name, name)) return i;
  return -1;
}

TFieldDef* TFieldDefs::Find(std::string_view name) const {
  const int index = IndexOf(name);
  if (index < 0) DatabaseErrorFmt(db_text::kFieldNotFound, {name}, m_dataSet);
  return m_items[static_cast<std::size_t>(index)].get();
}

void TFieldDefs::Delete(int index) {
  // Called only for its range check, which raises before erase could be given a bad position.
  Items(index);
  m_items.erase(m_items.begin() + index);
  Changed();
}

void TFieldDefs::Clear() {
  if (m_items.empty()) return;
  m_items.clear();
  Changed();
}

void TFieldDefs::Assign(const TPersistent& source) {
  const auto* defs = dynamic_cast<const TFieldDefs*>(&source);
  if (defs == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // Clearing the list would destroy the very definitions about to be copied.
  if (defs == this) return;
  m_items.clear();
  for (const auto& def : defs->m_items) {
    m_items.push_back(std::make_unique<TFieldDef>(this));
    m_items.back()->Assign(*def);
  }
  Changed();
}

void TFieldDefs::Update() {
  if (!Updated && m_dataSet != nullptr) m_dataSet->InitFieldDefs();
  // Set after InitFieldDefs returns: if that raises, the flag stays false and the next Update asks
  // again.
  Updated = true;
}

void TFieldDefs::Changed() {
  if (m_dataSet != nullptr) m_dataSet->DefChanged(this);
}

}  // namespace platform
