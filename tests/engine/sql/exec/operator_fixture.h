// tests/engine/sql/exec/operator_fixture.h
// Small real tables for the operator tests: user tables in MEMORY, results
// in TEMP, each through its own local session; leaves over those tables;
// rows read back from an executed operator as text ("NULL" for NULL); and
// conditions parsed with a lexer that outlives them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sql/exec/operator_base.h"
#include "engine/sql/exec/table_leaf.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/parse/lexer.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/temp/temp_database_data.h"
#include "tests/engine/sql/exec/filled_table.h"

namespace vsx::exectest {

using Cell = std::optional<std::string>;  // none: NULL
using Row = std::vector<Cell>;

struct Column {
  std::string name;
  std::uint8_t type = atInteger;
  std::int32_t size = 0;
};

inline std::string Text(const Cell& cell) {
  return cell ? *cell : "NULL";
}

class OperatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallExpressionLayer();
    m_memory = Connect("MEMORY");
    m_temp = Connect("TEMP");
  }
  void TearDown() override {
    m_conditions.clear();
    m_memory.reset();
    m_temp.reset();
    TempDatabase().SetMemoryBound(std::nullopt);
    ShutDownEngineStorage();
  }

  static std::unique_ptr<TVSXLocalSession> Connect(const char* name) {
    auto session = std::make_unique<TVSXLocalSession>();
    session->DatabaseName = name;
    session->SetConnected(true);
    return session;
  }
  static TVSXTemporaryDatabaseData& TempDatabase() {
    return dynamic_cast<TVSXTemporaryDatabaseData&>(*BuiltInDatabase(kTempDatabaseName));
  }

  void CreateTable(const std::string& name, const std::vector<Column>& columns, const std::vector<Row>& rows) {
    TVSXFieldDefs fields;
    for (const Column& c : columns) {
      TVSXFieldDef& field = fields.AddCreated();
      field.SetName(c.name);
      field.SetDataType(c.type, c.size);
    }
    ASSERT_TRUE(MakeFilledTable(*m_memory, name, fields, rows)) << "every row is taken";
  }

  std::unique_ptr<TVSXAOTable> Leaf(const std::string& table, const std::string& alias = "") {
    auto cursor = std::make_unique<TVSXLocalCursor>();
    cursor->Session = m_memory.get();
    cursor->TableName = table;
    return std::make_unique<TVSXAOTable>(table, alias, std::move(cursor), m_temp.get());
  }

  // A condition parsed from text; it stays valid for the test.
  std::unique_ptr<TVSXExpression> Condition(const std::string& text) {
    auto lexer = std::make_unique<TVSXLexer>(text, nullptr);
    lexer->NextCommand();
    auto expression = std::make_unique<TVSXExpression>();
    expression->ParseCondition(nullptr, *lexer);
    m_conditions.push_back(std::move(lexer));
    return expression;
  }
  std::unique_ptr<TVSXExpression> Value(const std::string& text) {
    auto lexer = std::make_unique<TVSXLexer>(text, nullptr);
    lexer->NextCommand();
    auto expression = std::make_unique<TVSXExpression>();
    expression->ParseValue(nullptr, *lexer);
    m_conditions.push_back(std::move(lexer));
    return expression;
  }

  // The output rows of an executed operator, in its order.
  static std::vector<Row> Rows(TVSXAOBase& op) {
    std::vector<Row> rows;
    const std::vector<std::int32_t> columns = op.OutputColumns();
    TVSXVariant value;
    for (op.First(); !op.Eof(); op.Next()) {
      Row row;
      for (std::int32_t n : columns) {
        op.GetFieldValue(value, n, true);
        row.push_back(value.IsNull() ? Cell{} : Cell{value.GetAsString()});
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }
  static std::vector<std::string> OutputNames(TVSXAOBase& op) {
    std::vector<std::string> names;
    for (std::int32_t n : op.OutputColumns())
      names.push_back(op.Link(n).DisplayName.empty() ? op.Link(n).Name : op.Link(n).DisplayName);
    return names;
  }

  std::unique_ptr<TVSXLocalSession> m_memory;
  std::unique_ptr<TVSXLocalSession> m_temp;

 private:
  // Lexers go after the expressions that borrow them.
  std::vector<std::unique_ptr<TVSXLexer>> m_conditions;
};

inline std::string RowText(const Row& row) {
  std::string text;
  for (const Cell& cell : row) text += Text(cell) + "|";
  return text;
}

// Rows as texts in sorted order, for results whose order is not promised.
inline std::vector<std::string> SortedRowTexts(const std::vector<Row>& rows) {
  std::vector<std::string> texts;
  for (const Row& row : rows) texts.push_back(RowText(row));
  std::sort(texts.begin(), texts.end());
  return texts;
}

// A field list of plain names (GROUP BY, CORRESPONDING BY).
inline TVSXFields FieldList(std::initializer_list<const char*> names) {
  TVSXFields fields;
  for (const char* name : names) {
    TVSXSelectListItem item;
    item.FieldName = name;
    fields.push_back(std::move(item));
  }
  return fields;
}

}  // namespace vsx::exectest
