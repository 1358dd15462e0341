/*
 * Checks and normalises column and index settings before a table is made from them. Values are
 * changed in place: empty text becomes NULL, and the rest is converted to the column's base type
 * unless it is a default expression. Broken rules are raised as engine errors with their own
 * codes. The functions share no state, so a caller picks the ones it needs.
 */
#include "engine/sql/exec/table_definition_rules.h"

#include "engine/sql/parse/expression.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_defs.h"

namespace vsx {

void RefuseInTransaction(const TVSXBaseSession& session, int code, std::string_view operation) {
  if (session.InTransaction)
    throw EVSXException::CreateFmt(code, "Cannot perform '%s' operation on a database in transaction",
                                   {std::string(operation)});
}

namespace {

// A value given as empty text means "none".
bool ClearedWhenEmpty(TVSXVariant& value) {
  // True covers both a value that was NULL already and one made NULL here, so callers can stop at
  // once and never convert a missing value.
  if (value.IsNull()) return true;
  if (value.GetAsString().empty()) {
    value.SetNull();
    return true;
  }
  return false;
}

}  // namespace

void PrepareDefaultValue(TVSXVariant& value, std::uint8_t advancedType) {
  if (ClearedWhenEmpty(value)) return;
  // Stays false when the test below throws, so such a value goes on to the conversion. That call
  // stands outside the try block, and its errors reach the caller.
  bool expression = false;
  try {
    expression = IsDefaultValueExpression(value);
  } catch (const std::exception&) {
    // Not recognised as an expression: the conversion decides.
  }
  if (!expression) value.ConvertTo(AdvancedTypeToBaseType(advancedType));
}

void PrepareBoundValue(TVSXVariant& value, std::uint8_t advancedType) {
  if (ClearedWhenEmpty(value)) return;
  value.ConvertTo(AdvancedTypeToBaseType(advancedType));
}

std::int32_t PreparedSize(std::uint8_t advancedType, std::int32_t size) noexcept {
  // GUID is tested first because its size is fixed: a given 16 or 0 becomes 38. An integer column
  // given 10 gets 0.
  if (advancedType == atGuid) return 38;
  return IsStringOrBytesAdvancedType(advancedType) ? size : 0;
}

void ValidateColumn(std::int32_t fieldNo, std::string_view name, std::uint8_t advancedType, std::int32_t size,
                    std::uint8_t compressionAlgorithm, std::uint8_t compressionMode,
                    std::string_view tableName) {
  if (name.empty())
    throw EVSXException::CreateFmt(30499, "Missing field name. FieldNo=%d, table '%s'",
                                   {fieldNo, std::string(tableName)});
  if ((IsStringAdvancedType(advancedType) || IsBytesAdvancedType(advancedType)) && size <= 0)
    throw EVSXException::CreateFmt(30453, "Cannot create table '%s' with field: %s %s(%d)",
                                   {std::string(tableName), std::string(name),
                                    BaseTypeName(AdvancedTypeToBaseType(advancedType)), size});
  // The mode matters only once an algorithm is chosen: with algorithm 0 a mode of 0 passes, with
  // any other algorithm 1 and 9 pass while 0 and 10 raise.
  if (IsBLOBAdvancedType(advancedType) && compressionAlgorithm != 0 &&
      (compressionMode == 0 || compressionMode > 9))
    throw EVSXException::CreateFmt(
        20257,
        "Invalid BlobCompressionMode (must be in 1..9 range) for blob field '%s'. Cannot create table '%s'",
        {std::string(name), std::string(tableName)});
}

void NormaliseIndexColumnLengths(TVSXIndexDefs& indexes, const TVSXFieldDefs& fields) {
  for (std::int32_t i = 0; i < indexes.GetCount(); ++i) {
    TVSXIndexDef& index = indexes.GetIndexDef(i);
    for (std::int32_t c = 0; c < index.GetColumnCount(); ++c) {
      TVSXIndexColumn& column = index.GetColumn(c);
      const TVSXFieldDef* field = fields.FindByName(column.FieldName);
      // A length of 50 stays on a string field and on a name that Fields lacks, but is replaced on
      // an integer field; 0 is replaced on every type. Testing for a null field first also guards
      // the type lookup.
      const bool keeps =
          column.MaxIndexedSize > 0 && (!field || IsStringOrBytesAdvancedType(field->AdvancedType()));
      if (!keeps) column.MaxIndexedSize = TVSXIndexColumn::kDefaultMaxIndexedSize;
    }
  }
}

}  // namespace vsx
