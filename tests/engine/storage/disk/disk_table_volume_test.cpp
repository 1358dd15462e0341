// A disk table of 100 000 rows with a primary key and a non-unique index:
// filled, closed and opened again, half of it deleted at random, checked
// through both indexes against a model each time, then repaired and its
// indexes checked for integrity.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "tests/engine/storage/disk/disk_table_test_support.h"

namespace vsx::disktable {
namespace {

constexpr std::int32_t kRows = 100000;
constexpr std::int32_t kGroups = 97;
constexpr std::uint32_t kSeed = 20240611;

std::int32_t GroupOf(std::int32_t id) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(id) * 2654435761u) % kGroups);
}

// The ids in key order through an index, with each index's own checks: the
// primary key strictly ascending, the group index ascending by group.
void CheckThroughIndexes(ItemsCursor& items, const std::set<std::int32_t>& model) {
  std::vector<std::int32_t> byKey;
  items.cursor->SetIndexName("PK_ID");
  items.cursor->First();
  while (items.cursor->GetRecord(grmNext) == grrRecordRead) byKey.push_back(items.Current().id);
  EXPECT_TRUE(std::equal(byKey.begin(), byKey.end(), model.begin(), model.end())) << "primary key order";

  std::map<std::int32_t, std::int32_t> groups;
  for (std::int32_t id : model) ++groups[GroupOf(id)];
  std::map<std::int32_t, std::int32_t> seen;
  std::int32_t lastGroup = -1;
  bool ordered = true;
  items.cursor->SetIndexName("IX_GRP");
  items.cursor->First();
  while (items.cursor->GetRecord(grmNext) == grrRecordRead) {
    const Item item = items.Current();
    ordered = ordered && item.group >= lastGroup && item.group == GroupOf(item.id);
    lastGroup = item.group;
    ++seen[item.group];
  }
  items.cursor->SetIndexName("");
  EXPECT_TRUE(ordered) << "group index order";
  EXPECT_EQ(seen, groups);
  EXPECT_EQ(items.cursor->GetRecordCount(), static_cast<std::int64_t>(model.size()));
}

TEST(DiskTableVolumeTest, AHundredThousandRowsThroughBothIndexesAcrossReopenDeleteAndRepair) {
  testing_support::TempDir dir;
  DiskDatabase file(dir.File("volume.vsx"));
  CreateItems(file);
  std::set<std::int32_t> model;
  std::mt19937 random(kSeed);
  std::vector<std::int32_t> ids(kRows);
  for (std::int32_t i = 0; i < kRows; ++i) ids[static_cast<std::size_t>(i)] = i + 1;
  std::shuffle(ids.begin(), ids.end(), random);  // keys arrive in no order
  {
    ItemsCursor items(file);
    file.session->StartTransaction();
    for (std::int32_t id : ids) items.Insert({id, GroupOf(id), "row"});
    file.session->Commit(false);
    model.insert(ids.begin(), ids.end());
  }
  file.Close();
  file.Open(false);
  {
    ItemsCursor items(file);
    CheckThroughIndexes(items, model);

    // Half the rows go, chosen at random, found by their key.
    std::vector<std::pair<std::int32_t, TVSXRecordID>> positions;
    items.cursor->SetIndexName("PK_ID");
    items.cursor->First();
    while (items.cursor->GetRecord(grmNext) == grrRecordRead)
      positions.emplace_back(items.Current().id, items.cursor->CurrentPosition);
    items.cursor->SetIndexName("");
    std::shuffle(positions.begin(), positions.end(), random);
    positions.resize(positions.size() / 2);
    file.session->StartTransaction();
    for (const auto& [id, position] : positions) {
      items.Delete(position);
      model.erase(id);
    }
    file.session->Commit(false);
    CheckThroughIndexes(items, model);
  }
  {
    ItemsCursor repaired(file, false, /*repair=*/true);
    CheckThroughIndexes(repaired, model);
    repaired.CheckIndexIntegrity();
    repaired.Table().DiskRecords()->CheckRecordCount(repaired.Session());
  }
}

}  // namespace
}  // namespace vsx::disktable
