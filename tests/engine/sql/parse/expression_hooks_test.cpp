// The hooks through which later layers reach into expressions: subqueries
// made by an installed factory and LASTAUTOINC read through an installed
// table source.
#include <gtest/gtest.h>

#include <string>

#include "engine/sql/parse/expression.h"
#include "tests/engine/sql/parse/expression_test_table.h"
#include "engine/sql/parse/last_autoinc_source.h"
#include "engine/sql/parse/lexer.h"
#include "engine/sql/parse/subquery_node.h"
#include "tests/engine/sql/parse/fake_subqueries.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::ParsedCondition;
using testing::ParsedValue;
using testing::Render;
using testing::TreeText;

// The subquery node in a parsed tree (the first one met, depth first).
TVSXExprNodeSubquery* FindSubquery(TVSXExprNode* node) {
  // A null node is a normal argument: Root() is null when nothing was parsed. The caller then gets
  // nullptr and can assert on it.
  if (!node) return nullptr;
  // The node itself is tested before its operands, so the outermost subquery on a path is returned
  // and the search does not go into it.
  if (auto* subquery = dynamic_cast<TVSXExprNodeSubquery*>(node)) return subquery;
  for (std::int32_t i = 0; i < node->OperandCount(); ++i)
    if (TVSXExprNodeSubquery* found = FindSubquery(&node->Operand(i))) return found;
  return nullptr;
}

class SubqueryHookTest : public ::testing::Test {
 protected:
  SubqueryHookTest() {
    // Table one holds a single row, so it can stand as a scalar equal to 7. Table t holds 1, 2 and
    // 7, which settles the quantified cases: 8 > ALL is TRUE because 8 exceeds 7, while 7 > ALL is
    // FALSE because 7 is not greater than itself.
    subqueries.factory.tables["one"].rows = {{7}};
    subqueries.factory.tables["t"].rows = {{1}, {2}, {7}};
  }
  testing::InstalledFakeSubqueries subqueries;
};

TEST_F(SubqueryHookTest, EveryPlaceOfASubqueryGetsItsChecks) {
  // The two flags are the checks the parser must have asked of the subquery node; they depend on
  // where the subquery stands in the text, not on the rows it returns.
  struct Place {
    const char* text;
    const char* result;
    bool singleColumn, singleRow;
  };
  // A subquery opening a comparison must give one column and one row, IN and the quantifiers ask
  // for one column, and EXISTS asks for neither. In the last case the subquery is an arithmetic
  // operand, so one row is not demanded: t has three rows, the first is used, and 1 + 1 = 2 is
  // TRUE.
  const Place places[] = {
      {"(SELECT a FROM one) = 7", "TRUE", true, true},
      {"((SELECT a FROM one)) = 7", "TRUE", true, true},
      {"2 IN (SELECT a FROM t)", "TRUE", true, false},
      {"3 NOT IN (SELECT a FROM t WHERE (b = 1))", "TRUE", true, false},
      {"EXISTS (SELECT a FROM t)", "TRUE", false, false},
      {"EXISTS ((SELECT a FROM t))", "TRUE", false, false},
      {"8 > ALL (SELECT a FROM t)", "TRUE", true, false},
      {"7 > ALL (SELECT a FROM t)", "FALSE", true, false},
      {"2 = ANY (SELECT a FROM t)", "TRUE", true, false},
      {"3 = SOME (SELECT a FROM t)", "FALSE", true, false},
      {"1 + (SELECT a FROM t) = 2", "TRUE", true, false},
  };
  for (const Place& place : places) {
    ParsedCondition parsed(place.text);
    EXPECT_EQ(Render(parsed.expression.GetResultValue(true)), place.result) << place.text;
    TVSXExprNodeSubquery* subquery = FindSubquery(parsed.expression.Root());
    // A failed ASSERT leaves the test here, which keeps the dereferences below from running on
    // null.
    ASSERT_NE(subquery, nullptr) << place.text;
    EXPECT_EQ(subquery->SingleColumn(), place.singleColumn) << place.text;
    EXPECT_EQ(subquery->SingleRow(), place.singleRow) << place.text;
    TToken rest;
    // GetCurrentToken returns false once the command is used up. A closing parenthesis left unread
    // would not change the value above, so it is checked for here.
    EXPECT_FALSE(parsed.lexer.GetCurrentToken(rest)) << place.text << ": left " << rest.Text;
  }
}

TEST_F(SubqueryHookTest, ExistsNeedsItsClosingParentheses) {
  // The x stands where the outer parenthesis of EXISTS has to close, after the inner one has been
  // read correctly.
  EXPECT_EQ(testutil::NativeErrorOf([] { ParsedCondition parsed("EXISTS ((SELECT a FROM t) x)"); }), 30492);
}

TEST_F(SubqueryHookTest, ARowSubqueryAsTheRoot) {
  // ParseSubquery is called directly here, so the test itself must move the lexer onto its first
  // command before the parser reads a token.
  TVSXLexer lexer("(SELECT a, b FROM t) WHERE", nullptr);
  lexer.NextCommand();
  TVSXExpression expression;
  expression.ParseSubquery(nullptr, lexer);
  auto* subquery = dynamic_cast<TVSXExprNodeSubquery*>(expression.Root());
  ASSERT_NE(subquery, nullptr);
  // Two columns are selected and t has three rows; with both flags off, neither fact is refused
  // for a subquery parsed as the root.
  EXPECT_FALSE(subquery->SingleColumn());
  EXPECT_FALSE(subquery->SingleRow());
  TToken token;
  lexer.GetCurrentToken(token);
  EXPECT_EQ(token.Text, "WHERE");
}

TEST(SubqueryHookAbsentTest, ASubqueryWithoutTheStatementLayerIsAClearError) {
  // Column 7 is the word SELECT: x is column 1, IN starts at 3 and the parenthesis is at 6. This
  // test uses no fixture, because SubqueryHookTest would bring its factory along.
  const testutil::Raised raised = testutil::RaisedBy([] { ParsedCondition parsed("x IN (SELECT a FROM t)"); });
  EXPECT_EQ(raised.code, 30510);
  EXPECT_NE(raised.message.find("Subqueries are not available at line 1, column 7"), std::string::npos)
      << raised.message;
}

class FakeAutoincTable : public TVSXLastAutoincTable {
 public:
  // Only ID passes as an autoinc field; another name gets type 0, which the Nope case below relies
  // on.
  std::uint8_t FieldAdvancedType(std::string_view fieldName) override { return fieldName == "ID" ? atAutoinc : 0; }
  // Each read returns the next multiple of ten, so the value shows how often this one table object
  // was read.
  std::int64_t GetLastAutoinc(std::string_view) override { return ++calls * 10; }
  int calls = 0;
};

class FakeAutoincSource : public TVSXLastAutoincSource {
 public:
  // A new table is made per call and its counter starts at zero, so a second open would show both
  // in the opened list and in the values read.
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
  // The hook keeps a pointer to a local object, so it has to be reset before source is destroyed.
  // The inner block also ends the first expressions before that reset.
  InstallLastAutoincSource(&source);
  {
    TVSXLexer lexer("LASTAUTOINC(Task, ID) + 1", nullptr);
    lexer.NextCommand();
    TVSXExpression expression;
    expression.SessionName = "Default";
    expression.DatabaseName = "Data";
    expression.ParseValue(nullptr, lexer);
    // The first read gives 10 and the second 20, hence 11 and 21: the number is fetched again at
    // each evaluation, from the table already opened.
    EXPECT_EQ(Render(expression.GetResultValue(true)), "LARGEINT:11");
    EXPECT_EQ(Render(expression.GetResultValue(true)), "LARGEINT:21");
    ParsedValue memory("LASTAUTOINC(Task MEMORY, ID)");
    EXPECT_EQ(memory.expression.GetDataType(), atAutoinc);
    // Two evaluations left one entry for the first expression. The second entry has empty session
    // and database names because ParsedValue was given none, and it is there although that
    // expression was only asked for its type.
    EXPECT_EQ(source.opened, (std::vector<std::string>{"Default/Data/Task", "//Task/memory"}));
    EXPECT_EQ(testutil::NativeErrorOf([] { ParsedValue parsed("LASTAUTOINC(Task, Nope)"); }), 30337);
    EXPECT_EQ(testutil::NativeErrorOf([] { ParsedValue parsed("LASTAUTOINC(Task ID)"); }), 30334);
  }
  InstallLastAutoincSource(nullptr);
  EXPECT_EQ(testutil::NativeErrorOf([] { ParsedValue parsed("LASTAUTOINC(Task, ID)"); }), 30511);
}

}  // namespace
}  // namespace vsx
