// The math functions: values, NULL arguments, results that are no finite
// number or leave the INTEGER range, ROUND in each of its nine modes, the
// types they describe, and every syntax error.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/engine/sql/parse/function_test_row.h"

namespace vsx {
namespace {

using testing::ColumnOf;
using testing::FunctionCase;
using testing::ParsedValue;
using testing::ValueOf;

class MathFunctionCases : public testing::FunctionCases {};
TEST_P(MathFunctionCases, Evaluate) {
  EXPECT_EQ(ValueOf(GetParam().text), GetParam().expected) << GetParam().text;
}

const FunctionCase kMath[] = {
    {"ABS(-5)", "INTEGER:5"},
    {"ABS(I)", "INTEGER:12"},
    {"ABS(NG)", "FLOAT:7.25"},
    {"ABS(-LG)", "LARGEINT:5000000000"},
    {"ABS(N)", "NULL"},
    {"ABS(0)", "INTEGER:0"},
    {"SQR(3)", "INTEGER:9"},
    {"SQR(-D)", "FLOAT:6.25"},
    {"SQR(N)", "NULL"},
    {"ACOS(1)", "FLOAT:0"},
    {"ASIN(0)", "FLOAT:0"},
    {"ATAN(0)", "FLOAT:0"},
    {"COS(0)", "FLOAT:1"},
    {"SIN(0)", "FLOAT:0"},
    {"EXP(0)", "FLOAT:1"},
    {"LOG(1)", "FLOAT:0"},
    {"SQRT(16)", "FLOAT:4"},
    {"SQRT(D * 10 - 9)", "FLOAT:4"},
    {"ACOS(2)", "#30522"},
    {"ASIN(-1.5)", "#30522"},
    {"EXP(1000)", "#30522"},
    {"LOG(0)", "#30522"},
    {"LOG(-1)", "#30522"},
    {"SQRT(-1)", "#30522"},
    {"SQRT(N)", "#30016"},
    {"COS(N)", "#30016"},
    {"LOG(BN)", "#30016"},
    {"CEIL(1.1)", "INTEGER:2"},
    {"CEIL(-1.1)", "INTEGER:-1"},
    {"CEIL(3)", "INTEGER:3"},
    {"FLOOR(-1.1)", "INTEGER:-2"},
    {"FLOOR(1.9)", "INTEGER:1"},
    {"CEIL(2147483646.5)", "INTEGER:2147483647"},
    {"FLOOR(-2147483648)", "INTEGER:-2147483648"},
    {"CEIL(2147483647.5)", "#30523"},
    {"FLOOR(-2147483648.5)", "#30523"},
    {"CEIL(LG)", "#30523"},
    {"CEIL(N)", "#30016"},
    {"FLOOR(N)", "#30016"},
    {"POWER(2, 10)", "FLOAT:1024"},
    {"POWER(2, -1)", "FLOAT:0.5"},
    {"POWER(I, 0)", "FLOAT:1"},
    {"POWER(0, -1)", "#30522"},
    {"POWER(-8, 1 / 3.0)", "#30522"},
    {"POWER(10, 400)", "#30522"},
    {"POWER(N, 2)", "#30016"},
    {"POWER(2, N)", "#30016"},
    {"SIGN(-3.5)", "INTEGER:-1"},
    {"SIGN(0)", "INTEGER:0"},
    {"SIGN(I)", "INTEGER:1"},
    {"SIGN(N)", "#30016"},
    {"RAND(1)", "INTEGER:0"},
    {"RAND(0)", "INTEGER:0"},
    {"RAND(-5)", "INTEGER:0"},
    {"RAND(N)", "#30016"},
    {"ABS(-2) + SQR(2) * 2", "INTEGER:10"},
    {"ABS 5", "#20261"},
    {"ABS()", "#20262"},
    {"ABS('a')", "#20262"},
    {"SQRT(NULL)", "#20262"},
    {"ABS(5 6)", "#20263"},
    {"POWER 2", "#20264"},
    {"POWER(, 2)", "#20265"},
    {"POWER(2 10)", "#20267"},
    {"POWER(2, )", "#20268"},
    {"POWER(2, 3 4)", "#20266"},
};
INSTANTIATE_TEST_SUITE_P(Math, MathFunctionCases, ::testing::ValuesIn(kMath));

const FunctionCase kRound[] = {
    {"ROUND(2.5)", "INTEGER:2"},
    {"ROUND(3.5)", "INTEGER:4"},
    {"ROUND(-2.5)", "INTEGER:-2"},
    {"ROUND(I)", "INTEGER:12"},
    {"ROUND(2.345, 2)", "FLOAT:2.34"},
    {"ROUND(2.675, 2)", "FLOAT:2.68"},
    {"ROUND(1234, -2)", "FLOAT:1200"},
    {"ROUND(1250, -2)", "FLOAT:1200"},
    {"ROUND(1350, -2)", "FLOAT:1400"},
    {"ROUND(D, 0)", "FLOAT:2"},
    {"ROUND(1e10, 0)", "FLOAT:10000000000"},
    {"ROUND(2147483647.4)", "INTEGER:2147483647"},
    {"ROUND(1e10)", "#30523"},
    {"ROUND(N)", "#30016"},
    {"ROUND(2.5, N)", "#30016"},
    {"ROUND(2.345, 2, HALFUP)", "FLOAT:2.35"},
    {"ROUND(1.005, 2, HALFUP)", "FLOAT:1.01"},
    {"ROUND(-2.345, 2, HALFDOWN)", "FLOAT:-2.34"},
    {"ROUND(2.5, 0, halfpos)", "FLOAT:3"},
    {"ROUND 2", "#30502"},
    {"ROUND()", "#30503"},
    {"ROUND(2.5, )", "#30504"},
    {"ROUND(2.5, 0, 'HALFUP')", "#30505"},
    {"ROUND(2.5, 0, SELECT)", "#30520"},
    {"ROUND(2.5, 0, HALFUP 1)", "#30506"},
};
INSTANTIATE_TEST_SUITE_P(Round, MathFunctionCases, ::testing::ValuesIn(kRound));

// Each mode over the same five values, at 0 places (DOUBLE with a mode).
struct RoundingModeCase {
  const char* word;
  int expected[5];  // of 2.5, -2.5, 2.4, -2.6, 3.5
};
void PrintTo(const RoundingModeCase& c, std::ostream* os) {
  *os << c.word;
}
class RoundingModes : public ::testing::TestWithParam<RoundingModeCase> {};

TEST_P(RoundingModes, RoundEachValue) {
  const char* values[] = {"2.5", "-2.5", "2.4", "-2.6", "3.5"};
  for (int i = 0; i < 5; ++i) {
    const std::string text = std::string("ROUND(") + values[i] + ", 0, " + GetParam().word + ")";
    ParsedValue parsed(text);
    EXPECT_EQ(parsed.expression.GetResultValue(true)->GetAsDouble(), GetParam().expected[i]) << text;
  }
}

const RoundingModeCase kModes[] = {
    {"HALFEVEN", {2, -2, 2, -3, 4}},  //
    {"HALFPOS", {3, -2, 2, -3, 4}},   // ties towards +infinity
    {"HALFNEG", {2, -3, 2, -3, 3}},   // ties towards -infinity
    {"HALFDOWN", {2, -2, 2, -3, 3}},  // ties towards 0
    {"HALFUP", {3, -3, 2, -3, 4}},    // ties away from 0
    {"RNDNEG", {2, -3, 2, -3, 3}},    // floor
    {"RNDPOS", {3, -2, 3, -2, 4}},    // ceiling
    {"RNDDOWN", {2, -2, 2, -2, 3}},   // towards 0
    {"RNDUP", {3, -3, 3, -3, 4}},     // away from 0
};
INSTANTIATE_TEST_SUITE_P(Round, RoundingModes, ::testing::ValuesIn(kModes));

TEST(MathFunctionTest, RandStaysBelowItsLimit) {
  ParsedValue parsed("RAND(3)");
  std::set<int> seen;
  for (int i = 0; i < 200; ++i) {
    const int value = parsed.expression.GetResultValue(true)->GetAsInteger();
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 3);
    seen.insert(value);
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST(MathFunctionTest, ResultColumns) {
  EXPECT_EQ(ColumnOf("ABS(D)"), "FLOAT(0)");
  EXPECT_EQ(ColumnOf("ABS(I)"), "INTEGER(0)");
  EXPECT_EQ(ColumnOf("SQR(LG)"), "LARGEINT(0)");
  EXPECT_EQ(ColumnOf("CEIL(D)"), "INTEGER(0)");
  EXPECT_EQ(ColumnOf("FLOOR(D)"), "INTEGER(0)");
  EXPECT_EQ(ColumnOf("RAND(5)"), "INTEGER(0)");
  EXPECT_EQ(ColumnOf("SIGN(D)"), "INTEGER(0)");
  EXPECT_EQ(ColumnOf("ROUND(D)"), "INTEGER(0)");
  EXPECT_EQ(ColumnOf("ROUND(D, 1)"), "FLOAT(0)");
  EXPECT_EQ(ColumnOf("ROUND(D, 1, RNDUP)"), "FLOAT(0)");
  EXPECT_EQ(ColumnOf("SQRT(I)"), "FLOAT(0)");
  EXPECT_EQ(ColumnOf("POWER(I, 2)"), "FLOAT(0)");
}

}  // namespace
}  // namespace vsx
