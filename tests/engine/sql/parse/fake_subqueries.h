// tests/engine/sql/parse/fake_subqueries.h
// A stand-in for the statement layer behind subqueries: the SELECT text
// names a table after FROM, and the test gives each name its columns and
// rows. The factory skips the SELECT's tokens up to the parenthesis that
// closes it, as the real parser leaves the lexer.
//
// A table of a correlated subquery computes its rows from the outer row
// (RowsOf) and is simple only with an outer operator that has a column X.
// Each table counts its runs; Failure makes a run raise that native code.
// A name the test did not give is one INTEGER column with the rows 1, 2,
// NULL.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/sql/parse/keywords.h"
#include "engine/sql/parse/lexer.h"
#include "engine/sql/parse/relational_operator.h"
#include "engine/sql/parse/subquery_statement.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx::testing {

// NULL, an INTEGER, a DOUBLE or a text (ANSI string).
using FakeCell = std::variant<std::monostate, std::int32_t, double, std::string>;
using FakeRow = std::vector<FakeCell>;
using FakeRows = std::vector<FakeRow>;

inline void SetCell(TVSXVariant& value, const FakeCell& cell) {
  if (const auto* i = std::get_if<std::int32_t>(&cell)) {
    value.Clear(btInteger);
    value.SetAsInteger(*i);
  } else if (const auto* d = std::get_if<double>(&cell)) {
    value.Clear(btFloat);
    value.SetAsDouble(*d);
  } else if (const auto* s = std::get_if<std::string>(&cell)) {
    value.Clear(btString);
    value.SetAsString(*s);
  } else {
    value.Clear(btInteger);
  }
}

struct FakeSubqueryTable {
  std::int32_t fieldCount = 1;
  FakeRows rows;
  std::uint8_t firstColumnType = atInteger;
  std::int32_t firstColumnSize = 0;
  bool correlated = false;
  std::function<FakeRows(TVSXAO* outerOp, TVSXCursor* outerCursor)> rowsOf;
  int failure = 0;
  int runs = 0;
};

class FakeSubqueryStatement : public TVSXSubqueryStatement, private TVSXSubqueryResult {
 public:
  explicit FakeSubqueryStatement(FakeSubqueryTable& table) : m_table(table) {}

  TVSXSubqueryResult& Execute(TVSXAO* outerOp, TVSXCursor* outerCursor) override {
    ++m_table.runs;
    if (m_table.failure) throw EVSXException(m_table.failure, "The nested statement failed");
    m_rows = m_table.correlated ? m_table.rowsOf(outerOp, outerCursor) : m_table.rows;
    m_position = 0;
    return *this;
  }
  std::uint8_t FirstColumnDataType(TVSXAO*) override { return m_table.firstColumnType; }
  std::int32_t FirstColumnSize(TVSXAO*) override { return m_table.firstColumnSize; }
  bool IsSimpleWith(TVSXAO* outerOp) override {
    return !m_table.correlated || (outerOp && outerOp->FindFields("X", "", false, nullptr, false, false) > 0);
  }

 private:
  std::int32_t FieldCount() override { return m_table.fieldCount; }
  bool First() override {
    m_position = 0;
    return !m_rows.empty();
  }
  bool Next() override { return ++m_position < m_rows.size(); }
  void GetFieldValue(std::int32_t fieldNo, TVSXVariant& value) override {
    const FakeRow& row = m_rows.at(m_position);
    SetCell(value, static_cast<std::size_t>(fieldNo) < row.size() ? row[static_cast<std::size_t>(fieldNo)]
                                                                  : FakeCell{});
  }

  FakeSubqueryTable& m_table;
  FakeRows m_rows;
  std::size_t m_position = 0;
};

class FakeSubqueryFactory : public TVSXSubqueryFactory {
 public:
  FakeSubqueryFactory() { m_default.rows = {{1}, {2}, {}}; }

  std::unique_ptr<TVSXSubqueryStatement> ParseStatement(TVSXExpressionQuery*, TVSXLexer& lexer) override {
    TToken token;
    lexer.GetCurrentToken(token);
    ++parsed;
    std::string name;
    bool afterFrom = false;
    int depth = 0;
    while (lexer.NextToken(token)) {
      if (token.Kind == tktLeftParenthesis) ++depth;
      if (token.Kind == tktRightParenthesis && depth-- == 0) break;
      if (afterFrom && name.empty()) name = token.Text;
      afterFrom = afterFrom || TokenIsKeyword(token, KeywordId("FROM"));
    }
    auto found = tables.find(name);
    return std::make_unique<FakeSubqueryStatement>(found != tables.end() ? found->second : m_default);
  }

  std::map<std::string, FakeSubqueryTable> tables;
  int parsed = 0;

 private:
  FakeSubqueryTable m_default;
};

// Installs a factory for the life of the object.
class InstalledFakeSubqueries {
 public:
  InstalledFakeSubqueries() { InstallSubqueryFactory(&factory); }
  ~InstalledFakeSubqueries() { InstallSubqueryFactory(nullptr); }
  InstalledFakeSubqueries(const InstalledFakeSubqueries&) = delete;
  InstalledFakeSubqueries& operator=(const InstalledFakeSubqueries&) = delete;
  FakeSubqueryFactory factory;
};

}  // namespace vsx::testing
