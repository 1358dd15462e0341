#include "engine/storage/disk/small_record_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/storage/file/internal_page_pin.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::NativeErrorOf;

std::vector<std::byte> Row(std::int32_t size, std::uint8_t fill) {
  return std::vector<std::byte>(static_cast<std::size_t>(size), std::byte{fill});
}

class SmallRecordPageTest : public ::testing::Test {
 protected:
  testing::FakePageManager pm{4096};
  TVSXPagePin pin{pm, pm.AddPage(1, 10)};
};

TEST_F(SmallRecordPageTest, RowsPerPageCountOneBitEachAndKeepAByteForRounding) {
  EXPECT_EQ(TVSXSmallRecordPage::RecordsPerPage(4056, 100), 40);
  EXPECT_EQ(TVSXSmallRecordPage::BitmapSize(40), 5);
  EXPECT_EQ(TVSXSmallRecordPage::RecordsPerPage(4056, 1), 3604);  // 4055 / 1.125
  EXPECT_EQ(TVSXSmallRecordPage::RecordsPerPage(4056, 4055), 0);
  EXPECT_EQ(TVSXSmallRecordPage::RecordsPerPage(4056, 4054), 1);
  // Whatever the geometry, bitmap and rows fit the data area.
  for (std::int32_t size = 1; size < 4056; size += 7) {
    const std::int32_t rows = TVSXSmallRecordPage::RecordsPerPage(4056, size);
    EXPECT_LE(TVSXSmallRecordPage::BitmapSize(rows) + std::int64_t{rows} * size, 4056) << size;
  }
}

TEST_F(SmallRecordPageTest, AGeometryLargerThanThePageIsRefused) {
  EXPECT_EQ(NativeErrorOf([&] { TVSXSmallRecordPage(pin.Page(), 100, 41); }), 20140);
  EXPECT_EQ(NativeErrorOf([&] { TVSXSmallRecordPage(pin.Page(), 100, 40); }), 0);
}

TEST_F(SmallRecordPageTest, SlotsFillFromTheLowestFreeAndTheBitmapSaysWhichAreUsed) {
  TVSXSmallRecordPage page(pin.Page(), 100, 40);
  for (int i = 0; i < 40; ++i) {
    TVSXRecordID id;
    page.AddRecord(Row(100, static_cast<std::uint8_t>(i)).data(), id);
    EXPECT_EQ(id, (TVSXRecordID{pin.Page().PageNo(), static_cast<std::uint16_t>(i)}));
  }
  TVSXRecordID id;
  EXPECT_EQ(NativeErrorOf([&] { page.AddRecord(Row(100, 0).data(), id); }), 20141);
  EXPECT_EQ(std::to_integer<int>(pin.Page().GetData()[0]), 0xFF);
  EXPECT_EQ(std::to_integer<int>(pin.Page().GetData()[4]), 0xFF);
  // Slot 7's bytes follow the 5-byte bitmap.
  EXPECT_EQ(std::to_integer<int>(pin.Page().GetData()[5 + 7 * 100]), 7);

  ASSERT_TRUE(page.DeleteRecord({pin.Page().PageNo(), 3}));
  EXPECT_FALSE(page.DeleteRecord({pin.Page().PageNo(), 3}));
  EXPECT_EQ(std::to_integer<int>(pin.Page().GetData()[0]), 0xF7);
  page.AddRecord(Row(100, 99).data(), id);
  EXPECT_EQ(id.SlotNo, 3);
  std::vector<std::byte> out(100);
  ASSERT_TRUE(page.ReadRecord(id, out.data()));
  EXPECT_EQ(out, Row(100, 99));
  EXPECT_TRUE(pin.Page().Modified());
}

TEST_F(SmallRecordPageTest, NavigationCountsAndNumbersFollowSlotOrder) {
  TVSXSmallRecordPage page(pin.Page(), 100, 40);
  TVSXRecordID id;
  EXPECT_EQ(NativeErrorOf([&] { page.GetFirstRecord(id); }), 20143);
  EXPECT_EQ(NativeErrorOf([&] { page.GetLastRecord(id); }), 20144);
  for (int i = 0; i < 10; ++i) page.AddRecord(Row(100, 1).data(), id);
  for (std::uint16_t slot : {0, 4, 9}) page.DeleteRecord({pin.Page().PageNo(), slot});
  // Used: 1 2 3 5 6 7 8.
  EXPECT_EQ(page.GetRecordCount(), 7);
  page.GetFirstRecord(id);
  EXPECT_EQ(id.SlotNo, 1);
  page.GetLastRecord(id);
  EXPECT_EQ(id.SlotNo, 8);
  id.SlotNo = 3;
  ASSERT_TRUE(page.GetNextRecord(id));
  EXPECT_EQ(id.SlotNo, 5);
  ASSERT_TRUE(page.GetPriorRecord(id));
  EXPECT_EQ(id.SlotNo, 3);
  id.SlotNo = 8;
  EXPECT_FALSE(page.GetNextRecord(id));
  id.SlotNo = 1;
  EXPECT_FALSE(page.GetPriorRecord(id));
  EXPECT_EQ(page.CountRecordsBefore({pin.Page().PageNo(), 6}), 4);
  page.GetRecordByNumber(4, id);
  EXPECT_EQ(id.SlotNo, 6);
  EXPECT_EQ(NativeErrorOf([&] { page.GetRecordByNumber(7, id); }), 20146);
  EXPECT_EQ(NativeErrorOf([&] { page.GetRecordByNumber(-1, id); }), 20146);
  std::vector<std::byte> out(100);
  EXPECT_FALSE(page.ReadRecord({pin.Page().PageNo(), 4}, out.data()));
  EXPECT_FALSE(page.UpdateRecord(Row(100, 2).data(), {pin.Page().PageNo(), 4}));
}

TEST_F(SmallRecordPageTest, BitmapBitsPastTheLastSlotAreNeverRows) {
  // 3 slots of 1000 bytes: one bitmap byte whose upper five bits name no slot.
  TVSXSmallRecordPage page(pin.Page(), 1000, 3);
  pin.Page().ChangeData()[0] = std::byte{0xFA};  // slots 1, 3..7
  EXPECT_EQ(page.GetRecordCount(), 1);
  TVSXRecordID id;
  page.GetLastRecord(id);
  EXPECT_EQ(id.SlotNo, 1);
  std::vector<std::byte> out(1000);
  EXPECT_FALSE(page.ReadRecord({pin.Page().PageNo(), 5}, out.data()));
  EXPECT_FALSE(page.UpdateRecord(out.data(), {pin.Page().PageNo(), 60000}));
  EXPECT_FALSE(page.DeleteRecord({pin.Page().PageNo(), 3}));
  id.SlotNo = 1;
  EXPECT_FALSE(page.GetNextRecord(id));
  id.SlotNo = 65535;
  ASSERT_TRUE(page.GetPriorRecord(id));
  EXPECT_EQ(id.SlotNo, 1);
}

}  // namespace
}  // namespace vsx
