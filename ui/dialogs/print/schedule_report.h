// ui/dialogs/print/schedule_report.h
// TScheduleReport: the Schedule tab's report: day by day from From to To, a
// heading per day that has scheduled items, and under it each item with its
// start and end time (or "Whole day"), its description, its categories and
// assignees on a second line and its notes below, as chosen. Recurring items
// appear under every day they occur on.
//
// Days (CollectScheduleDays), in one pass over the item list: an item is
// listed under the day one of its occurrences starts on, so an item starting
// at midnight belongs to that day alone, and one running past midnight to
// the day it starts. Each rule is expanded once for the whole range, never
// per day. A rule that cannot be read leaves its item out. A day's items run
// by their time of day, whole-day items (time 0) first, equal times in list
// order; only days with items are returned, in date order.
// A day heading is printed when the day has items, even when none of them
// passes "&Filtered"; with no item passing on any day there is nothing to
// print.
// Title "Schedule for " and the range; document "Zelvane - Schedule".
// Threads: user-interface thread only.
#pragma once

#include <QDate>
#include <QTime>
#include <vector>

#include "ui/dialogs/print/print_sources.h"
#include "ui/dialogs/print/report_choices.h"
#include "ui/dialogs/print/report_frame.h"

namespace zelvane {

struct TScheduleDay {
  QDate Day;
  std::vector<TAppointment*> Items;
};

std::vector<TScheduleDay> CollectScheduleDays(const TAppointmentList& list, const QDate& from, const QDate& to);
// The time of day of a date-time number (a start plus a duration past
// midnight gives the next day's time).
QTime TimeOfDay(double dateTime);
// The start and end texts of a timed item ("23:00", "01:00").
QString ItemStartText(const TAppointment& item);
QString ItemEndText(const TAppointment& item);

class TScheduleReport : public TReportOf<TScheduleChoices> {
 public:
  using TReportOf::TReportOf;

  QString Title() override;
  QString DocumentName() override;
  bool Collect() override;
  void WriteRows(TReportPage& page) override;

 private:
  bool Passes(TAppointment& item) const;
  void WriteItem(TReportPage& page, TAppointment& item, int timeWidth, int descriptionLeft);

  std::vector<TScheduleDay> m_days;
};

}  // namespace zelvane
