/*
 * Tests of a path through a B-tree, kept as a stack of levels that hold a page number, an entry
 * number and an entry count. PathOf builds paths root first, and the tests move along them,
 * compare them, and turn them into fractions or 64-bit position numbers and back. Misuse is
 * checked through RaisedBy, which catches the engine error so that its code can be compared.
 */
#include "engine/storage/btree/key_path.h"

#include <gtest/gtest.h>

#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::RaisedBy;

TVSXKeyPath PathOf(std::initializer_list<TVSXKeyPathLevel> levels) {
  TVSXKeyPath path;
  for (const TVSXKeyPathLevel& level : levels) path.Push(level.PageNo, level.EntryNo, level.EntryCount);
  return path;
}

TEST(KeyPathTest, PushPopAndClimbingMoveTheLevels) {
  TVSXKeyPath path;
  path.Push(7, 1, 3);
  path.Push(9, 0, 4);
  EXPECT_EQ(path.LevelCount(), 2);
  EXPECT_EQ(path.CurrentLevel(), 2);
  // The current level starts at 2, one past the deepest level (index 1), so the first climb lands
  // on page 9 and the second on page 7.
  path.LevelUp();
  EXPECT_EQ(path.CurrentPageNo(), 9);
  path.LevelUp();
  EXPECT_EQ(path.CurrentPageNo(), 7);
  EXPECT_EQ(path.LevelCount(), 2);  // climbing keeps the levels
  path.LevelDown();
  path.LevelDown();
  EXPECT_TRUE(path.ContainsPage(9));
  path.Pop();
  EXPECT_FALSE(path.ContainsPage(9));
  EXPECT_TRUE(path.ContainsPage(7));
  TVSXKeyPath copy = path;
  EXPECT_EQ(copy.ComparePath(path), 0);
  EXPECT_EQ(copy.Level(0), (TVSXKeyPathLevel{7, 1, 3}));
  path.Clear();
  EXPECT_EQ(path.LevelCount(), 0);
  EXPECT_FALSE(path.ContainsPage(7));
}

TEST(KeyPathTest, ThirtyTwoLevelsAtMost) {
  TVSXKeyPath path;
  for (int i = 0; i < TVSXKeyPath::kMaxLevels; ++i) path.Push(i, 0, 1);
  EXPECT_EQ(RaisedBy([&] { path.Push(99, 0, 1); }).code, 20300);
  EXPECT_EQ(path.LevelCount(), TVSXKeyPath::kMaxLevels);
}

TEST(KeyPathTest, ComparePathOrdersByTheFirstDifferentEntry) {
  const TVSXKeyPath a = PathOf({{1, 0, 3}, {4, 2, 5}});
  const TVSXKeyPath b = PathOf({{1, 0, 3}, {4, 3, 5}});
  const TVSXKeyPath c = PathOf({{1, 1, 3}, {6, 0, 5}});
  EXPECT_EQ(a.ComparePath(b), -1);
  EXPECT_EQ(b.ComparePath(a), 1);
  EXPECT_EQ(a.ComparePath(a), 0);
  EXPECT_EQ(a.ComparePath(c), -1);  // decided at the root; the pages below differ
  // Unequal depths raise 20051. Differing root pages raise 20052, though pages 4 and 6 were
  // accepted against c, because entries 0 and 1 had already decided above them.
  EXPECT_EQ(RaisedBy([&] { (void)a.ComparePath(PathOf({{1, 0, 3}})); }).code, 20051);
  EXPECT_EQ(RaisedBy([&] { (void)a.ComparePath(PathOf({{2, 0, 3}, {4, 2, 5}})); }).code, 20052);
}

TEST(KeyPathTest, ApproxPositionWeighsEntriesByTheCountsBelow) {
  // 1/4 + 2/(4 * 10) = 0.25 + 0.05 = 0.3.
  EXPECT_DOUBLE_EQ(PathOf({{1, 1, 4}, {2, 2, 10}}).GetApproxPosition(), 0.3);
  EXPECT_DOUBLE_EQ(PathOf({{1, 0, 4}, {2, 0, 10}}).GetApproxPosition(), 0.0);
  EXPECT_DOUBLE_EQ(TVSXKeyPath().GetApproxPosition(), 0.0);
}

TEST(KeyPathTest, PositionNumbersOrderLikeKeysAndTurnBack) {
  const TVSXKeyPath path = PathOf({{1, 2, 4}, {2, 5, 9}});
  // Fits digits of entry number plus one in base 9 + 1: 3 * 10 + 6 = 36.
  EXPECT_EQ(path.GetPositionNumber(9), 36);
  TVSXKeyPath back;
  back.SetPositionNumber(36, 9);
  ASSERT_EQ(back.LevelCount(), 2);
  // The number carries entry numbers only, so pages come back as -1 and counts as 0.
  EXPECT_EQ(back.Level(0), (TVSXKeyPathLevel{-1, 2, 0}));
  EXPECT_EQ(back.Level(1), (TVSXKeyPathLevel{-1, 5, 0}));
  EXPECT_EQ(back.CurrentLevel(), 0);

  // Paths of equal depth compare as their numbers do.
  EXPECT_LT(PathOf({{1, 2, 4}, {2, 8, 9}}).GetPositionNumber(9), PathOf({{1, 3, 4}, {3, 0, 9}}).GetPositionNumber(9));
  // Beyond 32 bits both ways.
  const TVSXKeyPath wide = PathOf({{1, 300, 400}, {2, 300, 400}, {3, 300, 400}, {4, 300, 400}});
  const std::int64_t number = wide.GetPositionNumber(400);
  EXPECT_GT(number, std::int64_t{1} << 31);
  back.SetPositionNumber(number, 400);
  EXPECT_EQ(back.GetPositionNumber(400), number);
}

TEST(KeyPathTest, PositionNumbersOutOfRangeAreRefused) {
  TVSXKeyPath path;
  for (int i = 0; i < 8; ++i) path.Push(i, 60000, 60001);
  // Eight digits of 60001 in that range need about 127 bits, more than an int64 holds.
  EXPECT_EQ(RaisedBy([&] { (void)path.GetPositionNumber(60000); }).code, 20302);
  TVSXKeyPath back;
  EXPECT_EQ(RaisedBy([&] { back.SetPositionNumber(std::int64_t{1} << 40, 1); }).code, 20300);  // 41 levels
  EXPECT_EQ(RaisedBy([&] { back.SetPositionNumber(5, 0); }).code, 20302);
}

}  // namespace
}  // namespace vsx
