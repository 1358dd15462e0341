// tests/ui/controls/calendar_probe.h
// Where a person finds things on a TNerCalendar: the centre of a shown day's
// cell, of a week number, of a month title, of the footer text and of the
// arrows, from the calendar's own layout of its current size.
#pragma once

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPoint>

#include "ui/controls/ner_calendar.h"

namespace zelvane::test {

inline QPoint DayCentre(const TNerCalendar& calendar, const QDate& day) {
  const TNerCalendarLayout& layout = calendar.Layout();
  for (int panel = 0; panel < layout.PanelCount(); ++panel) {
    for (int row = 1; row <= 6; ++row) {
      for (int column = layout.FirstDayColumn(); column < layout.Columns(); ++column) {
        if (layout.DateOfCell(calendar.FirstMonth(), panel, column, row) == day &&
            layout.IsShownDay(calendar.FirstMonth(), panel, day)) {
          return layout.CellRect(panel, column, row).center();
        }
      }
    }
  }
  ADD_FAILURE() << day.toString(Qt::ISODate).toStdString() << " is not shown";
  return {};
}

inline QPoint WeekNumberCentre(const TNerCalendar& calendar, int panel, int row) {
  return calendar.Layout().CellRect(panel, 0, row).center();
}

inline QPoint TitleCentre(const TNerCalendar& calendar, int panel) {
  return calendar.Layout().TitleBand(panel).center();
}

inline QPoint FooterTextPoint(const TNerCalendar& calendar) {
  const QRect footer = calendar.Layout().FooterRect();
  return QPoint(TNerCalendarLayout::kFooterTextLeft + 8, footer.center().y());
}

inline QPoint PreviousArrowPoint() {
  return QPoint(14, 16);
}

inline QPoint NextArrowPoint(const TNerCalendar& calendar) {
  return QPoint(calendar.width() - 14, 16);
}

}  // namespace zelvane::test
