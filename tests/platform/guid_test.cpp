#include "platform/guid.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/exception.h"

namespace platform {
namespace {

TEST(GuidTest, NewGuidsAreRandomVersionFourAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const TGUID guid = CreateGUID();
    EXPECT_EQ(guid.D3 >> 12, 4);                // version 4
    EXPECT_EQ(guid.D4[0] & 0xC0, 0x80);         // RFC 4122 variant
    EXPECT_TRUE(seen.insert(GUIDToString(guid)).second);
  }
}

TEST(GuidTest, TextFormRoundTrips) {
  TGUID guid;
  guid.D1 = 0x01234567;
  guid.D2 = 0x89AB;
  guid.D3 = 0xCDEF;
  guid.D4 = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  EXPECT_EQ(GUIDToString(guid), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_EQ(StringToGUID("{01234567-89ab-cdef-0123-456789abcdef}"), guid);
  const TGUID random = CreateGUID();
  EXPECT_EQ(StringToGUID(GUIDToString(random)), random);
  for (const char* bad : {"", "01234567-89AB-CDEF-0123-456789ABCDEF", "{01234567-89AB-CDEF-0123-456789ABCDEG}",
                          "{01234567+89AB-CDEF-0123-456789ABCDEF}", "{01234567-89AB-CDEF-0123-456789ABCDEF}x"}) {
    TGUID parsed;
    EXPECT_FALSE(TryStringToGUID(bad, parsed)) << bad;
  }
  EXPECT_THROW(StringToGUID("nope"), EConvertError);
}

}  // namespace
}  // namespace platform
