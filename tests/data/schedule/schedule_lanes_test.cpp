// Overlapping items of a day column side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "data/schedule/schedule_lanes.h"

namespace zelvane {
namespace {

// Each expected pair holds the lane, then the number of lanes. In the chain row the item from 3 to
// 4 starts just as the first one ends, so it takes lane 0 again. The item from 2 to 5 still runs
// and keeps all three in one group two lanes wide.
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

// The lanes against a plain model: each item takes the lowest lane whose last
// item has ended, over many crowded, random days (lanes are freed and reused
// out of order).
TEST(ScheduleLanesTest, CrowdedDaysMatchTheLowestFreeLaneModel) {
  // The fixed seed gives the same days on each run, so a failing day number can be replayed.
  std::mt19937 random(7);
  for (int day = 0; day < 50; ++day) {
    std::vector<std::pair<double, double>> spans;
    const int count = 1 + static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) {
      // Starts and lengths lie on a grid of 1/96, so equal starts, ends that touch a start and
      // items of no length turn up often.
      const double start = static_cast<double>(random() % 96) / 96;
      spans.emplace_back(start, start + static_cast<double>(random() % 24) / 96);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<TLanePlace> expected(spans.size());
    std::vector<double> laneEnds;
    size_t clusterStart = 0;
    double clusterEnd = 0;
    // The width of a group is known once its last item is placed, so Lanes is filled in afterwards
    // for all its items.
    auto close = [&](size_t end) {
      for (size_t i = clusterStart; i < end; ++i) expected[i].Lanes = static_cast<int>(std::max<size_t>(laneEnds.size(), 1));
      laneEnds.clear();
    };
    for (size_t i = 0; i < spans.size(); ++i) {
      // Without the tiny extra length, two items from 1 to 1 would both count as ended at 1 and
      // share lane 0.
      const double end = std::max(spans[i].second, spans[i].first + 1e-9);
      if (i > 0 && spans[i].first >= clusterEnd) {
        close(i);
        clusterStart = i;
      }
      size_t lane = 0;
      while (lane < laneEnds.size() && laneEnds[lane] > spans[i].first) ++lane;
      if (lane == laneEnds.size()) laneEnds.push_back(end);
      else laneEnds[lane] = end;
      expected[i].Lane = static_cast<int>(lane);
      clusterEnd = i == clusterStart ? end : std::max(clusterEnd, end);
    }
    // No later item follows to close the last group.
    close(spans.size());
    ASSERT_EQ(PlaceInLanes(spans), expected) << "day " << day;
  }
}

}  // namespace
}  // namespace zelvane
