// Expression nodes evaluated over one row of a real table: each operator
// with NULLs on either side, strict and non-strict comparisons, three-valued
// logic, LIKE, BETWEEN, IN lists, arithmetic and type promotion.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/sql/parse/expression.h"
#include "tests/engine/sql/parse/expression_test_table.h"
#include "engine/storage/base/engine_error.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::ExpressionTable;
using testing::ParsedValue;
using testing::Render;

// I 12, N null, S 'Smith', E null, W 'Wide' (wide), D 2.5, LG 5000000000,
// DT 2004-02-29, BT true, BF false, BN null.
class ExpressionRow {
 public:
  // The order of the columns is the order in which Fill takes its values, so a new column needs a
  // value at the same position.
  ExpressionRow()
      : table({{"I", atInteger, 0},
               {"N", atInteger, 0},
               {"S", atString, 20},
               {"E", atString, 20},
               {"W", atWideString, 20},
               {"D", atFloat, 0},
               {"LG", atLargeint, 0},
               {"DT", atDate, 0},
               {"BT", atLogical, 0},
               {"BF", atLogical, 0},
               {"BN", atLogical, 0}}) {
    // Values are given as text and std::nullopt makes a NULL. The NULL columns N, E and BN cover a
    // number, a text and a logical, since the cases below treat NULL differently by type and
    // operator.
    table.Fill({"12", std::nullopt, "Smith", std::nullopt, "Wide", "2.5", "5000000000", "2004-02-29", "True",
                "False", std::nullopt});
  }
  ExpressionTable table;
};

ExpressionRow& Row() {
  // Built on first use and never deleted, so the row outlives the tests that share it and no
  // destruction order at exit matters. Because it is shared, a test must not change the row.
  static ExpressionRow* row = new ExpressionRow();
  return *row;
}

struct Case {
  const char* text;
  const char* expected;  // Render() of the value; "#code" for an error
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Case; it
// makes a failing parameter print as its SQL text instead of raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.text;
}

// Parses and evaluates one text, as a filter or as a plain value, and turns an engine error from
// either step into "#code". That lets one table hold values and errors side by side. Exceptions of
// another type are not caught and fail the test.
std::string Outcome(bool condition, const char* text) {
  try {
    if (condition) {
      TVSXExpression expression;
      expression.ParseFilter(*Row().table.cursor, text, false, false);
      return Render(expression.GetResultValue(true));
    }
    ParsedValue parsed(text, Row().table.cursor.get());
    return Render(parsed.expression.GetResultValue(true));
  } catch (const EVSXException& e) {
    return "#" + std::to_string(e.NativeError());
  }
}

// Two suites are needed because the entry point differs: a condition goes through ParseFilter, a
// value through ParsedValue.
class ConditionCases : public ::testing::TestWithParam<Case> {};
class ValueCases : public ::testing::TestWithParam<Case> {};

TEST_P(ConditionCases, Evaluates) {
  EXPECT_EQ(Outcome(true, GetParam().text), GetParam().expected) << GetParam().text;
}
TEST_P(ValueCases, Evaluates) {
  EXPECT_EQ(Outcome(false, GetParam().text), GetParam().expected) << GetParam().text;
}

// Two rules for NULL meet here. N = N is FALSE, since two fields compare strictly, yet N = NULL is
// TRUE. Under the second rule E < 'x' is TRUE because NULL sorts first, and N < NULL is FALSE
// because the two are equal. Text compares with case, so 'abc' = 'ABC' is FALSE, unlike in the IN
// and BETWEEN cases further down.
const Case kComparisons[] = {
    // A field against a number compares strictly: any NULL makes it false.
    {"I = 12", "TRUE"},
    {"I <> 12", "FALSE"},
    {"I > 11", "TRUE"},
    {"I < 11", "FALSE"},
    {"I >= 12", "TRUE"},
    {"I <= 11", "FALSE"},
    {"N = 1", "FALSE"},
    {"N <> 1", "FALSE"},
    {"N > 1", "FALSE"},
    {"N < 1", "FALSE"},
    {"N >= 1", "FALSE"},
    {"N <= 1", "FALSE"},
    {"1 <> N", "FALSE"},
    {"N = N", "FALSE"},
    {"I = N", "FALSE"},
    // Against NULL or a text the comparison is not strict: NULL is the least
    // value and equals NULL.
    {"N = NULL", "TRUE"},
    {"I = NULL", "FALSE"},
    {"I <> NULL", "TRUE"},
    {"I > NULL", "TRUE"},
    {"N < NULL", "FALSE"},
    {"E = 'x'", "FALSE"},
    {"E <> 'x'", "TRUE"},
    {"E < 'x'", "TRUE"},
    {"E > 'x'", "FALSE"},
    {"NULL < 'x'", "TRUE"},
    {"'x' > NULL", "TRUE"},
    {"NULL > 'x'", "FALSE"},
    {"S = 'Smith'", "TRUE"},
    {"S = 'SMITH'", "FALSE"},
    {"S > 'Adams'", "TRUE"},
    {"'abc' = 'ABC'", "FALSE"},
    {"W = 'Wide'", "TRUE"},
    {"S < W", "TRUE"},
    // Promotion: numbers compare as numbers, a date against its text as dates.
    {"I = 12.0", "TRUE"},
    {"D > 2", "TRUE"},
    {"LG > I", "TRUE"},
    {"DT = '2004-02-29'", "TRUE"},
    {"DT = DATE '2004-02-29'", "TRUE"},
    {"DT < DATE '2004-03-01'", "TRUE"},
    {"BT = TRUE", "TRUE"},
    {"BF = TRUE", "FALSE"},
};
INSTANTIATE_TEST_SUITE_P(Comparisons, ConditionCases, ::testing::ValuesIn(kComparisons));

// FALSE decides an AND and TRUE decides an OR whatever the other side is, so BN AND BF is FALSE
// while BN AND BT stays NULL. IS TRUE and IS FALSE are no null tests: an unknown operand stays
// unknown, which is why BN IS NOT FALSE gives NULL. IS UNKNOWN and IS NULL do answer TRUE for it.
const Case kLogic[] = {
    {"BN AND BF", "FALSE"},
    {"BF AND BN", "FALSE"},
    {"BN AND BT", "NULL"},
    {"BN OR BT", "TRUE"},
    {"BN OR BF", "NULL"},
    {"BF OR BF", "FALSE"},
    {"NOT BN", "NULL"},
    {"NOT BF", "TRUE"},
    {"BT AND BT AND BN", "NULL"},
    {"BN IS NULL", "TRUE"},
    {"BN IS NOT NULL", "FALSE"},
    {"N IS NULL", "TRUE"},
    {"I IS NULL", "FALSE"},
    {"BN IS UNKNOWN", "TRUE"},
    {"BT IS TRUE", "TRUE"},
    {"BT IS NOT TRUE", "FALSE"},
    {"BF IS FALSE", "TRUE"},
    {"BN IS NOT FALSE", "NULL"},
    {"(I = 12) AND (S = 'Smith' OR N = 1)", "TRUE"},
    {"NOT (I = 12)", "FALSE"},
};
INSTANTIATE_TEST_SUITE_P(Logic, ConditionCases, ::testing::ValuesIn(kLogic));

// IN and BETWEEN ignore case in texts, LIKE does not. A NULL item in an IN list is passed over, so
// 2 IN (1, NULL) is FALSE, but a NULL on the left gives NULL. LIKE reads a NULL text as empty: E
// LIKE '%' is TRUE and E LIKE 'a%b' FALSE, while a NULL pattern gives NULL. With ESCAPE '!', the
// pattern 10!% means the literal text 10%, so '100' does not match; the escape must be a single
// character.
const Case kPredicates[] = {
    {"5 IN (1, NULL, 5)", "TRUE"},
    {"2 IN (1, NULL)", "FALSE"},
    {"N IN (1)", "NULL"},
    {"N NOT IN (1)", "NULL"},
    {"I IN (11 12 13)", "TRUE"},
    {"I NOT IN (1, 2)", "TRUE"},
    {"'abc' IN ('ABC')", "TRUE"},
    {"S IN ('SMITH', 'Jones')", "TRUE"},
    {"I IN ()", "FALSE"},
    {"'b' BETWEEN 'A' AND 'C'", "TRUE"},
    {"2 BETWEEN 3 AND 1", "FALSE"},
    {"'abc' BETWEEN 'ABC' AND 'ABC'", "TRUE"},
    {"I BETWEEN 12 AND 12", "TRUE"},
    {"I NOT BETWEEN 1 AND 11", "TRUE"},
    {"N BETWEEN 1 AND 2", "NULL"},
    {"I BETWEEN N AND 20", "NULL"},
    {"S LIKE 'Sm%'", "TRUE"},
    {"S LIKE 'sm%'", "FALSE"},
    {"S NOT LIKE 'Sm%'", "FALSE"},
    {"S LIKE 'S_ith'", "TRUE"},
    {"S LIKE '%th'", "TRUE"},
    {"S LIKE 'J%n%'", "FALSE"},
    {"S NOT LIKE 'J%'", "TRUE"},
    {"E LIKE '%'", "TRUE"},
    {"E LIKE 'a%b'", "FALSE"},
    {"S LIKE NULL", "NULL"},
    {"W LIKE 'W%e'", "TRUE"},
    {"I LIKE '1_'", "TRUE"},
    {"I LIKE 12", "#30120"},
    {"'10%' LIKE '10!%' ESCAPE '!'", "TRUE"},
    {"'100' LIKE '10!%' ESCAPE '!'", "FALSE"},
    {"S LIKE 'Sm%' ESCAPE 'ab'", "#20294"},
};
INSTANTIATE_TEST_SUITE_P(Predicates, ConditionCases, ::testing::ValuesIn(kPredicates));

// Arithmetic with NULL is NULL, but concatenation takes NULL as empty text, so S || N is Smith. A
// result keeps the wider operand type: 2147483646 + 2 stays INTEGER and wraps to -2147483648. The
// smallest LARGEINT divided by -1 is refused like a division by zero, since 9223372036854775808
// does not fit.
const Case kValues[] = {
    {"1 + 2", "INTEGER:3"},
    {"2 - 3 - 4", "INTEGER:-5"},
    {"8 / 4 / 2", "INTEGER:1"},
    {"-2 * 3", "INTEGER:-6"},
    {"I * 2 + 1", "INTEGER:25"},
    {"1 + 2.5", "FLOAT:3.5"},
    {"I + D", "FLOAT:14.5"},
    {"I + LG", "LARGEINT:5000000012"},
    {"N + 1", "NULL"},
    {"1 - N", "NULL"},
    {"N * 2", "NULL"},
    {"2 / N", "NULL"},
    {"-N", "NULL"},
    {"2147483646", "INTEGER:2147483646"},
    {"2147483647", "LARGEINT:2147483647"},
    {"1e3", "FLOAT:1000"},
    // INTEGER arithmetic wraps in its width, as the typed values define it.
    {"2147483646 + 2", "INTEGER:-2147483648"},
    {"9223372036854775807 + 1", "LARGEINT:-9223372036854775808"},
    {"1 / 0", "#30128"},
    {"I / 0", "#30128"},
    {"1.5 / 0", "#30128"},
    {"-9223372036854775807 - 1", "LARGEINT:-9223372036854775808"},
    {"(-9223372036854775807 - 1) / -1", "#30128"},
    {"99999999999999999999", "#30512"},
    {"1e999", "#30513"},
    {"'a' || 'b' || 'c'", "STRING:abc"},
    {"'x' + 'y'", "STRING:xy"},
    {"S || '!'", "STRING:Smith!"},
    {"S || N", "STRING:Smith"},
    {"5 || 'a'", "STRING:5a"},
    {"UPPER(S)", "STRING:SMITH"},
    {"LOWER(S)", "STRING:smith"},
    {"UPPER(W)", "WIDESTRING:WIDE"},
    {"UPPER(E)", "NULL"},
    {"TRIM('  a b  ')", "STRING:a b"},
    {"LTRIM('  a ')", "STRING:a "},
    {"RTRIM('  a ')", "STRING:  a"},
    {"UPPER(NULL)", "#30091"},
    {"UPPER()", "#30092"},
    {"NOPE", "#30115"},
    {"T.I", "INTEGER:12"},
    {"[S]", "STRING:Smith"},
    {"DATE '2004-13-01'", "#20284"},
    {"DATE 5", "#20283"},
    {"TIME '10:30:00'", "TIME:10:30:00 AM"},
    {"TIME 'x'", "#20286"},
    {"SUM(S)", "NULL"},  // an aggregate no group has fed yet
};
INSTANTIATE_TEST_SUITE_P(Values, ValueCases, ::testing::ValuesIn(kValues));

TEST(ExpressionNodesTest, ClockValuesHaveTheirTypes) {
  // Both types are checked: the value carries a bt type, while the expression describes a column
  // with an at type.
  ParsedValue now("NOW");
  EXPECT_EQ(now.expression.GetResultValue(true)->DataType(), btDateTime);
  EXPECT_EQ(now.expression.GetDataType(), atDateTime);
  ParsedValue today("CURRENT_DATE");
  EXPECT_EQ(today.expression.GetResultValue(true)->DataType(), btDate);
  ParsedValue time("CURRENT_TIME");
  EXPECT_EQ(time.expression.GetResultValue(true)->DataType(), btTime);
  ParsedValue later("NOW + 1");
  // Adding 1 keeps the strict comparison true even when both expressions are evaluated within one
  // tick of the clock.
  EXPECT_GT(later.expression.GetResultValue(true)->GetAsDateTime(), now.expression.GetResultValue(true)->GetAsDateTime());
}

TEST(ExpressionNodesTest, RowNumCountsItsEvaluations) {
  ParsedValue rownum("ROWNUM");
  // Evaluating has a side effect here: the count lives in the parsed expression and goes up with
  // each GetResultValue call, so a caller that evaluates twice for one row would skip a number.
  EXPECT_EQ(rownum.expression.GetResultValue(true)->GetAsInteger(), 1);
  EXPECT_EQ(rownum.expression.GetResultValue(true)->GetAsInteger(), 2);
}

TEST(ExpressionNodesTest, ResultTypesAndSizesDescribeColumns) {
  auto& cursor = *Row().table.cursor;
  EXPECT_EQ(ParsedValue("I + D", &cursor).expression.GetDataType(), atFloat);
  EXPECT_EQ(ParsedValue("S", &cursor).expression.GetSize(), 20);
  // A literal has no declared width, so its own length of three characters is its size.
  EXPECT_EQ(ParsedValue("'abc'", &cursor).expression.GetSize(), 3);
  // A concatenation counts each operand of another type as wide as its text.
  EXPECT_EQ(ParsedValue("S || I", &cursor).expression.GetSize(), 20 + 11);
  EXPECT_EQ(ParsedValue("S || I", &cursor).expression.GetDataType(), atString);
  EXPECT_EQ(ParsedValue("UPPER(S)", &cursor).expression.GetSize(), 20);
  TVSXExpression condition;
  condition.ParseFilter(cursor, "I = 1", false, false);
  // The type is known after parsing alone; nothing has been evaluated at this point.
  EXPECT_EQ(condition.GetDataType(), atLogical);
}

TEST(ExpressionNodesTest, ANullResultReadsAsFalseUnlessKept) {
  TVSXExpression expression;
  expression.ParseFilter(*Row().table.cursor, "BN AND BT", false, false);
  // BN AND BT is unknown. GetResultValue hands that NULL on, whereas EvaluateAsBoolean folds it
  // into false, which is what a row filter needs.
  EXPECT_TRUE(expression.GetResultValue(true)->IsNull());
  EXPECT_FALSE(expression.EvaluateAsBoolean());
  // An expression that was never parsed has no root. Evaluating it as a condition raises an error,
  // but GetResultValue returns a null pointer, which its callers have to test for.
  TVSXExpression empty;
  EXPECT_EQ(testutil::NativeErrorOf([&] { empty.EvaluateAsBoolean(); }), 30110);
  EXPECT_EQ(empty.GetResultValue(false), nullptr);
}

}  // namespace
}  // namespace vsx
