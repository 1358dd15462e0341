#include "platform/guid.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/exception.h"

namespace platform {
namespace {

TEST(GuidTest, TextFormGroupsTheFieldsInUpperCase) {
  const TGUID guid{0x0123ABCDu, 0x4567u, 0x89EFu, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
  EXPECT_EQ(GUIDToString(guid), "{0123ABCD-4567-89EF-FEDC-BA9876543210}");
  EXPECT_EQ(GUIDToString(TGUID{}), "{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidTest, NewGuidsAreRandomVersion4AndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const TGUID guid = CreateGUID();
    EXPECT_EQ(guid.D3 >> 12, 4);
    EXPECT_EQ(guid.D4[0] & 0xC0, 0x80);
    seen.insert(GUIDToString(guid));
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(GuidTest, TextFormReadsBackInAnyCase) {
  const TGUID guid{0x01234567u, 0x89ABu, 0xCDEFu, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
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
