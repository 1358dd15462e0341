// A process killed while it commits table changes (rows, two indexes and a
// BLOB value per row): the file always opens without repair, holding the
// last acknowledged change or that and the change in flight, whole, with
// rows, counters and indexes agreeing. ZELVANE_KILL_ROUNDS sets the number of
// kills (12 by default; the long run documented in the engine README uses
// 500).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "tests/engine/storage/disk/disk_table_test_support.h"

namespace vsx::disktable {
namespace {

// The ids a round's child holds after `changes` changes, starting from
// `before`: inserts of keys of the round's own, every third change deleting
// the oldest row the child inserted.
std::set<std::int32_t> AfterChanges(std::set<std::int32_t> ids, int round, int changes) {
  std::int32_t next = 1000 * (round + 1);
  std::vector<std::int32_t> mine;
  for (int done = 0; done < changes; ++done) {
    if (done % 3 == 2 && !mine.empty()) {
      ids.erase(mine.front());
      mine.erase(mine.begin());
    } else {
      ids.insert(next);
      mine.push_back(next++);
    }
  }
  return ids;
}

// Changes rows, one commit each, forever; after each commit returns, the
// count of acknowledged changes goes to `acked` (a killed process loses no
// completed write), and the parent hears once `before` are done.
int ChangeUntilKilled(const std::string& fileName, const std::string& acked, int round, int before,
                      testing_support::ChildChannel& channel) {
  DiskDatabase file(fileName, false, 4096, /*create=*/false);
  ItemsCursor items(file);
  std::FILE* count = std::fopen(acked.c_str(), "w");
  std::int32_t next = 1000 * (round + 1);
  std::vector<TVSXRecordID> positions;
  for (int done = 0;; ++done) {
    if (done == before) channel.Send('R');
    if (done % 3 == 2 && !positions.empty()) {
      items.Delete(positions.front());
      positions.erase(positions.begin());
    } else {
      positions.push_back(
          items.Insert({next, next % 11, "k" + std::to_string(next), std::string(300 + next % 700, 'n')}));
      ++next;
    }
    std::rewind(count);
    std::fprintf(count, "%d\n", done + 1);
    std::fflush(count);
  }
}

int Acknowledged(const std::string& acked) {
  int n = -1;
  if (std::FILE* in = std::fopen(acked.c_str(), "r")) {
    if (std::fscanf(in, "%d", &n) != 1) n = 0;
    std::fclose(in);
  }
  return n < 0 ? 0 : n;
}

TEST(DiskTableProcessTest, AProcessKilledWhileCommittingLeavesTheLastCommitOrTheNextWhole) {
  testing_support::TempDir dir;
  const std::string name = dir.File("killed.vsx");
  const std::string acked = dir.File("acked.txt");
  std::set<std::int32_t> ids;
  {
    DiskDatabase file(name);
    CreateItems(file, {.uniqueName = false, .note = true});
    ItemsCursor items(file);
    for (std::int32_t i = 1; i <= 50; ++i) {
      items.Insert({i, i % 11, "b" + std::to_string(i), "base"});
      ids.insert(i);
    }
  }
  const char* env = std::getenv("ZELVANE_KILL_ROUNDS");
  const int rounds = env ? std::max(1, std::atoi(env)) : 12;
  const unsigned seed = 5150;
  std::mt19937 rng(seed);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round));
    std::remove(acked.c_str());
    const int before = 3 + static_cast<int>(rng() % 12);
    {
      testing_support::ChildProcess child([&](testing_support::ChildChannel& channel) {
        return ChangeUntilKilled(name, acked, round, before, channel);
      });
      ASSERT_EQ(child.Receive(), 'R');
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
    }  // killed here, somewhere inside its next changes
    const int done = Acknowledged(acked);
    DiskDatabase file(name, false, 4096, /*create=*/false);
    ASSERT_FALSE(file.session->NeedsRepair);
    ItemsCursor items(file);
    const std::vector<Item> rows = items.Walk();
    std::set<std::int32_t> now;
    for (const Item& row : rows) now.insert(row.id);
    const std::set<std::int32_t> last = AfterChanges(ids, round, done);
    const std::set<std::int32_t> inFlight = AfterChanges(ids, round, done + 1);
    EXPECT_TRUE(now == last || now == inFlight) << done << " changes acknowledged, " << now.size() << " rows";
    EXPECT_EQ(static_cast<std::int64_t>(rows.size()), items.cursor->GetRecordCount());
    EXPECT_EQ(items.Walk("PK_ID").size(), rows.size());
    EXPECT_EQ(items.Walk("IX_GRP").size(), rows.size());
    items.CheckIndexIntegrity();
    items.Table().DiskRecords()->CheckRecordCount(items.Session());
    for (const Item& row : rows) {
      const std::size_t want = row.id <= 50 ? 4u : 300u + static_cast<std::size_t>(row.id % 700);
      EXPECT_EQ(row.note.size(), want) << "row " << row.id;
    }
    ids = now;
  }
}

}  // namespace
}  // namespace vsx::disktable
