/*
 * Checks the byte buffer that carries property values to and from the handheld, and the task
 * record built on it. Values are encoded and decoded for a round trip, then single bytes are
 * damaged to see that the decoder refuses the whole record instead of reading outside the buffer.
 * The task tests go one level up and check the dates EncodeTask fills in and the full list of
 * properties it writes.
 */
#include "exchange/handheld/ce_prop_buffer.h"

#include <gtest/gtest.h>

#include "data/shared/clock.h"
#include "exchange/handheld/ce_tasks.h"
#include "exchange/handheld/rapi_bridge.h"
#include "platform/format_settings.h"

namespace zelvane {
namespace {

// Only a view of the array's bytes, so the array must outlive the span and stay unchanged while it
// is used.
std::span<const std::uint8_t> Bytes(const QByteArray& data) {
  return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<std::size_t>(data.size())};
}

TEST(CEPropBuffer, ValuesRoundTripThroughTheByteForm) {
  const TCEPropValues values = {
      TCEPropValue::Text(0x0037, QStringLiteral("Call Ilse \u20AC")), TCEPropValue::Int32(0x0026, -5),
      TCEPropValue::Int16(0x410F, 1),  TCEPropValue::AnsiBlob(0x0017, QStringLiteral("notes\r\nline")),
      TCEPropValue::BlobInteger(0x0016, 77)};
  const QByteArray bytes = EncodePropValues(values);
  // The count is passed separately because the decoder is told how many values to expect.
  const auto decoded = DecodePropValues(Bytes(bytes), static_cast<std::uint16_t>(values.size()));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ((*decoded)[0].AsText(), QStringLiteral("Call Ilse \u20AC"));
  EXPECT_EQ((*decoded)[1].AsInteger(), -5);
  EXPECT_EQ((*decoded)[2].AsWord(), 1);
  EXPECT_EQ((*decoded)[3].AsText(), QStringLiteral("notes\r\nline"));
  EXPECT_EQ((*decoded)[4].AsBlobInteger(), 77);
  // Asking for the wrong type gives a fallback instead of misread bytes: -1 for an integer, 0 for
  // a date-time.
  EXPECT_EQ((*decoded)[0].AsInteger(), -1);  // a text is no integer
  EXPECT_EQ((*decoded)[1].AsDateTime(), 0);
}

struct DamagedCase {
  const char* name;
  // Bytes 8 to 11 hold the offset of the text and 12 to 15 its length, low byte first. Setting
  // byte 9 to 0x40 therefore puts the offset at 16384 or more, and 0xFF in byte 15 makes the
  // length nearly the largest a 32-bit number can hold.
  std::size_t byteAt;  // in the one value's 16 bytes
  std::uint8_t value;
};

class CEPropBufferDamage : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(CEPropBufferDamage, AValuePointingPastTheBufferMakesTheRecordUnreadable) {
  QByteArray bytes = EncodePropValues({TCEPropValue::Text(0x0037, QStringLiteral("abc"))});
  // A single byte is changed and the rest stays valid, so a refusal can come only from that byte.
  bytes[static_cast<qsizetype>(GetParam().byteAt)] = static_cast<char>(GetParam().value);
  EXPECT_FALSE(DecodePropValues(Bytes(bytes), 1).has_value()) << GetParam().name;
}

// The cases are named by index because their descriptions contain spaces, which test names may
// not; the description appears in the failure message instead.
INSTANTIATE_TEST_SUITE_P(Cases, CEPropBufferDamage,
                         ::testing::Values(DamagedCase{"offset past the end", 9, 0x40},
                                           DamagedCase{"length past the end", 12, 0x80},
                                           DamagedCase{"length wrapping around", 15, 0xFF},
                                           DamagedCase{"odd text length", 12, 5}),
                         [](const auto& info) { return std::to_string(info.index); });

// One integer takes a single 16-byte entry, so a count of 2 would have the decoder read a second
// entry after the end.
TEST(CEPropBuffer, ACountBeyondTheBufferIsUnreadable) {
  const QByteArray bytes = EncodePropValues({TCEPropValue::Int32(0x0026, 1)});
  EXPECT_FALSE(DecodePropValues(Bytes(bytes), 2).has_value());
  EXPECT_TRUE(DecodePropValues(Bytes(bytes), 1).has_value());
}

TEST(CETaskRecord, ZeroStartAndDueBecomeNowAndFourteenDaysOn) {
  // The clock is held still so that "now" is an exact number to compare with.
  TScopedClock clock(46000.375);
  TCETaskRecord record;
  record.Subject = QStringLiteral("Pay rent");
  const TCEPropValues props = TCETasks::EncodeTask(record);
  // EncodeTask changes the record it is given: the zero dates are replaced in it, the due date by
  // 46000.375 + 14.
  EXPECT_DOUBLE_EQ(record.StartDate, 46000.375);
  EXPECT_DOUBLE_EQ(record.DueDate, 46014.375);
  const TCETaskRecord back = TCETasks::DecodeTask(props);
  // The tolerance of 1e-8 days is just under a millisecond, room for rounding in the stored time.
  EXPECT_NEAR(back.StartDate, 46000.375, 1e-8);
  EXPECT_NEAR(back.DueDate, 46014.375, 1e-8);
  EXPECT_EQ(back.Subject, QStringLiteral("Pay rent"));
}

TEST(CETaskRecord, EveryFieldIsWrittenEvenWhenEmptyAndReadBack) {
  TCETaskRecord record;
  record.StartDate = 46000;
  record.DueDate = 45990;  // before the start: moved
  record.Priority = 2;
  record.ReminderSet = 1;
  record.ReminderMinutes = 30;
  record.Complete = 1;
  record.Value4126 = 7;
  record.Value0004 = 9;
  record.Value0016 = 123456;
  record.Text4509 = QStringLiteral("x");
  const TCEPropValues props = TCETasks::EncodeTask(record);
  // The count is fixed at 16 whatever the fields hold; the empty note at index 1 is still present,
  // as a blob without data.
  ASSERT_EQ(props.size(), 16u);
  EXPECT_EQ(props[1].Id(), 0x0017);
  EXPECT_EQ(props[1].Type(), rapi::kCeBlob);
  EXPECT_TRUE(props[1].Data.isEmpty());
  const QByteArray bytes = EncodePropValues(props);
  const auto decoded = DecodePropValues(Bytes(bytes), 16);
  ASSERT_TRUE(decoded.has_value());
  TCETaskRecord back = TCETasks::DecodeTask(*decoded);
  // The due date 45990 lay before the start 46000, so it became the start plus 14 days.
  EXPECT_NEAR(back.DueDate, 46014, 1e-8);
  // The dates are copied over before the comparison because == is exact and the round trip may
  // have rounded them; the due date was checked just above.
  back.StartDate = record.StartDate;
  back.DueDate = record.DueDate;
  EXPECT_EQ(back, record);
}

}  // namespace
}  // namespace zelvane
