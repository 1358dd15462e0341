#include "engine/storage/table/scan_search_condition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/storage/table/index_defs.h"
#include "tests/engine/storage/table/fake_sql_seam.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using fakes::FakeExpression;
using testutil::RaisedBy;

TVSXIndexDef& AddIndex(TVSXIndexDefs& defs, std::int32_t id, std::int32_t columns) {
  TVSXIndexDef& index = defs.AddCreated();
  index.SetName("IX" + std::to_string(id));
  index.SetObjectID(id);
  index.SetColumnCount(columns);
  return index;
}

// count conditions marked as built from an expression.
void AddFromExpression(TVSXScanSearchConditionArray& array, int count) {
  for (int i = 0; i < count; ++i) {
    TVSXScanSearchCondition& c = array.AddExpression(nullptr);
    c.IndexID = i;
    c.FromExpression = true;
  }
}

TEST(ScanSearchConditionTest, AssignCopiesTheKeyIntoItsOwnBlock) {
  std::byte key[6] = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}, std::byte{5}, std::byte{6}};
  TVSXScanSearchCondition source;
  source.BorrowKey(key, 6);
  source.Kind = sckGreaterOrEqual;
  source.KeyFieldCount = 2;
  source.IndexID = 9;
  source.PartialKey = true;
  int slot = 0;
  FakeExpression owner;
  source.Owners.push_back(&owner);
  source.Nodes.push_back(fakes::Node(slot));

  TVSXScanSearchCondition copy;
  copy.NewKey(3);
  copy.Assign(source);
  EXPECT_FALSE(copy.BorrowedKey());
  ASSERT_EQ(copy.KeyRecordSize(), 6);
  EXPECT_NE(copy.KeyRecord(), key);
  EXPECT_EQ(std::memcmp(copy.KeyRecord(), key, 6), 0);
  EXPECT_EQ(copy.Kind, sckGreaterOrEqual);
  EXPECT_EQ(copy.KeyFieldCount, 2);
  EXPECT_EQ(copy.IndexID, 9);
  EXPECT_TRUE(copy.PartialKey);
  EXPECT_EQ(copy.Owners, source.Owners);
  EXPECT_EQ(copy.Nodes, source.Nodes);
  copy.FreeKey();
  EXPECT_EQ(copy.KeyRecord(), nullptr);
  EXPECT_EQ(key[0], std::byte{1});  // the borrowed key is left alone
}

TEST(ScanSearchConditionArrayTest, DeleteAndAddConditionCheckTheirArguments) {
  TVSXScanSearchConditionArray array;
  AddFromExpression(array, 2);
  const auto raised = RaisedBy([&] { array.Delete(-1); });
  EXPECT_EQ(raised.code, 10413);
  EXPECT_EQ(raised.message, "Invalid item number - ItemNo = -1, ItemCount = 2 - Native error: 10413");
  EXPECT_EQ(RaisedBy([&] { array.Delete(2); }).code, 10413);

  TVSXScanSearchCondition empty;
  const auto invalid = RaisedBy([&] { array.AddCondition(empty); });
  EXPECT_EQ(invalid.code, 10388);
  EXPECT_EQ(invalid.message, "Invalid scan condition - indexID = -1, count = 2 - Native error: 10388");
  TVSXScanSearchCondition keyed;
  keyed.IndexID = 4;
  std::memset(keyed.NewKey(5), 7, 5);
  TVSXScanSearchCondition& added = array.AddCondition(keyed);
  EXPECT_EQ(array.Count(), 3);
  EXPECT_NE(added.KeyRecord(), keyed.KeyRecord());
  FakeExpression expression;
  EXPECT_EQ(array.AddExpression(&expression).IndexID, -1);
}

TEST(ScanSearchConditionArrayTest, RemoveOtherConditionsKeepsTheChosenAndTheLast) {
  struct Case {
    const char* what;
    int items;
    std::int32_t index1, index2;
    std::vector<std::int32_t> keptIDs;
    std::int32_t index1After, index2After;
  };
  const std::vector<Case> cases{
      {"chosen 2 and 2 of three", 3, 2, 2, {2}, 0, 0},
      {"chosen 1 and 3 of five", 5, 1, 3, {1, 3, 4}, 0, 1},
      {"nothing chosen keeps the last", 4, -1, 300, {3}, -1, 297},
      {"a position above 255 never matches", 3, 256, 0, {0, 2}, 255, 0},
  };
  for (const Case& c : cases) {
    TVSXScanSearchConditionArray array;
    AddFromExpression(array, c.items);
    std::int32_t index1 = c.index1;
    std::int32_t index2 = c.index2;
    array.RemoveOtherConditions(index1, index2);
    std::vector<std::int32_t> kept;
    for (std::int32_t i = 0; i < array.Count(); ++i) kept.push_back(array[i].IndexID);
    EXPECT_EQ(kept, c.keptIDs) << c.what;
    EXPECT_EQ(index1, c.index1After) << c.what;
    EXPECT_EQ(index2, c.index2After) << c.what;
  }
  TVSXScanSearchConditionArray mixed;
  AddFromExpression(mixed, 2);
  mixed[0].FromExpression = false;  // not derived: stays
  std::int32_t none1 = -1, none2 = -1;
  mixed.RemoveOtherConditions(none1, none2);
  EXPECT_EQ(mixed.Count(), 2);
}

TEST(ScanSearchConditionArrayTest, CollectConditionsAsksEachExpressionOnceAndExtendsWideIndexes) {
  TVSXIndexDefs indexes;
  AddIndex(indexes, 1, 3);
  AddIndex(indexes, 2, 1);
  FakeExpression first;
  first.Offers = {{1, sckEqual}, {2, sckLess}};
  first.ExtendsAfter = {1};
  FakeExpression second;
  second.ExtendsAfter = {2, 7};
  TVSXScanSearchConditionArray array;
  array.AddExpression(&first);
  array.AddExpression(&second);
  array.CollectConditions(indexes, 0);
  ASSERT_EQ(array.Count(), 4);
  EXPECT_EQ(first.CollectCalls, 1);
  EXPECT_EQ(second.CollectCalls, 1);
  // Index 1: pass 1 first extends to 2, pass 2 second to 3, pass 3 ends.
  EXPECT_EQ(array[2].IndexID, 1);
  EXPECT_EQ(array[2].KeyFieldCount, 3);
  // Index 2 has one column: never extended.
  EXPECT_EQ(array[3].KeyFieldCount, 1);
  EXPECT_EQ(first.ApplyCalls + second.ApplyCalls, 1 + 2 + 2);
}

TEST(ScanSearchConditionArrayTest, ExtendingStopsAfterOnePassPerColumn) {
  TVSXIndexDefs indexes;
  TVSXIndexDef& index = AddIndex(indexes, 1, 2);
  // An expression that always claims success must not loop for ever.
  struct Liar : FakeExpression {
    bool ApplyIndexToScanCondition(TVSXScanSearchCondition&, const TVSXIndexDef&) override {
      ++ApplyCalls;
      return true;
    }
  } liar;
  TVSXScanSearchConditionArray array;
  array.AddExpression(nullptr).IndexID = 1;
  TVSXAbstractExpression* expressions[] = {&liar};
  array.ExtendCondition(0, index, expressions);
  EXPECT_EQ(liar.ApplyCalls, 2);
}

TEST(ScanSearchConditionArrayTest, ChosenConditionsLendTheirNodesOnce) {
  FakeExpression owner;
  TVSXScanSearchConditionArray array;
  array.AddExpression(&owner);
  owner.Offers = {{1, sckEqual}, {2, sckEqual}};
  owner.CollectScanConditions(TVSXIndexDefs(), array, 0);
  array.RemoveUsedConditionNodes(1, 1);
  EXPECT_EQ(owner.Removed, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 1}}));
  array.RestoreConditionNodes(1, 1);
  EXPECT_EQ(owner.Appended, array[1].Nodes);
  owner.Appended.clear();
  array.RestoreConditionNodes(1, 2);
  EXPECT_EQ(owner.Appended, (std::vector<TVSXExprNode*>{array[1].Nodes[0], array[2].Nodes[0]}));
  owner.Appended.clear();
  array.RestoreConditionNodes(7, 300);
  EXPECT_TRUE(owner.Appended.empty());
}

// The two bounds of one BETWEEN hold the same node; it leaves for a scan (and
// comes back once) only when both bounds are the chosen pair, as one bound
// alone would let rows past the other through untested.
TEST(ScanSearchConditionArrayTest, NodesThatNeedAPairLeaveOnlyWithTheirPair) {
  FakeExpression owner;
  int slots[3] = {};
  auto node = [&](int n) { return reinterpret_cast<TVSXExprNode*>(&slots[n]); };
  TVSXScanSearchConditionArray array;
  // 0 and 1: the bounds of one term; 2: a comparison; 3: a bound whose pair
  // was merged away.
  const struct {
    int node;
    bool needsPair;
  } conditions[] = {{0, true}, {0, true}, {1, false}, {2, true}};
  for (const auto& c : conditions) {
    TVSXScanSearchCondition& condition = array.AddEmpty();
    condition.IndexID = 1;
    condition.FromExpression = true;
    condition.NodesNeedPair = c.needsPair;
    condition.Owners = {&owner};
    condition.Nodes = {node(c.node)};
  }
  struct Case {
    std::int32_t index1, index2;
    bool firstLeaves, secondLeaves;
    std::vector<TVSXExprNode*> restored;
  };
  const Case cases[] = {
      {0, 1, true, true, {node(0)}},  {1, 0, true, true, {node(0)}}, {0, 0, false, false, {}},
      {0, 2, false, true, {node(1)}}, {3, 2, false, true, {node(1)}}, {2, 3, true, false, {node(1)}},
      {3, 0, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index1 << ", " << c.index2);
    EXPECT_EQ(array.NodesLeave(c.index1, c.index1, c.index2), c.firstLeaves);
    EXPECT_EQ(array.NodesLeave(c.index2, c.index1, c.index2), c.secondLeaves);
    owner.Appended.clear();
    array.RestoreConditionNodes(c.index1, c.index2);
    EXPECT_EQ(owner.Appended, c.restored);
  }
  EXPECT_FALSE(array.NodesLeave(1, 0, 0)) << "a position that is not chosen";
}

}  // namespace
}  // namespace vsx
