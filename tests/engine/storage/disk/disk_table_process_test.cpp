// A process killed while it commits table changes: the file opens either
// consistent (rows, counters and indexes agree) or flagged as needing
// repair, never as something in between.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/engine/storage/disk/disk_table_test_support.h"

namespace vsx::disktable {
namespace {

// Inserts and deletes rows, one commit each, forever; tells the parent once
// it has committed `before` changes.
int ChangeUntilKilled(const std::string& fileName, int round, int before, testing_support::ChildChannel& channel) {
  DiskDatabase file(fileName, false, 4096, /*create=*/false);
  ItemsCursor items(file);
  std::int32_t next = 1000 * (round + 1);  // keys of their own each round
  std::vector<TVSXRecordID> positions;
  for (int done = 0;; ++done) {
    if (done == before) channel.Send('R');
    if (done % 3 == 2 && !positions.empty()) {
      items.Delete(positions.front());
      positions.erase(positions.begin());
    } else {
      positions.push_back(items.Insert({next, next % 11, "k" + std::to_string(next), std::string(300, 'n')}));
      ++next;
    }
  }
}

TEST(DiskTableProcessTest, AProcessKilledWhileCommittingLeavesAConsistentOrFlaggedFile) {
  testing_support::TempDir dir;
  const std::string name = dir.File("killed.vsx");
  {
    DiskDatabase file(name);
    CreateItems(file, {.uniqueName = false, .note = true});
    ItemsCursor items(file);
    for (std::int32_t i = 1; i <= 50; ++i) items.Insert({i, i % 11, "b" + std::to_string(i), "base"});
  }
  int flagged = 0;
  for (int round = 0; round < 6; ++round) {
    {
      testing_support::ChildProcess child(
          [&](testing_support::ChildChannel& channel) { return ChangeUntilKilled(name, round, 5 + round * 7, channel); });
      ASSERT_EQ(child.Receive(), 'R');
    }  // killed here, somewhere inside its next changes
    DiskDatabase file(name, false, 4096, /*create=*/false);
    if (file.session->NeedsRepair) {
      ++flagged;
      break;  // the component's repair takes over from here
    }
    ItemsCursor items(file);
    const std::vector<Item> rows = items.Walk();
    EXPECT_EQ(static_cast<std::int64_t>(rows.size()), items.cursor->GetRecordCount()) << "round " << round;
    EXPECT_EQ(items.Walk("PK_ID").size(), rows.size()) << "round " << round;
    EXPECT_EQ(items.Walk("IX_GRP").size(), rows.size()) << "round " << round;
    items.CheckIndexIntegrity();
    items.Table().DiskRecords()->CheckRecordCount(items.Session());
    for (const Item& row : rows) EXPECT_FALSE(row.note.empty()) << "row " << row.id;
  }
  RecordProperty("flagged", flagged);
}

}  // namespace
}  // namespace vsx::disktable
