// The hooks through which later layers reach into expressions: subqueries
// made by an installed factory and LASTAUTOINC read through an installed
// table source.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/sql/parse/expression.h"
#include "tests/engine/sql/parse/expression_test_table.h"
#include "engine/sql/parse/last_autoinc_source.h"
#include "engine/sql/parse/lexer.h"
#include "engine/sql/parse/subquery_node.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::ParsedCondition;
using testing::ParsedValue;
using testing::Render;
using testing::TreeText;

// Stands for SELECT ... over the column values 1, 2 and 7: skips the
// statement's tokens up to the parenthesis that closes it.
class FakeSubquery : public TVSXExprNodeSubquery {
 public:
  FakeSubquery(bool singleColumn, bool singleRow) : SingleColumn(singleColumn), SingleRow(singleRow) {}
  TVSXVariant& Evaluate() override {
    Result().SetAsInteger(7);
    return Result();
  }
  bool EvaluateExists() override { return true; }
  bool EvaluateIn(const TVSXVariant& value) override {
    return !value.IsNull() && kValues.count(value.GetAsInteger()) > 0;
  }
  bool EvaluateQuantified(std::uint8_t kind, std::uint8_t quantifier, const TVSXVariant& value) override {
    int holding = 0;
    for (int v : kValues) {
      TVSXVariant column;
      column.SetAsInteger(v);
      holding += ComparisonHoldsFor(kind, value.Compare(column, true, false, false)) ? 1 : 0;
    }
    return quantifier == kQuantifierAll ? holding == static_cast<int>(kValues.size()) : holding > 0;
  }
  static bool ComparisonHoldsFor(std::uint8_t kind, int code) {
    switch (kind) {
      case ekEqual: return code == 0;
      case ekGreater: return code == 2;
      case ekLess: return code == 1;
      default: return false;
    }
  }
  const bool SingleColumn, SingleRow;
  inline static const std::set<int> kValues = {1, 2, 7};
};

class FakeSubqueryFactory : public TVSXSubqueryFactory {
 public:
  std::unique_ptr<TVSXExprNodeSubquery> CreateSubquery(bool singleColumn, bool singleRow, TVSXExpressionQuery*,
                                                      TVSXLexer& lexer) override {
    TToken token;
    lexer.GetCurrentToken(token);
    EXPECT_EQ(token.Text, "SELECT");
    int depth = 0;
    while (lexer.NextToken(token)) {
      if (token.Kind == tktLeftParenthesis) ++depth;
      if (token.Kind == tktRightParenthesis && depth-- == 0) break;
    }
    auto node = std::make_unique<FakeSubquery>(singleColumn, singleRow);
    last = node.get();
    return node;
  }
  FakeSubquery* last = nullptr;
};

class SubqueryHookTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallSubqueryFactory(&factory); }
  void TearDown() override { InstallSubqueryFactory(nullptr); }
  FakeSubqueryFactory factory;
};

TEST_F(SubqueryHookTest, EveryPlaceOfASubqueryGetsItsChecks) {
  struct Place {
    const char* text;
    const char* result;
    bool singleColumn, singleRow;
  };
  const Place places[] = {
      {"(SELECT a FROM t) = 7", "TRUE", true, true},
      {"((SELECT a FROM t)) = 7", "TRUE", true, true},
      {"2 IN (SELECT a FROM t)", "TRUE", true, false},
      {"3 NOT IN (SELECT a FROM t WHERE (b = 1))", "TRUE", true, false},
      {"EXISTS (SELECT a FROM t)", "TRUE", false, false},
      {"EXISTS ((SELECT a FROM t))", "TRUE", false, false},
      {"8 > ALL (SELECT a FROM t)", "TRUE", true, false},
      {"7 > ALL (SELECT a FROM t)", "FALSE", true, false},
      {"2 = ANY (SELECT a FROM t)", "TRUE", true, false},
      {"3 = SOME (SELECT a FROM t)", "FALSE", true, false},
      {"1 + (SELECT a FROM t) = 8", "TRUE", true, false},
  };
  for (const Place& place : places) {
    ParsedCondition parsed(place.text);
    EXPECT_EQ(Render(parsed.expression.GetResultValue(true)), place.result) << place.text;
    ASSERT_NE(factory.last, nullptr);
    EXPECT_EQ(factory.last->SingleColumn, place.singleColumn) << place.text;
    EXPECT_EQ(factory.last->SingleRow, place.singleRow) << place.text;
    TToken rest;
    EXPECT_FALSE(parsed.lexer.GetCurrentToken(rest)) << place.text << ": left " << rest.Text;
  }
}

TEST_F(SubqueryHookTest, ExistsNeedsItsClosingParentheses) {
  EXPECT_EQ(testutil::NativeErrorOf([] { ParsedCondition parsed("EXISTS ((SELECT a FROM t) x)"); }), 30492);
}

TEST_F(SubqueryHookTest, ARowSubqueryAsTheRoot) {
  TVSXLexer lexer("(SELECT a, b FROM t) WHERE", nullptr);
  lexer.NextCommand();
  TVSXExpression expression;
  expression.ParseSubquery(nullptr, lexer);
  EXPECT_FALSE(factory.last->SingleColumn);
  EXPECT_FALSE(factory.last->SingleRow);
  TToken token;
  lexer.GetCurrentToken(token);
  EXPECT_EQ(token.Text, "WHERE");
}

TEST(SubqueryHookAbsentTest, ASubqueryWithoutTheStatementLayerIsAClearError) {
  const testutil::Raised raised = testutil::RaisedBy([] { ParsedCondition parsed("x IN (SELECT a FROM t)"); });
  EXPECT_EQ(raised.code, 30510);
  EXPECT_NE(raised.message.find("Subqueries are not available at line 1, column 7"), std::string::npos)
      << raised.message;
}

class FakeAutoincTable : public TVSXLastAutoincTable {
 public:
  std::uint8_t FieldAdvancedType(std::string_view fieldName) override { return fieldName == "ID" ? atAutoinc : 0; }
  std::int64_t GetLastAutoinc(std::string_view) override { return ++calls * 10; }
  int calls = 0;
};

class FakeAutoincSource : public TVSXLastAutoincSource {
 public:
  std::unique_ptr<TVSXLastAutoincTable> Open(std::string_view sessionName, std::string_view databaseName,
                                             std::string_view tableName, bool inMemory) override {
    opened.push_back(std::string(sessionName) + "/" + std::string(databaseName) + "/" + std::string(tableName) +
                     (inMemory ? "/memory" : ""));
    return std::make_unique<FakeAutoincTable>();
  }
  std::vector<std::string> opened;
};

TEST(LastAutoincHookTest, ReadsTheTableOpenedOnceThroughTheSource) {
  FakeAutoincSource source;
  InstallLastAutoincSource(&source);
  {
    TVSXLexer lexer("LASTAUTOINC(Task, ID) + 1", nullptr);
    lexer.NextCommand();
    TVSXExpression expression;
    expression.SessionName = "Default";
    expression.DatabaseName = "Data";
    expression.ParseValue(nullptr, lexer);
    EXPECT_EQ(Render(expression.GetResultValue(true)), "LARGEINT:11");
    EXPECT_EQ(Render(expression.GetResultValue(true)), "LARGEINT:21");
    ParsedValue memory("LASTAUTOINC(Task MEMORY, ID)");
    EXPECT_EQ(memory.expression.GetDataType(), atAutoinc);
    EXPECT_EQ(source.opened, (std::vector<std::string>{"Default/Data/Task", "//Task/memory"}));
    EXPECT_EQ(testutil::NativeErrorOf([] { ParsedValue parsed("LASTAUTOINC(Task, Nope)"); }), 30337);
    EXPECT_EQ(testutil::NativeErrorOf([] { ParsedValue parsed("LASTAUTOINC(Task ID)"); }), 30334);
  }
  InstallLastAutoincSource(nullptr);
  EXPECT_EQ(testutil::NativeErrorOf([] { ParsedValue parsed("LASTAUTOINC(Task, ID)"); }), 30511);
}

}  // namespace
}  // namespace vsx
