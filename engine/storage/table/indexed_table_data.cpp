/*
 * Answers the key layouts' two questions, which fields the table has and what a given row holds,
 * by asking the table data for its managers on each call, so a manager set later is seen.
 */
#include "engine/storage/table/indexed_table_data.h"

#include "engine/storage/table/table_data.h"

namespace vsx {

const TVSXFieldDefs* TVSXIndexedTableData::IndexedFieldDefs() const {
  const TVSXBaseFieldManager* fields = m_tableData.FieldManager();
  return fields ? &fields->FieldDefs() : nullptr;
}

// The caller provides buffer, large enough for a row in memory form. Any result but grrRecordRead
// counts as no row.
bool TVSXIndexedTableData::ReadIndexedRecord(std::int32_t sessionID, const TVSXRecordID& recordID,
                                             std::byte* buffer) {
  TVSXBaseRecordManager* records = m_tableData.RecordManager();
  if (records == nullptr) return false;
  TVSXNavigationInfo navigation;
  navigation.GetRecordMode = grmCurrent;
  navigation.RecordID = recordID;
  navigation.RecordBuffer = buffer;
  records->GetRecord(sessionID, navigation);
  return navigation.Result == grrRecordRead;
}

}  // namespace vsx
