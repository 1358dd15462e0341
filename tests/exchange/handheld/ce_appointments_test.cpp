/*
 * Checks the byte form of handheld appointments and of the recurrence blob inside them. Records
 * are filled in, encoded, inspected for size, identifiers and single bytes, and decoded again to
 * be compared with what went in. Sizes and offsets are written as plain numbers, so a changed
 * layout fails here even if encoder and decoder still agree with each other.
 */
#include "exchange/handheld/ce_appointments.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "data/shared/date_serial.h"

namespace zelvane {
namespace {

// Midnight is taken in UTC, so the serial is a whole day whatever the time zone of the machine
// running the test.
double Day(int y, int m, int d) { return DateTimeToSerial(QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC)); }

struct BlobCase {
  TCERecurrenceKind kind;
  int size;
  std::uint16_t frequency;
};

class CERecurrenceBlob : public ::testing::TestWithParam<BlobCase> {};

TEST_P(CERecurrenceBlob, HasThePublishedSizeAndReadsBack) {
  TCERecurrence recurrence;
  recurrence.Kind = GetParam().kind;
  recurrence.Interval = 2;
  recurrence.EndKind = 0;
  recurrence.StartDate = Day(2026, 3, 2);
  recurrence.EndDate = Day(2026, 12, 28);
  const TCERecurrenceKind kind = GetParam().kind;
  // The field has two meanings: a day of the month (15) for the on-day kinds, a bit mask (0x02)
  // for the weekly and nth kinds. The daily kind expects 0.
  recurrence.DayMaskOrDay = kind == kCEDaily ? 0 : kind == kCEMonthlyOnDay || kind == kCEYearlyOnDay ? 15 : 0x02;
  recurrence.WeekNumber = GetParam().kind == kCEMonthlyNth || GetParam().kind == kCEYearlyNth ? 3 : 0;
  recurrence.StartTime = 9 * 60;
  recurrence.EndTime = 10 * 60 + 30;
  const QByteArray blob = EncodeRecurrence(recurrence);
  EXPECT_EQ(blob.size(), GetParam().size);
  // The frequency is read low byte first: 0x0A at offset 4 and 0x20 at offset 5 give 0x200A.
  EXPECT_EQ(static_cast<std::uint8_t>(blob[4]) | (static_cast<std::uint8_t>(blob[5]) << 8), GetParam().frequency);
  const std::optional<TCERecurrence> back = DecodeRecurrence(blob);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, recurrence);
  // A blob three bytes short must be refused rather than read in part.
  EXPECT_FALSE(DecodeRecurrence(blob.left(blob.size() - 3)).has_value());
}

// Both monthly kinds share 0x200C and both yearly kinds 0x200D, so the frequency alone does not
// tell them apart; the nth kinds are four bytes longer.
INSTANTIATE_TEST_SUITE_P(Kinds, CERecurrenceBlob,
                         ::testing::Values(BlobCase{kCEDaily, 68, 0x200A}, BlobCase{kCEWeekly, 72, 0x200B},
                                           BlobCase{kCEMonthlyOnDay, 72, 0x200C}, BlobCase{kCEMonthlyNth, 76, 0x200C},
                                           BlobCase{kCEYearlyOnDay, 72, 0x200D}, BlobCase{kCEYearlyNth, 76, 0x200D}));

TEST(CERecurrenceBlob, TimesAreTakenModuloADay) {
  TCERecurrence recurrence;
  QByteArray blob = EncodeRecurrence(recurrence);
  // A daily blob's start time lies at offset 58: 1440 minutes is midnight.
  blob[58] = static_cast<char>(0xA0);
  // Low byte first, A0 05 is 0x05A0, which is 1440; taken modulo 1440 it becomes 0.
  blob[59] = static_cast<char>(0x05);
  const std::optional<TCERecurrence> back = DecodeRecurrence(blob);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->StartTime, 0);
}

TEST(CEAppointmentRecord, EncodesAsTheDeviceExpectsAndDecodesBack) {
  TCEAppointmentRecord record;
  record.Subject = QStringLiteral("Standup");
  // 0.375 of a day is 9:00, so the date must keep its time part through the round trip.
  record.Date420D = Day(2026, 3, 2) + 0.375;
  record.ReminderMinutes = 10;
  record.ReminderMinutes2 = 10;
  record.Flag4215 = false;
  record.ReminderSet = 1;
  record.Recurring = true;
  record.Recurrence.Kind = kCEWeekly;
  record.Recurrence.DayMaskOrDay = 0x3E;
  record.Recurrence.StartDate = Day(2026, 3, 2);
  const TCEPropValues props = TCEAppointments::EncodeAppointment(record);
  // The recurrence must be the last value, and 72 bytes is the size of a weekly blob.
  EXPECT_EQ(props.back().Id(), 0x4015);
  EXPECT_EQ(props.back().Data.size(), 72);
  for (const TCEPropValue& value : props) {
    EXPECT_NE(value.Id(), 0x4509) << "an empty text 0x4509 is left out";
    // A false flag is written out as 2, not as 0 and not by leaving the value away.
    if (value.Id() == 0x4215) EXPECT_EQ(value.AsInteger(), 2);
  }
  const TCEAppointmentRecord back = TCEAppointments::DecodeAppointment(props);
  EXPECT_EQ(back.Subject, record.Subject);
  EXPECT_NEAR(back.Date420D, record.Date420D, 1e-8);
  EXPECT_EQ(back.Recurrence, record.Recurrence);
  EXPECT_TRUE(back.Recurring);

  // With Recurring off the record still holds a filled Recurrence, yet it must not be written as
  // the last value.
  record.Recurring = false;
  EXPECT_NE(TCEAppointments::EncodeAppointment(record).back().Id(), 0x4015);
}

}  // namespace
}  // namespace zelvane
