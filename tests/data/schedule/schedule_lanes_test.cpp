// Overlapping items of a day column side by side.
#include <gtest/gtest.h>

#include "data/schedule/schedule_lanes.h"

namespace zelvane {
namespace {

TEST(ScheduleLanesTest, Table) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> spans;
    std::vector<TLanePlace> expected;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"apart", {{1, 2}, {2, 3}}, {{0, 1}, {0, 1}}},
      {"two overlap", {{1, 3}, {2, 4}}, {{0, 2}, {1, 2}}},
      {"chain reuses a lane", {{1, 3}, {2, 5}, {3, 4}}, {{0, 2}, {1, 2}, {0, 2}}},
      {"three at once, then alone", {{1, 5}, {1, 5}, {2, 3}, {6, 7}}, {{0, 3}, {1, 3}, {2, 3}, {0, 1}}},
      {"no length", {{1, 1}, {1, 1}}, {{0, 2}, {1, 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceInLanes(c.spans), c.expected) << c.name;
}

}  // namespace
}  // namespace zelvane
