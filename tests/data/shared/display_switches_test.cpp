/*
 * Checks which column numbers count as aggregated under the two global switches.
 */
#include "data/shared/display_switches.h"

#include <gtest/gtest.h>

#include <QList>

namespace zelvane {
namespace {

TEST(AggregatedColumnTest, FollowsTheSwitches) {
  // The switches are globals shared with other tests, so their values are saved here and put back
  // at the end.
  const bool parent = AggregateParentPropOn;
  const bool priority = AggregatePriorityOn;
  AggregateParentPropOn = true;
  AggregatePriorityOn = false;
  QList<int> on;
  for (int c = 0; c < 18; ++c) {
    if (IsAggregatedColumn(c)) on << c;
  }
  EXPECT_EQ(on, (QList<int>{2, 3, 4, 6, 7, 11}));
  AggregatePriorityOn = true;
  EXPECT_TRUE(IsAggregatedColumn(12));
  // The parent switch governs the priority column too: 12 drops out although AggregatePriorityOn
  // is still true.
  AggregateParentPropOn = false;
  EXPECT_FALSE(IsAggregatedColumn(12));
  EXPECT_FALSE(IsAggregatedColumn(2));
  AggregateParentPropOn = parent;
  AggregatePriorityOn = priority;
}

}  // namespace
}  // namespace zelvane
