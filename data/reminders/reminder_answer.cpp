#include "data/reminders/reminder_answer.h"

#include <algorithm>

#include "data/items/appointment.h"
#include "data/reminders/second_pass_alarms.h"
#include "data/shared/clock.h"
#include "data/shared/date_serial.h"
#include "data/shared/durations.h"
#include "data/shared/float_compare.h"
#include "data/shared/user_formats.h"
#include "platform/date_time.h"

namespace zelvane {

namespace {

constexpr int kLeadOnClose = 5;  // minutes, as the window's first choice

void SnoozeFromNow(TAppointment& item, int minutes) {
  // Real minutes: a snooze across a change of the clocks still lasts as long.
  const TWallMoment moment = ClockAfterMinutes(minutes);
  TRemindInfo info = item.RemindInfo;
  if (item.IsATask) info.RemindTime = moment.wall;
  item.SetRemindInfo(info);
  item.SetNextAlarm(moment.wall);
  if (moment.secondPass) NoteSecondPassAlarm(item);
}

}  // namespace

void DismissReminder(TAppointment& item) {
  if (item.IsATask) {
    TRemindInfo info = item.RemindInfo;
    info.Remind = false;
    item.SetRemindInfo(info);
  }
  // A snooze into the second pass of the repeated hour holds a wall time
  // earlier than the occurrence it was for: count on from the hour's end,
  // or that occurrence would come again at once.
  if (IsSecondPassAlarm(item)) item.SetNextAlarm(std::max(item.NextAlarm, ClockPassedWall()));
  item.UpdateNextAlarm(false, true);
}

TSnoozeResult SnoozeReminder(TAppointment& item, const QString& leadText, TSnoozeFrom from) {
  const int minutes = ParseDuration(leadText);
  if (minutes <= 0) return TSnoozeResult::Unreadable;
  if (from == TSnoozeFrom::BeforeStart && !item.IsATask) {
    const double occurrence = ReminderOccurrence(item);
    const double moment = WallAfterMinutes(occurrence, -minutes);
    if (FloatEqual(occurrence, 0) || moment <= ClockPassedWall()) return TSnoozeResult::InThePast;
    item.SetNextAlarm(moment);
    return TSnoozeResult::Done;
  }
  SnoozeFromNow(item, minutes);
  return TSnoozeResult::Done;
}

void SnoozeOnClose(TAppointment& item, const QString& leadText) {
  const int minutes = ParseDuration(leadText);
  SnoozeFromNow(item, minutes > 0 ? minutes : kLeadOnClose);
}

double ReminderOccurrence(const TAppointment& item) {
  // A scheduled item's alarm comes its lead before the occurrence: counting
  // from the alarm alone would name an earlier occurrence still running when
  // the lead is as long as the gap between two (a day ahead of a daily item).
  if (item.IsATask) return item.NextOccurrence(item.NextAlarm);
  const int lead = item.RemindInfo.RemindMinBefore;
  return item.NextOccurrence(std::max(WallAfterMinutes(item.NextAlarm, lead), item.NextAlarm + MinutesToDays(lead)));
}

QString DateTimeText(double moment) {
  const QDateTime value = SerialToDateTime(moment);
  const TUserFormats& formats = UserFormats();
  return value.date().toString(formats.ShortDateFormat) + QLatin1Char(' ') +
         value.time().toString(formats.ShortTimeFormat);
}

QString ReminderWhenText(const TAppointment& item, const QString& byDatePrefix) {
  const double occurrence = ReminderOccurrence(item);
  if (item.IsATask) return FloatEqual(occurrence, 0) ? QString() : byDatePrefix + DateTimeText(occurrence);
  if (FloatEqual(occurrence, 0)) return DateTimeText(platform::ComposeDateTime(item.GetBeginDate(), item.GetTime()));
  return DateTimeText(occurrence);
}

}  // namespace zelvane
