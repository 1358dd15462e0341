#include "engine/storage/file/table_pages_cache.h"

#include <gtest/gtest.h>

#include "tests/engine/storage/file/fake_page_manager.h"

namespace vsx {
namespace {

const TVSXTableData* Table(std::uintptr_t id) {
  return reinterpret_cast<const TVSXTableData*>(id * 16);
}

TEST(TablePagesCacheTest, StampCountsOnlyForTheInnermostLockedTable) {
  TVSXDiskTablePagesCacheManager cache;
  std::int64_t stamp = 0;
  EXPECT_FALSE(cache.GetCurrentStamp(0, stamp));  // empty stack
  cache.PushTable(0, Table(1));
  cache.SetStamp(0, Table(1), 7);
  EXPECT_FALSE(cache.GetCurrentStamp(0, stamp));  // no lock held
  cache.IncLock4(0, Table(1));
  ASSERT_TRUE(cache.GetCurrentStamp(0, stamp));
  EXPECT_EQ(stamp, 7);
  cache.SetStamp(0, Table(1), 8);  // kept: one is valid already
  cache.GetCurrentStamp(0, stamp);
  EXPECT_EQ(stamp, 7);

  cache.PushTable(0, Table(2));  // inner table without a lock
  EXPECT_FALSE(cache.GetCurrentStamp(0, stamp));
  cache.PopTable(0, Table(2));
  EXPECT_TRUE(cache.GetCurrentStamp(0, stamp));
  EXPECT_FALSE(cache.GetCurrentStamp(1, stamp));  // another session
}

TEST(TablePagesCacheTest, LockCountsNeverGoNegativeAndInvalidateTheStamp) {
  TVSXDiskTablePagesCacheManager cache;
  cache.IncLock1(-2, Table(1));
  cache.IncLock4(-2, Table(1));
  cache.SetStamp(-2, Table(1), 3);
  cache.DecLock1(-2, Table(1));
  EXPECT_TRUE(cache.IsStampValid(-2, Table(1)));  // type 4 still held
  cache.DecLock4(-2, Table(1));
  EXPECT_FALSE(cache.IsStampValid(-2, Table(1)));
  EXPECT_EQ(cache.TableInfo(-2, Table(1)).Stamp, -1);
  cache.DecLock4(-2, Table(1));
  EXPECT_EQ(cache.TableInfo(-2, Table(1)).LockCount4, 0);
  EXPECT_THROW(cache.PushTable(-3, Table(1)), std::out_of_range);
}

TEST(TablePagesCacheTest, PageIsUpToDateOnlyWithTheSameStamp) {
  testing::FakePageManager pm;
  TVSXPage page(pm);
  TVSXDiskTablePagesCacheManager cache;
  cache.PushTable(1, Table(1));
  cache.IncLock1(1, Table(1));
  cache.SetStamp(1, Table(1), 4);
  EXPECT_FALSE(cache.IsPageUpToDate(1, page));  // never noted
  cache.NotePageRead(1, page);
  EXPECT_TRUE(cache.IsPageUpToDate(1, page));
  EXPECT_FALSE(cache.IsPageUpToDate(0, page));
  cache.DecLock1(1, Table(1));
  cache.IncLock1(1, Table(1));
  cache.SetStamp(1, Table(1), 5);  // the table changed meanwhile
  EXPECT_FALSE(cache.IsPageUpToDate(1, page));
}

// A table data object that is freed leaves no counts or stamp behind for a
// later object at its address.
TEST(TablePagesCacheTest, ARemovedTableStartsAnewInEverySession) {
  TVSXDiskTablePagesCacheManager cache;
  const auto* table = reinterpret_cast<const TVSXTableData*>(0x1000);
  for (std::int32_t session : {-2, 0, 3}) {
    cache.IncLock1(session, table);
    cache.SetStamp(session, table, 7);
    cache.PushTable(session, table);
  }
  cache.RemoveTable(table);
  for (std::int32_t session : {-2, 0, 3}) {
    std::int64_t stamp = 0;
    EXPECT_FALSE(cache.GetCurrentStamp(session, stamp));
    EXPECT_FALSE(cache.IsStampValid(session, table));
    EXPECT_EQ(cache.TableInfo(session, table).LockCount1, 0);
  }
}

}  // namespace
}  // namespace vsx
