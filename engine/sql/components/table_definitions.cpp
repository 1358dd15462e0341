// CreateTable's preparation of a table's definitions: the advanced field
// definitions cleaned and checked, the dataset's and the advanced lists
// brought into step, index column lengths normalised and the engine lists
// built from them.
#include <string>
#include <vector>

#include "engine/sql/components/field_def_conversions.h"
#include "engine/sql/components/index_def_conversions.h"
#include "engine/sql/components/table.h"
#include "engine/sql/exec/column_definition.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {
namespace {

constexpr std::int32_t kGuidSize = 38;
constexpr std::int32_t kDefaultIndexedLength = TVSXIndexColumn::kDefaultMaxIndexedSize;

// The same rules as the SQL definition statements, over the advanced
// definitions.
void PrepareAdvFieldDefs(TVSXAdvFieldDefs& defs) {
  for (std::int32_t i = 0; i < defs.Count(); ++i) PrepareColumn(defs[i]);
}

void ValidateAdvFieldDefs(const TVSXAdvFieldDefs& defs, const std::string& tableName) {
  for (std::int32_t i = 0; i < defs.Count(); ++i) ValidateColumn(i, defs[i], tableName);
}

// An indexed length only means something for text and byte columns; every
// other column (and every column without a length) is indexed with 20.
void NormaliseIndexLengths(TVSXAdvIndexDefs& indexes, const TVSXAdvFieldDefs& fields,
                           const platform::TFieldDefs& fieldDefs) {
  for (std::int32_t i = 0; i < indexes.Count(); ++i) {
    TVSXIndexDef engine;
    AdvIndexDefToEngineIndexDef(indexes[i], engine, fieldDefs);
    for (std::int32_t c = 0; c < engine.GetColumnCount(); ++c) {
      TVSXIndexColumn& column = engine.GetColumn(c);
      const TVSXAdvFieldDef* field = fields.FindFieldDef(column.FieldName);
      const bool keep =
          column.MaxIndexedSize > 0 && (field == nullptr || IsStringOrBytesAdvancedType(field->DataType));
      if (!keep) column.MaxIndexedSize = kDefaultIndexedLength;
    }
    EngineIndexDefToAdvIndexDef(engine, indexes[i]);
  }
}

}  // namespace

void TVSXTable::PrepareDefinitionsForCreate() {
  AddFieldDefsOfFieldObjects();
  if (AdvFieldDefs().Count() == 0) {
    for (int i = 0; i < FieldDefs().Count(); ++i)
      if (FieldDefs()[i]->DataType == platform::ftGuid) FieldDefs()[i]->Size = kGuidSize;
    FieldDefsToAdvFieldDefs(FieldDefs(), AdvFieldDefs());
    ValidateAdvFieldDefs(AdvFieldDefs(), TableName());
  } else {
    PrepareAdvFieldDefs(AdvFieldDefs());
    ValidateAdvFieldDefs(AdvFieldDefs(), TableName());
    AdvFieldDefsToFieldDefs(AdvFieldDefs(), FieldDefs());
  }
  if (AdvIndexDefs().Count() == 0)
    IndexDefsToAdvIndexDefs(IndexDefs(), AdvIndexDefs());
  else
    AdvIndexDefsToIndexDefs(AdvIndexDefs(), IndexDefs());
  NormaliseIndexLengths(AdvIndexDefs(), AdvFieldDefs(), FieldDefs());
  AdvIndexDefsToEngineIndexDefs(AdvIndexDefs(), EngineIndexDefs(), FieldDefs());
  // A temporary table checks nothing but its keys.
  AdvFieldDefsToEngineDefs(AdvFieldDefs(), EngineFieldDefs(), EngineIndexDefs(), Temporary(), EngineConstraintDefs());
}

}  // namespace vsx
