// Joins of every kind over random small tables with NULL and duplicate keys,
// against nested loops over the same rows; column names and order, the
// nested loop under an ON condition, and the join's errors.
#include "engine/sql/exec/join.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/engine/sql/exec/operator_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::exectest {
namespace {

// Builds a key list in which each column carries its table name. In a join, the entry at position
// i of the left list is paired with the entry at position i of the right list.
TVSXFields Keys(std::initializer_list<std::pair<const char*, const char*>> names) {
  TVSXFields fields;
  for (const auto& [table, field] : names) {
    TVSXSelectListItem item;
    item.TableName = table;
    item.FieldName = field;
    fields.push_back(std::move(item));
  }
  return fields;
}

// The second cell is the row's index, so rows with equal keys still differ. A pair that is missing
// or produced twice therefore shows up in the comparison.
std::vector<Row> RandomRows(std::mt19937& random, int count, int keyRange) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const int key = static_cast<int>(random() % static_cast<unsigned>(keyRange + 1));
    // One key value in keyRange + 1 is NULL.
    rows.push_back({key == keyRange ? Cell{} : Cell{std::to_string(key)}, Cell{std::to_string(i)}});
  }
  return rows;
}

// Nested loops: pairs with equal non-NULL keys, then the unmatched rows of
// the kept sides with NULLs for the other side.
std::vector<std::string> ModelJoin(const std::vector<Row>& left, const std::vector<Row>& right, std::uint8_t kind) {
  std::vector<std::string> rows;
  const Row noLeft(2), noRight(2);
  std::vector<bool> rightMatched(right.size());
  for (const Row& l : left) {
    bool matched = false;
    for (std::size_t r = 0; r < right.size(); ++r) {
      // A NULL key pairs with nothing, not even another NULL. A cross join ignores the keys and
      // pairs everything.
      const bool pair = kind == jkCross || (l[0] && right[r][0] && *l[0] == *right[r][0]);
      if (!pair) continue;
      matched = true;
      rightMatched[r] = true;
      rows.push_back(RowText(l) + RowText(right[r]));
    }
    // An unmatched left row survives only in a left or full join; the other kinds drop it.
    if (!matched && (kind == jkLeft || kind == jkFull)) rows.push_back(RowText(l) + RowText(noRight));
  }
  // This has to wait until the outer loop is done, since a right row is known to be unmatched only
  // after every left row has been tried.
  if (kind == jkRight || kind == jkFull)
    for (std::size_t r = 0; r < right.size(); ++r)
      if (!rightMatched[r]) rows.push_back(RowText(noLeft) + RowText(right[r]));
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Gives the joined rows the same text form and order as ModelJoin, so the join may return them in
// any order. Each row needs at least the two cells of the left table.
std::vector<std::string> Sorted(const std::vector<Row>& rows) {
  std::vector<std::string> texts;
  for (const Row& row : rows) {
    Row left(row.begin(), row.begin() + 2), right(row.begin() + 2, row.end());
    texts.push_back(RowText(left) + RowText(right));
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

class JoinTest : public OperatorTest {
 protected:
  std::unique_ptr<TVSXAOJoin> KeyJoin(std::uint8_t kind) {
    const TVSXFields left = Keys({{"A", "K"}});
    const TVSXFields right = Keys({{"B", "K"}});
    // A cross join gets null instead of key lists; the other kinds join on A.K = B.K.
    return std::make_unique<TVSXAOJoin>(Leaf("A"), Leaf("B"), kind, false, kind == jkCross ? nullptr : &left,
                                        kind == jkCross ? nullptr : &right, nullptr);
  }
  std::vector<Row> Run(TVSXAOBase& op) {
    // The empty select list keeps all columns of both inputs, as the output names checked below
    // show. It is set before Execute, and the rows are read after it.
    op.SetSelectList({}, false);
    op.Execute(true, nullptr, nullptr);
    return Rows(op);
  }
};

TEST_F(JoinTest, EveryKindMatchesNestedLoopsOverRandomTables) {
  std::mt19937 random(29);
  // Covers an empty input on either side or both, and the sizes 7 and 30 both ways round, so that
  // each side is once the smaller one.
  const std::vector<std::pair<int, int>> sizes = {{0, 0}, {0, 5}, {5, 0}, {1, 1}, {7, 30}, {30, 7}, {40, 40}};
  for (const auto& [leftCount, rightCount] : sizes) {
    // With keyRange 1 a key is "0" or NULL, so the matching rows all share one key; with 10 many
    // keys find few partners or none.
    for (int keyRange : {1, 3, 10}) {
      const std::vector<Row> a = RandomRows(random, leftCount, keyRange);
      const std::vector<Row> b = RandomRows(random, rightCount, keyRange);
      CreateTable("A", {{"K"}, {"V"}}, a);
      CreateTable("B", {{"K"}, {"W"}}, b);
      for (std::uint8_t kind : {jkCross, jkInner, jkLeft, jkRight, jkFull}) {
        SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " sizes " << leftCount << "x" << rightCount
                                        << " keys " << keyRange);
        auto join = KeyJoin(kind);
        EXPECT_EQ(Sorted(Run(*join)), ModelJoin(a, b, kind));
        // The second K is renamed to K_1, for every kind and also when no rows come out.
        EXPECT_EQ(OutputNames(*join), (std::vector<std::string>{"K", "V", "K_1", "W"}));
      }
    }
  }
}

TEST_F(JoinTest, OutputColumnsKeepTheWrittenOrderWhenTheSmallerInputDrives) {
  CreateTable("A", {{"K"}, {"V"}}, {{"1", "10"}, {"2", "20"}, {"3", "30"}, {"4", "40"}});
  CreateTable("B", {{"K"}, {"W"}}, {{"2", "200"}});
  // B has one row against four in A. The full join also returns A's unmatched rows, so the test
  // looks for one row instead of comparing the whole result.
  for (std::uint8_t kind : {jkInner, jkFull}) {
    auto join = KeyJoin(kind);
    const std::vector<Row> rows = Run(*join);
    ASSERT_FALSE(rows.empty());
    // A's cells must come first. With the inputs exchanged the row would read 2, 200, 2, 20.
    const auto found = std::find(rows.begin(), rows.end(), Row{"2", "20", "2", "200"});
    EXPECT_NE(found, rows.end()) << int(kind);
  }
}

TEST_F(JoinTest, AnOnConditionWithoutKeysIsTestedForEveryPair) {
  std::mt19937 random(7);
  const std::vector<Row> a = RandomRows(random, 12, 5);
  const std::vector<Row> b = RandomRows(random, 9, 5);
  CreateTable("A", {{"K"}, {"V"}}, a);
  CreateTable("B", {{"K"}, {"W"}}, b);
  for (std::uint8_t kind : {jkLeft, jkRight, jkFull}) {
    SCOPED_TRACE(int(kind));
    const TVSXFields none;
    // Both key lists are empty, so the condition alone decides which rows pair.
    TVSXAOJoin join(Leaf("A"), Leaf("B"), kind, false, &none, &none, Condition("A.K < B.K"));
    std::vector<std::string> expected;
    std::vector<bool> rightMatched(b.size());
    for (const Row& l : a) {
      bool matched = false;
      for (std::size_t r = 0; r < b.size(); ++r) {
        // Skips the pairs for which A.K < B.K is not true: equal keys, a larger left key, or a
        // NULL on either side.
        if (!l[0] || !b[r][0] || std::stoi(*l[0]) >= std::stoi(*b[r][0])) continue;
        matched = rightMatched[r] = true;
        expected.push_back(RowText(l) + RowText(b[r]));
      }
      // Only left, right and full joins run here, so "not right" means the two kinds that keep
      // unmatched left rows. The test for "not left" further down works the same way.
      if (!matched && kind != jkRight) expected.push_back(RowText(l) + RowText(Row(2)));
    }
    if (kind != jkLeft)
      for (std::size_t r = 0; r < b.size(); ++r)
        if (!rightMatched[r]) expected.push_back(RowText(Row(2)) + RowText(b[r]));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Sorted(Run(join)), expected);
  }
}

TEST_F(JoinTest, AnInnerJoinWithoutConditionIsACrossJoin) {
  CreateTable("A", {{"K"}, {"V"}}, {{"1", "1"}, {"2", "2"}});
  CreateTable("B", {{"K"}, {"W"}}, {{"5", "5"}, {std::nullopt, "6"}, {"7", "7"}});
  const TVSXFields none;
  TVSXAOJoin join(Leaf("A"), Leaf("B"), jkInner, false, &none, &none, nullptr);
  // The join is asked for as inner but reports itself as cross, since it has neither keys nor a
  // condition.
  EXPECT_EQ(join.Kind(), jkCross);
  // 2 x 3 = 6 rows; the row of B with a NULL key is paired like the others.
  EXPECT_EQ(Run(join).size(), 6u);
}

TEST_F(JoinTest, ANaturalJoinPairsTheEquallyNamedColumns) {
  CreateTable("A", {{"K"}, {"V"}}, {{"1", "10"}, {"2", "20"}, {std::nullopt, "30"}});
  CreateTable("B", {{"K"}, {"W"}}, {{"2", "200"}, {"2", "201"}, {std::nullopt, "300"}});
  // The fourth argument asks for the natural join, and K is the only name the tables share. Both K
  // columns stay in the output, and the two NULL keys do not pair.
  TVSXAOJoin join(Leaf("A"), Leaf("B"), jkInner, true, nullptr, nullptr, nullptr);
  EXPECT_EQ(Sorted(Run(join)), (std::vector<std::string>{"2|20|2|200|", "2|20|2|201|"}));
}

TEST_F(JoinTest, KeysOnSeveralColumnsAndTextKeys) {
  CreateTable("A", {{"K"}, {"S", atString, 20}}, {{"1", "b"}, {"1", "a"}, {"2", "a"}, {"1", std::nullopt}});
  CreateTable("B", {{"K"}, {"S", atString, 20}}, {{"1", "a"}, {"1", "B"}, {"1", "b"}, {"2", "a"}, {"1", std::nullopt}});
  const TVSXFields left = Keys({{"A", "K"}, {"A", "S"}});
  const TVSXFields right = Keys({{"B", "K"}, {"B", "S"}});
  TVSXAOJoin join(Leaf("A"), Leaf("B"), jkLeft, false, &left, &right, nullptr);
  // Both key columns must match. "b" does not pair with "B", so case counts, and a NULL in S alone
  // leaves the last row of A without a partner.
  EXPECT_EQ(Sorted(Run(join)),
            (std::vector<std::string>{"1|NULL|NULL|NULL|", "1|a|1|a|", "1|b|1|b|", "2|a|2|a|"}));
}

TEST_F(JoinTest, ThreeInputsKeepTheirColumnsInOrderWithUniqueNames) {
  CreateTable("A", {{"ID"}, {"NAME", atString, 10}}, {{"1", "x"}});
  CreateTable("B", {{"ID"}, {"NOTE", atString, 10}}, {{"1", "y"}});
  CreateTable("C", {{"ID"}}, {{"1"}});
  const TVSXFields ab1 = Keys({{"A", "ID"}});
  const TVSXFields ab2 = Keys({{"B", "ID"}});
  auto inner = std::make_unique<TVSXAOJoin>(Leaf("A"), Leaf("B"), jkLeft, false, &ab1, &ab2, nullptr);
  // The outer join's left input is itself a join, yet its key still names table A, so the column
  // must be found through the inner join.
  const TVSXFields c1 = Keys({{"A", "ID"}});
  const TVSXFields c2 = Keys({{"C", "ID"}});
  TVSXAOJoin outer(std::move(inner), Leaf("C"), jkInner, false, &c1, &c2, nullptr);
  EXPECT_EQ(Run(outer), (std::vector<Row>{{"1", "x", "1", "y", "1"}}));
  // The third ID comes out as ID_12, not ID_2.
  EXPECT_EQ(OutputNames(outer), (std::vector<std::string>{"ID", "NAME", "ID_1", "NOTE", "ID_12"}));
}

TEST_F(JoinTest, ErrorsNameTheFaultyList) {
  CreateTable("A", {{"K"}, {"V"}}, {});
  CreateTable("B", {{"K"}, {"W"}}, {});
  const TVSXFields good = Keys({{"A", "K"}});
  const TVSXFields missing = Keys({{"B", "NOPE"}});
  const TVSXFields sameSide = Keys({{"A", "V"}});
  const TVSXFields two = Keys({{"A", "K"}, {"A", "V"}});
  // The join is only constructed, so each of these errors has to come from the constructor.
  auto make = [&](const TVSXFields& l, const TVSXFields& r) {
    TVSXAOJoin join(Leaf("A"), Leaf("B"), jkInner, false, &l, &r, nullptr);
  };
  const std::string message = testutil::MessageOf([&] { make(good, missing); });
  EXPECT_EQ(testutil::NativeErrorOf([&] { make(good, missing); }), 10332);
  // The i in the message is the position in the key list, counted from 0.
  EXPECT_NE(message.find("FieldName = 'NOPE', i = 0, FieldExists = 0"), std::string::npos) << message;
  // An unknown column has its own code for each list: 10331 for the left and 10332 for the right.
  EXPECT_EQ(testutil::NativeErrorOf([&] { make(missing, good); }), 10331);
  // A.V does exist, but not in the right input, so it gets a different code from an unknown
  // column.
  EXPECT_EQ(testutil::NativeErrorOf([&] { make(good, sameSide); }), 10334);
  // Two left keys against one right key cannot be paired off.
  EXPECT_EQ(testutil::NativeErrorOf([&] { make(two, good); }), 10330);
}

}  // namespace
}  // namespace vsx::exectest
