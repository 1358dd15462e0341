// tests/engine/sql/parse/function_test_row.h
// The row the SQL function tests evaluate over, and the table-of-cases
// harness they share: a case is an expression text and the Render() text of
// its value, or "#code" for the native code it raises.
//
// Columns: I 12, N NULL (INTEGER), S 'Smith', E NULL (VARCHAR), W 'Wide'
// (WIDESTRING), G 'Ωmega' (WIDESTRING, a letter outside Windows-1252),
// D 2.5, NG -7.25, LG 5000000000, DT 2004-02-29, TM 10:30:15,
// TS 2004-02-29 23:59:58, BT true, BN NULL (LOGICAL), TX '2004-01-01 00:00'.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/sql/parse/expression.h"
#include "engine/storage/base/engine_error.h"
#include "tests/engine/sql/parse/expression_test_table.h"

namespace vsx::testing {

class FunctionRow {
 public:
  FunctionRow()
      : table({{"I", atInteger, 0},
               {"N", atInteger, 0},
               {"S", atString, 20},
               {"E", atString, 20},
               {"W", atWideString, 20},
               {"G", atWideString, 20},
               {"D", atFloat, 0},
               {"NG", atFloat, 0},
               {"LG", atLargeint, 0},
               {"DT", atDate, 0},
               {"TM", atTime, 0},
               {"TS", atDateTime, 0},
               {"BT", atLogical, 0},
               {"BN", atLogical, 0},
               {"TX", atString, 20}}) {
    Fill("2004-01-01 00:00");
  }
  // Fills the row again with tx as TX.
  void Fill(const std::string& tx) {
    table.Fill({"12", std::nullopt, "Smith", std::nullopt, "Wide", std::nullopt, "2.5", "-7.25", "5000000000",
                "2004-02-29", "10:30:15", "2004-02-29 23:59:58", "True", std::nullopt, tx});
    TVSXVariant omega;
    omega.SetAsWideString(u"\u03A9mega");
    table.cursor->SetFieldValue(omega, kOmegaField, true, table.Buffer());
  }
  static constexpr std::int32_t kOmegaField = 5;
  ExpressionTable table;
};

inline FunctionRow& Row() {
  static FunctionRow* row = new FunctionRow();
  return *row;
}

struct FunctionCase {
  const char* text;
  const char* expected;  // Render() of the value; "#code" for an error
};
inline void PrintTo(const FunctionCase& c, std::ostream* os) {
  *os << c.text;
}

// The value of text parsed as a value expression over the row.
inline std::string ValueOf(std::string_view text) {
  try {
    ParsedValue parsed(text, Row().table.cursor.get());
    return Render(parsed.expression.GetResultValue(true));
  } catch (const EVSXException& e) {
    return "#" + std::to_string(e.NativeError());
  }
}

// What a result column of text would be: "<type name>(<size>)".
inline std::string ColumnOf(std::string_view text) {
  ParsedValue parsed(text, Row().table.cursor.get());
  const std::uint8_t type = parsed.expression.GetDataType();
  return AdvancedTypeName(type) + "(" + std::to_string(parsed.expression.GetSize()) + ")";
}

class FunctionCases : public ::testing::TestWithParam<FunctionCase> {};

}  // namespace vsx::testing
