// data/schedule/schedule_balloon.h
// The balloon of a shown item: its title (the start day's caption, the
// times and the end, three blanks, the caption) and its text (reminder,
// rule, status, categories, assignees, attachments, then the notes), each
// line ending with a carriage return, cut to 250 characters and "...".
// Both are plain text: callers show them without markup.
// `item` may be null (a row with no item in memory): the text then has only
// what the shown item carries (its notes text).
// Threads: user-interface thread (reads texts and formats).
#pragma once

#include <QDate>
#include <QString>

#include "data/schedule/schedule_items.h"

namespace zelvane {

inline constexpr int kBalloonTextLimit = 250;

QString ScheduleBalloonTitle(const TScheduleItem& shown, const QDate& today);
QString ScheduleBalloonText(const TScheduleItem& shown, TAppointment* item);

}  // namespace zelvane
