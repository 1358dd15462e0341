// tests/ui/controls/calendar_points.h
// CalendarPoint: where a person clicks the month calendar to choose a day.
#pragma once

#include <QDate>
#include <QPoint>

#include "ui/controls/ner_calendar.h"

namespace zelvane::test {

// A point of the calendar on `date`; null when the calendar does not show it.
inline QPoint CalendarPoint(TNerCalendar& calendar, const QDate& date) {
  for (int y = 0; y < calendar.height(); y += 3)
    for (int x = 0; x < calendar.width(); x += 3) {
      QDate day;
      if (calendar.DateAtPos({x, y}, day) && day == date) return {x, y};
    }
  return {};
}

}  // namespace zelvane::test
