// CreateTable's preparation of a table's definitions: the advanced field
// definitions cleaned and checked, the dataset's and the advanced lists
// brought into step, index column lengths normalised and the engine lists
// built from them.
#include <string>
#include <vector>

#include "engine/sql/components/field_def_conversions.h"
#include "engine/sql/components/index_def_conversions.h"
#include "engine/sql/components/table.h"
#include "engine/sql/parse/expression.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {
namespace {

constexpr int kErrMissingFieldName = 30499;
constexpr int kErrBadFieldSize = 30453;
constexpr int kErrBadCompressionMode = 20257;
constexpr std::int32_t kGuidSize = 38;
constexpr std::int32_t kDefaultIndexedLength = TVSXIndexColumn::kDefaultMaxIndexedSize;

// A non-NULL value whose text is empty stands for no value at all.
bool EmptyText(const TVSXVariant& value) { return !value.IsNull() && value.GetAsString().empty(); }

void PrepareDefault(TVSXVariant& value, std::uint8_t baseType) {
  if (value.IsNull()) return;
  if (EmptyText(value)) {
    value.SetNull();
    return;
  }
  // A default computed per row (NOW) stays a text; the test itself failing
  // counts as a constant.
  bool expression = false;
  try {
    expression = IsDefaultValueExpression(value);
  } catch (const std::exception&) {
    expression = false;
  }
  if (!expression) value.ConvertTo(baseType);
}

void PrepareBound(TVSXVariant& value, std::uint8_t baseType) {
  if (value.IsNull()) return;
  if (EmptyText(value))
    value.SetNull();
  else
    value.ConvertTo(baseType);
}

void PrepareAdvFieldDefs(TVSXAdvFieldDefs& defs) {
  for (std::int32_t i = 0; i < defs.Count(); ++i) {
    TVSXAdvFieldDef& def = defs[i];
    const std::uint8_t baseType = AdvancedTypeToBaseType(def.DataType);
    PrepareDefault(def.DefaultValue, baseType);
    PrepareBound(def.MinValue, baseType);
    PrepareBound(def.MaxValue, baseType);
    if (!IsStringBaseType(baseType) && baseType != btBytes && baseType != btVarBytes) def.Size = 0;
    if (def.DataType == atGuid) def.Size = kGuidSize;
  }
}

void ValidateAdvFieldDefs(const TVSXAdvFieldDefs& defs, const std::string& tableName) {
  for (std::int32_t i = 0; i < defs.Count(); ++i) {
    const TVSXAdvFieldDef& def = defs[i];
    if (def.Name.empty())
      throw EVSXException::CreateFmt(kErrMissingFieldName, "Missing field name. FieldNo=%d, table '%s'",
                                     {i, tableName});
    const bool sized = IsStringAdvancedType(def.DataType) || IsBytesAdvancedType(def.DataType);
    if (sized && def.Size <= 0)
      throw EVSXException::CreateFmt(kErrBadFieldSize, "Cannot create table '%s' with field: %s %s(%d)",
                                     {tableName, def.Name, BaseTypeName(AdvancedTypeToBaseType(def.DataType)),
                                      def.Size});
    if (IsBLOBAdvancedType(def.DataType) && def.BLOBCompressionAlgorithm != 0 &&
        (def.BLOBCompressionMode == 0 || def.BLOBCompressionMode > 9))
      throw EVSXException::CreateFmt(
          kErrBadCompressionMode,
          "Invalid BlobCompressionMode (must be in 1..9 range) for blob field '%s'. Cannot create table '%s'",
          {def.Name, tableName});
  }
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
