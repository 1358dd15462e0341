#include "data/schedule/schedule_lanes.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace zelvane {

std::vector<TLanePlace> PlaceInLanes(const std::vector<std::pair<double, double>>& spans) {
  std::vector<TLanePlace> places(spans.size());
  // The open cluster's lanes: those still busy, by the end of their last
  // item, and those free again, by number. Heaps keep a crowded day (thousands
  // of lanes) from scanning every lane for each item; the lowest free lane is
  // taken, as a scan would.
  using TBusy = std::pair<double, int>;
  std::priority_queue<TBusy, std::vector<TBusy>, std::greater<>> busy;
  std::priority_queue<int, std::vector<int>, std::greater<>> free;
  int laneCount = 0;
  size_t clusterStart = 0;
  double clusterEnd = 0;
  auto closeCluster = [&](size_t endIndex) {
    const int lanes = std::max(laneCount, 1);
    for (size_t i = clusterStart; i < endIndex; ++i) places[i].Lanes = lanes;
    busy = {};
    free = {};
    laneCount = 0;
  };
  for (size_t i = 0; i < spans.size(); ++i) {
    // An item of no length still takes room on screen.
    const double end = std::max(spans[i].second, spans[i].first + 1e-9);
    if (i > 0 && spans[i].first >= clusterEnd) {
      closeCluster(i);
      clusterStart = i;
    }
    while (!busy.empty() && busy.top().first <= spans[i].first) {
      free.push(busy.top().second);
      busy.pop();
    }
    int lane = laneCount;
    if (!free.empty()) {
      lane = free.top();
      free.pop();
    } else {
      ++laneCount;
    }
    busy.emplace(end, lane);
    places[i].Lane = lane;
    clusterEnd = i == clusterStart ? end : std::max(clusterEnd, end);
  }
  closeCluster(spans.size());
  return places;
}

}  // namespace zelvane
