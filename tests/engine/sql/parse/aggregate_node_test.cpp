// Aggregates: their syntax, their values against a plain model over random
// groups (NULLs, duplicates, empty groups), overflow, and their column types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/sql/parse/aggregate_node.h"
#include "engine/sql/parse/expression.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "tests/engine/sql/parse/expression_test_table.h"
#include "tests/engine/sql/parse/fake_operator.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::CellValue;
using testing::ExpressionTable;
using testing::FakeOperator;
using testing::ParsedValue;
using testing::Render;
using testing::TreeText;

// The order must match the columns Group gives its table: Over takes a name's position here as the
// cell index of the row it builds, so "D" means cell 3.
const std::vector<std::string> kColumns = {"I", "L", "SM", "D", "C", "S"};

// One group's rows over the columns I INTEGER, L LARGEINT, SM SMALLINT,
// D DOUBLE, C CURRENCY, S VARCHAR(20).
class Group {
 public:
  // Only S has a size, 20, and ColumnTypesAndSizes expects that size back from MIN(S).
  Group()
      : table({{"I", atInteger, 0},
               {"L", atLargeint, 0},
               {"SM", atSmallint, 0},
               {"D", atFloat, 0},
               {"C", atCurrency, 0},
               {"S", atString, 20}}) {}

  // Parses text over the table, feeds it every row from a reset and gives
  // Render of its value, or "#code" for what it raised.
  std::string Value(std::string_view text, const std::vector<std::vector<CellValue>>& rows) {
    // Parsing, accumulating and reading the result all sit inside the try, so an engine error from
    // any of the three becomes "#code". Other exceptions pass through and fail the test.
    try {
      // Each call parses anew, so no aggregate state carries over from one case to the next
      // although the table is shared.
      ParsedValue parsed(text, table.cursor.get());
      parsed.expression.ResetAggregates();
      for (const auto& row : rows) {
        table.Fill(row);
        parsed.expression.AccumulateAggregates();
      }
      // True keeps a NULL result as NULL. With false a NULL would come back as FALSE and the NULL
      // cases could not be told apart.
      return Render(parsed.expression.GetResultValue(true));
    } catch (const EVSXException& e) {
      return "#" + std::to_string(e.NativeError());
    }
  }
  // The same over rows that set only column's value.
  std::string Over(std::string_view text, std::string_view column, const std::vector<CellValue>& values) {
    // The column must be in kColumns: for an unknown name find gives the end, index 6, which lies
    // outside the six-cell row below.
    const auto at = std::find(kColumns.begin(), kColumns.end(), column) - kColumns.begin();
    std::vector<std::vector<CellValue>> rows;
    for (const CellValue& value : values) {
      // A default cell is NULL, so the columns other than the chosen one stay NULL in every row.
      std::vector<CellValue> row(kColumns.size());
      row[static_cast<std::size_t>(at)] = value;
      rows.push_back(row);
    }
    return Value(text, rows);
  }

  // Public because some tests keep their own ParsedValue over this cursor and fill rows
  // themselves, to control when resets and reads happen.
  ExpressionTable table;
};

// One aggregate over one column's values; expected is the result as Render writes it, TYPE:value
// or NULL, or "#code" for an engine error.
struct OverCase {
  const char* text;
  const char* column;
  std::vector<CellValue> values;
  const char* expected;
};

TEST(AggregateNodeTest, ValuesOfAGroup) {
  const std::optional<std::string> null;
  // Some cases come in pairs. SUM(S) fails on 'a' but gives NULL over a lone NULL, so the type is
  // checked on values and not at parsing. The largest LARGEINT followed by -1 and 1 is fine
  // because the running total never passes the limit, while adding 1 straight away raises 30515.
  // AVG over two such values succeeds because it works in FLOAT. COUNT(DISTINCT S) tells 'a' from
  // 'A', but MIN and MAX ignore case and keep the first of equals, so b, A, a gives A.
  const OverCase cases[] = {
      {"SUM(I)", "I", {"1", null, "2"}, "LARGEINT:3"},
      {"SUM(I)", "I", {null, null}, "NULL"},
      {"SUM(I)", "I", {}, "NULL"},
      {"SUM(S)", "S", {"a"}, "#30132"},
      {"SUM(S)", "S", {null}, "NULL"},
      {"SUM(D)", "D", {"1.5", "2.25"}, "FLOAT:3.75"},
      {"SUM(C)", "C", {"1.5", "2"}, "CURRENCY:3.5"},
      {"SUM(SM)", "SM", {"30000", "30000"}, "LARGEINT:60000"},
      {"SUM(I)", "I", {"2147483647", "2147483647"}, "LARGEINT:4294967294"},
      {"SUM(L)", "L", {"9223372036854775807", "-1", "1"}, "LARGEINT:9223372036854775807"},
      {"SUM(L)", "L", {"9223372036854775807", "1"}, "#30515"},
      {"SUM(L)", "L", {"-9223372036854775807", "-2"}, "#30515"},
      {"SUM(D)", "D", {"1e308", "1e308"}, "#30515"},
      {"SUM(I) + 1", "I", {"2", "3"}, "LARGEINT:6"},
      {"SUM(I + 0.5)", "I", {"1", "2"}, "FLOAT:4"},
      {"AVG(I)", "I", {"1", "2", null}, "FLOAT:1.5"},
      {"AVG(I)", "I", {null}, "NULL"},
      {"AVG(I)", "I", {}, "NULL"},
      {"AVG(S)", "S", {"a"}, "#30133"},
      {"AVG(C)", "C", {"1", "2"}, "FLOAT:1.5"},
      {"AVG(D)", "D", {"1e308", "1e308"}, "#30517"},
      {"AVG(L)", "L", {"9223372036854775807", "9223372036854775807"}, "FLOAT:9.22337203685478E18"},
      {"COUNT(I)", "I", {"1", null, "1"}, "INTEGER:2"},
      {"COUNT(*)", "I", {"1", null, "1"}, "INTEGER:3"},
      {"COUNT(*)", "I", {}, "INTEGER:0"},
      {"COUNT(DISTINCT I)", "I", {"1", null, "1", "2"}, "INTEGER:2"},
      {"COUNT DISTINCT (I)", "I", {"1", null, "1", "2"}, "INTEGER:2"},
      {"SUM(DISTINCT I)", "I", {"2", "2", "3"}, "LARGEINT:5"},
      {"AVG(DISTINCT I)", "I", {"2", "2", "5"}, "FLOAT:3.5"},
      {"COUNT(DISTINCT S)", "S", {"a", "A", "a"}, "INTEGER:2"},
      {"MIN(S)", "S", {"b", "A", "a", null}, "STRING:A"},
      {"MAX(S)", "S", {"a", "B", "b"}, "STRING:B"},
      {"MIN(I)", "I", {null, "3", "-2"}, "INTEGER:-2"},
      {"MAX(DISTINCT I)", "I", {"3", "3", "-2"}, "INTEGER:3"},
      {"MAX(I)", "I", {null}, "NULL"},
  };
  Group group;
  for (const OverCase& c : cases) EXPECT_EQ(group.Over(c.text, c.column, c.values), c.expected) << c.text;
}

TEST(AggregateNodeTest, EvaluatingTwiceChangesNothing) {
  Group group;
  ParsedValue avg("AVG(I)", group.table.cursor.get());
  avg.expression.ResetAggregates();
  for (const char* value : {"1", "2"}) {
    // Only the first column, I, is given, since neither expression in this test reads another one.
    group.table.Fill({value});
    avg.expression.AccumulateAggregates();
  }
  EXPECT_EQ(Render(avg.expression.GetResultValue(true)), "FLOAT:1.5");
  // The second read must give 3 / 2 again. Had the first read stored the quotient over the running
  // sum, this one would give 1.5 / 2 = 0.75.
  EXPECT_EQ(Render(avg.expression.GetResultValue(true)), "FLOAT:1.5");
  // A caller that turns a NULL result into false does not reach the sum.
  ParsedValue sum("SUM(I)", group.table.cursor.get());
  sum.expression.ResetAggregates();
  EXPECT_EQ(Render(sum.expression.GetResultValue(false)), "FALSE");
  // There is no reset before this row: it has to add to the state left after the FALSE was read,
  // and the sum is then 4.
  group.table.Fill({"4"});
  sum.expression.AccumulateAggregates();
  EXPECT_EQ(Render(sum.expression.GetResultValue(true)), "LARGEINT:4");
}

TEST(AggregateNodeTest, CountsAre64BitAndSayWhenTheyLeaveTheColumnType) {
  // No cursor is needed, because COUNT(*) reads no column.
  ParsedValue count("COUNT(*)");
  ASSERT_TRUE(count.expression.IsCountStar());
  count.expression.SetAggregateCount(5);
  EXPECT_EQ(Render(count.expression.GetResultValue(true)), "INTEGER:5");
  // 2^31 is 2147483648, one more than the INTEGER result type holds. Setting the count directly
  // reaches the limit without feeding two billion rows.
  count.expression.SetAggregateCount(std::int64_t{1} << 31);
  const testutil::Raised raised = testutil::RaisedBy([&] { count.expression.GetResultValue(true); });
  EXPECT_EQ(raised.code, 30516);
  EXPECT_NE(raised.message.find("Numeric overflow in aggregate 'COUNT'"), std::string::npos) << raised.message;
  auto* node = static_cast<TVSXExprNodeAggregated*>(count.expression.Root());
  // Starting from 2147483647, one more row must bring the node's own count to 2^31 without
  // wrapping or raising. The overflow is reported only when the value is read as INTEGER.
  node->SetCount(std::numeric_limits<std::int32_t>::max());
  node->Accumulate();
  EXPECT_EQ(node->Count(), std::int64_t{1} << 31);
  // A reset must also recover an expression whose count had passed the INTEGER range.
  count.expression.ResetAggregates();
  EXPECT_EQ(Render(count.expression.GetResultValue(true)), "INTEGER:0");
}

// Against a plain model: random groups of 0-24 rows with NULLs and many
// duplicates, each fed to every aggregate after a reset.
TEST(AggregateNodeTest, RandomGroupsAgreeWithAPlainModel) {
  // Several texts differ only in case, so the groups exercise both the case-sensitive DISTINCT and
  // the case-blind MIN and MAX.
  const std::vector<std::string> texts = {"a", "A", "b", "B", "ab", "Ab", "ba"};
  // The seed is fixed and values are drawn with % rather than a standard distribution, whose
  // results may differ between libraries, so a failing trial can be repeated anywhere. Adding or
  // reordering draws changes all the data after them.
  const std::uint32_t seed = 20240611;
  std::mt19937 random(seed);
  Group group;
  // All expressions share one cursor, so a single Fill supplies the row to each of them. They are
  // parsed once and reused for all trials, which makes the reset at the start of a trial
  // essential.
  std::map<std::string, std::unique_ptr<ParsedValue>> parsed;
  for (const char* text : {"COUNT(*)", "COUNT(I)", "COUNT(DISTINCT I)", "SUM(I)", "SUM(DISTINCT I)", "AVG(I)",
                           "AVG(DISTINCT I)", "MIN(I)", "MAX(I)", "SUM(D)", "AVG(D)", "MIN(D)", "MAX(D)", "COUNT(S)",
                           "COUNT(DISTINCT S)", "MIN(S)", "MAX(S)"})
    parsed[text] = std::make_unique<ParsedValue>(text, group.table.cursor.get());

  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial));
    const int rows = static_cast<int>(random() % 25);
    std::vector<std::optional<std::int64_t>> is;
    std::vector<std::optional<double>> ds;
    std::vector<std::optional<std::string>> ss;
    for (auto& [text, expression] : parsed) expression->expression.ResetAggregates();
    for (int r = 0; r < rows; ++r) {
      std::optional<std::int64_t> i;
      if (random() % 4 != 0) {
        // Values run from -4 to 4. Scaled by 2^28 they reach at most 2^30, which still fits an
        // INTEGER cell, while three of those already sum to 3221225472, beyond 32 bits.
        i = static_cast<std::int64_t>(random() % 9) - 4;
        if (random() % 8 == 0) *i *= 1 << 28;  // sums beyond 32 bits
      }
      std::optional<double> d;
      // Quarters from -2 to 2 are exact in binary and in the six decimals std::to_string writes.
      // Their sums are exact too, so the model can be compared for equality without a tolerance.
      if (random() % 4 != 0) d = (static_cast<double>(random() % 17) - 8) / 4;
      std::optional<std::string> s;
      if (random() % 4 != 0) s = texts[random() % texts.size()];
      is.push_back(i);
      ds.push_back(d);
      ss.push_back(s);
      // The cells follow the table's order I, L, SM, D, C, S; L, SM and C stay NULL because no
      // expression here reads them.
      group.table.Fill({i ? CellValue(std::to_string(*i)) : CellValue(), std::nullopt, std::nullopt,
                        d ? CellValue(std::to_string(*d)) : CellValue(), std::nullopt, s});
      for (auto& [text, expression] : parsed) expression->expression.AccumulateAggregates();
    }

    // The model.
    std::vector<std::int64_t> iv;
    std::vector<double> dv;
    std::vector<std::string> sv;
    for (const auto& i : is)
      if (i) iv.push_back(*i);
    for (const auto& d : ds)
      if (d) dv.push_back(*d);
    for (const auto& s : ss)
      if (s) sv.push_back(*s);
    const std::set<std::int64_t> distinctI(iv.begin(), iv.end());
    // Generic so that it takes both the vector and the set of distinct values. It totals in 64-bit
    // integers and would drop fractions, which is why the doubles are summed separately below.
    auto sum = [](const auto& values) {
      std::int64_t total = 0;
      for (auto v : values) total += v;
      return total;
    };
    auto lower = [](std::string s) {
      // The cast matters because std::tolower is undefined for negative char values.
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return s;
    };
    // Of values equal ignoring case the first stays.
    auto extreme = [&](bool least) -> std::string {
      if (sv.empty()) return "NULL";
      std::string best = sv[0];
      // The comparison is strict, so a later text that is equal but for case does not replace the
      // earlier one: for b, A, a the least goes from b to A and stays there.
      for (const std::string& s : sv)
        if (least ? lower(s) < lower(best) : lower(s) > lower(best)) best = s;
      return "STRING:" + best;
    };
    auto integer = [](const char* type, std::int64_t v) { return std::string(type) + ":" + std::to_string(v); };
    // The text must be one of the keys parsed above; operator[] would insert an empty pointer for
    // any other spelling.
    auto value = [&](const char* text) { return parsed[text]->expression.GetResultValue(true); };
    // Compares numbers rather than Render's text, which is rounded, as the AVG(L) case of
    // ValuesOfAGroup shows. NULL becomes nullopt, and a type other than FLOAT is reported.
    auto doubleOf = [&](const char* text) -> std::optional<double> {
      TVSXVariant* v = value(text);
      if (v->IsNull()) return std::nullopt;
      EXPECT_EQ(v->DataType(), btFloat) << text;
      return v->GetAsDouble();
    };
    auto average = [](double total, std::size_t count) -> std::optional<double> {
      if (count == 0) return std::nullopt;
      return total / static_cast<double>(count);
    };

    EXPECT_EQ(Render(value("COUNT(*)")), integer("INTEGER", rows));
    EXPECT_EQ(Render(value("COUNT(I)")), integer("INTEGER", static_cast<std::int64_t>(iv.size())));
    EXPECT_EQ(Render(value("COUNT(DISTINCT I)")), integer("INTEGER", static_cast<std::int64_t>(distinctI.size())));
    // A group without any non-NULL value sums to NULL, whereas the counts above give 0 for it.
    EXPECT_EQ(Render(value("SUM(I)")), iv.empty() ? "NULL" : integer("LARGEINT", sum(iv)));
    EXPECT_EQ(Render(value("SUM(DISTINCT I)")), iv.empty() ? "NULL" : integer("LARGEINT", sum(distinctI)));
    EXPECT_EQ(doubleOf("AVG(I)"), average(static_cast<double>(sum(iv)), iv.size()));
    EXPECT_EQ(doubleOf("AVG(DISTINCT I)"), average(static_cast<double>(sum(distinctI)), distinctI.size()));
    EXPECT_EQ(Render(value("MIN(I)")), iv.empty() ? "NULL" : integer("INTEGER", *std::min_element(iv.begin(), iv.end())));
    EXPECT_EQ(Render(value("MAX(I)")), iv.empty() ? "NULL" : integer("INTEGER", *std::max_element(iv.begin(), iv.end())));
    double dsum = 0;
    for (double d : dv) dsum += d;
    EXPECT_EQ(doubleOf("SUM(D)"), dv.empty() ? std::nullopt : std::optional<double>(dsum));
    EXPECT_EQ(doubleOf("AVG(D)"), average(dsum, dv.size()));
    EXPECT_EQ(doubleOf("MIN(D)"), dv.empty() ? std::nullopt : std::optional<double>(*std::min_element(dv.begin(), dv.end())));
    EXPECT_EQ(doubleOf("MAX(D)"), dv.empty() ? std::nullopt : std::optional<double>(*std::max_element(dv.begin(), dv.end())));
    EXPECT_EQ(Render(value("COUNT(S)")), integer("INTEGER", static_cast<std::int64_t>(sv.size())));
    // std::set compares exact characters, so 'a' and 'A' count as two, matching the engine's
    // DISTINCT.
    EXPECT_EQ(Render(value("COUNT(DISTINCT S)")),
              integer("INTEGER", static_cast<std::int64_t>(std::set<std::string>(sv.begin(), sv.end()).size())));
    EXPECT_EQ(Render(value("MIN(S)")), extreme(true));
    EXPECT_EQ(Render(value("MAX(S)")), extreme(false));
    // Stops after the first failing trial, so one fault does not repeat through the rest. The
    // leading :: is needed because plain testing here means vsx::testing.
    if (::testing::Test::HasFailure()) break;
  }
}

struct SyntaxCase {
  const char* text;
  const char* tree;  // TreeText, or "#code"
};

TEST(AggregateNodeTest, Syntax) {
  // The error codes depend on where the syntax breaks: 30073 after the star, 30074 when no
  // parenthesis follows the name or DISTINCT, 30102 for a missing argument, 30075 when something
  // other than the closing parenthesis follows the argument. COUNT(*) FROM (x) succeeds since
  // parsing ends before FROM. The tree text leaves DISTINCT out, so the flag is checked separately
  // at the end.
  const SyntaxCase cases[] = {
      {"COUNT(*)", "COUNT(*)()"},
      {"COUNT ( * ) + 1", "+(COUNT(*)(),INTEGER:1)"},
      {"COUNT(x)", "COUNT(x)"},
      {"SUM(a * 2) / COUNT(DISTINCT a)", "/(SUM(*(a,INTEGER:2)),COUNT(a))"},
      {"MIN(UPPER(s))", "MIN(UPPER(s))"},
      {"MAX(s) || 'x'", "||(MAX(s),STRING:x)"},
      {"COUNT(* x)", "#30073"},
      {"COUNT(*) FROM (x)", "COUNT(*)()"},
      {"(COUNT(* +))", "#30073"},
      {"SUM x", "#30074"},
      {"AVG DISTINCT x", "#30074"},
      {"MAX", "#30074"},
      {"SUM()", "#30102"},
      {"SUM(DISTINCT)", "#30102"},
      {"(MIN(x y))", "#30075"},
      {"MIN(x y)", "#30075"},
  };
  for (const SyntaxCase& c : cases) {
    std::string tree;
    try {
      // The temporary ParsedValue lives until the whole statement ends, so the root stays valid
      // while TreeText walks it.
      tree = TreeText(ParsedValue(c.text).expression.Root());
    } catch (const EVSXException& e) {
      tree = "#" + std::to_string(e.NativeError());
    }
    EXPECT_EQ(tree, c.tree) << c.text;
  }
  // Column 10, counted from 1, is the closing parenthesis, where the argument should have begun.
  const testutil::Raised raised = testutil::RaisedBy([] { ParsedValue parsed("1 + AVG( )"); });
  EXPECT_EQ(raised.code, 30102);
  EXPECT_NE(raised.message.find("Argument expected for function 'AVG' at line 1, column 10"), std::string::npos)
      << raised.message;
  // The casts need the aggregate to be the root of the expression, so these texts have nothing
  // around it. Both places for DISTINCT must set the flag.
  ParsedValue distinct("COUNT(DISTINCT a)");
  EXPECT_TRUE(static_cast<TVSXExprNodeAggregated*>(distinct.expression.Root())->Distinct());
  ParsedValue before("COUNT DISTINCT (a)");
  EXPECT_TRUE(static_cast<TVSXExprNodeAggregated*>(before.expression.Root())->Distinct());
  ParsedValue plain("COUNT(a)");
  EXPECT_FALSE(static_cast<TVSXExprNodeAggregated*>(plain.expression.Root())->Distinct());
}

TEST(AggregateNodeTest, ColumnTypesAndSizes) {
  struct TypeCase {
    const char* text;
    std::uint8_t type;
    std::int32_t size;
  };
  // Integer sums widen to LARGEINT, averages are FLOAT even for CURRENCY, and MIN and MAX take the
  // column's own type and size. No row is filled or accumulated, so the types must be known from
  // the parsed expression and the cursor alone.
  const TypeCase cases[] = {
      {"SUM(I)", atLargeint, 0},   {"SUM(SM)", atLargeint, 0}, {"SUM(L)", atLargeint, 0},
      {"SUM(D)", atFloat, 0},      {"SUM(C)", atCurrency, 0},  {"AVG(I)", atFloat, 0},
      {"AVG(C)", atFloat, 0},      {"MIN(S)", atString, 20},   {"MAX(I)", atInteger, 0},
      {"COUNT(S)", atInteger, 0},  {"COUNT(*)", atInteger, 0},
  };
  Group group;
  for (const TypeCase& c : cases) {
    ParsedValue parsed(c.text, group.table.cursor.get());
    EXPECT_EQ(parsed.expression.GetDataType(), c.type) << c.text;
    EXPECT_EQ(parsed.expression.GetSize(), c.size) << c.text;
  }
}

TEST(AggregateNodeTest, OnlyAGroupingOperatorEvaluatesAggregates) {
  // Both operators have the same fields, so Grouping alone decides the different answers below.
  FakeOperator grouping("T", {{"G", 1}, {"X", 2}});
  grouping.Grouping = true;
  FakeOperator plain("T", {{"G", 1}, {"X", 2}});
  ParsedValue sum("SUM(X) + G");
  EXPECT_TRUE(sum.expression.HasAggregate());
  EXPECT_FALSE(sum.expression.IsCountStar());
  EXPECT_TRUE(sum.expression.Root()->CanEvaluateIn(&grouping, nullptr, nullptr, false));
  EXPECT_FALSE(sum.expression.Root()->CanEvaluateIn(&plain, nullptr, nullptr, false));
  EXPECT_FALSE(sum.expression.Root()->CanEvaluateIn(nullptr, nullptr, nullptr, false));
  ParsedValue unknown("SUM(Y)");
  // A grouping operator is not enough: the aggregate's argument must also name a field it has, and
  // Y is not one.
  EXPECT_FALSE(unknown.expression.Root()->CanEvaluateIn(&grouping, nullptr, nullptr, false));
  // Outside its aggregates an expression may name only the group's fields.
  EXPECT_TRUE(sum.expression.ReferencesOnlyFields("G"));
  // The X inside SUM is allowed; the second X stands outside the aggregate and is not a group
  // field, so the answer is false.
  EXPECT_FALSE(ParsedValue("SUM(X) + X").expression.ReferencesOnlyFields("G"));
  EXPECT_FALSE(ParsedValue("X + 1").expression.HasAggregate());
}

}  // namespace
}  // namespace vsx
