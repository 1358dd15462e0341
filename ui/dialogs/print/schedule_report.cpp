/*
 * Builds the schedule in two passes: Collect sorts the appointments of the date range into days,
 * and WriteRows later draws those days. Between the two, m_days holds bare pointers into the
 * appointment list, so the list must not change until the rows are written. The filter is not
 * applied while the days are built; Collect and WriteRows each ask Passes, the first to learn
 * whether anything prints and the second to skip single items. Day arithmetic is done on serial
 * numbers, whose whole part is the day and whose fraction is the time.
 */
#include "ui/dialogs/print/schedule_report.h"

#include <algorithm>
#include <cmath>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_text.h"
#include "data/items/recurring_series.h"
#include "data/recurrence/recurrence_handler.h"
#include "data/shared/date_captions.h"
#include "data/shared/date_serial.h"
#include "data/shared/durations.h"
#include "platform/date_time.h"
#include "ui/dialogs/print/print_canvas.h"
#include "ui/dialogs/print/print_texts.h"
#include "ui/dialogs/print/task_selection.h"

namespace zelvane {
namespace {

const QString kX = QStringLiteral("X");

// Whole milliseconds, so that 0.375 becomes 32400000 and two times that differ only by
// floating-point noise compare equal and keep their list order.
std::int64_t TimeKey(const TAppointment* item) {
  return std::llround(item->GetTime() * 86400000.0);
}

// Adds the days (indexes from the range's first day) on which the item's
// occurrences start.
void AddOccurrenceDays(TAppointment* item, double first, double last,
                       std::vector<std::vector<TAppointment*>>& days) {
  auto add = [&](double start) {
    // With first = 45000, a start of 45002.75 falls on day 45002 and goes into bucket 2. Both ends
    // of the range count.
    const double day = std::floor(start);
    if (day < first || day > last) return;
    std::vector<TAppointment*>& bucket = days[static_cast<std::size_t>(day - first)];
    // One item is finished before the next begins, so an earlier entry of the same item can only
    // be the last in the bucket. This check lists an item once on a day it starts on several
    // times.
    if (bucket.empty() || bucket.back() != item) bucket.push_back(item);
  };
  TRecurrencyHandler* rule = item->GetRecurrencyHandler();
  if (rule == nullptr) {
    add(platform::ComposeDateTime(item->BeginDate, item->WholeDay ? 0.0 : item->Time));
    return;
  }
  // One question about the range's end expands the rule through the whole
  // range; the occurrences are then read in place.
  item->NextOccurrence(last + 1);
  const auto& known = rule->Dates.Ranges();
  const wall::Ms from = SerialToWall(first);
  const wall::Ms through = SerialToWall(last + 1);
  if (from == wall::kNoTime || through == wall::kNoTime) return;
  // The binary search relies on the ranges being ordered by their start. The window is half open:
  // an occurrence at midnight after the last day equals through and stays out.
  auto it = std::partition_point(known.begin(), known.end(),
                                 [from](const TDateItems::Range& o) { return o.first < from; });
  for (; it != known.end() && it->first < through; ++it) add(WallToSerial(it->first));
}

}  // namespace

// An invalid or reversed range gives an empty result, which also keeps the bucket count below from
// going negative.
std::vector<TScheduleDay> CollectScheduleDays(const TAppointmentList& list, const QDate& from, const QDate& to) {
  std::vector<TScheduleDay> result;
  if (!from.isValid() || !to.isValid() || to < from) return result;
  const double first = static_cast<double>(kSerialDateBase.daysTo(from));
  const double last = static_cast<double>(kSerialDateBase.daysTo(to));
  // One bucket per calendar day, empty ones included, so that the index is the distance from the
  // first day: the 1st to the 3rd makes 3 buckets.
  std::vector<std::vector<TAppointment*>> days(static_cast<std::size_t>(last - first + 1));
  for (TAppointment* item : list) {
    if (item->IsATask) continue;
    try {
      AddOccurrenceDays(item, first, last, days);
    } catch (const std::exception&) {
      // A rule that cannot be read: the item is left out, the others print.
    }
  }
  for (std::size_t i = 0; i < days.size(); ++i) {
    if (days[i].empty()) continue;
    std::stable_sort(days[i].begin(), days[i].end(),
                     [](const TAppointment* a, const TAppointment* b) { return TimeKey(a) < TimeKey(b); });
    // The bucket is moved out and not read again; its index gives back the date.
    result.push_back({from.addDays(static_cast<qint64>(i)), std::move(days[i])});
  }
  return result;
}

// The day part is dropped, and a number that gives no valid moment reads as 00:00.
QTime TimeOfDay(double dateTime) {
  const QDateTime moment = SerialToDateTime(dateTime);
  return moment.isValid() ? moment.time() : QTime(0, 0);
}

QString ItemStartText(const TAppointment& item) {
  return FormatTimeText(TimeOfDay(item.GetTime()));
}

QString ItemEndText(const TAppointment& item) {
  // The duration is clamped because the conversion takes an int; a bare cast of a larger value
  // would change it to an unrelated number. A start of 23:00 plus 120 minutes gives 01:00.
  const int minutes = static_cast<int>(std::clamp<std::int64_t>(item.GetDuration(), INT32_MIN, INT32_MAX));
  return FormatTimeText(TimeOfDay(item.GetTime() + MinutesToDays(minutes)));
}

QString TScheduleReport::Title() {
  return DateRangeTitle(PrintText(157), m_choices.From, m_choices.To);
}

QString TScheduleReport::DocumentName() {
  return PrintText(159);
}

bool TScheduleReport::Passes(TAppointment& item) const {
  return !m_choices.Filtered || m_sources.PassesFilter(item);
}

// One passing item is enough to print. Without an appointment list m_days stays empty and the
// answer is false.
bool TScheduleReport::Collect() {
  m_days.clear();
  if (m_sources.Appointments != nullptr) {
    m_days = CollectScheduleDays(*m_sources.Appointments, m_choices.From, m_choices.To);
  }
  for (const TScheduleDay& day : m_days) {
    for (TAppointment* item : day.Items) {
      if (Passes(*item)) return true;
    }
  }
  return false;
}

void TScheduleReport::WriteRows(TReportPage& page) {
  const int m = page.Margin();
  const int r = page.Right();
  const int f = m_choices.FontSize;
  // Set before measuring: the times are drawn in bold, and a width taken in another font would not
  // fit them.
  page.Canvas().SetFont({f, true, false});
  const int timeWidth = page.Canvas().TextWidth(FormatTimeText(QTime(23, 59)));
  // Whole-day items leave the same room, so all descriptions share one edge.
  const int descriptionLeft = m + page.Mm(10) + 2 * timeWidth + page.Mm(4);
  for (const TScheduleDay& day : m_days) {
    page.Y += page.Mm(5);
    // Set again for each day, since WriteItem may leave the regular font behind.
    page.Canvas().SetFont({f, true, false});
    PrintWrappedText(page, FormatDateCaption(day.Day, false, false), m, r, false);
    TPrintCanvas& canvas = page.Canvas();
    canvas.SetPenWidth(page.Mm(0.1));
    canvas.Polyline({{m, page.Y - page.Mm(0.2)}, {r, page.Y - page.Mm(0.2)}});
    page.Y += page.Mm(5) + canvas.TextHeight(kX);
    for (TAppointment* item : day.Items) {
      if (Passes(*item)) WriteItem(page, *item, timeWidth, descriptionLeft);
    }
  }
}

// Times and description are drawn with no step of page.Y between them, so they share a row. The
// end time begins one time width and 2 mm after the start time, which leaves 7 mm between its
// column and descriptionLeft.
void TScheduleReport::WriteItem(TReportPage& page, TAppointment& item, int timeWidth, int descriptionLeft) {
  const int m = page.Margin();
  const int r = page.Right();
  const int f = m_choices.FontSize;
  page.Canvas().SetFont({f, true, false});
  if (item.WholeDay) {
    PrintWrappedText(page, PrintText(160), m + page.Mm(5), r, false);
  } else {
    PrintWrappedText(page, ItemStartText(item), m + page.Mm(5), r, false);
    PrintWrappedText(page, ItemEndText(item), m + page.Mm(5) + timeWidth + page.Mm(2), r, false);
  }
  PrintWrappedText(page, item.Description, descriptionLeft, r, true);
  page.Y += page.Mm(0.2) + page.Canvas().TextHeight(kX);

  QString second;
  if (m_choices.Categories) {
    if (const QString categories = item.GetCategoriesText(); !categories.isEmpty()) {
      second = PrintText(161) + categories;
    }
  }
  if (m_choices.Assignees) {
    if (const QString assignees = item.GetAssigneesText(); !assignees.isEmpty()) {
      // The separator is needed only when categories came first; assignees alone start the line
      // with their own label.
      if (!second.isEmpty()) second += QStringLiteral(", ");
      second += PrintText(67) + assignees;
    }
  }
  if (!second.isEmpty()) {
    page.Canvas().SetFont({f, false, false});
    PrintWrappedText(page, second, descriptionLeft, r, false);
    page.Y += page.Canvas().TextHeight(second);
  }
  if (m_choices.Notes) {
    const QString notes = NotesPlainText(item.GetNotes());
    // Trimming serves the test only: notes of nothing but blanks take no room, while others print
    // with their blanks kept.
    if (!notes.trimmed().isEmpty()) {
      page.Y += page.LineStep();
      page.Canvas().SetFont({f, false, false});
      PrintWrappedText(page, notes, descriptionLeft, r, true);
    }
  }
  // Space before the next item, measured in whichever font the last printed part left set.
  page.Y += page.Canvas().TextHeight(item.Description);
}

}  // namespace zelvane
