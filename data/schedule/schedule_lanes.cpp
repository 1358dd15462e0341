#include "data/schedule/schedule_lanes.h"

#include <algorithm>

namespace zelvane {

std::vector<TLanePlace> PlaceInLanes(const std::vector<std::pair<double, double>>& spans) {
  std::vector<TLanePlace> places(spans.size());
  std::vector<double> laneEnds;  // the end of the last item in each lane of the open cluster
  size_t clusterStart = 0;
  double clusterEnd = 0;
  auto closeCluster = [&](size_t endIndex) {
    const int lanes = static_cast<int>(std::max<size_t>(laneEnds.size(), 1));
    for (size_t i = clusterStart; i < endIndex; ++i) places[i].Lanes = lanes;
    laneEnds.clear();
  };
  for (size_t i = 0; i < spans.size(); ++i) {
    // An item of no length still takes room on screen.
    const double end = std::max(spans[i].second, spans[i].first + 1e-9);
    if (i > 0 && spans[i].first >= clusterEnd) {
      closeCluster(i);
      clusterStart = i;
    }
    size_t lane = 0;
    while (lane < laneEnds.size() && laneEnds[lane] > spans[i].first) ++lane;
    if (lane == laneEnds.size()) laneEnds.push_back(end);
    else laneEnds[lane] = end;
    places[i].Lane = static_cast<int>(lane);
    clusterEnd = i == clusterStart ? end : std::max(clusterEnd, end);
  }
  closeCluster(spans.size());
  return places;
}

}  // namespace zelvane
