#include "platform/platform_variant.h"

#include <gtest/gtest.h>

#include "platform/format_settings.h"

namespace platform {
namespace {

template <class Body>
std::string ErrorOf(Body&& body) {
  try {
    body();
  } catch (const EVariantError& e) {
    return e.what();
  }
  return "";
}

TEST(PlatformVariantTest, ConversionsByKind) {
  ScopedFormatSettings settings(DefaultFormatSettings());
  EXPECT_EQ(VarToStr(VarNull()), "");
  EXPECT_EQ(VarToStr(VarFromInteger(-7)), "-7");
  EXPECT_EQ(VarToStr(VarFromDouble(2.5)), "2.5");
  EXPECT_EQ(VarToStr(VarFromCurrency(1.23456)), "1.2346");
  EXPECT_EQ(VarToStr(VarFromBoolean(true)), "True");
  EXPECT_EQ(VarToStr(VarFromDateTime(45366.5)), "3/15/2024 12:00:00 PM");
  EXPECT_EQ(VarToStr(VarFromWideString(u"\u00e9")), "\xE9");
  EXPECT_EQ(VarToWideStr(VarFromString("\xE9")), u"\u00e9");
  EXPECT_EQ(VarAsInt64(VarFromString(" 9223372036854775807 ")), INT64_MAX);
  EXPECT_EQ(VarAsInt64(VarFromDouble(2.5)), 2);  // the class library rounds to even here
  EXPECT_EQ(VarAsInt64(VarFromBoolean(true)), -1);
  EXPECT_EQ(VarAsDouble(VarFromString("1.5")), 1.5);
  EXPECT_TRUE(VarAsBoolean(VarFromString("true")));
  EXPECT_FALSE(VarAsBoolean(VarFromString("0")));
  EXPECT_EQ(VarAsDateTime(VarFromString("3/15/2024")), 45366);
}

TEST(PlatformVariantTest, ImpossibleConversionsNameBothTypes) {
  EXPECT_EQ(ErrorOf([] { VarAsInteger(VarFromString("abc")); }),
            "Could not convert variant of type (String) into type (Integer)");
  EXPECT_EQ(ErrorOf([] { VarAsInteger(VarFromInt64(1LL << 33)); }),
            "Could not convert variant of type (Int64) into type (Integer)");
  EXPECT_EQ(ErrorOf([] { VarAsDouble(VarNull()); }), "Could not convert variant of type (Null) into type (Double)");
  EXPECT_EQ(ErrorOf([] { VarToStr(VarArrayOf({VarFromInteger(1)})); }),
            "Could not convert variant of type (Array Variant) into type (String)");
  EXPECT_EQ(ErrorOf([] { VarAsDateTime(VarFromString("someday")); }),
            "Could not convert variant of type (String) into type (Date)");
}

TEST(PlatformVariantTest, ArraysHoldSeveralValuesAndBytes) {
  const TPlatformVariant keys = VarArrayOf({VarFromString("Oslo"), VarFromInteger(31), VarNull()});
  EXPECT_TRUE(VarIsArray(keys));
  EXPECT_EQ(keys.VType, varArray | varVariant);
  ASSERT_EQ(keys.Elements.size(), 3u);
  EXPECT_TRUE(VarIsNull(keys.Elements[2]));
  const std::vector<std::byte> bytes{std::byte{0}, std::byte{255}};
  const TPlatformVariant raw = VarFromBytes(bytes);
  EXPECT_EQ(raw.VType, varArray | varByte);
  EXPECT_EQ(VarToBytes(raw), bytes);
  TPlatformVariant bad = VarArrayOf({VarFromInteger(256)});
  EXPECT_THROW(VarToBytes(bad), EVariantError);
}

TEST(PlatformVariantTest, SameValueComparesAcrossKinds) {
  const struct {
    TPlatformVariant a, b;
    bool same;
  } cases[] = {
      {VarNull(), TPlatformVariant{}, true},
      {VarNull(), VarFromInteger(0), false},
      {VarFromInteger(3), VarFromDouble(3.0), true},
      {VarFromInteger(3), VarFromInt64(3), true},
      {VarFromString("abc"), VarFromWideString(u"abc"), true},
      {VarFromString("abc"), VarFromString("ABC"), false},
      {VarFromString("3"), VarFromInteger(3), true},
      {VarFromString("x"), VarFromInteger(3), false},
      {VarFromBoolean(true), VarFromInteger(-1), true},
      {VarArrayOf({VarFromInteger(1), VarNull()}), VarArrayOf({VarFromDouble(1), VarNull()}), true},
      {VarArrayOf({VarFromInteger(1)}), VarArrayOf({VarFromInteger(1), VarNull()}), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VarSameValue(c.a, c.b), c.same) << VarTypeName(c.a.VType) << " / " << VarTypeName(c.b.VType);
    EXPECT_EQ(VarSameValue(c.b, c.a), c.same);
  }
}

}  // namespace
}  // namespace platform
