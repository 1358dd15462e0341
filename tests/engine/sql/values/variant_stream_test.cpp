#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/base/sql_types.h"
#include "platform/stream.h"

namespace vsx {
namespace {

// A stream over a byte vector, enough for stream forms.
class VectorStream : public platform::TStream {
 public:
  std::vector<std::byte> bytes;
  std::int64_t position = 0;

  void SetSize(std::int64_t newSize) override { bytes.resize(static_cast<std::size_t>(newSize)); }
  std::int32_t Read(void* buffer, std::int32_t count) override {
    const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(count, Size() - position));
    if (n > 0) std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(n));
    position += n;
    return static_cast<std::int32_t>(n);
  }
  std::int32_t Write(const void* buffer, std::int32_t count) override {
    if (position + count > Size()) bytes.resize(static_cast<std::size_t>(position + count));
    std::memcpy(bytes.data() + position, buffer, static_cast<std::size_t>(count));
    position += count;
    return count;
  }
  std::int64_t Seek(std::int64_t offset, int origin) override {
    const std::int64_t base = origin == kFromBeginning ? 0 : (origin == kFromCurrent ? position : Size());
    position = base + offset;
    return position;
  }
  std::int64_t GetSize() override { return static_cast<std::int64_t>(bytes.size()); }

  std::string Hex() const {
    std::string out;
    for (std::byte b : bytes) {
      char text[4];
      std::snprintf(text, sizeof text, out.empty() ? "%02X" : " %02X", static_cast<unsigned>(b));
      out += text;
    }
    return out;
  }
};

std::string Saved(const TVSXVariant& v) {
  VectorStream stream;
  v.SaveToStream(stream);
  return stream.Hex();
}

TEST(VariantStreamTest, GoldenBytes) {
  TVSXVariant integer(btInteger);
  integer.SetAsInteger(42);
  EXPECT_EQ(Saved(integer), "07 00 04 00 00 00 2A 00 00 00");
  TVSXVariant text(btString);
  text.SetAsString("ab");
  EXPECT_EQ(Saved(text), "03 00 03 00 00 00 61 62 00");
  TVSXVariant nullText(btString);
  EXPECT_EQ(Saved(nullText), "03 FF");
  TVSXVariant noData;
  noData.SetData(nullptr, 0, btInteger, false);  // flag 0 without bytes is still NULL
  EXPECT_EQ(Saved(noData), "07 FF");
}

TEST(VariantStreamTest, RoundTripsTypeNullStateAndBytes) {
  std::vector<std::unique_ptr<TVSXVariant>> values;
  auto add = [&](std::uint8_t type) {
    values.push_back(std::make_unique<TVSXVariant>(type));
    return values.back().get();
  };
  add(btInteger)->SetAsInteger(-7);
  add(btString)->SetAsString(std::string(300, 'x'));
  add(btWideString)->SetAsWideString(u"\u0416\u00e9");
  add(btDateTime)->SetAsTimeStamp(TVSXTimeStamp{730120, 43200000});
  add(btExtended)->SetAsExtended(-1.0L / 3);
  add(btDate);
  add(0);
  for (const auto& v : values) {
    VectorStream stream;
    v->SaveToStream(stream);
    stream.position = 0;
    TVSXVariant loaded(btLogical);
    loaded.SetAsBoolean(true);
    loaded.LoadFromStream(stream);
    EXPECT_EQ(loaded.DataType(), v->DataType());
    EXPECT_EQ(loaded.IsNull(), v->IsNull());
    EXPECT_EQ(stream.position, stream.Size());
    if (!v->IsNull()) {
      ASSERT_EQ(loaded.Size(), v->Size());
      EXPECT_EQ(std::memcmp(loaded.Data(), v->Data(), static_cast<std::size_t>(v->Size())), 0);
    } else {
      EXPECT_EQ(stream.Size(), 2);
      EXPECT_EQ(loaded.Data(), nullptr);
    }
  }
}

struct ShortReadCase {
  const char* name;
  std::size_t keep;  // bytes of the golden INTEGER form left in the stream
  int code;
};

class VariantStreamShortReadTest : public ::testing::TestWithParam<ShortReadCase> {};

TEST_P(VariantStreamShortReadTest, RaisesTheItemsCode) {
  TVSXVariant integer(btInteger);
  integer.SetAsInteger(42);
  VectorStream stream;
  integer.SaveToStream(stream);
  stream.bytes.resize(GetParam().keep);
  stream.position = 0;
  TVSXVariant loaded;
  try {
    loaded.LoadFromStream(stream);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), GetParam().code);
  }
}

const ShortReadCase kShortReads[] = {
    {"NoType", 0, 10183}, {"NoFlag", 1, 10184}, {"ShortSize", 4, 10185}, {"ShortData", 8, 10186}};

INSTANTIATE_TEST_SUITE_P(Table, VariantStreamShortReadTest, ::testing::ValuesIn(kShortReads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VariantStreamTest, DamagedSizeAllocatesNothing) {
  VectorStream stream;
  const unsigned char form[] = {0x03, 0x00, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 0};
  for (unsigned char b : form) stream.bytes.push_back(static_cast<std::byte>(b));
  const std::int64_t before = EngineMemoryManager().AllocatedBytes();
  TVSXVariant loaded;
  try {
    loaded.LoadFromStream(stream);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 10186);
  }
  EXPECT_EQ(EngineMemoryManager().AllocatedBytes(), before);
  EXPECT_TRUE(loaded.IsNull());
}

}  // namespace
}  // namespace vsx

namespace vsx {
namespace {

TEST(VariantStreamTest, ShortStoredValuesReadAsZeroPadded) {
  VectorStream stream;
  // An INTEGER stored with 1 byte, then a STRING without its terminator.
  const unsigned char forms[] = {0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x05, 0x03,
                                 0x00, 0x02, 0x00, 0x00, 0x00, 'a',  'b'};
  for (unsigned char b : forms) stream.bytes.push_back(static_cast<std::byte>(b));
  TVSXVariant integer, text;
  integer.LoadFromStream(stream);
  text.LoadFromStream(stream);
  EXPECT_EQ(integer.Size(), 1);
  EXPECT_EQ(integer.GetAsInteger(), 5);
  EXPECT_EQ(text.GetAsString(), "ab");
  TVSXVariant other(btString);
  other.SetAsString("ab");
  EXPECT_EQ(text.Compare(other, false, false, false), 0);
  VectorStream again;
  integer.SaveToStream(again);
  EXPECT_EQ(again.Hex(), "07 00 01 00 00 00 05");  // the stored form is kept
}

}  // namespace
}  // namespace vsx
