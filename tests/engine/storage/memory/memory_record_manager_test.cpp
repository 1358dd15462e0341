#include "engine/storage/memory/memory_record_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "engine/storage/file/design_time_mode.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

constexpr std::int32_t kSession = 0;
constexpr std::int32_t kRecordSize = 12;

using Row = std::vector<std::byte>;

Row RowOf(int value) {
  Row row(kRecordSize, std::byte{0});
  std::memcpy(row.data(), &value, sizeof value);
  return row;
}

int ValueOf(const std::byte* row) {
  int value = 0;
  std::memcpy(&value, row, sizeof value);
  return value;
}

class MemoryRecordManagerTest : public ::testing::Test {
 protected:
  std::int32_t Insert(int value) {
    const Row row = RowOf(value);
    TVSXRecordID id;
    EXPECT_TRUE(records.InsertRecord(kSession, row.data(), id));
    return id.PageNo;
  }
  bool Delete(std::int32_t rowNo) { return records.DeleteRecord(kSession, {rowNo, 0}); }
  // One navigation step; the row read (its value), or -Result.
  int Step(std::uint8_t mode, TVSXRecordID from, bool bof = false, bool eof = false) {
    Row row(kRecordSize);
    TVSXNavigationInfo nav{mode, -1, from, row.data(), bof, eof};
    records.GetRecord(kSession, nav);
    return nav.Result == grrRecordRead ? ValueOf(row.data()) : -static_cast<int>(nav.Result);
  }

  TVSXMemoryRecordManager records{kRecordSize, 4};
};

TEST_F(MemoryRecordManagerTest, AGapLeftByADeleteIsCountedAround) {
  for (int v : {10, 11, 12}) Insert(v);
  ASSERT_TRUE(Delete(1));
  EXPECT_EQ(records.RecordCount(), 2);
  EXPECT_TRUE(records.IsLive(0));
  EXPECT_FALSE(records.IsLive(1));
  EXPECT_TRUE(records.IsLive(2));
  EXPECT_EQ(records.RecNoOf(2), 2);
  EXPECT_EQ(records.RecordNumberAt(1), 2);
  EXPECT_EQ(records.RecordNumberAt(0), 0);
  EXPECT_GT(records.RecordNumberAt(2), 2) << "the position after the last row lies above every row";
  EXPECT_EQ(records.RecordNumberAt(3), -1);
  EXPECT_EQ(Step(grmNext, {0, 0}), 12);
  EXPECT_EQ(Step(grmPrior, {2, 0}), 10);
  EXPECT_EQ(Step(grmCurrent, {1, 0}), -grrNoRecord);
}

TEST_F(MemoryRecordManagerTest, OnlyTheLastOfTenRowsLeft) {
  for (int v = 0; v < 10; ++v) Insert(v);
  for (std::int32_t n = 0; n <= 8; ++n) ASSERT_TRUE(Delete(n));
  EXPECT_EQ(records.RecordNumberAt(0), 9);
  EXPECT_EQ(records.MinRecNo(), 9);
  EXPECT_EQ(records.MaxRecNo(), 9);
  EXPECT_EQ(records.RecNoOf(9), 1);
  EXPECT_EQ(Step(grmNext, {}, /*bof=*/true), 9);
}

TEST_F(MemoryRecordManagerTest, DeletingTheLastRowMovesTheHighestBackButNumbersAreNotReused) {
  for (int v : {0, 1, 2, 3}) Insert(v);
  ASSERT_TRUE(Delete(2));
  ASSERT_TRUE(Delete(3));
  EXPECT_EQ(records.MaxRecNo(), 1);
  EXPECT_EQ(Insert(40), 2) << "MaxRecNo + 1";
  EXPECT_EQ(Step(grmPrior, {}, false, /*eof=*/true), 40);
  EXPECT_NO_THROW(records.CheckInvariants());
}

TEST_F(MemoryRecordManagerTest, AnEmptiedTableStartsAgainAtRowZero) {
  for (int v : {0, 1, 2}) Insert(v);
  for (std::int32_t n : {1, 0, 2}) ASSERT_TRUE(Delete(n));
  EXPECT_EQ(records.RecordCount(), 0);
  EXPECT_EQ(records.MinRecNo(), 0);
  EXPECT_EQ(records.MaxRecNo(), 0);
  EXPECT_EQ(Insert(7), 0);
  EXPECT_EQ(Insert(8), 1);
  EXPECT_EQ(records.RecordNumberAt(1), 1);
  EXPECT_NO_THROW(records.CheckInvariants());
}

TEST_F(MemoryRecordManagerTest, MovesFromBeginningAndEndFollowTheContract) {
  EXPECT_EQ(Step(grmNext, {}, /*bof=*/true), -grrEndReached) << "no rows";
  EXPECT_EQ(Step(grmPrior, {}, false, /*eof=*/true), -grrEndReached) << "no rows: 2 whatever the mode";
  Insert(5);
  EXPECT_EQ(Step(grmPrior, {}, /*bof=*/true), -grrBeginningReached);
  EXPECT_EQ(Step(grmCurrent, {}, /*bof=*/true), -grrNoRecord);
  EXPECT_EQ(Step(grmNext, {}, false, /*eof=*/true), -grrEndReached);
  EXPECT_EQ(Step(grmCurrent, {}, false, /*eof=*/true), -grrNoRecord);
  EXPECT_EQ(Step(grmNext, {0, 0}), -grrEndReached);
  EXPECT_EQ(Step(grmPrior, {0, 0}), -grrBeginningReached);
  EXPECT_EQ(Step(grmCurrent, {7, 0}), -grrNoRecord);
  // Only the position is wanted: nothing is copied.
  TVSXNavigationInfo nav{grmNext, -1, {}, nullptr, true, false};
  records.GetRecord(kSession, nav);
  EXPECT_EQ(nav.Result, grrRecordRead);
  EXPECT_EQ(nav.RecordID, (TVSXRecordID{0, 0}));
  EXPECT_FALSE(nav.Bof);
}

TEST_F(MemoryRecordManagerTest, UpdatesAndDeletesNeedARowThere) {
  Insert(1);
  Insert(2);
  const Row row = RowOf(99);
  EXPECT_FALSE(records.UpdateRecord(kSession, row.data(), {2, 0}));
  EXPECT_FALSE(records.DeleteRecord(kSession, {5, 0}));
  ASSERT_TRUE(Delete(0));
  EXPECT_FALSE(Delete(0)) << "already deleted";
  const std::int32_t changes = records.ChangeCount();
  ASSERT_TRUE(records.UpdateRecord(kSession, row.data(), {1, 0}));
  EXPECT_EQ(records.ChangeCount(), changes + 1);
  EXPECT_EQ(Step(grmCurrent, {1, 0}), 99);
}

TEST_F(MemoryRecordManagerTest, ARowThatCannotBeStoredIsRefusedAndNothingChanges) {
  // A thousand rows of 16 MB do not fit one engine block.
  TVSXMemoryRecordManager huge(1 << 24, 1000);
  Row row(1 << 24, std::byte{1});
  TVSXRecordID id{3, 3};
  EXPECT_FALSE(huge.InsertRecord(kSession, row.data(), id));
  EXPECT_EQ(huge.RecordCount(), 0);
  EXPECT_EQ(huge.Capacity(), 0);
  EXPECT_EQ(huge.ChangeCount(), 0);
}

// Capacity steps by GrowBy as callers see it, while the arrays underneath are
// copied only a logarithmic number of times; rows, numbers and positions are
// those of a plain run of inserts, and an emptied table starts small again.
TEST_F(MemoryRecordManagerTest, CapacityStepsByGrowByWhileTheArraysGrowGeometrically) {
  TVSXMemoryRecordManager rows(kRecordSize, 10);
  std::vector<std::int64_t> reservations;
  for (int v = 0; v < 20000; ++v) {
    const Row row = RowOf(v);
    TVSXRecordID id;
    ASSERT_TRUE(rows.InsertRecord(kSession, row.data(), id));
    ASSERT_EQ(id.PageNo, v);
    ASSERT_EQ(rows.Capacity(), (v / 10 + 1) * 10) << "after row " << v;
    ASSERT_GE(rows.Reserved(), rows.Capacity());
    if (reservations.empty() || reservations.back() != rows.Reserved()) reservations.push_back(rows.Reserved());
  }
  EXPECT_LT(reservations.size(), 30u);
  ASSERT_TRUE(rows.DeleteRecord(kSession, {5, 0}));
  EXPECT_EQ(rows.RecNoOf(19999), 19999);
  EXPECT_EQ(rows.RecordNumberAt(19999), 20000);  // above every live row: Capacity, not the reservation
  Row read(kRecordSize);
  for (int v : {0, 4, 6, 9999, 19999}) {
    TVSXNavigationInfo nav{grmCurrent, -1, {v, 0}, read.data(), false, false};
    rows.GetRecord(kSession, nav);
    ASSERT_EQ(nav.Result, grrRecordRead);
    EXPECT_EQ(ValueOf(read.data()), v);
  }
  EXPECT_NO_THROW(rows.CheckInvariants());
  rows.DeleteAllRecords(kSession);
  EXPECT_EQ(rows.Reserved(), 0);
  const Row row = RowOf(1);
  TVSXRecordID id;
  ASSERT_TRUE(rows.InsertRecord(kSession, row.data(), id));
  EXPECT_EQ(rows.Capacity(), 10);
  EXPECT_EQ(rows.Reserved(), 10);
}

TEST_F(MemoryRecordManagerTest, ARecordSizeIsRequired) {
  EXPECT_EQ(testutil::RaisedBy([] { TVSXMemoryRecordManager none(0, 10); }).message,
            "Invalid record size = 0 - Native error: 10011");
  SetDesignTimeMode(true);
  EXPECT_NO_THROW(TVSXMemoryRecordManager(0, 10));
  SetDesignTimeMode(false);
}

TEST_F(MemoryRecordManagerTest, EmptyingFreesTheArraysAndKeepsTheGapsFlag) {
  for (int v : {0, 1, 2}) Insert(v);
  Delete(1);
  const std::int64_t stamp = records.ChangeStamp();
  records.DeleteAllRecords(kSession);
  EXPECT_EQ(records.RecordCount(), 0);
  EXPECT_EQ(records.Capacity(), 0);
  EXPECT_FALSE(records.NoGaps());
  EXPECT_NE(records.ChangeStamp(), stamp) << "caches over the rows that are gone are stale";
  EXPECT_EQ(Insert(5), 0);
  EXPECT_EQ(records.RecNoOf(0), 1);
}

// Random inserts, updates and deletes against a map of live rows; every
// count, move and position conversion must agree with it.
TEST_F(MemoryRecordManagerTest, AgreesWithAModelOfLiveRows) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    TVSXMemoryRecordManager store(kRecordSize, 3);
    std::map<std::int32_t, int> model;
    std::mt19937 random(seed);
    for (int step = 0; step < 600; ++step) {
      const int action = static_cast<int>(random() % 10);
      if (action < 5 || model.empty()) {
        const int value = static_cast<int>(random() % 100000);
        const Row row = RowOf(value);
        TVSXRecordID id;
        ASSERT_TRUE(store.InsertRecord(kSession, row.data(), id));
        ASSERT_TRUE(model.empty() || id.PageNo > model.rbegin()->first);
        model[id.PageNo] = value;
      } else {
        auto it = model.begin();
        std::advance(it, static_cast<long>(random() % model.size()));
        if (action < 7) {
          const Row row = RowOf(-it->second);
          ASSERT_TRUE(store.UpdateRecord(kSession, row.data(), {it->first, 0}));
          it->second = -it->second;
        } else {
          ASSERT_TRUE(store.DeleteRecord(kSession, {it->first, 0}));
          model.erase(it);
        }
      }
      ASSERT_NO_THROW(store.CheckInvariants());
      ASSERT_EQ(store.RecordCount(), static_cast<std::int64_t>(model.size()));
    }
    std::int64_t position = 0;
    Row row(kRecordSize);
    TVSXNavigationInfo nav{grmNext, -1, {}, row.data(), true, false};
    for (const auto& [rowNo, value] : model) {
      store.GetRecord(kSession, nav);
      ASSERT_EQ(nav.Result, grrRecordRead);
      ASSERT_EQ(nav.RecordID.PageNo, rowNo);
      ASSERT_EQ(ValueOf(row.data()), value);
      ASSERT_EQ(store.RecordNumberAt(position), rowNo);
      ASSERT_EQ(store.RecNoOf(rowNo), position + 1);
      const std::int64_t approx = store.GetApproxRecNo(kSession, {rowNo, 0});
      ASSERT_GE(approx, 1);
      ASSERT_LE(approx, store.RecordCount());
      ++position;
    }
    store.GetRecord(kSession, nav);
    EXPECT_EQ(nav.Result, grrEndReached);
    EXPECT_GT(store.RecordNumberAt(store.RecordCount()), model.rbegin()->first);
    nav = TVSXNavigationInfo{grmPrior, -1, {}, row.data(), false, true};
    for (auto it = model.rbegin(); it != model.rend(); ++it) {
      store.GetRecord(kSession, nav);
      ASSERT_EQ(nav.RecordID.PageNo, it->first);
    }
    store.GetRecord(kSession, nav);
    EXPECT_EQ(nav.Result, grrBeginningReached);
  }
}

}  // namespace
}  // namespace vsx
