#include "engine/storage/table/index_manager.h"

#include "platform/collation.h"

namespace vsx {

void TVSXBaseIndexManager::RenameColumn(std::string_view oldName, std::string_view newName) {
  const std::string old = platform::AnsiLowerCase(oldName);
  for (std::int32_t i = 0; i < m_indexDefs.GetCount(); ++i) {
    TVSXIndexDef& index = m_indexDefs.GetIndexDef(i);
    for (std::int32_t c = 0; c < index.GetColumnCount(); ++c) {
      TVSXIndexColumn& column = index.GetColumn(c);
      if (platform::AnsiLowerCase(column.FieldName) == old) column.FieldName = ShortStringOf(newName);
    }
  }
}

}  // namespace vsx
