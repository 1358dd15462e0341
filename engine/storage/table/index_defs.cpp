/*
 * Chooses an existing index for a requested list of fields and writes the list of indexes to a
 * stream. The search goes through the definitions in list order and hands each column to
 * ColumnServes, so of two indexes that both serve, the earlier one wins. Saving passes over the
 * same list twice, first to count and then to write. Neither operation changes the list.
 */
#include "engine/storage/table/index_defs.h"

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/stream_items.h"
#include "engine/storage/table/field_defs.h"

namespace vsx {
namespace {

bool ColumnServes(const TVSXIndexColumn& column, const std::string& fieldName, const std::string& direction,
                  const std::string& caseOption, const TVSXFieldDefs& fieldDefs) {
  if (!SameDefinitionName(column.FieldName, fieldName)) return false;
  if (direction == "ASC" && column.Descending) return false;
  if (direction == "DESC" && !column.Descending) return false;
  // The field is looked up only when the column ignores case. A name that fieldDefs does not hold
  // is not turned down here.
  if (caseOption == "CASE" && column.CaseInsensitive) {
    const TVSXFieldDef* field = fieldDefs.FindByName(fieldName);
    if (field != nullptr && IsStringBaseType(field->BaseType())) return false;
  }
  if (caseOption == "NO_CASE" && !column.CaseInsensitive) return false;
  return true;
}

}  // namespace

std::int32_t TVSXIndexDefs::FindIndexOnFields(std::span<const std::string> fieldNames,
                                              std::span<const std::string> directions,
                                              std::span<const std::string> caseOptions, std::int32_t sessionID,
                                              const TVSXFieldDefs& fieldDefs) const {
  CheckSameListLength(fieldNames.size(), directions.size(), 10276);
  CheckSameListLength(fieldNames.size(), caseOptions.size(), 10277);
  // With no names wanted is 0 and the column loop never runs: the first index that is not another
  // session's temporary one is returned.
  const auto wanted = static_cast<std::int32_t>(fieldNames.size());
  for (std::int32_t i = 0; i < GetCount(); ++i) {
    const TVSXIndexDef& index = GetIndexDef(i);
    if (index.GetColumnCount() < wanted) continue;
    if (index.Temporary() && index.OwnerSessionID() != sessionID) continue;
    bool serves = true;
    for (std::int32_t k = 0; k < wanted && serves; ++k) {
      const auto at = static_cast<std::size_t>(k);
      serves = ColumnServes(index.GetColumn(k), fieldNames[at], directions[at], caseOptions[at], fieldDefs);
    }
    if (serves) return index.ObjectID();
  }
  return -1;
}

void TVSXIndexDefs::SaveToStream(platform::TStream& stream) const {
  // The count goes ahead of the definitions, so it needs a pass of its own. Of five indexes with
  // two temporary, 3 is written and then three definitions; both loops must apply the same test.
  std::int32_t stored = 0;
  for (std::int32_t i = 0; i < GetCount(); ++i)
    if (!GetIndexDef(i).Temporary()) ++stored;
  stream_items::WriteI32(stream, stored, 10343);
  for (std::int32_t i = 0; i < GetCount(); ++i)
    if (!GetIndexDef(i).Temporary()) GetIndexDef(i).SaveToStream(stream);
}

}  // namespace vsx
