// tests/engine/sql/parse/expression_test_table.h
// A small real table for the expression tests: a table of the fake table
// kind (tests/engine/storage/table/fake_table_kind.h) with a cursor whose
// current record the expressions read, helpers to fill and insert rows, and
// the text form of a value that the tables of cases compare.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/parse/case_node.h"
#include "engine/sql/parse/const_node.h"
#include "engine/sql/parse/expr_node.h"
#include "engine/sql/parse/field_node.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/lexer.h"
#include "engine/sql/parse/math_function_node.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "tests/engine/storage/table/fake_table_kind.h"
#include "engine/storage/table/navigation_info.h"

namespace vsx::testing {

struct ColumnSpec {
  const char* name;
  std::uint8_t type;  // advanced type
  std::int32_t size;
};

struct IndexSpec {
  const char* name;
  std::vector<const char*> fields;
  bool descending = false;
  bool caseInsensitive = false;
};

// A value for one field: a literal read by SetAsString (the field's type
// converts it), or none for NULL.
using CellValue = std::optional<std::string>;

// Creates table name of kind with the columns and indexes given.
inline void CreateTestTable(fakes::FakeTableKind& kind, const char* name, const std::vector<ColumnSpec>& columns,
                            const std::vector<IndexSpec>& indexes = {}) {
  auto creator = kind.NewCursor(name);
  TVSXFieldDefs fields;
  for (const ColumnSpec& c : columns) {
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(c.name);
    field.SetDataType(c.type, c.size);
  }
  TVSXIndexDefs indexDefs;
  for (const IndexSpec& spec : indexes) {
    auto def = std::make_unique<TVSXIndexDef>();
    def->SetName(spec.name);
    def->SetColumnCount(static_cast<std::int32_t>(spec.fields.size()));
    for (std::size_t i = 0; i < spec.fields.size(); ++i) {
      TVSXIndexColumn& column = def->GetColumn(static_cast<std::int32_t>(i));
      column.FieldName = spec.fields[i];
      column.Descending = spec.descending;
      column.CaseInsensitive = spec.caseInsensitive;
    }
    indexDefs.Add(std::move(def));
  }
  TVSXConstraintDefs constraints;
  creator->CreateTable(fields, indexDefs, constraints);
  creator->CloseTable();
}

class ExpressionTable {
 public:
  ExpressionTable(const std::vector<ColumnSpec>& columns, const std::vector<IndexSpec>& indexes = {}) {
    CreateTestTable(m_kind, "T", columns, indexes);
    cursor = m_kind.NewCursor("T");
    TVSXFieldDefs f;
    TVSXIndexDefs i;
    TVSXConstraintDefs k;
    cursor->OpenTable(f, i, k);
    cursor->InitFieldDefs();
    m_buffer = cursor->AllocRecordBuffer();
    cursor->CurrentRecord = m_buffer;
  }
  ~ExpressionTable() {
    cursor->FreeRecordBuffer(m_buffer);
    cursor.reset();  // before the database it works on
  }
  ExpressionTable(const ExpressionTable&) = delete;
  ExpressionTable& operator=(const ExpressionTable&) = delete;

  std::byte* Buffer() const noexcept { return m_buffer; }
  std::int32_t SessionID() const { return cursor->SessionID(); }

  // Fills the current record: one value per column, in column order.
  void Fill(const std::vector<CellValue>& values) {
    cursor->InitRecord(m_buffer, false);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (!values[i]) continue;
      TVSXVariant value;
      value.SetAsString(*values[i]);
      cursor->SetFieldValue(value, static_cast<std::int32_t>(i), true, m_buffer);
    }
  }
  void Insert(const std::vector<CellValue>& values) {
    Fill(values);
    cursor->Post(true);
    ASSERT_EQ(cursor->LastResult, kCursorResultOK);
  }
  // Reads every row into the current record in turn.
  void ForEachRow(const std::function<void()>& visit) {
    cursor->First();
    while (cursor->GetRecord(grmNext) == grrRecordRead) visit();
  }
  std::string Cell(std::int32_t fieldNo) const {
    TVSXVariant value;
    cursor->GetFieldValue(value, fieldNo, true);
    return value.IsNull() ? "NULL" : value.GetAsString();
  }

  std::unique_ptr<TVSXCursor> cursor;

 private:
  fakes::FakeTableKind m_kind;
  std::byte* m_buffer = nullptr;
};

// "NULL", "TRUE" / "FALSE" for LOGICAL, else "<base type name>:<text>".
inline std::string Render(const TVSXVariant* value) {
  if (!value) return "none";
  if (value->IsNull()) return "NULL";
  if (value->DataType() == btLogical) return value->GetAsBoolean() ? "TRUE" : "FALSE";
  return BaseTypeName(value->DataType()) + ":" + value->GetAsString();
}

// An expression parsed by Parse (ParseValue or ParseCondition) from its own
// lexer, bound to an optional cursor.
template <void (TVSXExpression::*Parse)(TVSXExpressionQuery*, TVSXLexer&)>
struct Parsed {
  explicit Parsed(std::string_view text, TVSXCursor* cursor = nullptr, const TVSXSQLParams* params = nullptr)
      : lexer(text, params) {
    lexer.NextCommand();
    expression.SetCursor(cursor);
    (expression.*Parse)(nullptr, lexer);
  }
  TVSXLexer lexer;
  TVSXExpression expression;
};
using ParsedValue = Parsed<&TVSXExpression::ParseValue>;
using ParsedCondition = Parsed<&TVSXExpression::ParseCondition>;

// The tree in prefix form: operators by their text, fields by name,
// constants as Render shows them; a partial comparison is marked "~".
inline std::string TreeText(TVSXExprNode* node) {
  if (!node) return "none";
  if (auto* field = dynamic_cast<TVSXExprNodeField*>(node))
    return field->TableName().empty() ? field->FieldName() : field->TableName() + "." + field->FieldName();
  if (dynamic_cast<TVSXExprNodeConst*>(node)) return Render(&node->Result());
  std::string name;
  switch (node->Kind()) {
    case ekIn: name = "IN"; break;
    case ekNotIn: name = "NOT IN"; break;
    case ekExists: name = "EXISTS"; break;
    case ekBetween: name = "BETWEEN"; break;
    case ekNotBetween: name = "NOT BETWEEN"; break;
    case ekNow: name = "NOW"; break;
    case ekCurrentDate: name = "CURRENT_DATE"; break;
    case ekCurrentTime: name = "CURRENT_TIME"; break;
    case ekRowNum: name = "ROWNUM"; break;
    case ekLastAutoinc: name = "LASTAUTOINC"; break;
    case ekLength: name = "LENGTH"; break;
    case ekPos: name = "POS"; break;
    case ekSubstring: name = "SUBSTRING"; break;
    case ekToDate: name = "TODATE"; break;
    case ekToString: name = "TOSTRING"; break;
    case ekExtract: name = "EXTRACT"; break;
    case ekCast: name = "CAST"; break;
    case ekMimeToBin: name = "MIMETOBIN"; break;
    case ekPlain:
      if (auto* choice = dynamic_cast<TVSXExprNodeCase*>(node))
        name = choice->IsCoalesce() ? "COALESCE" : "CASE";
      else
        name = "node";
      break;
    default:
      name = node->Kind() >= ekAbs && node->Kind() <= ekSqrt ? std::string(MathFunctionName(node->Kind()))
                                                               : std::string(OperatorText(node->Kind()));
      break;
  }
  if (node->Partial()) name += "~";
  std::string text = name + "(";
  for (std::int32_t i = 0; i < node->OperandCount(); ++i) {
    if (i > 0) text += ",";
    text += TreeText(&node->Operand(i));
  }
  return text + ")";
}

}  // namespace vsx::testing
