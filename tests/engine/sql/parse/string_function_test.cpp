// The string functions LENGTH, POS and SUBSTRING (UPPER, LOWER, the TRIMs
// and || are with the expression nodes): values over a row with NULLs, wide
// texts and empty texts, the columns they describe, and every syntax error.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/sql/parse/function_test_row.h"

namespace vsx {
namespace {

using testing::ColumnOf;
using testing::FunctionCase;
using testing::ParsedValue;
using testing::Row;
using testing::ValueOf;

class StringFunctionCases : public testing::FunctionCases {};
TEST_P(StringFunctionCases, Evaluate) {
  EXPECT_EQ(ValueOf(GetParam().text), GetParam().expected) << GetParam().text;
}

// An empty text is NULL in the engine's values: '' and every cut that
// leaves nothing read as NULL.
const FunctionCase kLength[] = {
    {"LENGTH(S)", "INTEGER:5"},
    {"LENGTH(E)", "INTEGER:0"},
    {"LENGTH('')", "INTEGER:0"},
    {"LENGTH(W)", "INTEGER:4"},
    {"LENGTH(G)", "INTEGER:5"},
    {"LENGTH(12345)", "INTEGER:5"},
    {"LENGTH(S || W)", "INTEGER:9"},
    {"LENGTH(UPPER(S)) + 1", "INTEGER:6"},
    {"LENGTH(NULL)", "#30085"},
    {"LENGTH()", "#30085"},
    {"LENGTH S", "#30083"},
    {"LENGTH(S 1)", "#30084"},
};
INSTANTIATE_TEST_SUITE_P(Length, StringFunctionCases, ::testing::ValuesIn(kLength));

const FunctionCase kPos[] = {
    {"POS('b', 'abc')", "INTEGER:2"},
    {"POS('b' IN 'abc')", "INTEGER:2"},
    {"POSITION('th' IN S)", "INTEGER:4"},
    {"POS('abcd', 'abc')", "INTEGER:0"},
    {"POS('S', 'smith')", "INTEGER:0"},
    {"POS('x', E)", "INTEGER:0"},
    {"POS(E, S)", "INTEGER:0"},
    {"POS('', 'abc')", "INTEGER:0"},
    {"POS('e', W)", "INTEGER:4"},
    {"POS('ega' IN G)", "INTEGER:3"},
    {"POS(2, 12)", "INTEGER:2"},
    {"POS('b' 'abc')", "#30080"},
    {"POS(, 'a')", "#30079"},
    {"POS('a',)", "#30081"},
    {"POS 'a'", "#30078"},
    {"POS('a', 'b' 'c')", "#30082"},
};
INSTANTIATE_TEST_SUITE_P(Pos, StringFunctionCases, ::testing::ValuesIn(kPos));

const FunctionCase kSubstring[] = {
    {"SUBSTRING('abcdef' FROM 3)", "STRING:cdef"},
    {"SUBSTRING('abcdef', 0, 2)", "STRING:ab"},
    {"SUBSTRING('abcdef', -5, 2)", "STRING:ab"},
    {"SUBSTRING('abc', 5, 2)", "NULL"},
    {"SUBSTRING('abc', 4)", "NULL"},
    {"SUBSTRING('abc', 3)", "STRING:c"},
    {"SUBSTRING('abcdef' FROM 2 FOR 3)", "STRING:bcd"},
    {"SUBSTRING('abcdef', 5, 100)", "STRING:ef"},
    {"SUBSTRING('abcdef', 2, 0)", "NULL"},
    {"SUBSTRING('abcdef', 2, -1)", "NULL"},
    {"SUBSTRING(S FROM 2)", "STRING:mith"},
    {"SUBSTRING(W, 2, 2)", "WIDESTRING:id"},
    {"SUBSTRING(12345, 2, 2)", "STRING:23"},
    {"SUBSTRING(E FROM 2)", "NULL"},
    {"SUBSTRING(S FROM N)", "#30016"},
    {"SUBSTRING(S, 1, N)", "#30016"},
    {"SUBSTRING(E, N)", "#30016"},
    {"SUBSTRING(S FROM 1 + 1 FOR I - 10)", "STRING:mi"},
    {"SUBSTRING(S FROM 2) || '!'", "STRING:mith!"},
    {"SUBSTRING 'a'", "#30098"},
    {"SUBSTRING(, 1)", "#30099"},
    {"SUBSTRING('a' 1)", "#30100"},
    {"SUBSTRING('a', )", "#30101"},
    {"SUBSTRING('a', 1 2)", "#30103"},
    {"SUBSTRING('a', 1, )", "#30527"},
    {"SUBSTRING('a', 1, 2 3)", "#30104"},
};
INSTANTIATE_TEST_SUITE_P(Substring, StringFunctionCases, ::testing::ValuesIn(kSubstring));

TEST(StringFunctionTest, WideTextsKeepTheirLetters) {
  ParsedValue cut("SUBSTRING(G, 1, 2)", Row().table.cursor.get());
  EXPECT_EQ(cut.expression.GetResultValue(true)->GetAsWideString(), u"\u03A9m");
  ParsedValue upper("UPPER(G)", Row().table.cursor.get());
  EXPECT_EQ(upper.expression.GetResultValue(true)->GetAsWideString(), u"\u03A9MEGA");
  // Through 8-bit text the Greek letter would read as '?'.
  ParsedValue position("POS('?' IN G)", Row().table.cursor.get());
  EXPECT_EQ(position.expression.GetResultValue(true)->GetAsInteger(), 0);
}

struct ColumnCase {
  const char* text;
  const char* column;
};

TEST(StringFunctionTest, ResultColumns) {
  const ColumnCase cases[] = {
      {"LENGTH(S)", "INTEGER(0)"},
      {"POS('a', S)", "INTEGER(0)"},
      {"SUBSTRING(S FROM 2)", "STRING(20)"},
      {"SUBSTRING(W FROM 2)", "WIDESTRING(20)"},
      {"SUBSTRING('abc' FROM 2)", "STRING(3)"},
      {"SUBSTRING(TOSTRING(DT, 'YYYY') FROM 2)", "STRING(4)"},
      // An argument of no known size: the length asked for, else 4096.
      {"SUBSTRING((MIMETOBIN('QUJD')) FROM 1 FOR 2)", "STRING(2)"},
      {"SUBSTRING((MIMETOBIN('QUJD')) FROM 1)", "STRING(4096)"},
  };
  for (const ColumnCase& c : cases) EXPECT_EQ(ColumnOf(c.text), c.column) << c.text;
}

}  // namespace
}  // namespace vsx
