// exchange/handheld/ce_appointments.h
// TCEAppointments: the handheld's "Appointments Database" with
// TCEAppointmentRecord, and the recurrence blob (property 0x4015) in the
// published recurrence-pattern layout, little-endian:
//   u16 reader version 0x3004, u16 writer version 0x3004,
//   u16 frequency (0x200A daily, 0x200B weekly, 0x200C monthly, 0x200D
//   yearly), u16 pattern type (0 day, 1 week, 2 month day, 3 month n-th
//   weekday), u16 calendar type 0, u32 first date-time 0, u32 period
//   (daily: minutes, weekly: weeks, monthly: months, yearly: months),
//   u32 sliding 0, then by pattern: nothing (day), u32 day mask (week),
//   u32 day of month (month day), u32 day mask + u32 week number (n-th),
//   u32 end type (0x2021 by date, 0x2022 after a count, 0x2023 never),
//   u32 occurrence count, u32 first day of week 0, u32 deleted 0, u32
//   modified 0, u32 start date, u32 end date (minutes since 1601-01-01),
//   u32 0x3005, u32 0x3005, u32 start time, u32 end time (minutes after
//   midnight), u16 exception count 0.
// Written without exceptions: 68 bytes daily, 72 weekly, monthly and yearly
// on a day, 76 on the n-th weekday. Reading takes start and end times
// modulo 1440; a blob too short for its pattern is no recurrence.
// The program places the component but does not open it; the records
// encode and decode.
// Threads: as TCECustomDatabase.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "exchange/handheld/ce_database.h"

namespace zelvane {

inline const QString kAppointmentsDatabaseName = QStringLiteral("Appointments Database");

enum TCERecurrenceKind : std::int32_t {
  kCEDaily = 0,
  kCEWeekly = 1,
  kCEMonthlyOnDay = 2,
  kCEMonthlyNth = 3,
  kCEYearlyOnDay = 4,
  kCEYearlyNth = 5,
};

struct TCERecurrence {
  TCERecurrenceKind Kind = kCEDaily;
  std::int32_t Interval = 1;
  std::int32_t EndKind = 2;  // 0 by date, 1 after a count, 2 never
  double StartDate = 0;      // date-time numbers
  double EndDate = 0;
  std::int32_t Occurrences = 0;
  std::int32_t DayMaskOrDay = 0;  // day mask (weekly, n-th) or day of month
  std::int32_t WeekNumber = 0;
  std::int32_t StartTime = 0;  // minutes after midnight
  std::int32_t EndTime = 0;

  bool operator==(const TCERecurrence&) const = default;
};

QByteArray EncodeRecurrence(const TCERecurrence& recurrence);
std::optional<TCERecurrence> DecodeRecurrence(const QByteArray& blob);

struct TCEAppointmentRecord {
  QString Subject;               // 0x0037
  QString Text4208;              // 0x4208
  double Date420D = 0;           // 0x420D
  std::int32_t Value4213 = 0;    // 0x4213
  std::int32_t ReminderMinutes = 0;   // 0x4501 as read
  std::int32_t ReminderMinutes2 = 0;  // 0x4501 written when not 0
  bool Flag4215 = false;         // 0x4215: 1 true, 2 false
  QString Text4509;              // 0x4509, written only when not empty
  std::int16_t ReminderSet = 0;  // 0x4503
  std::int16_t Value000F = 0;
  std::int16_t Value0004 = 0;
  QString NotesText;             // 0x0017, Windows-1252 blob
  std::int32_t Value0016 = 0;    // 0x0016, 4-byte blob
  bool Recurring = false;        // 0x4223
  TCERecurrence Recurrence;      // 0x4015, only when Recurring

  bool operator==(const TCEAppointmentRecord&) const = default;
};

class TCEAppointments : public TCECustomDatabase {
 public:
  TCEAppointments() : TCECustomDatabase(kAppointmentsDatabaseName) {}
  TCEAppointmentRecord Record;

  static TCEPropValues EncodeAppointment(const TCEAppointmentRecord& record);
  static TCEAppointmentRecord DecodeAppointment(const TCEPropValues& props);

 protected:
  void DecodeRecord() override { Record = DecodeAppointment(Props()); }
  void EncodeRecord(TCEPropValues& props) override { props = EncodeAppointment(Record); }
  void ZeroRecord() override { Record = {}; }
};

}  // namespace zelvane
