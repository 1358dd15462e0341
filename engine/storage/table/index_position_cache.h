// engine/storage/table/index_position_cache.h
// TVSXIndexPositionCache: the position a cursor reached in one index, so that
// moving on from the row it read last needs no search. The record index's
// GetRecord reads it when IndexID, RecordID and Stamp all match the request
// (Stamp being the record manager's change stamp, ChangeStamp() of
// engine/storage/table/change_count.h, which every insert, update, delete
// and rollback moves and which never repeats, so any change of the table
// invalidates it) and stores the path it reached; so does a search that
// answers a filtered step from a record bitmap in index order.
// Starts empty: IndexID -1, Stamp -1. Owned by its cursor.
// Threads: one cursor's.
#pragma once

#include <cstdint>

#include "engine/storage/btree/key_path.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXIndexPositionCache {
 public:
  // Whether the cache holds this index's path for this row at this stamp.
  bool Matches(std::int32_t indexID, const TVSXRecordID& recordID, std::int64_t stamp) const noexcept {
    return IndexID != -1 && IndexID == indexID && RecordID == recordID && Stamp == stamp;
  }
  void Store(std::int32_t indexID, const TVSXRecordID& recordID, std::int64_t stamp, const TVSXKeyPath& path) noexcept {
    IndexID = indexID;
    RecordID = recordID;
    Stamp = stamp;
    Path = path;
  }

  TVSXKeyPath Path;
  std::int32_t IndexID = -1;
  TVSXRecordID RecordID;
  std::int64_t Stamp = -1;
};

}  // namespace vsx
