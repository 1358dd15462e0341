// Set operations of every kind, with and without ALL, over random small
// tables with NULLs and duplicates, against a plain model over the same
// rows; the column pairing rules and the operator's errors.
#include "engine/sql/exec/set_operation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/engine/sql/exec/operator_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::exectest {
namespace {

// Draws count rows of columns cells each, as text. With valueRange 3 a draw is 0 to 3: 0, 1 and 2
// become cells "0", "1" and "2", and 3 becomes NULL. The generator is taken by reference, so a
// second call goes on in the sequence and gives other rows than the first.
std::vector<Row> RandomRows(std::mt19937& random, int count, int valueRange, int columns) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    Row row;
    for (int c = 0; c < columns; ++c) {
      const int value = static_cast<int>(random() % static_cast<unsigned>(valueRange + 1));
      // One value in valueRange + 1 is NULL.
      row.push_back(value == valueRange ? Cell{} : Cell{std::to_string(value)});
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The plain model: rows are equal when every cell is (NULL equals NULL).
// INTERSECT keeps the left rows that some right row equals, EXCEPT those
// that none does; without ALL each distinct row once.
std::vector<std::string> ModelSetOperation(const std::vector<Row>& left, const std::vector<Row>& right,
                                           std::uint8_t kind, bool all) {
  std::vector<std::string> rows;
  // Counts play no part here: one equal right row answers for any number of equal left rows. Left
  // {2, 2} against right {2} keeps both under INTERSECT ALL and loses both under EXCEPT ALL.
  auto inRight = [&](const Row& row) { return std::find(right.begin(), right.end(), row) != right.end(); };
  for (const Row& row : left) {
    if (kind == skIntersect && !inRight(row)) continue;
    if (kind == skExcept && inRight(row)) continue;
    rows.push_back(RowText(row));
  }
  // The filters above pass every left row for a union, so only the right rows are still to be
  // added.
  if (kind == skUnion)
    for (const Row& row : right) rows.push_back(RowText(row));
  // std::unique drops only neighbours that are equal, so the sort must come first. It also means
  // the model says nothing about row order, and callers must sort the operator's rows before
  // comparing.
  std::sort(rows.begin(), rows.end());
  if (!all) rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

class SetOperationTest : public OperatorTest {
 protected:
  // A query block over a table: its columns, or the named ones.
  std::unique_ptr<TVSXAOBase> Block(const std::string& table, TVSXFields columns = {}) {
    auto leaf = Leaf(table);
    leaf->SetSelectList(columns, false);
    return leaf;
  }
  std::unique_ptr<TVSXAOUnion> Make(std::uint8_t kind, bool all, const std::string& left = "A",
                                    const std::string& right = "B") {
    // The operator takes a flag for distinct rows where the tests speak of ALL, hence the
    // negation. The false before it turns off pairing by name, so columns pair by position.
    return std::make_unique<TVSXAOUnion>(Block(left), Block(right), kind, nullptr, nullptr, false, !all, nullptr);
  }
  static std::vector<Row> Run(TVSXAOBase& op) {
    op.Execute(true, nullptr, nullptr);
    return Rows(op);
  }
};

TEST_F(SetOperationTest, EveryKindMatchesTheModelOverRowsWithNullsAndDuplicates) {
  // The fixed seed gives the same tables on every run, so a failure named by the trace below can
  // be repeated. Adding a size or range changes the rows of all cases after it.
  std::mt19937 random(30);
  const std::vector<std::pair<int, int>> sizes = {{0, 0}, {0, 6}, {6, 0}, {1, 1}, {12, 30}, {30, 12}, {40, 40}};
  for (int columns : {1, 2}) {
    for (const auto& [leftCount, rightCount] : sizes) {
      // Small ranges force duplicates and matches: with 1 a cell is "0" or NULL, so 40 rows of one
      // column hold at most two distinct rows. With 8 and two columns there are 81 possible rows,
      // so many find no partner.
      for (int valueRange : {1, 3, 8}) {
        const std::vector<Row> a = RandomRows(random, leftCount, valueRange, columns);
        const std::vector<Row> b = RandomRows(random, rightCount, valueRange, columns);
        std::vector<Column> shape = {{"K"}};
        if (columns == 2) shape.push_back({"V"});
        CreateTable("A", shape, a);
        CreateTable("B", shape, b);
        for (std::uint8_t kind : {skUnion, skIntersect, skExcept}) {
          for (bool all : {false, true}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " all " << all << " sizes " << leftCount
                                            << "x" << rightCount << " values " << valueRange << " columns "
                                            << columns);
            auto op = Make(kind, all);
            // Both sides are sorted by row text; the order in which the operator delivers its rows
            // is checked in the tests with known rows.
            EXPECT_EQ(SortedRowTexts(Run(*op)), ModelSetOperation(a, b, kind, all));
          }
        }
      }
    }
  }
}

TEST_F(SetOperationTest, TheSmallCasesGiveTheirKnownRows) {
  CreateTable("A", {{"K"}}, {{"1"}, {"2"}, {"2"}});
  CreateTable("B", {{"K"}}, {{"2"}, {"3"}});
  struct Case {
    std::uint8_t kind;
    bool all;
    std::vector<Row> rows;
  };
  // A holds 1, 2, 2 and B holds 2, 3. The single 2 in B keeps both of A's under INTERSECT ALL, and
  // removes both under EXCEPT ALL, which leaves 1.
  const std::vector<Case> cases = {
      {skUnion, false, {{"1"}, {"2"}, {"3"}}},
      // All left rows come first, in the left block's order.
      {skUnion, true, {{"1"}, {"2"}, {"2"}, {"2"}, {"3"}}},
      {skIntersect, false, {{"2"}}},
      {skIntersect, true, {{"2"}, {"2"}}},
      {skExcept, false, {{"1"}}},
      {skExcept, true, {{"1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.all);
    auto op = Make(c.kind, c.all);
    // Compared without sorting, so the order of the rows counts as well.
    EXPECT_EQ(Run(*op), c.rows);
  }
}

TEST_F(SetOperationTest, NullsMergeAsTheLeastValue) {
  // Regression: a merge that put NULL after every value lost the NULL rows
  // the sorted inputs deliver first.
  CreateTable("A", {{"K"}}, {{std::nullopt}, {"1"}, {std::nullopt}, {"5"}});
  CreateTable("B", {{"K"}}, {{"5"}, {std::nullopt}, {"0"}});
  auto intersect = Make(skIntersect, true);
  // SortedRowTexts orders by text, where "5|" comes before "NULL|"; this is not the order of the
  // merge, in which NULL is least. Both NULL rows of A stay, since B has a NULL.
  EXPECT_EQ(SortedRowTexts(Run(*intersect)), (std::vector<std::string>{"5|", "NULL|", "NULL|"}));
  auto except = Make(skExcept, false);
  EXPECT_EQ(Run(*except), (std::vector<Row>{{"1"}}));
  auto unionRows = Make(skUnion, false);
  EXPECT_EQ(SortedRowTexts(Run(*unionRows)), (std::vector<std::string>{"0|", "1|", "5|", "NULL|"}));
}

TEST_F(SetOperationTest, ColumnsTakeTheLeftNamesAndTypesAndTheLargerSize) {
  CreateTable("A", {{"ID"}, {"S", atString, 3}}, {{"1", "abc"}});
  CreateTable("B", {{"N", atFloat}, {"T", atString, 10}}, {{"2.5", "abcdefghij"}, {std::nullopt, std::nullopt}});
  auto op = Make(skUnion, true);
  EXPECT_EQ(OutputNames(*op), (std::vector<std::string>{"ID", "S"}));
  // B's first column is a float, but the left side decides the type.
  EXPECT_EQ(op->Link(0).DataType, atInteger);
  // The larger of 3 and 10, which lets B's ten-letter text through whole, as the last check shows.
  EXPECT_EQ(op->Link(1).Size, 10);
  const std::vector<Row> rows = Run(*op);
  // Stops here on a wrong count, since the checks below index the rows directly. Row 0 comes from
  // A, rows 1 and 2 from B.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (Row{"1", "abc"}));
  EXPECT_EQ(rows[2], (Row{std::nullopt, std::nullopt}));
  EXPECT_EQ(rows[1][1], Cell{"abcdefghij"});
}

TEST_F(SetOperationTest, CorrespondingPairsColumnsByName) {
  CreateTable("A", {{"X"}, {"Y"}, {"Z"}}, {{"1", "2", "3"}, {"4", "5", "6"}});
  CreateTable("B", {{"Y"}, {"X"}}, {{"2", "1"}, {"7", "7"}});
  // By name, B's row Y=2, X=1 reads as X=1, Y=2 and equals A's first row. Paired by position it
  // would be 2, 1 and match nothing. Z has no partner in B and drops out, and the output keeps A's
  // column order.
  TVSXAOUnion byName(Block("A"), Block("B"), skIntersect, nullptr, nullptr, true, true, nullptr);
  EXPECT_EQ(OutputNames(byName), (std::vector<std::string>{"X", "Y"}));
  EXPECT_EQ(Run(byName), (std::vector<Row>{{"1", "2"}}));
  // The listed "y" finds column Y whatever its case and comes out under the table's spelling,
  // while a name neither table has is passed over without an error. The Y values 2, 5 and 2, 7
  // then unite to 2, 5, 7.
  const TVSXFields list = FieldList({"y", "NOPE"});
  TVSXAOUnion byList(Block("A"), Block("B"), skUnion, nullptr, nullptr, true, true, &list);
  EXPECT_EQ(OutputNames(byList), (std::vector<std::string>{"Y"}));
  EXPECT_EQ(Run(byList), (std::vector<Row>{{"2"}, {"5"}, {"7"}}));
}

TEST_F(SetOperationTest, ColumnsThatCannotBeConvertedLeaveAUnionButStayInIntersectAll) {
  CreateTable("A", {{"K"}, {"D", atBytes, 4}}, {{"1", std::nullopt}, {"2", std::nullopt}});
  CreateTable("B", {{"K"}, {"D", atBytes, 4}}, {{"2", std::nullopt}});
  // With D gone from the output, rows are told apart by K alone: 1, 2 from A and 2 from B give 1
  // and 2.
  auto unionOp = Make(skUnion, false);
  EXPECT_EQ(OutputNames(*unionOp), (std::vector<std::string>{"K"}));
  EXPECT_EQ(Run(*unionOp), (std::vector<Row>{{"1"}, {"2"}}));
  auto intersect = Make(skIntersect, true);
  EXPECT_EQ(OutputNames(*intersect), (std::vector<std::string>{"K", "D"}));
  EXPECT_EQ(Run(*intersect), (std::vector<Row>{{"2", std::nullopt}}));
}

TEST_F(SetOperationTest, MemoColumnsAreCarriedNotCompared) {
  CreateTable("A", {{"K"}, {"M", atMemo}}, {{"2", std::nullopt}, {"1", std::nullopt}});
  CreateTable("B", {{"K"}, {"M", atMemo}}, {{"2", std::nullopt}});
  for (bool all : {false, true}) {
    auto intersect = Make(skIntersect, all);
    EXPECT_EQ(OutputNames(*intersect), (std::vector<std::string>{"K", "M"}));
    EXPECT_EQ(Run(*intersect), (std::vector<Row>{{"2", std::nullopt}}));
  }
}

TEST_F(SetOperationTest, TheResultReadsLikeATableAfterwards) {
  CreateTable("A", {{"K"}}, {{"3"}, {"1"}});
  CreateTable("B", {{"K"}}, {{"2"}});
  auto op = Make(skUnion, false);
  // The order is set before the operator runs. It is descending on K, so 3, 1 from A and 2 from B
  // come out as 3, 2, 1.
  op->SetOrderBy("K", "K", "");
  EXPECT_EQ(Run(*op), (std::vector<Row>{{"3"}, {"2"}, {"1"}}));
  EXPECT_TRUE(op->Materialized());
  EXPECT_EQ(op->GetRecordCount(), 3);
}

TEST_F(SetOperationTest, ErrorsCarryTheirCodes) {
  CreateTable("A", {{"X"}, {"Y"}}, {});
  CreateTable("B", {{"Y"}}, {});
  const TVSXFields onlyLeft = FieldList({"X"});
  const TVSXFields empty;
  // Only builds the operator and never executes it, so the errors below are raised by the
  // constructor.
  auto make = [&](std::uint8_t kind, bool corresponding, const TVSXFields* fields) {
    TVSXAOUnion op(Block("A"), Block("B"), kind, nullptr, nullptr, corresponding, true, fields);
  };
  // X is in A but not in B, so no listed column can be paired and the field list ends up empty.
  const testutil::Raised noColumn = testutil::RaisedBy([&] { make(skUnion, true, &onlyLeft); });
  EXPECT_EQ(noColumn.code, 10339);
  // Searching backwards from position 0 can match only at the start, so this checks how the
  // message begins and leaves its tail open.
  EXPECT_EQ(noColumn.message.rfind("Empty field list, item count = 0", 0), 0u) << noColumn.message;
  // A list that is given but empty is an error of its own, unlike the null pointer other tests
  // pass to pair all common names.
  EXPECT_EQ(testutil::NativeErrorOf([&] { make(skUnion, true, &empty); }), 10337);
  const testutil::Raised badKind = testutil::RaisedBy([&] { make(7, false, nullptr); });
  EXPECT_EQ(badKind.code, 10336);
  EXPECT_EQ(badKind.message.rfind("Invalid union type = 7", 0), 0u) << badKind.message;
  // Here A has two columns and B one, and still building the EXCEPT is expected to raise nothing.
  EXPECT_EQ(testutil::NativeErrorOf([&] { make(skExcept, false, nullptr); }), 0);
}

}  // namespace
}  // namespace vsx::exectest
