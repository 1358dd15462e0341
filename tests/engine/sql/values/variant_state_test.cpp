#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"

namespace vsx {
namespace {

constexpr std::uint8_t kString = 3;
constexpr std::uint8_t kWideString = 4;
constexpr std::uint8_t kInteger = 7;

TEST(VariantStateTest, FreshValueIsNullOfItsType) {
  TVSXVariant v(kInteger);
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(v.DataType(), kInteger);
  EXPECT_EQ(v.Data(), nullptr);
  EXPECT_EQ(v.GetStringLength(), -1);
  try {
    v.CheckNotNull();
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30016);
  }
}

TEST(VariantStateTest, SmallValuesStayInlineLargeOnesUseEngineMemory) {
  const std::int64_t before = EngineMemoryManager().AllocatedBytes();
  TVSXVariant v;
  const std::string small(TVSXVariant::kInlineCapacity - 1, 'x');
  v.SetData(small.c_str(), static_cast<std::int32_t>(small.size() + 1), kString, true);
  EXPECT_EQ(EngineMemoryManager().AllocatedBytes(), before);
  EXPECT_EQ(v.GetStringLength(), TVSXVariant::kInlineCapacity - 1);
  const std::string large(100, 'y');
  v.SetData(large.c_str(), 101, kString, true);
  EXPECT_EQ(EngineMemoryManager().AllocatedBytes(), before + 101);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.Data())), large);
  v.Clear(kInteger);
  EXPECT_EQ(EngineMemoryManager().AllocatedBytes(), before);
  EXPECT_TRUE(v.IsNull());
  EXPECT_EQ(v.DataType(), kInteger);
}

TEST(VariantStateTest, SetDataFromItsOwnBytes) {
  TVSXVariant v;
  const std::string large(60, 'z');
  v.SetData(large.c_str(), 61, kString, true);
  v.SetData(v.Data() + 50, 11, kString, true);  // from the heap block into the inline area
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.Data())), "zzzzzzzzzz");
}

TEST(VariantStateTest, AssignCopiesOrBorrows) {
  TVSXVariant source;
  const char text[] = "hello";
  source.SetData(text, 6, kString, true);
  TVSXVariant copy;
  copy.Assign(source, true);
  EXPECT_FALSE(copy.Borrowed());
  EXPECT_NE(copy.Data(), source.Data());
  EXPECT_EQ(copy.GetStringLength(), 5);
  TVSXVariant shared;
  shared.Assign(source, false);
  EXPECT_TRUE(shared.Borrowed());
  EXPECT_EQ(shared.Data(), source.Data());
  shared.Assign(shared, true);  // self-assignment keeps the value
  EXPECT_EQ(shared.Data(), source.Data());
  source.SetNull();
  TVSXVariant fromNull(kInteger);
  fromNull.Assign(source, true);
  EXPECT_TRUE(fromNull.IsNull());
  EXPECT_EQ(fromNull.DataType(), kString);
  EXPECT_EQ(fromNull.Data(), nullptr);
}

TEST(VariantStateTest, GetDataChecksRoomAndEmptyStrings) {
  TVSXVariant v;
  char out[8] = {};
  EXPECT_FALSE(v.GetData(out, 8));
  v.SetData("", 1, kString, true);
  EXPECT_FALSE(v.GetData(out, 8));
  v.SetData("abc", 4, kString, true);
  EXPECT_TRUE(v.GetData(out, -1));
  EXPECT_STREQ(out, "abc");
  try {
    v.GetData(out, 3);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 20056);
  }
  const char16_t wide[] = u"ab";
  v.SetData(wide, 6, kWideString, true);
  EXPECT_EQ(v.GetStringLength(), 2);
}

}  // namespace
}  // namespace vsx
