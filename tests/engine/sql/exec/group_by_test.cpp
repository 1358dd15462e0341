// Grouping over random tables with NULL and duplicate keys against a map of
// groups; the whole input as one group; empty inputs; HAVING and DISTINCT;
// GROUP BY an alias; and the select-list checks with their codes.
#include "engine/sql/exec/group_by.h"
#include "engine/sql/exec/join.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "tests/engine/sql/exec/operator_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::exectest {
namespace {

// COUNT(*), COUNT(S), SUM(S), MIN(S), MAX(S) of one group.
struct Totals {
  long rows = 0;
  long count = 0;
  long sum = 0;
  // Both stay empty until a non-NULL value arrives, so a group holding only NULLs yields NULL here
  // and not 0.
  std::optional<long> min;
  std::optional<long> max;

  // A NULL cell raises rows and nothing else, which is what sets COUNT(*) apart from COUNT(S). The
  // cells 4, NULL and 8 give rows 3, count 2, sum 12, min 4 and max 8.
  void Add(const Cell& value) {
    ++rows;
    if (!value) return;
    const long v = std::stol(*value);
    ++count;
    sum += v;
    min = min ? std::min(*min, v) : v;
    max = max ? std::max(*max, v) : v;
  }
  // The order of the five cells must match the aggregates in the tests' select lists. SUM turns to
  // NULL when count is 0, although sum itself is then 0; the two counts are numbers even then.
  Row Cells() const {
    auto text = [](std::optional<long> v) { return v ? Cell{std::to_string(*v)} : Cell{}; };
    return {std::to_string(rows), std::to_string(count), count ? Cell{std::to_string(sum)} : Cell{}, text(min),
            text(max)};
  }
};

// Each row holds two key cells and one value cell. The braces in push_back fix the order of the
// three draws, so a seed gives the same table on every run.
std::vector<Row> RandomRows(std::mt19937& random, int count, int keyRange) {
  std::vector<Row> rows;
  auto cell = [&](int range) {
    // Draws from 0 to range, and the top number becomes NULL. With keyRange 1 a key is either "0"
    // or NULL, about half each; the value column, with range 50, is NULL about once in 51 cells.
    const int v = static_cast<int>(random() % static_cast<unsigned>(range + 1));
    return v == range ? Cell{} : Cell{std::to_string(v)};
  };
  for (int i = 0; i < count; ++i) rows.push_back({cell(keyRange), cell(keyRange), cell(50)});
  return rows;
}

// Groups by the first keyColumns cells, NULL as the least key.
std::vector<Row> ModelGroups(const std::vector<Row>& rows, std::size_t keyColumns) {
  // Compares keys cell by cell as numbers, so "10" comes after "9", which a comparison of the
  // texts would reverse.
  auto less = [](const Row& a, const Row& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      // Two NULLs were already skipped as equal, so just one side is NULL here and the answer is
      // true when that side is a. This puts all NULL keys into one group ahead of the numbers.
      if (!a[i] || !b[i]) return !a[i];
      return std::stol(*a[i]) < std::stol(*b[i]);
    }
    // Equal keys must answer false, or std::map would not recognise them as the same group.
    return false;
  };
  std::map<Row, Totals, decltype(less)> groups(less);
  // The first row of a key creates its zeroed Totals. The aggregated cell is fixed at index 2, so
  // keyColumns can be 1 or 2.
  for (const Row& row : rows) groups[Row(row.begin(), row.begin() + static_cast<long>(keyColumns))].Add(row[2]);
  std::vector<Row> result;
  // The map is walked in key order, so the model fixes the order of the groups as well as their
  // contents.
  for (const auto& [key, totals] : groups) {
    Row out = key;
    for (const Cell& cell : totals.Cells()) out.push_back(cell);
    result.push_back(std::move(out));
  }
  return result;
}

class GroupByTest : public OperatorTest {
 protected:
  // A select list from plain names and expressions ("=EXPR AS ALIAS").
  std::vector<TVSXSelectListItem> Items(std::initializer_list<std::string> texts) {
    std::vector<TVSXSelectListItem> items;
    for (const std::string& text : texts) {
      TVSXSelectListItem item;
      if (text.starts_with("=")) {
        // The first " AS " ends the expression, so an expression cannot contain that text itself.
        // In "=COUNT(*) AS N" it is found at 9: the 8 characters from 1 give COUNT(*), and the
        // alias starts at 13.
        const std::size_t as = text.find(" AS ");
        item.IsExpression = true;
        item.Expression = Value(text.substr(1, as == std::string::npos ? std::string::npos : as - 1));
        if (as != std::string::npos) item.Alias = text.substr(as + 4);
      } else {
        item.FieldName = text;
      }
      items.push_back(std::move(item));
    }
    return items;
  }
  // GROUP BY groupBy (none: the whole input) with the select list.
  std::unique_ptr<TVSXAOGroupBy> Group(std::unique_ptr<TVSXAOBase> source, const TVSXFields* groupBy,
                                       std::vector<TVSXSelectListItem>& items, bool distinct = false) {
    // The list goes to the constructor first and then to SetSelectList. Tests that expect an error
    // rely on these two calls raising it, because they never execute the operator.
    auto op = std::make_unique<TVSXAOGroupBy>(std::move(source), groupBy, items);
    op->SetSelectList(items, distinct);
    return op;
  }
  static std::vector<Row> Run(TVSXAOBase& op) {
    // The rows can be read only after Execute. They are returned unsorted, so a test that compares
    // them directly also checks the order of the groups.
    op.Execute(true, nullptr, nullptr);
    return Rows(op);
  }
};

TEST_F(GroupByTest, GroupsMatchTheModelOverKeysWithNullsAndDuplicates) {
  std::mt19937 random(116);
  // Starts with the empty and the single-row table. At the other end, 60 rows over keyRange 1
  // leave just two possible keys per column, so nearly every row is a duplicate.
  for (int count : {0, 1, 2, 17, 60}) {
    for (int keyRange : {1, 2, 6}) {
      const std::vector<Row> rows = RandomRows(random, count, keyRange);
      CreateTable("E", {{"D"}, {"G"}, {"S"}}, rows);
      for (std::size_t keys : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << "rows " << count << " keys " << keyRange << " columns " << keys);
        // The two-column case lists G before D, the reverse of the table, so a grouping that
        // followed the table's column order would fail.
        const TVSXFields groupBy = keys == 1 ? FieldList({"D"}) : FieldList({"G", "D"});
        auto items = keys == 1 ? Items({"D", "=COUNT(*)", "=COUNT(S)", "=SUM(S)", "=MIN(S)", "=MAX(S)"})
                               : Items({"G", "D", "=COUNT(*)", "=COUNT(S)", "=SUM(S)", "=MIN(S)", "=MAX(S)"});
        auto op = Group(Leaf("E"), &groupBy, items);
        std::vector<Row> expected;
        if (keys == 1) {
          expected = ModelGroups(rows, 1);
        } else {
          // ModelGroups takes its key from the leading cells, so G has to be moved in front of D
          // before the model sees the rows.
          std::vector<Row> swapped;
          for (const Row& row : rows) swapped.push_back({row[1], row[0], row[2]});
          expected = ModelGroups(swapped, 2);
        }
        // Over no rows: one row, the group columns NULL and the aggregates
        // at their reset values.
        if (rows.empty()) expected = {keys == 1 ? Row{{}, "0", "0", {}, {}, {}} : Row{{}, {}, "0", "0", {}, {}, {}}};
        EXPECT_EQ(Run(*op), expected);
      }
    }
  }
}

// A grouping that only counts, over one integer column with thousands of
// keys (negative, large, NULL), counts in its table of keys and grows it many
// times: the groups and counts must be the model's, in key order.
TEST_F(GroupByTest, CountingGroupsOfManyKeysMatchTheModel) {
  std::mt19937 random(117);
  std::vector<Row> rows;
  // An empty optional orders below every number, so this map also lists the NULL group first and
  // the rest by value.
  std::map<std::optional<long>, long> model;
  for (int i = 0; i < 6000; ++i) {
    // Of 100 picks, 0 and 1 leave the key NULL, 98 gives -2000000000 and 99 gives 2000000000. The
    // others fall between -2000 and 1999, so the 6000 rows share roughly four thousand possible
    // keys.
    const unsigned pick = random() % 100;
    std::optional<long> key;
    if (pick >= 2) key = static_cast<long>(random() % 4000) - 2000;
    if (pick >= 98) key = (pick % 2 ? 1L : -1L) * 2000000000L;
    rows.push_back({key ? Cell{std::to_string(*key)} : Cell{}, Cell{"0"}, Cell{"0"}});
    ++model[key];
  }
  CreateTable("E", {{"D"}, {"G"}, {"S"}}, rows);
  const TVSXFields groupBy = FieldList({"D"});
  auto items = Items({"D", "=COUNT(*)"});
  auto op = Group(Leaf("E"), &groupBy, items);
  std::vector<Row> expected;
  for (const auto& [key, count] : model)
    expected.push_back({key ? Cell{std::to_string(*key)} : Cell{}, Cell{std::to_string(count)}});
  EXPECT_EQ(Run(*op), expected);
}

TEST_F(GroupByTest, GroupsOfAFilteredSourceHoldOnlyItsRows) {
  std::mt19937 random(2116);
  const std::vector<Row> rows = RandomRows(random, 80, 4);
  CreateTable("E", {{"D"}, {"G"}, {"S"}}, rows);
  // The filter drops S = 20 and also NULL, since a comparison with NULL is not true. A key whose
  // rows are all dropped must not appear as a group at all.
  std::vector<Row> kept;
  for (const Row& row : rows)
    if (row[2] && std::stol(*row[2]) > 20) kept.push_back(row);
  const TVSXFields groupBy = FieldList({"D"});
  auto items = Items({"D", "=COUNT(*)", "=COUNT(S)", "=SUM(S)", "=MIN(S)", "=MAX(S)"});
  auto leaf = Leaf("E");
  // The condition is added to the leaf, below the grouping, so it removes rows before they are
  // counted. A condition on the grouping itself acts on finished groups.
  leaf->AddFilter(Condition("S > 20"));
  auto op = Group(std::move(leaf), &groupBy, items);
  EXPECT_EQ(Run(*op), ModelGroups(kept, 1));
}

TEST_F(GroupByTest, QualifiedGroupColumnsOfAJoinedSource) {
  CreateTable("A", {{"K"}, {"V"}}, {{"1", "10"}, {"1", "11"}, {"2", "20"}});
  CreateTable("B", {{"K"}, {"W"}}, {{"1", "5"}, {"2", "6"}, {"2", "7"}});
  TVSXFields left = FieldList({"K"});
  left[0].TableName = "A";
  TVSXFields right = FieldList({"K"});
  right[0].TableName = "B";
  auto join = std::make_unique<TVSXAOJoin>(Leaf("A"), Leaf("B"), jkInner, false, &left, &right, nullptr);
  TVSXFields groupBy = FieldList({"K"});
  // Both inputs have a column K, so the group list and the select item each name the table B to
  // say which one is meant.
  groupBy[0].TableName = "B";
  std::vector<TVSXSelectListItem> items = Items({"K", "=SUM(V)", "=COUNT(*)"});
  items[0].TableName = "B";
  auto op = Group(std::move(join), &groupBy, items);
  // Key 1 pairs two rows of A with one of B, so V adds up to 10 + 11 = 21. Key 2 pairs one row of
  // A with two of B, so its 20 is counted twice and gives 40.
  EXPECT_EQ(Run(*op), (std::vector<Row>{{"1", "21", "2"}, {"2", "40", "2"}}));
}

TEST_F(GroupByTest, TheWholeInputIsOneGroupEvenWhenEmpty) {
  CreateTable("E", {{"D"}, {"S"}}, {});
  auto items = Items({"=COUNT(*)", "=SUM(S)", "=AVG(S)", "=MIN(S)", "=COUNT(S)"});
  auto empty = Group(Leaf("E"), nullptr, items);
  // Without a group list an empty table still gives one row: the counts are 0, while SUM, AVG and
  // MIN are NULL.
  EXPECT_EQ(Run(*empty), (std::vector<Row>{{"0", {}, {}, {}, "0"}}));
  CreateTable("E", {{"D"}, {"S"}}, {{"1", "4"}, {"1", std::nullopt}, {"2", "8"}});
  auto totals = Items({"=COUNT(*)", "=SUM(S)", "=AVG(S)", "=MIN(S)", "=COUNT(S)"});
  auto whole = Group(Leaf("E"), nullptr, totals);
  // AVG divides by the two non-NULL values, 12 / 2 = 6. Dividing by all three rows would give 4.
  EXPECT_EQ(Run(*whole), (std::vector<Row>{{"3", "12", "6", "4", "2"}}));
}

TEST_F(GroupByTest, CountStarAloneTakesTheRecordCountOfTheFilteredSource) {
  CreateTable("E", {{"D"}, {"S"}}, {{"1", "4"}, {"2", "5"}, {"3", "6"}, {std::nullopt, "7"}});
  // COUNT(*) is asked for twice to see that both output columns receive the number.
  auto items = Items({"=COUNT(*)", "=COUNT(*)"});
  auto all = Group(Leaf("E"), nullptr, items);
  EXPECT_EQ(Run(*all), (std::vector<Row>{{"4", "4"}}));
  auto leaf = Leaf("E");
  leaf->AddFilter(Condition("S > 4"));
  auto filteredItems = Items({"=COUNT(*)", "=COUNT(*)"});
  auto filtered = Group(std::move(leaf), nullptr, filteredItems);
  // S > 4 removes only the row with S = 4. The row whose D is NULL still counts, which leaves 3.
  EXPECT_EQ(Run(*filtered), (std::vector<Row>{{"3", "3"}}));
}

TEST_F(GroupByTest, HavingAndDistinctApplyToTheGroups) {
  CreateTable("E", {{"D"}, {"S"}}, {{"1", "1"}, {"1", "2"}, {"2", "3"}, {"3", "4"}, {"3", "5"}, {std::nullopt, "6"}});
  const TVSXFields byD = FieldList({"D"});
  auto items = Items({"D", "=COUNT(*) AS N"});
  auto having = Group(Leaf("E"), &byD, items);
  // Added to the grouping, the condition works as HAVING and may use an aggregate. The groups NULL
  // and 2 have one row each and drop out.
  having->AddFilter(Condition("COUNT(*) > 1"));
  EXPECT_EQ(Run(*having), (std::vector<Row>{{"1", "2"}, {"3", "2"}}));
  auto counts = Items({"=COUNT(*) AS N"});
  auto distinct = Group(Leaf("E"), &byD, counts, true);
  // The four groups have the counts 1, 2, 1 and 2, and D is not selected, so DISTINCT leaves two
  // rows. They are sorted because their order is not part of the check.
  EXPECT_EQ(SortedRowTexts(Run(*distinct)), (std::vector<std::string>{"1|", "2|"}));
}

TEST_F(GroupByTest, GroupByAnAliasOfAComputedItemGroupsByItsValue) {
  CreateTable("E", {{"D"}, {"S"}}, {{"1", "10"}, {"4", "11"}, {"2", "20"}, {"7", "21"}, {"3", "22"}});
  const TVSXFields byBand = FieldList({"BAND"});
  auto items = Items({"=FLOOR(S / 10) AS BAND", "=SUM(D) AS TOTAL"});
  auto op = Group(Leaf("E"), &byBand, items);
  EXPECT_EQ(OutputNames(*op), (std::vector<std::string>{"BAND", "TOTAL"}));
  // S values 10 and 11 fall in band 1, with D adding up to 1 + 4 = 5. The values 20, 21 and 22
  // fall in band 2, with 2 + 7 + 3 = 12.
  EXPECT_EQ(Run(*op), (std::vector<Row>{{"1", "5"}, {"2", "12"}}));
  // A plain item's alias stands for its column.
  const TVSXFields byAlias = FieldList({"DEPT"});
  std::vector<TVSXSelectListItem> plain = Items({"D", "=COUNT(*)"});
  // Items sets an alias only on expressions, so a plain column's alias is set by hand.
  plain[0].Alias = "DEPT";
  auto aliased = Group(Leaf("E"), &byAlias, plain);
  EXPECT_EQ(Run(*aliased).size(), 5u);
}

TEST_F(GroupByTest, ComputedGroupColumnsUseTheGroupKey) {
  CreateTable("E", {{"D"}, {"S"}}, {{"1", "1"}, {"1", "2"}, {"2", "3"}});
  const TVSXFields byD = FieldList({"D"});
  auto items = Items({"=D * 100 + COUNT(*) AS X"});
  auto op = Group(Leaf("E"), &byD, items);
  // D stands outside the aggregate, which is allowed because it is the group key: 1 * 100 + 2 =
  // 102 and 2 * 100 + 1 = 201.
  EXPECT_EQ(Run(*op), (std::vector<Row>{{"102"}, {"201"}}));
}

TEST_F(GroupByTest, SelectListsAndGroupListsAreChecked) {
  CreateTable("E", {{"D"}, {"NAME", atString, 10}, {"S"}}, {});
  const TVSXFields byD = FieldList({"D"});
  // The list is taken by value because Group needs one it may change. The operator is dropped
  // without being executed, so the table can stay empty.
  auto select = [&](std::vector<TVSXSelectListItem> items, const TVSXFields* groupBy) {
    auto op = Group(Leaf("E"), groupBy, items);
  };
  const testutil::Raised notGrouped = testutil::RaisedBy([&] { select(Items({"NAME", "=COUNT(*)"}), &byD); });
  EXPECT_EQ(notGrouped.code, 10342);
  EXPECT_NE(notGrouped.message.find("Field is not included in GROUP BY list. Table name = '', Field name = 'NAME'"),
            std::string::npos)
      << notGrouped.message;
  // With no group list, a plain column beside an aggregate is refused with the same code.
  EXPECT_EQ(testutil::NativeErrorOf([&] { select(Items({"D", "=COUNT(*)"}), nullptr); }), 10342);
  // The star also stands for NAME and S, which are not grouped.
  EXPECT_EQ(testutil::NativeErrorOf([&] { select(Items({"*"}), &byD); }), 10342);
  const testutil::Raised missing = testutil::RaisedBy([&] { select(Items({"NOPE"}), &byD); });
  EXPECT_EQ(missing.code, 10341);
  // rfind with position 0 finds the text only at the very start, so this is a prefix test and the
  // rest of the message is left open.
  EXPECT_EQ(missing.message.rfind("Cannot find field NOPE in table ", 0), 0u) << missing.message;
  const testutil::Raised computed = testutil::RaisedBy([&] { select(Items({"=S + 1 AS X"}), &byD); });
  EXPECT_EQ(computed.code, 20269);
  EXPECT_EQ(computed.message.rfind("Expression (Name=\"X\", DisplayName=\"X\") cannot be used with GROUP BY.", 0), 0u)
      << computed.message;
  // S appears only inside SUM here, so the expression is accepted, unlike S + 1 above.
  EXPECT_EQ(testutil::NativeErrorOf([&] { select(Items({"=SUM(S) + 1"}), &byD); }), 0);
  const TVSXFields unknown = FieldList({"NOPE"});
  const testutil::Raised badGroup = testutil::RaisedBy([&] { select(Items({"=COUNT(*)"}), &unknown); });
  EXPECT_EQ(badGroup.code, 20245);
  EXPECT_EQ(badGroup.message.rfind(
                "Invalid field for 'GROUP BY.' Table name = '', FieldName = 'NOPE', i = 0, FieldExists = 0", 0),
            0u)
      << badGroup.message;
}

}  // namespace
}  // namespace vsx::exectest
