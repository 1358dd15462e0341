/*
 * Works on a table's field list as a whole: it looks for BLOB fields, loads the list with its
 * record layout, and fills a record buffer with the fields' defaults.
 */
#include "engine/storage/table/field_manager.h"

#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/record_field_value.h"
#include "engine/storage/table/record_forms.h"
#include "engine/storage/table/sql_seam.h"

namespace vsx {

// The scan ends at the first BLOB field, so the block size check covers that field alone.
bool TVSXBaseFieldManager::HasBLOBFields() const {
  for (std::int32_t i = 0; i < m_fieldDefs.GetCount(); ++i) {
    const TVSXFieldDef& field = m_fieldDefs.GetFieldDef(i);
    if (!IsBLOBBaseType(field.BaseType())) continue;
    if (field.BLOBBlockSize() == 0)
      throw EVSXException::CreateFmt(10421, "BLOB block size should be > 0 for field %s", {field.Name()});
    return true;
  }
  return false;
}

void TVSXBaseFieldManager::LoadFromStream(platform::TStream& stream) {
  m_fieldDefs.LoadFromStream(stream);
  // Loading the list recomputes the data sizes but not the offsets, so the layout has to follow
  // it.
  CalcOffsets();
  ResetAutoincValues();
}

void TVSXBaseFieldManager::ApplyDefaults(std::byte* buffer) {
  for (std::int32_t i = 0; i < m_fieldDefs.GetCount(); ++i) {
    const TVSXFieldDef& field = m_fieldDefs.GetFieldDef(i);
    // Such fields are skipped, and their bytes in the buffer stay as the caller left them.
    if (IsBLOBBaseType(field.BaseType()) || field.DefaultValue().IsNull()) continue;
    const TVSXVariant* value = &field.DefaultValue();
    // Declared outside the branch because value may still point to it when the field is written.
    TVSXVariant none;
    if (TVSXAbstractExpression* expression = field.DefaultExpression()) {
      expression->BindRecordBuffer(buffer, /*outerSide=*/false);
      value = expression->GetResultValue(/*keepNull=*/true);
      if (!value) value = &none;
    }
    try {
      WriteFieldValue(field, i, buffer, *value);
    } catch (...) {
      // A value that does not convert leaves no half-written field behind.
      SetFieldNull(i, buffer, true);
      throw;
    }
  }
}

}  // namespace vsx
