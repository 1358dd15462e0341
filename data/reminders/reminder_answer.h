// data/reminders/reminder_answer.h
// What the reminder window's answers do to the item it shows, without the
// window: the item's reminder block and NextAlarm change here; the caller
// saves the item (Q_Task for a task, Q_App for a scheduled item).
//
// DismissReminder: a task's reminder is switched off; then NextAlarm moves to
//  the reminder after the current one (a recurring item's next occurrence),
//  or 0 when there is none.
// SnoozeReminder: the lead time is read as the user typed it (ParseDuration:
//  "7m", "15 minutes", "2 h"). From now: NextAlarm := now + lead (a task's
//  RemindTime too). Before start (scheduled items only): NextAlarm := the
//  occurrence the reminder is for, minus the lead. A lead that reads as no
//  time ("abc", "0") is Unreadable and a time not after now is InThePast:
//  the item is left as it was, so the window can say so and stay, instead of
//  coming back at once for ever.
// SnoozeOnClose: the window closed without a choice: from now by the lead
//  shown, or by 5 minutes when that cannot be read.
// ReminderWhenText: the date line of the window ("By date: ..." for a task).
// Threads: user-interface thread only (reads the clock, texts and formats).
#pragma once

#include <QString>

namespace zelvane {

class TAppointment;

enum class TSnoozeFrom { Now, BeforeStart };
enum class TSnoozeResult { Done, Unreadable, InThePast };

void DismissReminder(TAppointment& item);
TSnoozeResult SnoozeReminder(TAppointment& item, const QString& leadText, TSnoozeFrom from);
void SnoozeOnClose(TAppointment& item, const QString& leadText);
// The moment the reminder is for: the item's next occurrence from NextAlarm
// (0 when none).
double ReminderOccurrence(const TAppointment& item);
QString ReminderWhenText(const TAppointment& item, const QString& byDatePrefix);
// A date-time number as the default date-time text (short date, short time).
QString DateTimeText(double moment);

}  // namespace zelvane
