#include "engine/storage/temp/temp_memory_bound.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/temp/temp_database_data.h"
#include "engine/storage/temp/temp_record_manager.h"
#include "platform/memory_status.h"

namespace vsx {
namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

class TempMemoryBoundTest : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::SetAvailablePhysicalMemoryOverride(std::nullopt);
    SetTemporaryMemoryLimit(0);
    SetTemporaryRowsKeptLimit(0);
  }
};

// A tenth of the available memory, never past the process-wide limit: a
// large machine keeps no more of one result in memory than a small one.
TEST_F(TempMemoryBoundTest, ATenthOfTheAvailableMemoryUpToTheLimit) {
  struct Case {
    std::int64_t available, limit, bound;
  };
  const std::vector<Case> cases = {
      {100 * kMiB, 0, 10 * kMiB},                         // a tenth, below the default limit
      {64 * 1024 * kMiB, 0, kMaxTemporaryMemoryBytes},    // 64 GiB: the default limit
      {64 * 1024 * kMiB, 8 * kMiB, 8 * kMiB},             // a limit set
      {50 * kMiB, 8 * kMiB, 5 * kMiB},                    // a tenth below the limit set
      {64 * 1024 * kMiB, -1, kMaxTemporaryMemoryBytes},  // a negative limit restores the default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("available " + std::to_string(c.available) + ", limit " + std::to_string(c.limit));
    platform::SetAvailablePhysicalMemoryOverride(static_cast<std::uint64_t>(c.available));
    SetTemporaryMemoryLimit(c.limit);
    EXPECT_EQ(TemporaryMemoryBound(), c.bound);
  }
}

// The TEMP database gives each new table the bound of the moment, unless a
// bound of its own was set.
TEST_F(TempMemoryBoundTest, TheTempDatabaseTakesTheLimit) {
  TVSXTemporaryDatabaseData temp;
  platform::SetAvailablePhysicalMemoryOverride(static_cast<std::uint64_t>(64 * 1024 * kMiB));
  SetTemporaryMemoryLimit(3 * kMiB);
  EXPECT_EQ(temp.MemoryBound(), 3 * kMiB);
  temp.SetMemoryBound(4096);
  EXPECT_EQ(temp.MemoryBound(), 4096);
  temp.SetMemoryBound(std::nullopt);
  EXPECT_EQ(temp.MemoryBound(), 3 * kMiB);
}

// What a result's rows take as they come: the default budget unless one is
// set, and never more than the table's memory bound.
TEST_F(TempMemoryBoundTest, RowsKeepTheirBudgetWithinTheBound) {
  struct Case {
    std::int64_t limit, bound, kept;
  };
  const std::vector<Case> cases = {
      {0, 128 * kMiB, kTemporaryRowsKeptBytes},  // the default budget
      {-5, 128 * kMiB, kTemporaryRowsKeptBytes},  // a negative limit restores it
      {3 * kMiB, 128 * kMiB, 3 * kMiB},           // a budget set
      {3 * kMiB, 2 * kMiB, 2 * kMiB},             // never past the bound
      {1, 0, 0},                                  // a bound of 0: everything in the file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.limit) + ", bound " + std::to_string(c.bound));
    SetTemporaryRowsKeptLimit(c.limit);
    const TVSXTemporaryRecordManager records(16, false, 10, 10, c.bound, TemporaryRowsKeptBytes());
    EXPECT_EQ(records.KeptBytes(), c.kept);
    EXPECT_EQ(records.MemoryLimitBytes(), c.bound);
  }
}

}  // namespace
}  // namespace vsx
