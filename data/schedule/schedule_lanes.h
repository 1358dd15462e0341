// data/schedule/schedule_lanes.h
// PlaceInLanes: side-by-side places for the timed items of one day column.
// Items that overlap in time (directly or through a chain of overlaps) form
// a cluster; each item takes the first lane free at its start, and every
// item of a cluster is told the cluster's number of lanes, so overlapping
// items share the column's width and none covers another.
// Input: (start, end) spans in start order. Threads: pure function.
#pragma once

#include <utility>
#include <vector>

namespace zelvane {

struct TLanePlace {
  int Lane = 0;
  int Lanes = 1;
  bool operator==(const TLanePlace&) const = default;
};

std::vector<TLanePlace> PlaceInLanes(const std::vector<std::pair<double, double>>& spans);

}  // namespace zelvane
