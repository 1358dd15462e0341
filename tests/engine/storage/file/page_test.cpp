#include "engine/storage/file/page.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/page_controller.h"
#include "tests/engine/storage/file/fake_page_manager.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

// The set-up header of a fresh page buffer, byte for byte.
TEST(PageTest, AllocatedBufferHoldsTheSetUpHeader) {
  testing::FakePageManager pm;
  TVSXPage page(pm);
  page.AllocateBuffer();
  const unsigned char expected[40] = {'V',  'S',  'X', 'P', 0, 0, 0, 0, 0,    0,    0xFF, 0xFF, 0xFF, 0xFF,
                                      0,    0,    0,   0,   0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0,   0,   0, 0, 0, 0, 0,    0,    0,    0};
  EXPECT_EQ(std::memcmp(page.GetBuffer(), expected, 40), 0);
  EXPECT_EQ(page.GetData(), page.GetBuffer() + 40);
  EXPECT_EQ(page.GetDataSize(), 256 - 40);
  for (int i = 40; i < 256; ++i) ASSERT_EQ(page.GetBuffer()[i], std::byte{0});
}

TEST(PageTest, ResizeChecksAndCopiesALentBuffer) {
  testing::FakePageManager pm;
  TVSXPage page(pm);
  EXPECT_EQ(testutil::NativeErrorOf([&] { page.Resize(512); }), 20038);
  std::vector<std::byte> lent(256, std::byte{0x5A});
  page.LendBuffer(lent.data());
  EXPECT_FALSE(page.OwnsBuffer());
  EXPECT_EQ(testutil::NativeErrorOf([&] { page.Resize(255); }), 20039);
  page.Resize(512);
  EXPECT_TRUE(page.OwnsBuffer());
  EXPECT_NE(page.GetBuffer(), lent.data());
  EXPECT_EQ(page.GetBuffer()[255], std::byte{0x5A});
  EXPECT_EQ(page.GetBuffer()[511], std::byte{0});
}

TEST(PageTest, SessionStampsGrowOnDemand) {
  testing::FakePageManager pm;
  TVSXPage page(pm);
  std::int64_t stamp = 0;
  EXPECT_FALSE(page.GetSessionStamp(3, stamp));
  page.SetSessionStamp(3, 9);
  EXPECT_TRUE(page.GetSessionStamp(3, stamp));
  EXPECT_EQ(stamp, 9);
  EXPECT_FALSE(page.GetSessionStamp(2, stamp));
  EXPECT_FALSE(page.GetSessionStamp(-2, stamp));
}

TEST(PageTest, ControllerForwardsToItsPage) {
  testing::FakePageManager pm;
  TVSXPageController empty;
  EXPECT_EQ(testutil::NativeErrorOf([&] { empty.GetData(); }), 20038);
  TVSXPage page(pm);
  page.AllocateBuffer();
  TVSXPageController controller(&page);
  controller.SetPageNo(12);
  controller.SetModified(true);
  EXPECT_EQ(page.PageNo(), 12);
  EXPECT_TRUE(page.Modified());
  EXPECT_EQ(controller.GetData(), page.GetBuffer() + 40);
  EXPECT_EQ(controller.GetDataSize(), 216);
}

}  // namespace
}  // namespace vsx
