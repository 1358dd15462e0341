// engine/storage/table/index_position_cache.h
// TVSXIndexPositionCache: the position a cursor reached in one index, so that
// moving on from the row it read last needs no search. The record index's
// GetRecord reads it when IndexID, RecordID and Stamp all match the request
// (Stamp being the record manager's change stamp, ChangeStamp() of
// engine/storage/table/change_count.h, which every insert, update, delete
// and rollback moves and which never repeats, so any change of the table
// invalidates it) and stores the path it reached; so does a search that
// answers a filtered step from a record bitmap in index order.
// A walk in index order also keeps the leaf of Path read-pinned (a read pin,
// engine/storage/file/page_manager.h: it holds no other session back), so
// that its next step reads the leaf without a look-up. The leaf is used only
// while the cache matches: an unchanged stamp vouches that its bytes are
// still those the session sees. Every Store without a leaf lets it go.
// Starts empty: IndexID -1, Stamp -1. Owned by its cursor.
// Threads: one cursor's.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/storage/btree/key_path.h"
#include "engine/storage/file/internal_page_pin.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXIndexPositionCache {
 public:
  // Whether the cache holds this index's path for this row at this stamp.
  bool Matches(std::int32_t indexID, const TVSXRecordID& recordID, std::int64_t stamp) const noexcept {
    return IndexID != -1 && IndexID == indexID && RecordID == recordID && Stamp == stamp;
  }
  void Store(std::int32_t indexID, const TVSXRecordID& recordID, std::int64_t stamp, const TVSXKeyPath& path) noexcept {
    Leaf.Reset();
    Set(indexID, recordID, stamp, path);
  }
  // The same, with the page of the path's deepest level read-pinned.
  void Store(std::int32_t indexID, const TVSXRecordID& recordID, std::int64_t stamp, const TVSXKeyPath& path,
             TVSXPageReadPin leaf) noexcept {
    Leaf = std::move(leaf);
    Set(indexID, recordID, stamp, path);
  }
  // The read-pinned leaf of Path; meaningful only while the cache matches.
  TVSXPage* LeafPage() const noexcept { return Leaf.Page(); }

  TVSXKeyPath Path;
  std::int32_t IndexID = -1;
  TVSXRecordID RecordID;
  std::int64_t Stamp = -1;
  TVSXPageReadPin Leaf;

 private:
  void Set(std::int32_t indexID, const TVSXRecordID& recordID, std::int64_t stamp, const TVSXKeyPath& path) noexcept {
    IndexID = indexID;
    RecordID = recordID;
    Stamp = stamp;
    Path = path;
  }
};

}  // namespace vsx
