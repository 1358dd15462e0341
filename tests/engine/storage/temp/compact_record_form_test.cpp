#include "engine/storage/temp/compact_record_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/field_defs.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using Bytes = std::vector<std::byte>;

// ID INTEGER, T VARCHAR(40), N SMALLINT, W WIDEVARCHAR(150), C CHAR(2),
// B BYTES(300), D DATE: memory sizes 4, 41, 2, 302, 3, 301, 4 after a bitmap
// of one byte.
TVSXFieldDefs Layout() {
  TVSXFieldDefs fields;
  const struct {
    const char* name;
    std::uint8_t type;
    std::int32_t size;
  } columns[] = {{"ID", atInteger, 0},     {"T", atString, 40}, {"N", atSmallint, 0}, {"W", atWideString, 150},
                 {"C", atChar, 2},    {"B", atBytes, 300}, {"D", atDate, 0}};
  for (const auto& c : columns) {
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(c.name);
    field.SetDataType(c.type, c.size);
  }
  fields.CalcOffsets();
  return fields;
}

// A record whose trimmed fields hold `lengths` significant bytes each (in
// the order T, W, C, B), the rest zero; every other byte non-zero.
Bytes Record(const TVSXFieldDefs& fields, std::mt19937& random, const std::vector<std::int32_t>& lengths) {
  Bytes record(static_cast<std::size_t>(fields.GetMemoryRecordSize()));
  for (std::byte& b : record) b = static_cast<std::byte>(1 + random() % 255);
  const std::int32_t trimmed[] = {1, 3, 4, 5};
  for (std::size_t i = 0; i < 4; ++i) {
    const TVSXFieldDef& field = fields.GetFieldDef(trimmed[i]);
    std::memset(record.data() + field.MemoryOffset() + lengths[i], 0,
                static_cast<std::size_t>(field.MemoryDataSize() - lengths[i]));
  }
  return record;
}

// The size the form's layout gives: the kept bytes whole, each trimmed field
// as its length (1 byte up to 255 bytes, else 2) and its significant bytes.
std::int32_t ExpectedSize(const std::vector<std::int32_t>& lengths) {
  const std::int32_t kept = 1 + 4 + 2 + 4;  // bitmap, ID, N, D; CHAR(2) is 3 bytes: trimmed
  return kept + (1 + lengths[0]) + (2 + lengths[1]) + (1 + lengths[2]) + (2 + lengths[3]);
}

TEST(CompactRecordFormTest, RecordsComeBackByteForByteAtTheSizeTheirValuesHold) {
  const TVSXFieldDefs fields = Layout();
  const TVSXCompactRecordForm form = TVSXCompactRecordForm::ForFields(fields);
  ASSERT_EQ(form.RecordSize(), fields.GetMemoryRecordSize());
  EXPECT_EQ(form.MaxEncodedSize(), ExpectedSize({41, 302, 3, 301}));
  EXPECT_EQ(form.MinEncodedSize(), ExpectedSize({0, 0, 0, 0}));
  std::mt19937 random(20261218u);
  // Empty, full, one byte, and random lengths; a zero inside a value (a
  // wide text's high bytes, bytes after a terminator) is kept.
  std::vector<std::vector<std::int32_t>> cases = {{0, 0, 0, 0}, {41, 302, 3, 301}, {1, 1, 1, 1}, {40, 301, 2, 300}};
  for (int i = 0; i < 200; ++i)
    cases.push_back({static_cast<std::int32_t>(random() % 42), static_cast<std::int32_t>(random() % 303),
                     static_cast<std::int32_t>(random() % 4), static_cast<std::int32_t>(random() % 302)});
  Bytes encoded(static_cast<std::size_t>(form.MaxEncodedSize()));
  for (const auto& lengths : cases) {
    Bytes record = Record(fields, random, lengths);
    const TVSXFieldDef& wide = fields.GetFieldDef(3);
    if (lengths[1] > 4) record[static_cast<std::size_t>(wide.MemoryOffset() + 1)] = std::byte{0};
    const std::int32_t size = form.Encode(record.data(), encoded.data());
    EXPECT_EQ(size, ExpectedSize(lengths));
    Bytes decoded(record.size(), std::byte{0x5A});
    form.Decode(encoded.data(), size, decoded.data());
    ASSERT_EQ(decoded, record) << "lengths " << lengths[0] << " " << lengths[1] << " " << lengths[2] << " "
                               << lengths[3];
  }
}

TEST(CompactRecordFormTest, TheIdentityFormKeepsRecordsAsTheyAre) {
  const TVSXCompactRecordForm form(24);
  EXPECT_TRUE(form.IsIdentity());
  EXPECT_EQ(form.MaxEncodedSize(), 24);
  EXPECT_EQ(form.MinEncodedSize(), 24);
  Bytes record(24, std::byte{0});
  record[3] = std::byte{7};
  Bytes encoded(24);
  EXPECT_EQ(form.Encode(record.data(), encoded.data()), 24);
  EXPECT_EQ(encoded, record);
}

// Bytes that are not a whole record of the form raise instead of reading
// past them or past a field.
TEST(CompactRecordFormTest, DamagedBytesRaise10127) {
  const TVSXFieldDefs fields = Layout();
  const TVSXCompactRecordForm form = TVSXCompactRecordForm::ForFields(fields);
  std::mt19937 random(7u);
  const Bytes record = Record(fields, random, {10, 20, 2, 30});
  Bytes encoded(static_cast<std::size_t>(form.MaxEncodedSize()) + 8);
  const std::int32_t size = form.Encode(record.data(), encoded.data());
  Bytes decoded(record.size());
  // T's length byte follows the bitmap and ID: 42 is past its 41 bytes.
  Bytes tooLong = encoded;
  tooLong[5] = std::byte{42};
  for (const auto& bad : {std::make_pair(encoded, size - 1), std::make_pair(encoded, size + 1),
                          std::make_pair(encoded, 3), std::make_pair(tooLong, size)}) {
    EXPECT_EQ(testutil::NativeErrorOf([&] { form.Decode(bad.first.data(), bad.second, decoded.data()); }), 10127);
  }
}

}  // namespace
}  // namespace vsx
