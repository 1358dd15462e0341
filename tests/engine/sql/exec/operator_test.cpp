// Single-source operators over small tables: DISTINCT, ORDER BY over
// several columns with directions and NULLs, TOP windows with ties, results
// that spill to temporary files, select lists and expression columns, and
// the errors of reading columns.
#include "engine/sql/exec/operator_base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "engine/sql/exec/table_expr.h"
#include "tests/engine/sql/exec/operator_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::exectest {
namespace {

// Each cell draws v from 0 to range inclusive, and v equal to range becomes NULL. With range 2 the
// cells are "0", "1" or NULL, so range also sets how many values there are and how often NULL
// turns up.
std::vector<Row> RandomPairs(std::mt19937& random, int count, int range) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    Row row;
    for (int c = 0; c < 2; ++c) {
      const int v = static_cast<int>(random() % static_cast<unsigned>(range + 1));
      row.push_back(v == range ? Cell{} : Cell{std::to_string(v)});
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// NULL is the least value.
int CompareCells(const Cell& a, const Cell& b) {
  // Reached when at least one side is NULL: a value against NULL gives 1, NULL against a value
  // gives -1, and two NULLs give 0.
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  // Compares as numbers, since as text "10" would come before "9". Every cell that is not NULL
  // must therefore hold an integer.
  const int x = std::stoi(*a), y = std::stoi(*b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Tests of operators that read one table, by convention named T. Each test creates T with the rows
// it needs and then wraps it through Projection or Leaf.
class SingleSourceTest : public OperatorTest {
 protected:
  // Opens T at once, so CreateTable must come first. An empty items list selects all columns of
  // the table, and the caller still has to run Execute before reading rows.
  std::unique_ptr<TVSXAOTableExpr> Projection(std::vector<TVSXSelectListItem> items = {}, bool distinct = false) {
    auto expr = std::make_unique<TVSXAOTableExpr>(Leaf("T"));
    expr->SetSelectList(items, distinct);
    return expr;
  }
  static std::vector<TVSXSelectListItem> Fields(std::initializer_list<const char*> names) {
    std::vector<TVSXSelectListItem> items;
    for (const char* name : names) {
      TVSXSelectListItem item;
      item.FieldName = name;
      items.push_back(std::move(item));
    }
    return items;
  }
};

// The model is a std::set of row texts, in which NULL has a text of its own, so rows that agree in
// their NULLs fall together. Sixty rows over at most 4, 9 or 25 different pairs make duplicates
// certain for every range.
TEST_F(SingleSourceTest, DistinctKeepsEachRowOnceWithNullEqualToNull) {
  std::mt19937 random(3);
  for (int range : {1, 2, 4}) {
    const std::vector<Row> rows = RandomPairs(random, 60, range);
    CreateTable("T", {{"A"}, {"B"}}, rows);
    auto expr = Projection({}, true);
    expr->Execute(true, nullptr, nullptr);
    std::vector<std::string> got;
    for (const Row& row : Rows(*expr)) got.push_back(RowText(row));
    // The order of a DISTINCT result is not under test. The rows are sorted to line up with the
    // set but not made unique, so a row returned twice still fails the comparison.
    std::sort(got.begin(), got.end());
    std::set<std::string> model;
    for (const Row& row : rows) model.insert(RowText(row));
    EXPECT_EQ(got, std::vector<std::string>(model.begin(), model.end())) << range;
  }
}

TEST_F(SingleSourceTest, OrderByServesSeveralColumnsDirectionsAndNulls) {
  std::mt19937 random(5);
  const std::vector<Row> rows = RandomPairs(random, 50, 4);
  CreateTable("T", {{"A"}, {"B"}}, rows);
  struct Case {
    const char* fields;
    const char* desc;
    bool aDesc, bDesc;
  };
  // The second string names the columns that run downwards, whatever their place in the first. The
  // last case lists them in the other order, "A;B" against "B;A", to show that they are matched by
  // name.
  for (const Case& c : {Case{"A;B", "", false, false}, Case{"A;B", "B", false, true}, Case{"B;A", "A;B", true, true}}) {
    SCOPED_TRACE(std::string(c.fields) + " desc " + c.desc);
    auto expr = Projection();
    expr->SetOrderBy(c.fields, c.desc, "");
    expr->Execute(true, nullptr, nullptr);
    std::vector<Row> model = rows;
    const bool bFirst = std::string(c.fields) == "B;A";
    // Rows that tie on both columns are equal in every cell, so the comparison does not depend on
    // how ties are ordered.
    std::stable_sort(model.begin(), model.end(), [&](const Row& x, const Row& y) {
      for (int k = 0; k < 2; ++k) {
        // With "B;A" the first key, k = 0, is column 1 and the second is column 0.
        const int col = bFirst ? 1 - k : k;
        const bool desc = col == 0 ? c.aDesc : c.bDesc;
        const int order = CompareCells(x[col], y[col]);
        // A descending column turns the whole order round, NULL included: NULL comes first
        // ascending and last descending.
        if (order != 0) return desc ? order > 0 : order < 0;
      }
      return false;
    });
    EXPECT_EQ(Rows(*expr), model);
  }
}

TEST_F(SingleSourceTest, TopTakesAWindowOfTheSourceRows) {
  std::vector<Row> rows;
  for (int i = 1; i <= 10; ++i) rows.push_back({Cell{std::to_string(i)}, Cell{std::to_string(i % 3)}});
  CreateTable("T", {{"A"}, {"B"}}, rows);
  struct Case {
    std::int64_t first, count;
    std::vector<int> expected;
  };
  // The first row counts from 1, and -1 means no offset. A window that runs past the end is cut
  // short: first 9 with count 5 over ten rows gives only 9 and 10.
  for (const Case& c : {Case{-1, 3, {1, 2, 3}}, Case{5, 3, {5, 6, 7}}, Case{-1, 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                        Case{9, 5, {9, 10}}}) {
    TVSXAOSQLTopRowCount top(Projection());
    top.SetTopRowCount(c.first, c.count);
    top.SetSelectList({}, false);
    top.Execute(true, nullptr, nullptr);
    std::vector<int> got;
    for (const Row& row : Rows(top)) got.push_back(std::stoi(*row[0]));
    EXPECT_EQ(got, c.expected) << c.first << "," << c.count;
  }
}

// Only rows the operator's filter lets through count towards the window's
// first row, whether the source is the table or an operator that
// materialises (and so would stop at the window's end if it were told to).
TEST_F(SingleSourceTest, TopWindowCountsOnlyTheRowsTheFilterPasses) {
  // B is A modulo 3, so "B = 0" passes 3, 6 and 9, and a window from the second of them gives 6
  // and 9. "A > 3" from 2 for 3 gives 5, 6, 7; counted before the filter, the window would be rows
  // 2 to 4 and leave only 4.
  std::vector<Row> rows;
  for (int i = 1; i <= 10; ++i) rows.push_back({Cell{std::to_string(i)}, Cell{std::to_string(i % 3)}});
  CreateTable("T", {{"A"}, {"B"}}, rows);
  struct Case {
    const char* condition;
    std::int64_t first, count;
    std::vector<int> expected;
  };
  for (bool overOperator : {false, true}) {
    for (const Case& c : {Case{"A > 3", 2, 3, {5, 6, 7}}, Case{"B = 0", 2, 5, {6, 9}}, Case{"A > 3", -1, 2, {4, 5}},
                          Case{"A > 8", 3, 2, {}}}) {
      SCOPED_TRACE(testing::Message() << c.condition << " window " << c.first << "," << c.count << " over operator "
                                      << overOperator);
      std::unique_ptr<TVSXAOBase> source = Leaf("T");
      // Puts a plain expression between the table and expr. The filter and the window stay on the
      // outer one, so both rounds must give the same rows.
      if (overOperator) source = std::make_unique<TVSXAOTableExpr>(std::move(source));
      TVSXAOTableExpr expr(std::move(source));
      expr.AddFilter(Condition(c.condition));
      expr.SetTopRowCount(c.first, c.count);
      expr.SetSelectList({}, false);
      expr.Execute(true, nullptr, nullptr);
      std::vector<int> got;
      for (const Row& row : Rows(expr)) got.push_back(std::stoi(*row[0]));
      EXPECT_EQ(got, c.expected);
    }
  }
}

// The indexes a result is made with key a text by its leading characters,
// as every index does: keyed on none, each search would read stored rows
// one by one (a DISTINCT over 100 000 names took minutes). Values that
// agree beyond the key's length still come apart.
TEST_F(SingleSourceTest, ResultIndexesKeyTextsByTheirLeadingCharacters) {
  // The texts share 25 characters and differ only in the last one, a digit from 0 to 6.
  const std::string common(25, 'x');
  std::vector<Row> rows;
  for (int i = 0; i < 40; ++i) rows.push_back({Cell{std::to_string(i)}, Cell{common + std::to_string(i % 7)}});
  CreateTable("T", {{"A"}, {"S", atString, 40}}, rows);
  // Looks at the indexes of the operator's result table, so it may be called only after Execute.
  auto keysEveryText = [](TVSXAOBase& op) {
    const TVSXIndexDefs& indexes = op.ResultTable()->Cursor().GetIndexDefs();
    // Without this check a result with no index at all would pass, as the loops below would have
    // nothing to look at.
    EXPECT_GT(indexes.GetCount(), 0);
    for (std::int32_t i = 0; i < indexes.GetCount(); ++i)
      for (std::int32_t c = 0; c < indexes.GetIndexDef(i).GetColumnCount(); ++c)
        EXPECT_EQ(indexes.GetIndexDef(i).GetColumn(c).MaxIndexedSize, TVSXIndexColumn::kDefaultMaxIndexedSize);
  };
  {
    SCOPED_TRACE("DISTINCT");
    auto expr = Projection(Fields({"S"}), true);
    expr->Execute(true, nullptr, nullptr);
    std::vector<std::string> got;
    for (const Row& row : Rows(*expr)) got.push_back(*row[0]);
    std::sort(got.begin(), got.end());
    std::vector<std::string> expected;
    for (int v = 0; v < 7; ++v) expected.push_back(common + std::to_string(v));
    EXPECT_EQ(got, expected);
    keysEveryText(*expr);
  }
  {
    SCOPED_TRACE("TOP over ORDER BY");
    auto expr = Projection();
    expr->SetTopRowCount(-1, 3);
    expr->SetOrderBy("S", "S", "");
    expr->Execute(true, nullptr, nullptr);
    // S runs downwards, so the texts ending in 6 lead. They belong to A = 6, 13, 20, 27 and 34,
    // and the window of three takes the first of these in table order.
    EXPECT_EQ(Rows(*expr), (std::vector<Row>{{"6", common + "6"}, {"13", common + "6"}, {"20", common + "6"}}));
    keysEveryText(*expr);
  }
}

// Here the order belongs to the source and the window to a second operator above it. B sorts as
// NULL (row 4), then 1 (rows 2, 5, 7), then 2, so four rows end exactly after the ties on 1, and
// any swap among them would show.
TEST_F(SingleSourceTest, TopOverAnOrderKeepsRecordOrderAmongTies) {
  CreateTable("T", {{"A"}, {"B"}},
              {{"1", "2"}, {"2", "1"}, {"3", "2"}, {"4", std::nullopt}, {"5", "1"}, {"6", "2"}, {"7", "1"}});
  auto source = Projection();
  source->SetOrderBy("B", "", "");
  TVSXAOSQLTopRowCount top(std::move(source));
  top.SetTopRowCount(-1, 4);
  top.SetSelectList({}, false);
  top.Execute(true, nullptr, nullptr);
  std::vector<std::string> got;
  for (const Row& row : Rows(top)) got.push_back(RowText(row));
  EXPECT_EQ(got, (std::vector<std::string>{"4|NULL|", "2|1|", "5|1|", "7|1|"}));
}

TEST_F(SingleSourceTest, AResultThatSpillsToTemporaryFilesReadsBackTheSame) {
  std::mt19937 random(11);
  std::vector<Row> rows;
  // A takes at most 500 values over 3000 rows, so there are many ties and the final comparison
  // also covers their order. S alone comes to 3000 * 40 = 120000 characters, far above the bound
  // of 4096 set later.
  for (int i = 0; i < 3000; ++i)
    rows.push_back({Cell{std::to_string(random() % 500)}, Cell{std::string(40, static_cast<char>('a' + i % 26))}});
  CreateTable("T", {{"A"}, {"S", atString, 60}}, rows);
  // Builds a new expression for each run, so the second run cannot hand back the result of the
  // first.
  auto run = [&] {
    auto expr = Projection();
    expr->SetOrderBy("A", "", "");
    expr->Execute(true, nullptr, nullptr);
    return Rows(*expr);
  };
  const std::vector<Row> inMemory = run();
  // Must come after the first run, which serves as the result to compare with.
  TempDatabase().SetMemoryBound(4096);
  const std::vector<Row> spilled = run();
  // Checked against the source as well, because two runs that lost the same rows would still equal
  // each other.
  EXPECT_EQ(spilled.size(), rows.size());
  EXPECT_EQ(spilled, inMemory);
}

TEST_F(SingleSourceTest, SelectListsOrderNameAndComputeColumns) {
  CreateTable("T", {{"A"}, {"B"}}, {{"1", "10"}, {"2", "20"}});
  {
    auto expr = Projection(Fields({"B", "A"}));
    expr->Execute(true, nullptr, nullptr);
    EXPECT_EQ(OutputNames(*expr), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(Rows(*expr), (std::vector<Row>{{"10", "1"}, {"20", "2"}}));
    // The position counts from 0 over the selected columns, so 0 is B although A comes first in
    // the table. The error text counts from 1: position 2, past the two columns, is reported as 3.
    EXPECT_EQ(expr->GetOrderByDisplayName(0), "B");
    EXPECT_EQ(testutil::NativeErrorOf([&] { expr->GetOrderByDisplayName(2); }), 20243);
    EXPECT_NE(testutil::MessageOf([&] { expr->GetOrderByDisplayName(2); }).find("clause: 3"), std::string::npos);
  }
  std::vector<TVSXSelectListItem> items(2);
  items[0].IsExpression = true;
  items[0].Expression = Value("A + 1");
  items[1].IsExpression = true;
  items[1].Expression = Value("B * 2");
  // Only the second expression has an alias. The first gets a generated name, of which the test
  // fixes no more than the beginning.
  items[1].Alias = "S";
  auto expr = Projection(std::move(items));
  expr->Execute(true, nullptr, nullptr);
  const std::vector<std::string> names = OutputNames(*expr);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].rfind("Expr{", 0), 0u) << names[0];
  EXPECT_EQ(names[1], "S");
  EXPECT_EQ(Rows(*expr), (std::vector<Row>{{"2", "20"}, {"3", "40"}}));
}

TEST_F(SingleSourceTest, ReadingColumnsReportsTheirErrors) {
  CreateTable("T", {{"A"}, {"B"}}, {{"1", "2"}});
  auto leaf = Leaf("T");
  leaf->First();
  TVSXVariant value;
  EXPECT_EQ(testutil::NativeErrorOf([&] { leaf->GetFieldValue(value, 0, false); }), 10310);
  EXPECT_EQ(testutil::NativeErrorOf([&] { leaf->GetFieldValue(value, 2, true); }), 10307);
  EXPECT_EQ(testutil::NativeErrorOf([&] { leaf->GetFieldSize(5); }), 10377);
  // The leaf moves into expr here and cannot be used afterwards, which is why the last check opens
  // another one.
  auto expr = std::make_unique<TVSXAOTableExpr>(std::move(leaf));
  std::vector<TVSXSelectListItem> missing(1);
  missing[0].FieldName = "X";
  // The unknown field is reported while the list is being set, before any Execute.
  const std::string message = testutil::MessageOf([&] { expr->SetSelectList(missing, false); });
  EXPECT_NE(message.find("Cannot find field X"), std::string::npos) << message;
  // Column A does exist in this table, so the error can come only from the table name Z, which is
  // neither T nor Q.
  auto other = Leaf("T", "Q");
  std::vector<TVSXSelectListItem> wrongTable(1);
  wrongTable[0].FieldName = "A";
  wrongTable[0].TableName = "Z";
  EXPECT_EQ(testutil::NativeErrorOf([&] { other->SetSelectList(wrongTable, false); }), 30327);
}

TEST_F(SingleSourceTest, AMissingTableIsReportedWithItsName) {
  // The table is opened while the leaf is being made, so the error comes without First or Execute.
  const std::string message = testutil::MessageOf([&] { Leaf("NOPE"); });
  EXPECT_NE(message.find("Error on opening table \"NOPE\""), std::string::npos) << message;
  EXPECT_EQ(testutil::NativeErrorOf([&] { Leaf("NOPE"); }), 10303);
}

TEST_F(SingleSourceTest, AFilterOnTheProjectionKeepsOnlyMatchingRows) {
  // Row 2 has NULL in B, and NULL > 2 is not true, so it is dropped just like row 4, where 1 > 2
  // is false.
  CreateTable("T", {{"A"}, {"B"}}, {{"1", "5"}, {"2", std::nullopt}, {"3", "7"}, {"4", "1"}});
  auto expr = Projection();
  expr->AddFilter(Condition("B > 2"));
  expr->Execute(true, nullptr, nullptr);
  EXPECT_EQ(Rows(*expr), (std::vector<Row>{{"1", "5"}, {"3", "7"}}));
}

}  // namespace
}  // namespace vsx::exectest
