// engine/sql/parse/field_node.h
// TVSXExprNodeField: a reference to a column, by field name and optional
// table name as written. It reads its value from one of three sources:
//  * a cursor's table field in a record buffer (BindToCursor, then
//    BindRecordBuffer for each row): the value borrows the buffer's bytes;
//    a MEMO or WIDEMEMO field is read whole through the cursor
//    (ReadBLOBValue) into an ANSI or wide string;
//  * an output column of a relational operator (BindToOperators): the
//    operator's current value of that column;
//  * none yet: evaluating raises 30196 "Dataset and AO not assigned".
//
// Binding rules:
//  * BindToCursor(Cursor, Op, OuterCursor): no Cursor: 30202 "Value is Null".
//    A given Op drops an operator binding, a given OuterCursor a cursor
//    binding. An outer reference is looked up in OuterCursor, else resolved
//    in Op, else left unbound. An inner one drops both bindings and is
//    looked up in Cursor, then OuterCursor; not found: 30115 "Field '%s' not
//    found". A cursor lookup takes the name among the table's fields, else
//    among the cursor's shown fields (giving the table field shown), then the
//    same with the name resolved from an operator.
//  * BindToOperators(Op, OuterOp, OuterCursor): drops cursor and buffer
//    bindings; the first column of Op, else OuterOp, that FindFields gives
//    (hidden columns of Op skipped when VisibleOnly, of OuterOp only with a
//    grouping: TVSXOuterScope::HidesUngroupedColumns); neither: an outer reference
//    binds to OuterCursor (BindToCursor), an inner one left without an
//    operator raises 30197 "Field '%s' not found" (table.field).
//  * BindRecordBuffer(Buffer, OuterSide): taken only when OuterSide equals
//    the reference's outer flag.
//  * CanEvaluateIn(Op, OuterOp, Cursor, VisibleOnly): clears the outer flag;
//    true when exactly one column of Op matches (hidden ones skipped when
//    VisibleOnly); else, flagged outer, when exactly one of OuterOp does
//    (hidden ones skipped only with a grouping: the others are columns its
//    select list leaves out); else the cursor lookup's answer, which also
//    becomes the outer flag. On true VisibleOnly is remembered for Op.
// GetDataType: the bound column's advanced type (0: 30284 "Cannot determine
// expression type"); GetSize: its declared size.
// Ownership: cursor, operator and buffer are borrowed; the binder keeps
// them alive while the reference is evaluated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/sql/parse/expr_node.h"
#include "engine/sql/values/compare_values.h"

namespace vsx {

class TVSXExprNodeField : public TVSXExprNode {
 public:
  // An unbound reference; with a cursor it is bound to it at once.
  TVSXExprNodeField(TVSXCursor* cursor, std::string fieldName, std::string tableName);

  const std::string& FieldName() const noexcept { return m_fieldName; }
  const std::string& TableName() const noexcept { return m_tableName; }
  const std::string& ResolvedName() const noexcept { return m_resolvedName; }
  // The bound table field's name, else the resolved column's, else the name
  // as written: what an index column must be called to serve the reference.
  const std::string& BoundFieldName() const noexcept;
  void Rename(std::string tableName, std::string fieldName);

  TVSXCursor* BoundCursor() const noexcept { return m_cursor; }
  TVSXAO* BoundOperator() const noexcept { return m_operator; }
  std::int32_t FieldNo() const noexcept { return m_fieldNo; }
  std::uint8_t BaseType() const noexcept { return m_baseType; }
  bool IsOuterReference() const noexcept { return m_isOuter; }
  void SetOuterReference(bool value) noexcept { m_isOuter = value; }
  bool VisibleOnly() const noexcept { return m_visibleOnly; }

  TVSXVariant& Evaluate() override;
  TVSXExprNodeField* AsField() noexcept override { return this; }
  // The column of the bound row as IntegerOrderKey (compare_values.h) gives
  // it, read from the row's bytes without building its value; isNull for a
  // NULL. False when the reference reads otherwise (no row buffer, a type
  // that is not integer-coded): Evaluate is then the way.
  bool RowOrderKey(std::int64_t& key, bool& isNull) const noexcept;
  // Whether the column of the bound row is NULL, from its null bit: false
  // when the reference reads otherwise (no row buffer, a BLOB type, whose
  // value comes through the cursor).
  bool RowNullFlag(bool& isNull) const noexcept;
  void BindToOperators(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* outerCursor) override;
  void BindToCursor(TVSXCursor* cursor, TVSXAO* op, TVSXCursor* outerCursor) override;
  void BindRecordBuffer(std::byte* buffer, bool outerSide) override;
  std::uint8_t GetDataType() override;
  std::int32_t GetSize() override { return m_size; }
  std::int32_t GetAttribute() override { return m_attribute; }
  bool CanEvaluateIn(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* cursor, bool visibleOnly) override;
  void ResolveAliases(std::span<const TVSXSelectListAlias> items) override;
  bool ReferencesOnlyFields(std::span<const std::string> fieldNames) override;
  bool ReadsOnlyFields(std::span<const std::string> fieldNames) override { return ReferencesOnlyFields(fieldNames); }

 private:
  // The table field of cursor the reference names, or -1.
  std::int32_t FindInCursor(const TVSXCursor& cursor) const;
  bool BindCursorField(TVSXCursor& cursor);
  // The first column of op the reference names, bound; false when none.
  bool BindOperatorColumn(TVSXAO& op, bool skipHidden);
  void ReadBlobValue();

  std::string m_fieldName;
  std::string m_tableName;
  std::string m_resolvedName;
  std::string m_boundName;
  TVSXCursor* m_cursor = nullptr;
  TVSXAO* m_operator = nullptr;
  std::byte* m_recordBuffer = nullptr;
  std::int32_t m_fieldNo = -1;
  std::int32_t m_offset = 0;
  std::int32_t m_dataSize = 0;
  std::uint8_t m_advancedType = 0;
  std::uint8_t m_baseType = 0;
  std::int32_t m_size = 0;
  std::int32_t m_attribute = 0;
  bool m_isOuter = false;
  bool m_visibleOnly = false;
};

// The order code (0 equal, 1 less, 2 greater) of a column's RowOrderKey
// against value when value is a non-NULL of the column's type, as
// TVSXVariant::Compare would give it; -1 when Compare must decide.
inline int RowKeyOrder(std::int64_t key, std::uint8_t columnType, const TVSXVariant& value) noexcept {
  std::int64_t other = 0;
  if (value.DataType() != columnType || value.IsNull() ||
      !IntegerOrderKey(columnType, value.Data(), value.Size(), other))
    return -1;
  return OrderCode(key, other);
}

}  // namespace vsx
