/*
 * Checks how search conditions on index keys are merged so that a scan gets the narrowest ones.
 * MergeOutcome is tested alone as a decision table: two condition kinds, a comparison result and
 * two field counts go in, and what remains comes out. MergeKeyConditions is then run on whole
 * arrays built with AddKey, with CompareNumbers as the key comparison, and KeyOf reads the
 * surviving keys back. Its result must be true before the merged array is looked at; false stands
 * for conditions that no row can meet.
 */
#include "engine/storage/table/key_condition_merge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/storage/table/scan_search_condition.h"

namespace vsx {
namespace {

using O = TVSXMergeOutcome;

// Keys here are one 64-bit number per key field.
std::int64_t KeyOf(const TVSXScanSearchCondition& condition, std::int32_t field) {
  // Field 0 is at byte 0 and field 1 at byte 8. The bytes are copied out because a byte record
  // need not be aligned for a 64-bit read.
  std::int64_t value = 0;
  std::memcpy(&value, condition.KeyRecord() + 8 * field, sizeof value);
  return value;
}

// Only the first count fields are compared, so the keys {5} and {5, 7} are equal for a count of 1.
// The sign is that of a against b: 3 against 5 gives -1.
int CompareNumbers(const TVSXScanSearchCondition& a, const TVSXScanSearchCondition& b, std::int32_t count) {
  for (std::int32_t f = 0; f < count; ++f) {
    const std::int64_t x = KeyOf(a, f);
    const std::int64_t y = KeyOf(b, f);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

void AddKey(TVSXScanSearchConditionArray& array, std::int32_t indexID, std::uint8_t kind,
            std::vector<std::int64_t> key, bool fromExpression = true) {
  TVSXScanSearchCondition condition;
  condition.IndexID = indexID;
  condition.Kind = kind;
  condition.KeyFieldCount = static_cast<std::int32_t>(key.size());
  condition.FromExpression = fromExpression;
  // The record is 8 bytes longer than the key: a one-field key gets 16 bytes, of which the first 8
  // are filled here.
  std::memcpy(condition.NewKey(static_cast<std::int32_t>(8 * key.size() + 8)), key.data(), 8 * key.size());
  array.AddCondition(condition);
}

// One cell of the table: the condition already accepted, the one added to it, and rc, the accepted
// key compared with the added one. For > 5 then > 9, rc is -1 and the added condition wins.
struct OutcomeCase {
  std::uint8_t accepted;
  std::uint8_t added;
  int rc;
  std::int32_t acceptedFields;
  std::int32_t addedFields;
  O outcome;
};

// Cells of the merge table, each a case where one narrower condition, no
// row, or both must remain.
TEST(MergeOutcomeTest, TheTableSaysWhichConditionRemains) {
  // The field counts decide when rc is 0, because equal shared fields do not make keys of
  // different length equal. < 5 then >= 5 leaves nothing, but < (5, 3) then >= 5 still admits (5,
  // 1), so both must stay. Likewise <= 4 then > (4, 2) admits (4, 3).
  const OutcomeCase cases[] = {
      {sckGreater, sckGreater, -1, 1, 1, O::New},         // > 5 then > 9: > 9
      {sckGreater, sckGreater, 1, 1, 1, O::Keep},         // > 9 then > 5: > 9
      {sckGreater, sckGreater, 0, 1, 2, O::Shorter},
      {sckEqual, sckGreater, -1, 1, 1, O::Empty},         // = 3 then > 5: nothing
      {sckEqual, sckGreater, 1, 1, 1, O::Keep},           // = 7 then > 5: = 7
      {sckEqual, sckEqual, 0, 1, 2, O::Longer},
      {sckEqual, sckEqual, 1, 1, 1, O::Empty},
      {sckEqual, sckLessOrEqual, 0, 1, 2, O::Both},
      {sckEqual, sckLessOrEqual, 0, 2, 1, O::Keep},
      {sckLess, sckGreater, 1, 1, 1, O::Both},            // < 9 then > 5: a range
      {sckLess, sckGreater, 0, 1, 1, O::Empty},           // < 5 then > 5
      {sckLess, sckGreaterOrEqual, 0, 1, 1, O::Empty},    // < 5 then >= 5
      {sckLess, sckGreaterOrEqual, 0, 2, 1, O::Both},
      {sckLess, sckLessOrEqual, 0, 1, 1, O::Keep},        // < 5 then <= 5
      {sckGreater, sckLessOrEqual, 0, 1, 1, O::Empty},
      {sckLessOrEqual, sckEqual, 0, 1, 1, O::New},
      {sckLessOrEqual, sckEqual, 0, 2, 1, O::Both},
      {sckLessOrEqual, sckGreater, 0, 1, 1, O::Empty},
      {sckLessOrEqual, sckGreater, 0, 1, 2, O::Both},
      {sckLessOrEqual, sckGreaterOrEqual, 0, 1, 1, O::LongerMadeEqual},  // <= 4 and >= 4: = 4
      {sckLessOrEqual, sckGreaterOrEqual, 0, 1, 2, O::Both},
      {sckGreaterOrEqual, sckLessOrEqual, 0, 2, 2, O::LongerMadeEqual},
      {sckGreaterOrEqual, sckGreater, 0, 1, 1, O::New},   // >= 5 then > 5: > 5
      {sckGreaterOrEqual, sckLess, 0, 1, 1, O::Empty},
      {sckGreaterOrEqual, sckGreaterOrEqual, 0, 1, 2, O::Longer},
  };
  for (const OutcomeCase& c : cases) {
    // The kinds are widened to int because a std::uint8_t would be printed as a character.
    SCOPED_TRACE(testing::Message() << int{c.accepted} << " then " << int{c.added} << ", rc " << c.rc << ", fields "
                                    << c.acceptedFields << "/" << c.addedFields);
    EXPECT_EQ(MergeOutcome(c.accepted, c.added, c.rc, c.acceptedFields, c.addedFields), c.outcome);
  }
}

TEST(MergeKeyConditionsTest, ARedundantBoundMergesIntoTheNarrowerOne) {
  TVSXScanSearchConditionArray source;
  AddKey(source, 1, sckGreater, {5});
  AddKey(source, 1, sckGreater, {9});
  TVSXScanSearchConditionArray merged;
  ASSERT_TRUE(MergeKeyConditions(source, merged, CompareNumbers));
  ASSERT_EQ(merged.Count(), 1);
  EXPECT_EQ(merged[0].Kind, sckGreater);
  EXPECT_EQ(KeyOf(merged[0], 0), 9);
}

TEST(MergeKeyConditionsTest, ContradictingConditionsLeaveNoRow) {
  TVSXScanSearchConditionArray source;
  AddKey(source, 1, sckEqual, {3});
  AddKey(source, 1, sckGreater, {5});
  TVSXScanSearchConditionArray merged;
  EXPECT_FALSE(MergeKeyConditions(source, merged, CompareNumbers));
}

TEST(MergeKeyConditionsTest, BoundsMeetingAtOneKeyBecomeEquality) {
  TVSXScanSearchConditionArray source;
  AddKey(source, 1, sckGreaterOrEqual, {4});
  AddKey(source, 1, sckLessOrEqual, {4});
  TVSXScanSearchConditionArray merged;
  ASSERT_TRUE(MergeKeyConditions(source, merged, CompareNumbers));
  ASSERT_EQ(merged.Count(), 1);
  EXPECT_EQ(merged[0].Kind, sckEqual);
  EXPECT_EQ(KeyOf(merged[0], 0), 4);
}

// Conditions come out grouped by index in the order the indexes first occur,
// expressions last; a repeated bound merges into the first, while of
// identical conditions the table leaves apart (prefixes) the last stays.
TEST(MergeKeyConditionsTest, ConditionsAreGroupedAndRepeatsDropped) {
  TVSXScanSearchConditionArray source;
  // The slots only supply distinct addresses to tell pointers apart. They hold plain ints, so
  // nothing may be read through the cast pointers.
  int slots[3] = {};
  auto* expression = reinterpret_cast<TVSXAbstractExpression*>(&slots[0]);
  source.AddExpression(expression);
  AddKey(source, 2, sckLess, {10});
  AddKey(source, 1, sckGreater, {1});
  AddKey(source, 2, sckGreater, {3});
  // Repeats the bound > 1 of index 1 and differs only in FromExpression, so that flag shows which
  // of the two survived.
  AddKey(source, 1, sckGreater, {1}, /*fromExpression=*/false);
  for (int n : {1, 2}) {
    TVSXScanSearchCondition prefix;
    prefix.IndexID = 2;
    prefix.Kind = sckEqual;
    prefix.KeyFieldCount = 1;
    prefix.PartialKey = true;
    // The two prefixes differ only in this node pointer: the first carries slot 1, the second slot
    // 2.
    prefix.Nodes.push_back(reinterpret_cast<TVSXExprNode*>(&slots[n]));
    const std::int64_t key = 7;
    std::memcpy(prefix.NewKey(16), &key, sizeof key);
    source.AddCondition(prefix);
  }
  TVSXScanSearchConditionArray merged;
  ASSERT_TRUE(MergeKeyConditions(source, merged, CompareNumbers)) << "a prefix is not ordered against < 10";
  // Seven entries went in. Index 2 keeps < 10, > 3 and one prefix, index 1 keeps one > 1, and the
  // expression, though added first, comes last.
  ASSERT_EQ(merged.Count(), 5);
  EXPECT_EQ(merged[0].IndexID, 2);
  EXPECT_EQ(merged[0].Kind, sckLess);
  EXPECT_EQ(merged[1].IndexID, 2);
  EXPECT_EQ(merged[1].Kind, sckGreater);
  EXPECT_TRUE(merged[2].PartialKey);
  ASSERT_EQ(merged[2].Nodes.size(), 1u);
  EXPECT_EQ(merged[2].Nodes[0], reinterpret_cast<TVSXExprNode*>(&slots[2])) << "the last of identical conditions";
  EXPECT_EQ(merged[3].IndexID, 1);
  EXPECT_TRUE(merged[3].FromExpression) << "the repeated bound merged into the first";
  EXPECT_EQ(merged[4].Expression, expression);
}

}  // namespace
}  // namespace vsx
