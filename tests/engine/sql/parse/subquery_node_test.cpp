// Subqueries in expressions over a stand-in statement layer
// (fake_subqueries.h): each form with empty, one-row and many-row results,
// the shape checks, when a statement runs, the outer row it sees, and IN and
// the quantified tests against a row-by-row model.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/sql/parse/comparison_node.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/subquery_node.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "tests/engine/sql/parse/expression_test_table.h"
#include "tests/engine/sql/parse/fake_operator.h"
#include "tests/engine/sql/parse/fake_subqueries.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::ExpressionTable;
using testing::FakeOperator;
using testing::FakeRows;
using testing::FakeSubqueryTable;
using testing::ParsedCondition;
using testing::ParsedValue;
using testing::Render;

// The condition's value, or "#code" for what it raised.
std::string ValueOf(ParsedCondition& parsed) {
  try {
    return Render(parsed.expression.GetResultValue(true));
  } catch (const EVSXException& e) {
    return "#" + std::to_string(e.NativeError());
  }
}

std::string ConditionValue(std::string_view text, TVSXCursor* cursor = nullptr) {
  try {
    ParsedCondition parsed(text, cursor);
    return ValueOf(parsed);
  } catch (const EVSXException& e) {
    return "#" + std::to_string(e.NativeError());
  }
}

// Every table twice: as an uncorrelated subquery under its own name, and as
// a correlated one with the same rows under the name with "_c" appended, so
// that each case checks both ways of answering.
class SubqueryNodeTest : public ::testing::Test {
 protected:
  SubqueryNodeTest() {
    Table("none", {});
    Table("one", {{7}});
    Table("two", {{1}, {2}});
    Table("five7", {{5}, {7}});
    Table("nulls", {{1}, {}});
    Table("words", {{std::string("ABC")}, {std::string("de")}});
    Table("pair", {{1, 2}}, 2);
  }
  void Table(const std::string& name, const FakeRows& rows, std::int32_t fieldCount = 1) {
    FakeSubqueryTable& plain = factory().tables[name];
    plain.rows = rows;
    plain.fieldCount = fieldCount;
    plain.runs = 0;
    FakeSubqueryTable& correlated = factory().tables[name + "_c"];
    correlated.fieldCount = fieldCount;
    correlated.correlated = true;
    correlated.rowsOf = [rows](TVSXAO*, TVSXCursor*) { return rows; };
  }
  testing::FakeSubqueryFactory& factory() { return m_subqueries.factory; }

 private:
  testing::InstalledFakeSubqueries m_subqueries;
};

struct FormCase {
  const char* text;  // "{}" stands for the table's name
  const char* table;
  const char* expected;
};

TEST_F(SubqueryNodeTest, EveryFormOverEmptyOneRowAndManyRowResults) {
  const FormCase cases[] = {
      // A comparand: one column, exactly one row.
      {"(SELECT a FROM {}) = 7", "one", "TRUE"},
      {"(SELECT a FROM {}) = 1", "two", "#20247"},
      {"(SELECT a FROM {}) = 1", "none", "#20249"},
      {"(SELECT a, b FROM {}) = 1", "pair", "#20246"},
      // A primary: the first row's value, NULL without one.
      {"1 + (SELECT a FROM {}) = 2", "two", "TRUE"},
      {"1 + (SELECT a FROM {}) IS NULL", "none", "TRUE"},
      {"1 + (SELECT a FROM {}) = 8", "one", "TRUE"},
      {"1 + (SELECT a FROM {}) = 2", "pair", "#20246"},
      // EXISTS: no checks.
      {"EXISTS (SELECT a FROM {})", "none", "FALSE"},
      {"EXISTS (SELECT a FROM {})", "one", "TRUE"},
      {"EXISTS (SELECT a FROM {})", "two", "TRUE"},
      {"NOT EXISTS (SELECT a, b FROM {})", "pair", "FALSE"},
      // IN: one column, case-sensitive, NULL equal to NULL, never NULL.
      {"1 IN (SELECT a FROM {})", "none", "FALSE"},
      {"1 NOT IN (SELECT a FROM {})", "none", "TRUE"},
      {"7 IN (SELECT a FROM {})", "one", "TRUE"},
      {"2 IN (SELECT a FROM {})", "two", "TRUE"},
      {"3 IN (SELECT a FROM {})", "two", "FALSE"},
      {"3 NOT IN (SELECT a FROM {})", "two", "TRUE"},
      {"2.0 IN (SELECT a FROM {})", "two", "TRUE"},
      {"1.5 IN (SELECT a FROM {})", "two", "FALSE"},
      {"NULL IN (SELECT a FROM {})", "nulls", "TRUE"},
      {"NULL IN (SELECT a FROM {})", "two", "FALSE"},
      {"3 NOT IN (SELECT a FROM {})", "nulls", "TRUE"},
      {"'ABC' IN (SELECT s FROM {})", "words", "TRUE"},
      {"'abc' IN (SELECT s FROM {})", "words", "FALSE"},
      {"1 IN (SELECT a, b FROM {})", "pair", "#20246"},
      // Quantified: false over no row, for ALL as for ANY.
      {"5 > ALL (SELECT a FROM {})", "none", "FALSE"},
      {"5 < ANY (SELECT a FROM {})", "none", "FALSE"},
      {"2 = ANY (SELECT a FROM {})", "two", "TRUE"},
      {"3 = SOME (SELECT a FROM {})", "two", "FALSE"},
      {"4 < ALL (SELECT a FROM {})", "five7", "TRUE"},
      {"5 < ALL (SELECT a FROM {})", "five7", "FALSE"},
      {"5 <= ALL (SELECT a FROM {})", "five7", "TRUE"},
      {"7 >= ALL (SELECT a FROM {})", "five7", "TRUE"},
      {"6 <> ALL (SELECT a FROM {})", "five7", "TRUE"},
      {"7 <> ALL (SELECT a FROM {})", "five7", "FALSE"},
      {"7 <> ANY (SELECT a FROM {})", "one", "FALSE"},
      {"8 > ALL (SELECT a FROM {})", "one", "TRUE"},
      {"0 < ALL (SELECT a FROM {})", "nulls", "FALSE"},  // NULL is the least value
      {"0 > ANY (SELECT a FROM {})", "nulls", "TRUE"},
      {"'abc' = ANY (SELECT s FROM {})", "words", "FALSE"},
      {"1 = ALL (SELECT a, b FROM {})", "pair", "#20246"},
  };
  for (const FormCase& c : cases) {
    for (const char* suffix : {"", "_c"}) {
      std::string text = c.text;
      text.replace(text.find("{}"), 2, std::string(c.table) + suffix);
      EXPECT_EQ(ConditionValue(text), c.expected) << text;
    }
  }
}

TEST_F(SubqueryNodeTest, ShapeErrorsSayWhatIsWrong) {
  const testutil::Raised columns = testutil::RaisedBy([] { ParsedCondition("(SELECT a, b FROM pair) = 1").expression.GetResultValue(true); });
  EXPECT_EQ(columns.code, 20246);
  EXPECT_NE(columns.message.find("Subquery must have only one result field, but subquery's FieldCount=2"),
            std::string::npos)
      << columns.message;
  const testutil::Raised none = testutil::RaisedBy([] { ParsedCondition("(SELECT a FROM none) = 1").expression.GetResultValue(true); });
  EXPECT_NE(none.message.find("Subquery must have one row, but it contains 0 rows"), std::string::npos)
      << none.message;
  const testutil::Raised two = testutil::RaisedBy([] { ParsedCondition("(SELECT a FROM two) = 1").expression.GetResultValue(true); });
  EXPECT_NE(two.message.find("Subquery must have only one row"), std::string::npos) << two.message;
}

// A check that failed is checked again: the result is not kept for later
// evaluations, and neither is an error of the nested statement.
TEST_F(SubqueryNodeTest, NothingIsKeptFromAFailedRun) {
  ParsedCondition scalar("(SELECT a FROM two) = 1");
  EXPECT_EQ(ValueOf(scalar), "#20247");
  EXPECT_EQ(ValueOf(scalar), "#20247");
  factory().tables["flaky"].rows = {{4}};
  factory().tables["flaky"].failure = 10999;
  ParsedCondition in("4 IN (SELECT a FROM flaky)");
  EXPECT_EQ(ValueOf(in), "#10999");
  factory().tables["flaky"].failure = 0;
  EXPECT_EQ(ValueOf(in), "TRUE");
  EXPECT_EQ(factory().tables["flaky"].runs, 2);
}

// X is the tested value (a DOUBLE, so that halves meet an INTEGER column).
class SubqueryWithRow : public SubqueryNodeTest {
 protected:
  SubqueryWithRow() : row({{"X", atFloat, 0}}) {}
  void Set(const std::optional<std::string>& x) { row.Fill({x}); }
  ExpressionTable row;
};

TEST_F(SubqueryWithRow, AnUncorrelatedSubqueryRunsOncePerBindingACorrelatedOnePerEvaluation) {
  ParsedCondition once("X IN (SELECT a FROM two)", row.cursor.get());
  ParsedCondition every("X IN (SELECT a FROM two_c)", row.cursor.get());
  auto& plain = static_cast<TVSXExprNodeSubquery&>(once.expression.Root()->Operand(1));
  auto& correlated = static_cast<TVSXExprNodeSubquery&>(every.expression.Root()->Operand(1));
  EXPECT_FALSE(plain.Correlated());
  EXPECT_TRUE(correlated.Correlated());
  const char* xs[] = {"1", "2", "3", "2", "1.5"};
  const char* expected[] = {"TRUE", "TRUE", "FALSE", "TRUE", "FALSE"};
  for (int i = 0; i < 5; ++i) {
    Set(xs[i]);
    EXPECT_EQ(ValueOf(once), expected[i]) << xs[i];
    EXPECT_EQ(ValueOf(every), expected[i]) << xs[i];
  }
  EXPECT_EQ(factory().tables["two"].runs, 1);
  EXPECT_EQ(factory().tables["two_c"].runs, 5);
  EXPECT_EQ(factory().parsed, 2);  // a correlated statement is parsed once too
  // A new binding is a new run of the outer statement.
  factory().tables["two"].rows = {{3}};
  once.expression.BindFieldSources(row.cursor.get(), nullptr, nullptr);
  Set("3");
  EXPECT_EQ(ValueOf(once), "TRUE");
  EXPECT_EQ(factory().tables["two"].runs, 2);
}

// The row-by-row model of the tests: NULL the least value and equal to NULL,
// case-sensitive; ANY some row, ALL every row of a result with rows.
bool Holds(std::uint8_t kind, const TVSXVariant& x, const TVSXVariant& column) {
  return ComparisonHolds(kind, x.Compare(column, false, false, false));
}

TEST_F(SubqueryWithRow, InAndQuantifiedTestsAgreeWithARowByRowModel) {
  const std::uint32_t seed = 7031;
  std::mt19937 random(seed);
  const char* kinds[] = {"=", "<>", ">", "<", ">=", "<="};
  for (int trial = 0; trial < 120; ++trial) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial));
    FakeRows rows;
    std::vector<std::unique_ptr<TVSXVariant>> columnValues;
    const int count = static_cast<int>(random() % 6);
    for (int r = 0; r < count; ++r) {
      testing::FakeCell cell;
      if (random() % 4 != 0) cell = static_cast<std::int32_t>(random() % 7) - 3;
      rows.push_back({cell});
      columnValues.push_back(std::make_unique<TVSXVariant>());
      testing::SetCell(*columnValues.back(), cell);
    }
    Table("t", rows);
    struct Test {
      std::string text;
      std::uint8_t kind;  // 0: IN
      bool all;
      std::unique_ptr<ParsedCondition> parsed;
    };
    std::vector<Test> tests;
    for (const char* suffix : {"", "_c"}) {
      const std::string from = std::string(" (SELECT a FROM t") + suffix + ")";
      tests.push_back({"X IN" + from, 0, false, nullptr});
      for (std::uint8_t kind = ekEqual; kind <= ekLessOrEqual; ++kind) {
        tests.push_back({std::string("X ") + kinds[kind - 1] + " ALL" + from, kind, true, nullptr});
        tests.push_back({std::string("X ") + kinds[kind - 1] + " ANY" + from, kind, false, nullptr});
      }
    }
    for (Test& test : tests) test.parsed = std::make_unique<ParsedCondition>(test.text, row.cursor.get());
    for (int half = -9; half <= 9; ++half) {
      const std::optional<std::string> x =
          half == 9 ? std::nullopt : std::optional<std::string>(std::to_string(half / 2.0));
      Set(x);
      TVSXVariant value;
      row.cursor->GetFieldValue(value, 0, true);
      for (Test& test : tests) {
        bool any = false;
        bool every = true;
        for (const auto& column : columnValues) {
          const bool holds =
              Holds(test.kind == 0 ? ekEqual : static_cast<decltype(ekEqual)>(test.kind), value, *column);
          any = any || holds;
          every = every && holds;
        }
        const bool model = test.all ? every && !columnValues.empty() : any;
        EXPECT_EQ(ValueOf(*test.parsed), model ? "TRUE" : "FALSE") << test.text << " with X = " << x.value_or("NULL");
      }
    }
    EXPECT_EQ(factory().tables["t"].runs, 13);  // once for each uncorrelated test
    if (::testing::Test::HasFailure()) break;
  }
}

TEST_F(SubqueryWithRow, TheStatementSeesTheBoundOuterRow) {
  std::byte* seenRecord = nullptr;
  TVSXAO* seenOperator = nullptr;
  FakeSubqueryTable& table = factory().tables["o"];
  table.correlated = true;
  table.rowsOf = [&](TVSXAO* op, TVSXCursor* cursor) {
    seenOperator = op;
    seenRecord = cursor ? cursor->CurrentRecord : nullptr;
    return FakeRows{{1}};
  };
  ParsedCondition parsed("EXISTS (SELECT a FROM o)");
  parsed.expression.BindFieldSources(row.cursor.get(), nullptr, nullptr);
  EXPECT_EQ(ValueOf(parsed), "TRUE");
  EXPECT_EQ(seenRecord, row.Buffer());

  // Bound to another record: the cursor points at it only while the
  // statement runs, also when the statement fails.
  std::byte other[8] = {};
  std::byte elsewhere[8] = {};
  parsed.expression.BindRecordBuffer(other, true);
  row.cursor->CurrentRecord = elsewhere;
  EXPECT_EQ(ValueOf(parsed), "TRUE");
  EXPECT_EQ(seenRecord, other);
  EXPECT_EQ(row.cursor->CurrentRecord, elsewhere);
  table.failure = 10998;
  EXPECT_EQ(ValueOf(parsed), "#10998");
  EXPECT_EQ(row.cursor->CurrentRecord, elsewhere);
  row.cursor->CurrentRecord = row.Buffer();
  table.failure = 0;

  FakeOperator outer("O", {{"X", 10}});
  parsed.expression.BindToOperators(&outer, nullptr, nullptr);
  EXPECT_EQ(ValueOf(parsed), "TRUE");
  EXPECT_EQ(seenOperator, &outer);
}

TEST_F(SubqueryNodeTest, ARowOfValues) {
  Table("triple", {{1, std::string("b"), {}}, {4, std::string("e"), 6}}, 3);
  TVSXLexer lexer("(SELECT a, b, c FROM triple)", nullptr);
  lexer.NextCommand();
  TVSXExpression expression;
  expression.ParseSubquery(nullptr, lexer);
  expression.EvaluateRowValues();
  EXPECT_EQ(Render(expression.GetRowValue(0)), "INTEGER:1");
  EXPECT_EQ(Render(expression.GetRowValue(1)), "STRING:b");
  EXPECT_EQ(Render(expression.GetRowValue(2)), "NULL");
  EXPECT_EQ(expression.GetRowValue(3), nullptr);
  EXPECT_EQ(expression.GetRowValue(-1), nullptr);

  TVSXLexer emptyLexer("(SELECT a, b FROM none)", nullptr);
  emptyLexer.NextCommand();
  factory().tables["none"].fieldCount = 2;
  TVSXExpression empty;
  empty.ParseSubquery(nullptr, emptyLexer);
  empty.EvaluateRowValues();
  EXPECT_EQ(Render(empty.GetRowValue(0)), "NULL");
  EXPECT_EQ(Render(empty.GetRowValue(1)), "NULL");
  EXPECT_EQ(empty.GetRowValue(2), nullptr);
}

TEST_F(SubqueryNodeTest, DescribedWithoutRunning) {
  FakeSubqueryTable& words = factory().tables["words"];
  words.firstColumnType = atString;
  words.firstColumnSize = 30;
  ParsedValue value("(SELECT s FROM words)");
  EXPECT_EQ(value.expression.GetDataType(), atString);
  EXPECT_EQ(value.expression.GetSize(), 30);
  EXPECT_EQ(words.runs, 0);

  FakeOperator outer("O", {{"X", 10}});
  ParsedCondition correlated("EXISTS (SELECT a FROM one_c)");
  EXPECT_FALSE(correlated.expression.Root()->CanEvaluateIn(nullptr, nullptr, nullptr, false));
  EXPECT_TRUE(correlated.expression.Root()->CanEvaluateIn(&outer, nullptr, nullptr, false));
  ParsedCondition plain("EXISTS (SELECT a FROM one)");
  EXPECT_TRUE(plain.expression.Root()->CanEvaluateIn(nullptr, nullptr, nullptr, false));
  EXPECT_FALSE(plain.expression.HasAggregate());  // aggregates inside a subquery are its own
}

}  // namespace
}  // namespace vsx
