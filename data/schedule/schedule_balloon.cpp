/*
 * Builds the title and the text of a schedule balloon. The title comes from the shown item alone,
 * its serial dates turned into day and time captions. The text is gathered line by line from the
 * appointment, gets the notes after it and is cut last, so the limit covers details and notes
 * together. Labels are fetched by number from ScheduleTexts().
 */
#include "data/schedule/schedule_balloon.h"

#include <QDateTime>
#include <algorithm>

#include "data/items/appointment.h"
#include "data/items/item_text.h"
#include "data/recurrence/recurrence_handler.h"
#include "data/schedule/schedule_texts.h"
#include "data/shared/date_captions.h"
#include "data/shared/date_serial.h"
#include "data/shared/durations.h"

namespace zelvane {

namespace {

constexpr QChar kLineEnd = QChar(13);

QString DayCaption(double moment, const QDate& today) {
  return FormatDateCaption(SerialToDate(moment), true, true, today);
}

QString TimeCaption(double moment) { return FormatTimeText(SerialToDateTime(moment).time()); }

// Turns a recurrence rule into a frequency name by using the parsed frequency as an offset from
// text 636: a frequency of 2 gives 638, "Weekly". A rule that throws while parsing gives 641,
// "None".
QString FrequencyName(const QString& rule) {
  TRecurrencyHandler handler;
  handler.Rule = rule;
  try {
    handler.Parse();
  } catch (const std::exception&) {
    return ScheduleTexts().Text(641);
  }
  // The cap keeps a value above kFreqNone from reaching the unrelated texts that follow the
  // frequency names.
  const int frequency = std::min<int>(handler.Frequency, static_cast<int>(kFreqNone));
  return ScheduleTexts().Text(636 + frequency);
}

}  // namespace

QString ScheduleBalloonTitle(const TScheduleItem& shown, const QDate& today) {
  QString title = DayCaption(shown.Start, today);
  // Compares whole days, so an end at exactly midnight counts as the next day: 100.9 to 101.0
  // shows both days.
  const bool otherEndDay = SerialToDate(shown.End) != SerialToDate(shown.Start);
  if (shown.InHeader) {
    if (otherEndDay) title += QStringLiteral(" - ") + DayCaption(shown.End, today);
  } else {
    title += QLatin1Char(' ') + TimeCaption(shown.Start) + QStringLiteral(" - ");
    if (otherEndDay) title += DayCaption(shown.End, today) + QLatin1Char(' ');
    title += TimeCaption(shown.End);
  }
  return title + QStringLiteral("   ") + shown.Caption;
}

QString ScheduleBalloonText(const TScheduleItem& shown, TAppointment* item) {
  const TLocalizedTexts& texts = ScheduleTexts();
  QString text;
  auto line = [&text](const QString& value) { text += value + kLineEnd; };
  if (item != nullptr) {
    if (item->RemindInfo.Remind) {
      const int before = item->RemindInfo.RemindMinBefore;
      // A lead of zero or less has its own complete text; otherwise 642 and 643 enclose the
      // duration.
      line(before <= 0 ? texts.Text(644) : texts.Text(642) + FormatDuration(before, false) + texts.Text(643));
    }
    if (!item->RecurringString().isEmpty()) line(texts.Text(645) + FrequencyName(item->RecurringString()));
    if (item->Status != kStatusActive && item->Status != kStatusCompleted)
      line(texts.Text(646) + item->GetStatusText());
    const QString categories = item->GetCategoriesText();
    if (!categories.isEmpty()) line(texts.Text(647) + categories);
    const QString assignees = item->GetAssigneesText();
    if (!assignees.isEmpty()) line(texts.Text(648) + assignees);
    if (item->NrAttachments > 0) line(texts.Text(649) + QString::number(item->NrAttachments));
  }
  // The item's notes (a scheduled item's are its task's); the month view's
  // pieces carry no text of their own.
  QString notes = item != nullptr ? NotesPlainText(item->GetNotes()) : shown.Text;
  // The last paragraph's line break would add an empty line to the balloon.
  while (notes.endsWith(QLatin1Char('\n')) || notes.endsWith(QLatin1Char('\r'))) notes.chop(1);
  if (!notes.isEmpty()) {
    // The details already end with a line end, so this second one leaves an empty line before the
    // notes.
    if (!text.isEmpty()) text += kLineEnd;
    text += notes;
  }
  // The dots come on top of the limit: 300 characters become 253.
  if (text.size() > kBalloonTextLimit) text = text.left(kBalloonTextLimit) + QStringLiteral("...");
  return text;
}

}  // namespace zelvane
