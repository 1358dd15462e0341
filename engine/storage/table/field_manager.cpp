#include "engine/storage/table/field_manager.h"

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

void TVSXBaseFieldManager::ResetAutoincValues() {
  m_autoincValues.assign(static_cast<std::size_t>(m_fieldDefs.GetCount()), 0);
  for (std::int32_t i = 0; i < m_fieldDefs.GetCount(); ++i) {
    const TVSXFieldDef& field = m_fieldDefs.GetFieldDef(i);
    if (IsAutoincAdvancedType(field.AdvancedType()))
      m_autoincValues[static_cast<std::size_t>(i)] = field.AutoincInitialValue();
  }
}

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

}  // namespace vsx
