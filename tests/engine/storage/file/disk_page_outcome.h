// tests/engine/storage/file/disk_page_outcome.h
// What a database file holds after a change went wrong (a failing call, a
// lost machine): it must open, as the old content, the new, or flagged as
// needing repair; never unreadable. When it is not flagged its maps must be
// consistent and hand out no page that is in use, and no page may be marked
// used that nothing uses.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/disk_page_manager.h"
#include "tests/engine/storage/file/disk_file_support.h"

namespace vsx::disk_page_outcome {

// Live pages and the value every data byte of each holds.
using TPageValues = std::map<std::int32_t, std::uint8_t>;

struct Versions {
  TPageValues before;
  TPageValues after;
};

enum class TOutcome { Old, New, Flagged };

// Pages marked used in the maps that are neither map pages nor live.
inline std::int32_t UsedButNotLive(TVSXDiskPageManager& pm, const TPageValues& live) {
  std::int32_t count = 0;
  TVSXDatabaseFreeSpaceManager& maps = *pm.FreeSpace();
  for (std::int32_t p = 0; p < maps.PageCount(); ++p)
    if (!maps.IsMapPage(p) && live.count(p) == 0 && maps.IsPageUsed(p)) ++count;
  return count;
}

// The file both sweeps change: 24 stored pages of value 1 (page size 1024).
// Gives the pages, and answers how many pages are used that are neither
// live nor map pages (the system's own).
inline std::int32_t MakeBaseFile(const std::string& name, std::vector<std::int32_t>& pages) {
  {
    TVSXDiskPageManager pm;
    pm.SetFlushOnCommit(false);
    pm.CreateFile(name, {}, 8, 1024);
    pages = disk_file_support::AddFilled(pm, 24, 1);
    pm.Close();
  }
  TVSXDiskPageManager again;
  disk_file_support::Open(again, name);
  TPageValues live;
  for (std::int32_t p : pages) live[p] = 1;
  const std::int32_t systemPages = UsedButNotLive(again, live);
  again.Close();
  return systemPages;
}

// The base file's content, before any change and as the change starts out.
inline Versions BaseVersions(const std::vector<std::int32_t>& pages) {
  Versions v;
  for (std::int32_t p : pages) v.before[p] = 1;
  v.after = v.before;
  return v;
}

// A change of the base file that both sweeps make: five pages rewritten
// (value 2) and the pages from the ninth on given back, so that the commit
// cuts the file's free tail.
inline void PrepareShrinkingCommit(TVSXDiskPageManager& pm, const std::vector<std::int32_t>& base, Versions& v) {
  for (int i = 0; i < 5; ++i) {
    disk_file_support::Rewrite(pm, 0, base[i], 2);
    v.after[base[i]] = 2;
  }
  for (std::size_t i = 8; i < base.size(); ++i) {
    pm.RemovePage(0, base[i]);
    v.after.erase(base[i]);
  }
}

inline bool Matches(TVSXDiskPageManager& pm, const TPageValues& pages) {
  for (const auto& [pageNo, value] : pages) {
    try {
      if (!pm.FreeSpace()->IsPageUsed(pageNo)) return false;
      TVSXPage& page = pm.GetPage(0, pageNo, false, 10);
      const bool holds = disk_file_support::Holds(page, value);
      pm.ReleasePage(page);
      if (!holds) return false;
    } catch (const EVSXException&) {
      return false;
    }
  }
  return true;
}

// Opens the file at name (a new handle, as another process would) and says
// which content it holds. unusedOld, unusedNew: how many pages may be marked
// used that are neither live nor map pages, with either content (the
// system's own, and the reserve of a process that is gone); checkUsed:
// whether to check that count at all.
inline TOutcome CheckOutcome(const std::string& name, const Versions& v, std::int32_t unusedOld,
                             std::int32_t unusedNew, bool checkUsed, const std::string& where) {
  TVSXDiskPageManager pm;
  pm.SetFlushOnCommit(false);
  disk_file_support::Opened o;
  try {
    o = disk_file_support::Open(pm, name);
  } catch (const EVSXException& e) {
    ADD_FAILURE() << where << ": the file cannot be opened: " << e.what();
    return TOutcome::Flagged;
  }
  if (o.needsRepair) {
    EXPECT_EQ(disk_file_support::StoredState(name), 1) << where;
    pm.Close();
    return TOutcome::Flagged;
  }
  EXPECT_NO_THROW(pm.FreeSpace()->CheckInvariants()) << where;
  const bool isNew = v.after != v.before && Matches(pm, v.after);
  const bool isOld = !isNew && Matches(pm, v.before);
  EXPECT_TRUE(isOld || isNew) << where << ": neither the old nor the new content";
  const TPageValues& live = isNew ? v.after : v.before;
  if (checkUsed) {
    EXPECT_EQ(UsedButNotLive(pm, live), isNew ? unusedNew : unusedOld)
        << where << ": pages marked used that nothing uses";
  }
  try {
    for (std::int32_t p : disk_file_support::AddFilled(pm, 10, 0xEE))
      EXPECT_EQ(live.count(p), 0u) << where << " page " << p;
  } catch (const EVSXException& e) {
    ADD_FAILURE() << where << ": " << e.what();
  }
  pm.Close();
  return isNew ? TOutcome::New : TOutcome::Old;
}

}  // namespace vsx::disk_page_outcome
