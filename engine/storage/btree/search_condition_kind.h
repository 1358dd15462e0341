// engine/storage/btree/search_condition_kind.h
// How a search compares an entry's key with the key it is given: the kind a
// B-tree page positions by (btree_page_controller.h) and a table search's
// key conditions carry (engine/storage/table/scan_search_condition.h).
#pragma once

#include <cstdint>

namespace vsx {

enum TVSXSearchConditionKind : std::uint8_t {
  sckNone = 0,
  sckEqual = 1,
  sckLess = 2,
  sckGreater = 3,
  sckLessOrEqual = 4,
  sckGreaterOrEqual = 5,
};

}  // namespace vsx
