// The FROM list's join order: related tables join on keys before an
// unrelated one is crossed in, smaller tables first; the result keeps the
// written column order and names, and the rows of joining in written order.
#include "engine/sql/exec/join_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sql/exec/join.h"
#include "tests/engine/sql/exec/operator_fixture.h"

namespace vsx::exectest {
namespace {

class JoinOrderTest : public OperatorTest {
 protected:
  void SetUp() override {
    OperatorTest::SetUp();
    const std::vector<Column> columns{{"ID", atInteger, 0}, {"K", atInteger, 0}};
    auto rows = [](int count) {
      std::vector<Row> made;
      for (int i = 1; i <= count; ++i) made.push_back({Cell{std::to_string(i)}, Cell{std::to_string(i % 3)}});
      return made;
    };
    CreateTable("A", columns, rows(5));
    CreateTable("B", columns, rows(2));
    CreateTable("C", columns, rows(8));
    CreateTable("D", columns, rows(3));
  }

  std::vector<std::unique_ptr<TVSXAOBase>> Items(std::initializer_list<const char*> tables) {
    std::vector<std::unique_ptr<TVSXAOBase>> items;
    for (const char* table : tables) items.push_back(Leaf(table));
    return items;
  }
};

TEST_F(JoinOrderTest, RelatedTablesGoFirstSmallestFirstAndTheUnrelatedLast) {
  const auto items = Items({"A", "B", "C", "D"});
  auto where = Condition("A.K = C.K AND C.ID = D.ID AND B.ID > 1");
  // D (3 rows) is the smallest related table, C the one related to it, A
  // the one related to them; B only meets the others in a cross join.
  EXPECT_EQ(ChooseJoinOrder(items, where.get()), (std::vector<std::size_t>{3, 2, 0, 1}));
  // Nothing to go by: the written order.
  EXPECT_EQ(ChooseJoinOrder(items, nullptr), (std::vector<std::size_t>{0, 1, 2, 3}));
  auto noPairs = Condition("A.K > C.K");
  EXPECT_EQ(ChooseJoinOrder(items, noPairs.get()), (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST_F(JoinOrderTest, TheJoinKeepsTheWrittenColumnsNamesAndRows) {
  auto where = Condition("A.K = C.K AND C.ID = D.ID");
  std::unique_ptr<TVSXAOBase> planned = JoinFromList(Items({"A", "B", "C", "D"}), where.get());
  // Every equality term became a key pair; B is crossed in, last.
  auto* top = dynamic_cast<TVSXAOJoin*>(planned.get());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->Kind(), jkCross);
  for (TVSXAOBase* op = planned->Left(); auto* join = dynamic_cast<TVSXAOJoin*>(op); op = op->Left())
    EXPECT_TRUE(join->HasKeys());
  EXPECT_TRUE(where->IsEmpty());
  planned->SetSelectList({}, false);
  EXPECT_EQ(OutputNames(*planned),
            (std::vector<std::string>{"ID", "K", "ID_1", "K_1", "ID_12", "K_12", "ID_123", "K_123"}));
  planned->Execute(true, nullptr, nullptr);

  // The same rows as the written order with the terms as a filter.
  auto filter = Condition("A.K = C.K AND C.ID = D.ID");
  std::unique_ptr<TVSXAOBase> written = JoinFromList(Items({"A", "B", "C", "D"}), nullptr);
  filter->MoveConditionsToOperator(written.get(), nullptr, nullptr, false, false);
  written->SetSelectList({}, false);
  EXPECT_EQ(OutputNames(*written), OutputNames(*planned));
  written->Execute(true, nullptr, nullptr);
  const std::vector<std::string> rows = SortedRowTexts(Rows(*planned));
  // D's rows meet C's first three, whose keys 1, 2, 0 find 2, 2 and 1 rows
  // of A; each pair meets both rows of B.
  EXPECT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows, SortedRowTexts(Rows(*written)));

  // A column asked for by its written name is that table's.
  auto terms = Condition("A.K = C.K AND C.ID = D.ID");
  std::unique_ptr<TVSXAOBase> again = JoinFromList(Items({"A", "B", "C", "D"}), terms.get());
  TVSXIntegerArray found(0, 4, 64);
  ASSERT_EQ(again->FindFields("ID_12", "", false, &found, true, false), 1);
  TVSXIntegerArray inC(0, 4, 64);
  ASSERT_EQ(again->FindFields("ID", "C", false, &inC, true, false), 1);
  EXPECT_EQ(found[0], inC[0]);
}

}  // namespace
}  // namespace vsx::exectest
