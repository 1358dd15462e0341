#include "engine/storage/table/change_count.h"

#include <gtest/gtest.h>

#include <set>

namespace vsx {
namespace {

TEST(ChangeCountTest, IncrementsMoveValueAndStampInStep) {
  TVSXChangeCount count;
  const std::int64_t start = count.Stamp();
  count.Increment(0);
  count.Increment(0);
  EXPECT_EQ(count.Value(), 2);
  EXPECT_EQ(count.Stamp(), start + 2);  // a cache kept up step by step stays equal
}

TEST(ChangeCountTest, ValueWrapsPastTheLargest) {
  TVSXChangeCount count;
  count.Reset(0x7FFFFFFF);
  count.Increment(0);
  EXPECT_EQ(count.Value(), -0x7FFFFFFF - 1);
}

TEST(ChangeCountTest, ALoadKeepsTheStampOnlyForTheSameValueAndSession) {
  TVSXChangeCount count;
  count.Load(5, 1);
  const std::int64_t stamp = count.Stamp();
  count.Load(5, 1);
  EXPECT_EQ(count.Stamp(), stamp);
  count.Load(5, 2);  // another session's versions may hold other rows
  EXPECT_NE(count.Stamp(), stamp);
  const std::int64_t second = count.Stamp();
  count.Load(6, 2);
  EXPECT_EQ(count.Value(), 6);
  EXPECT_NE(count.Stamp(), second);
}

// A session counts 5 -> 7 privately and rolls back; another process then
// commits two changes of its own, so the stored value is 7 again.
TEST(ChangeCountTest, ValuesThatReturnAfterARollbackNeverBringBackAStamp) {
  TVSXChangeCount count;
  count.Load(5, 0);
  std::set<std::int64_t> seen{count.Stamp()};
  count.Increment(0);
  seen.insert(count.Stamp());
  count.Increment(0);
  seen.insert(count.Stamp());
  count.Invalidate();  // the rollback
  count.Load(5, 0);
  EXPECT_FALSE(seen.count(count.Stamp()));
  count.Load(7, 0);  // the other process's two changes
  EXPECT_EQ(count.Value(), 7);
  EXPECT_FALSE(seen.count(count.Stamp()));
}

TEST(ChangeCountTest, CountersNeverShareStamps) {
  std::set<std::int64_t> stamps;
  for (int i = 0; i < 100; ++i) {
    TVSXChangeCount count;
    EXPECT_TRUE(stamps.insert(count.Stamp()).second);
    count.Reset(3);
    EXPECT_TRUE(stamps.insert(count.Stamp()).second);
  }
}

}  // namespace
}  // namespace vsx
