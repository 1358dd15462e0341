/*
 * Ties a column reference to a table field or an operator column and reads its value for the
 * current row. CanEvaluateIn decides whether the reference is an outer one, and the binding
 * methods and BindRecordBuffer act on that flag, so the question comes before the binding. Binding
 * fills in the column number, types and size. Evaluate then prefers the record buffer and turns to
 * the operator only without one. The column number is shared by both kinds of binding: it counts
 * table fields under a cursor and output columns under an operator.
 */
#include "engine/sql/parse/field_node.h"

#include <string_view>

#include "engine/sql/parse/column_names.h"
#include "engine/sql/parse/outer_scope.h"
#include "engine/sql/parse/relational_operator.h"
#include "engine/sql/values/compare_values.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/integer_array.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {
namespace {

std::int32_t FindName(const TVSXCursor& cursor, std::string_view name) {
  // The empty name is an ordinary case: the resolved name stays empty until an operator has been
  // bound.
  if (name.empty() || !cursor.TableFieldDefs) return -1;
  const std::int32_t tableFieldNo = cursor.TableFieldDefs->IndexOfName(name);
  if (tableFieldNo >= 0) return tableFieldNo;
  if (!cursor.FieldDefs) return -1;
  const std::int32_t shown = cursor.FieldDefs->IndexOfName(name);
  if (shown < 0) return -1;
  const std::int32_t shownTableFieldNo = cursor.FieldDefs->GetFieldDef(shown).FieldNo();
  // The result is a table field number even when a shown name matched, because offsets and null
  // bits follow the table's record. A shown field with number 3 gives 3; a number outside the
  // table's fields gives -1.
  return shownTableFieldNo >= 0 && shownTableFieldNo < cursor.TableFieldDefs->GetCount() ? shownTableFieldNo : -1;
}

bool OuterSkipsHidden(TVSXAO& outerOp) { return TVSXOuterScope::HidesUngroupedColumns(outerOp); }

}  // namespace

TVSXExprNodeField::TVSXExprNodeField(TVSXCursor* cursor, std::string fieldName, std::string tableName)
    : TVSXExprNode(ekPlain), m_fieldName(std::move(fieldName)), m_tableName(std::move(tableName)) {
  // Throws 30115 from the constructor when the cursor has no such field.
  if (cursor) BindToCursor(cursor, nullptr, nullptr);
}

const std::string& TVSXExprNodeField::BoundFieldName() const noexcept {
  if (!m_boundName.empty()) return m_boundName;
  if (!m_resolvedName.empty()) return m_resolvedName;
  return m_fieldName;
}

// Changes only the written names. An existing binding stays and keeps reading its old column until
// the reference is bound again.
void TVSXExprNodeField::Rename(std::string tableName, std::string fieldName) {
  m_tableName = std::move(tableName);
  m_fieldName = std::move(fieldName);
}

std::int32_t TVSXExprNodeField::FindInCursor(const TVSXCursor& cursor) const {
  const std::int32_t found = FindName(cursor, m_fieldName);
  return found >= 0 ? found : FindName(cursor, m_resolvedName);
}

bool TVSXExprNodeField::BindCursorField(TVSXCursor& cursor) {
  const std::int32_t tableFieldNo = FindInCursor(cursor);
  if (tableFieldNo < 0) return false;
  const TVSXFieldDef& field = cursor.TableFieldDefs->GetFieldDef(tableFieldNo);
  m_cursor = &cursor;
  m_fieldNo = tableFieldNo;
  m_boundName = field.Name();
  m_offset = field.MemoryOffset();
  m_dataSize = field.MemoryDataSize();
  m_advancedType = field.AdvancedType();
  m_baseType = field.BaseType();
  m_size = field.Size();
  m_attribute = 0;
  // Passing the reference's own flag makes the side test succeed, so the current record is taken
  // at once.
  BindRecordBuffer(cursor.CurrentRecord, m_isOuter);
  return true;
}

bool TVSXExprNodeField::BindOperatorColumn(TVSXAO& op, bool skipHidden) {
  TVSXIntegerArray found(0, 4, 64);
  // KeepHidden: binding never changes which columns are shown.
  if (op.FindFields(m_fieldName, m_tableName, true, &found, true, skipHidden) < 1 || found.Count() < 1) return false;
  m_operator = &op;
  m_fieldNo = found[0];
  m_resolvedName = op.GetFieldName(m_fieldNo);
  // Cleared so that BoundFieldName gives the operator's column name and not that of an earlier
  // table field.
  m_boundName.clear();
  m_offset = 0;
  m_advancedType = op.GetFieldDataType(m_fieldNo);
  m_baseType = AdvancedTypeToBaseType(m_advancedType);
  m_size = op.GetFieldSize(m_fieldNo);
  m_attribute = op.GetFieldAttribute(m_fieldNo);
  return true;
}

void TVSXExprNodeField::BindToCursor(TVSXCursor* cursor, TVSXAO* op, TVSXCursor* outerCursor) {
  if (!cursor) throw EVSXException(30202, "Value is Null");
  if (op) m_operator = nullptr;
  if (outerCursor) m_cursor = nullptr;
  // An outer reference that finds nothing returns without an error here, while an inner one ends
  // in the throw below.
  if (m_isOuter) {
    if (outerCursor && BindCursorField(*outerCursor)) return;
    if (op) BindOperatorColumn(*op, OuterSkipsHidden(*op));
    return;
  }
  m_operator = nullptr;
  m_cursor = nullptr;
  m_recordBuffer = nullptr;
  if (BindCursorField(*cursor)) return;
  if (outerCursor && BindCursorField(*outerCursor)) return;
  throw EVSXException::CreateFmt(30115, "Field '%s' not found", {m_fieldName});
}

void TVSXExprNodeField::BindToOperators(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* outerCursor) {
  // The buffer has to go as well, since Evaluate would read from it in preference to the operator
  // bound below.
  m_cursor = nullptr;
  m_recordBuffer = nullptr;
  if (op && BindOperatorColumn(*op, m_visibleOnly)) return;
  if (outerOp && BindOperatorColumn(*outerOp, OuterSkipsHidden(*outerOp))) return;
  if (m_isOuter) {
    // For an outer reference the first argument only has to be non-null; the lookup uses the
    // third.
    if (outerCursor) BindToCursor(outerCursor, outerOp, outerCursor);
    return;
  }
  if (!m_operator)
    throw EVSXException::CreateFmt(30197, "Field '%s' not found", {m_tableName + "." + m_fieldName});
}

void TVSXExprNodeField::BindRecordBuffer(std::byte* buffer, bool outerSide) {
  if (outerSide == m_isOuter) m_recordBuffer = buffer;
}

bool TVSXExprNodeField::CanEvaluateIn(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* cursor, bool visibleOnly) {
  // Every call rewrites this flag, even one that returns false, so the last call before binding
  // decides which side the reference reads from.
  m_isOuter = false;
  bool found = false;
  // MarkVisible off: asking never changes which columns are shown. With
  // visibleOnly a hidden column does not count, as binding will not take it
  // (a grouping's source columns outside aggregates). That is a rule of the
  // operator's own conditions (HAVING): an enclosing query's columns count
  // whether its select list shows them or not, except the hidden source
  // columns of an enclosing grouping (OuterSkipsHidden).
  if (op && op->FindFields(m_fieldName, m_tableName, false, nullptr, false, visibleOnly) == 1) {
    // Exactly one match is required. A name that fits two columns of the operator does not count
    // as found there, and the search goes on outwards.
    found = true;
  } else if (outerOp &&
             outerOp->FindFields(m_fieldName, m_tableName, false, nullptr, false, OuterSkipsHidden(*outerOp)) == 1) {
    found = true;
    m_isOuter = true;
  } else {
    found = cursor && FindInCursor(*cursor) >= 0;
    m_isOuter = found;
  }
  if (found) m_visibleOnly = visibleOnly;
  return found;
}

TVSXVariant& TVSXExprNodeField::Evaluate() {
  TVSXVariant& result = Result();
  result.Clear(m_baseType);
  if (!m_recordBuffer) {
    if (!m_operator || m_fieldNo < 0) throw EVSXException(30196, "Dataset and AO not assigned");
    m_operator->GetFieldValue(result, m_fieldNo, true);
    return result;
  }
  // A NULL returns the result as cleared above, which already carries the column's base type.
  if (IsFieldNull(m_fieldNo, m_recordBuffer)) return result;
  if (m_baseType == btMemo || m_baseType == btWideMemo) {
    ReadBlobValue();
    return result;
  }
  // The value points into the record buffer, so it holds only as long as the buffer keeps this
  // row.
  result.SetData(m_recordBuffer + m_offset, m_dataSize, m_baseType, false);
  return result;
}

bool TVSXExprNodeField::RowOrderKey(std::int64_t& key, bool& isNull) const noexcept {
  // The key is computed before the null test because this call also tells whether the type has an
  // integer order. For a NULL the key means nothing, so callers must look at isNull first.
  if (!m_recordBuffer || !IntegerOrderKey(m_baseType, m_recordBuffer + m_offset, m_dataSize, key)) return false;
  isNull = IsFieldNull(m_fieldNo, m_recordBuffer);
  return true;
}

bool TVSXExprNodeField::RowNullFlag(bool& isNull) const noexcept {
  if (!m_recordBuffer || IsBLOBBaseType(m_baseType)) return false;
  isNull = IsFieldNull(m_fieldNo, m_recordBuffer);
  return true;
}

void TVSXExprNodeField::ReadBlobValue() {
  if (!m_cursor) RaiseNilPointer(30514);
  std::string bytes;
  m_cursor->ReadBLOBValue(m_fieldNo, m_recordBuffer, bytes);
  TVSXVariant& result = Result();
  if (m_baseType == btMemo) {
    result.Clear(btString);
    result.SetAsString(bytes);
    return;
  }
  // Wide memos hold UTF-16LE text, as every wide value of the engine.
  std::u16string text(bytes.size() / 2, u'\0');
  // The low byte comes first: AC 20 gives 0x20AC. The casts to unsigned char keep bytes from 0x80
  // up from being sign-extended into the high half. An odd last byte is dropped, so 5 bytes give 2
  // characters.
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  result.Clear(btWideString);
  result.SetAsWideString(text);
}

std::uint8_t TVSXExprNodeField::GetDataType() {
  if (m_advancedType == 0) throw EVSXException(30284, "Cannot determine expression type");
  return m_advancedType;
}

void TVSXExprNodeField::ResolveAliases(std::span<const TVSXSelectListAlias> items) {
  for (const TVSXSelectListAlias& item : items) {
    // Computed items are passed over, as there is no single column to rename the reference to.
    if (item.IsExpression || item.Alias.empty() || !SameDefinitionName(item.Alias, m_fieldName)) continue;
    if (!m_tableName.empty() && !SameDefinitionName(m_tableName, item.TableName)) continue;
    Rename(item.TableName, item.FieldName);
    // Stopping at the first match keeps the new name from being taken for another alias. With
    // SELECT B AS C, A AS B, a reference to C becomes B and must not go on to become A.
    return;
  }
}

// Compares the field name alone and ignores the table name. An empty list gives false.
bool TVSXExprNodeField::ReferencesOnlyFields(std::span<const std::string> fieldNames) {
  for (const std::string& name : fieldNames)
    if (SameDefinitionName(name, m_fieldName)) return true;
  return false;
}

}  // namespace vsx
