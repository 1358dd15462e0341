// platform/data_access/data_set_kept_fields.cpp
// TDataSet: default fields kept from a close to the next open while the
// field definitions stay the same (the contract is in data_set.h). Making
// and freeing a field per column was most of what opening a prepared query
// for one row cost.
#include "platform/data_access/data_set.h"
#include "platform/data_access/field.h"
#include "platform/data_access/field_defs.h"

namespace platform {
namespace {

// Nothing outside the dataset holds on to the field: no name another
// component finds it by, no link that would have heard of its going.
bool HeldByDataSetAlone(const TField& field, const TDataSet& dataSet) {
  constexpr TComponentState kBusy = csLoading | csReading | csWriting | csDestroying | csDesigning;
  return field.Owner() == &dataSet && field.Name().empty() && field.ComponentCount() == 0 &&
         !field.HasFreeNotifications() && (field.ComponentState() & kBusy) == 0 && field.LookupDataSet() == nullptr;
}

}  // namespace

void TDataSet::SetAsideDefaultFields() {
  FreeKeptDefaultFields();
  const std::vector<TField*> fields = m_fields.Release();
  const bool sameCount = static_cast<int>(fields.size()) == m_fieldDefs->Count();
  m_keptFields.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    TField* field = fields[i];
    if (sameCount && HeldByDataSetAlone(*field, *this)) {
      m_keptFields.push_back({field, m_fieldDefs->Items(static_cast<int>(i))->Size});
    } else {
      delete field;
    }
  }
  // A field freed in the middle leaves the others unable to come back in order.
  if (m_keptFields.size() != fields.size()) FreeKeptDefaultFields();
}

bool TDataSet::TakeBackDefaultFields() {
  const int count = m_fieldDefs->Count();
  bool same = m_fields.Count() == 0 && count > 0 && static_cast<int>(m_keptFields.size()) == count;
  for (int i = 0; same && i < count; ++i) {
    const TFieldDef& def = *m_fieldDefs->Items(i);
    const TKeptField& kept = m_keptFields[static_cast<std::size_t>(i)];
    same = def.DataType != ftUnknown && kept.field->DataType() == def.DataType && kept.defSize == def.Size &&
           kept.field->FieldName() == def.Name && kept.field->DataSet() == nullptr &&
           HeldByDataSetAlone(*kept.field, *this);
  }
  if (!same) {
    FreeKeptDefaultFields();
    return false;
  }
  m_fields.m_list.reserve(m_keptFields.size());
  m_calcFieldsSize = 0;
  m_internalCalcFields = false;
  try {
    for (int i = 0; i < count; ++i) {
      TField& field = *m_keptFields[static_cast<std::size_t>(i)].field;
      const TFieldDef& def = *m_fieldDefs->Items(i);
      field.ResetProperties();
      def.SetUpField(field);
      // The names are the definitions' own, one each: no clash to look for.
      m_fields.Add(&field);
      // Bound as BindFields binds a data field found at its definition's
      // place (the type was compared above); no second pass over the list.
      field.m_fieldNo = def.FieldNo;
      if (def.InternalCalcField) m_internalCalcFields = true;
      field.Bind(true);
    }
  } catch (...) {
    // Those not yet back in the list go; the caller frees the list's.
    for (const TKeptField& each : m_keptFields)
      if (each.field->DataSet() == nullptr) delete each.field;
    m_keptFields.clear();
    throw;
  }
  m_keptFields.clear();
  return true;
}

void TDataSet::FreeKeptDefaultFields() noexcept {
  for (const TKeptField& each : m_keptFields) delete each.field;
  m_keptFields.clear();
}

}  // namespace platform
