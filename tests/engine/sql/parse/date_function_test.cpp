// TODATE, TOSTRING and EXTRACT: values at the ends of the calendar, NULLs,
// texts that do not fit their format, the types they describe, and every
// syntax error.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/sql/parse/function_test_row.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::ColumnOf;
using testing::FunctionCase;
using testing::FunctionRow;
using testing::ParsedValue;
using testing::Row;
using testing::ValueOf;

// Three tables of calls run through one parametrised test that parses each text, evaluates it and
// compares the rendered type and value, or "#" and the error code. The separate tests cover what a
// fixed table can't: values from the clock, one parsed expression evaluated over changing rows,
// and the column types, which are worked out without looking at a value.
class DateFunctionCases : public testing::FunctionCases {};
TEST_P(DateFunctionCases, Evaluate) {
  EXPECT_EQ(ValueOf(GetParam().text), GetParam().expected) << GetParam().text;
}

// The type follows the value, not just the format: a time part of midnight leaves a DATE even when
// the format has HH24:NN. Text that doesn't fit, or a day that doesn't exist such as 30.02.2004,
// raises 30524. The format has to be a literal, so both the number 5 and the field S raise 30109.
// Adding 1 moves a DATE on by one day.
const FunctionCase kToDate[] = {
    {"TODATE('10:30', 'HH:NN')", "TIME:10:30:00 AM"},
    {"TODATE('2004-01-01', 'YYYY-MM-DD')", "DATE:1/1/2004"},
    {"TODATE('29.02.2004 13:45', 'DD.MM.YYYY HH24:NN')", "DATETIME:2/29/2004 1:45:00 PM"},
    {"TODATE('2004-01-01 00:00', 'YYYY-MM-DD HH24:NN')", "DATE:1/1/2004"},
    // No date and no time: the day 0 of the calendar, as a DATE.
    {"TODATE('1899-12-30', 'YYYY-MM-DD')", "DATE:12/30/1899"},
    {"TODATE('00:00', 'HH24:NN')", "DATE:12/30/1899"},
    {"TODATE('9999-12-31', 'YYYY-MM-DD')", "DATE:12/31/9999"},
    {"TODATE('0001-01-01', 'YYYY-MM-DD')", "DATE:1/1/0001"},
    {"TODATE(E, 'YYYY-MM-DD')", "NULL"},
    {"TODATE('30.02.2004', 'DD.MM.YYYY')", "#30524"},
    {"TODATE('2004', 'YYYY-MM-DD')", "#30524"},
    {"TODATE('x', 'YYYY')", "#30524"},
    {"TODATE('2004-01-01', 'YYYY-MM-DD') + 1", "DATE:1/2/2004"},
    {"TODATE '2004'", "#30105"},
    {"TODATE(, 'YYYY')", "#30107"},
    {"TODATE(S 'YYYY')", "#30108"},
    {"TODATE('2004', 5)", "#30109"},
    {"TODATE('2004', S)", "#30109"},
    {"TODATE('2004', 'YYYY' 1)", "#30106"},
};
INSTANTIATE_TEST_SUITE_P(ToDate, DateFunctionCases, ::testing::ValuesIn(kToDate));

// FROM may stand in place of the comma, and a text in the first argument is converted to a date
// before it is formatted. Numbers count days from 12/30/1899, so -700000 lies before year 1 and
// raises 30525. 'soon' already fails in the conversion, hence 30051 rather than a formatting
// error.
const FunctionCase kToString[] = {
    {"TOSTRING(DT, 'YYYY-MM-DD')", "STRING:2004-02-29"},
    {"TOSTRING(DT FROM 'DD.MM.YY')", "STRING:29.02.04"},
    {"TOSTRING(TS, 'HH24:NN:SS')", "STRING:23:59:58"},
    {"TOSTRING(TM, 'HH12:NN AMPM')", "STRING:10:30 AM"},
    {"TOSTRING(DATE '9999-12-31', 'YYYY-MM-DD')", "STRING:9999-12-31"},
    {"TOSTRING(DATE '0001-01-01', 'YYYY-MM-DD')", "STRING:0001-01-01"},
    {"TOSTRING('2004-02-29', 'DD/MM/YYYY')", "STRING:29/02/2004"},
    {"TOSTRING(E, 'YYYY')", "NULL"},
    {"TOSTRING(N, 'YYYY')", "NULL"},
    {"TOSTRING(DT, 'YYYY') || '!'", "STRING:2004!"},
    {"TOSTRING(-700000, 'YYYY')", "#30525"},
    {"TOSTRING('soon', 'YYYY')", "#30051"},
    {"TOSTRING DT", "#30093"},
    {"TOSTRING(, 'YYYY')", "#30094"},
    {"TOSTRING(DT 'YYYY')", "#30095"},
    {"TOSTRING(DT, S)", "#30096"},
    {"TOSTRING(DT, 'YYYY' 1)", "#30097"},
};
INSTANTIATE_TEST_SUITE_P(ToString, DateFunctionCases, ::testing::ValuesIn(kToString));

// Parts come back as WORD, and adding 1 turns the result into an INTEGER. The part has to be a
// bare keyword: a quoted 'YEAR' is refused with the same 20278 as WEEK, while ZONE has a code of
// its own. Each later point where the syntax can break, from a missing FROM to text after the
// value, has its own code up to 20282.
const FunctionCase kExtract[] = {
    {"EXTRACT(MONTH FROM DATE '2004-02-29')", "WORD:2"},
    {"EXTRACT(YEAR FROM DT)", "WORD:2004"},
    {"EXTRACT(DAY FROM DT)", "WORD:29"},
    {"EXTRACT(HOUR FROM TS)", "WORD:23"},
    {"EXTRACT(MINUTE FROM TM)", "WORD:30"},
    {"EXTRACT(SECOND FROM TM)", "WORD:15"},
    {"EXTRACT(DAY FROM TS)", "WORD:29"},
    {"EXTRACT(YEAR FROM DATE '9999-12-31')", "WORD:9999"},
    {"EXTRACT(YEAR FROM DATE '0001-01-01')", "WORD:1"},
    {"EXTRACT(DAY FROM '2004-02-29')", "WORD:29"},
    {"EXTRACT(YEAR FROM N)", "NULL"},
    {"EXTRACT(YEAR FROM E)", "NULL"},
    {"EXTRACT(YEAR FROM DT) + 1", "INTEGER:2005"},
    {"EXTRACT(YEAR FROM TODATE('2010-05-01', 'YYYY-MM-DD'))", "WORD:2010"},
    {"EXTRACT(YEAR FROM 'someday')", "#30051"},
    {"EXTRACT YEAR", "#20277"},
    {"EXTRACT(WEEK FROM DT)", "#20278"},
    {"EXTRACT('YEAR' FROM DT)", "#20278"},
    {"EXTRACT(ZONE FROM DT)", "#20279"},
    {"EXTRACT(YEAR DT)", "#20280"},
    {"EXTRACT(YEAR FROM)", "#20281"},
    {"EXTRACT(YEAR FROM DT 1)", "#20282"},
};
INSTANTIATE_TEST_SUITE_P(Extract, DateFunctionCases, ::testing::ValuesIn(kExtract));

// The clock differs on every run, so only bounds that hold at any time are checked.
TEST(DateFunctionTest, ExtractTakesTheClockValues) {
  ParsedValue year("EXTRACT(YEAR FROM CURRENT_DATE)");
  EXPECT_GE(year.expression.GetResultValue(true)->GetAsInteger(), 2024);
  ParsedValue hour("EXTRACT(HOUR FROM NOW)");
  EXPECT_LT(hour.expression.GetResultValue(true)->GetAsInteger(), 24);
}

// A row parsed at midnight must not make the next row's value a DATE: each
// value takes the type its own parts call for.
TEST(DateFunctionTest, ToDateTypesEachValueByItself) {
  // This test changes its row, so it has one of its own instead of the shared row that the tables
  // read.
  FunctionRow row;
  // The text is parsed once and evaluated three times, so any type remembered from an earlier row
  // would show up in a later result.
  ParsedValue parsed("TODATE(TX, 'YYYY-MM-DD HH24:NN')", row.table.cursor.get());
  EXPECT_EQ(testing::Render(parsed.expression.GetResultValue(true)), "DATE:1/1/2004");
  row.Fill("2004-01-02 10:30");
  EXPECT_EQ(testing::Render(parsed.expression.GetResultValue(true)), "DATETIME:1/2/2004 10:30:00 AM");
  // The date is missing, so the text no longer fits the format. The two good rows before it must
  // not hide the error.
  row.Fill("10:30 ");
  EXPECT_EQ(testutil::NativeErrorOf([&] { parsed.expression.GetResultValue(true); }), 30524);
}

// A column is described before any value is known, so the format alone decides its type. With date
// and time parts it is DATETIME, although a midnight value evaluates to a DATE. The TOSTRING size
// is the length of the formatted text, 10 for YYYY-MM-DD.
TEST(DateFunctionTest, ResultColumns) {
  EXPECT_EQ(ColumnOf("TODATE(S, 'HH:NN')"), "TIME(0)");
  EXPECT_EQ(ColumnOf("TODATE(S, 'YYYY-MM-DD')"), "DATE(0)");
  EXPECT_EQ(ColumnOf("TODATE(S, 'YYYY-MM-DD HH:NN')"), "DATETIME(0)");
  EXPECT_EQ(ColumnOf("TOSTRING(DT, 'YYYY-MM-DD')"), "STRING(10)");
  EXPECT_EQ(ColumnOf("EXTRACT(YEAR FROM DT)"), "WORD(0)");
}

}  // namespace
}  // namespace vsx
