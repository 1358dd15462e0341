// ui/controls/ner_calendar_layout.h
// TNerCalendarLayout: the geometry of the month calendar (ner_calendar.h),
// apart from painting so that it is tested without a window. All sizes are
// device-independent pixels in the control's client coordinates.
//
// Geometry
//  * The area above the footer (20 high, or 0 without it) holds MonthColumns
//    x MonthRows month panels, each PanelWidth x PanelHeight; the last panel
//    of a row takes the rest of the width.
//  * A panel: a 32-high title band; Columns() = 8 cell columns with week
//    numbers (column 0 the week number), else 7, each CellWidth wide; row 0
//    (weekday names) from 32 to 32 + CellHeight, day row r (1..6) from
//    36 + r x CellHeight to 36 + (r + 1) x CellHeight.
//  * The grid of a month starts on the last day numbered StartingDay (0
//    Sunday .. 6 Saturday) on or before its first and covers 42 days.
//  * Arrange: with several months, MonthColumns is the largest n >= 1 whose
//    cell width stays wider than the text "XXXI", MonthRows the largest m >= 1
//    whose cell height stays taller than the text "X"; else both 1.
//  * A control too low for seven rows taller than the text keeps rows one
//    pixel taller than the text, so that no two overlap, and shows the
//    WeekRows() weeks that fit, from week FirstWeek(panel) of the grid
//    (0..5): the first weeks, except in the panel of the day ShowWeekOf
//    names, where they move as little as needed to show that day. Rows not
//    shown have no cell (an empty CellRect) and give no date.
//
// Small controls: CellWidth and CellHeight are 0 when nothing fits (never
// negative), and no division by them happens: such a control has no day
// cells, DateAtPos answers false. Only the 6 x 7 day cells give a date: a
// point right of the last day column, in the rest below the sixth row, in the
// weekday or week-number column, the title, the footer or outside the control
// gives none; a leading day of the month before counts only in the first
// panel, a trailing day of the month after only in the last.
// Months are counted as one integer, MonthIndex = year x 12 + month - 1.
// Threads: none; a value type.
#pragma once

#include <QDate>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>

namespace zelvane {

class TNerCalendarLayout {
 public:
  static constexpr int kTitleHeight = 32;
  static constexpr int kDaysTop = 36;
  static constexpr int kFooterHeight = 20;
  static constexpr int kGridDays = 42;
  static constexpr int kFooterTextLeft = 10;

  struct TOptions {
    bool MultipleMonths = true;
    bool ShowWeekNumbers = true;
    bool ShowFooter = true;
    int StartingDay = 0;
  };

  // textWidth: the width of "XXXI", textHeight: the height of "X" in the
  // control's font.
  void Arrange(const QSize& client, const TOptions& options, int textWidth, int textHeight);

  const QSize& Client() const { return m_client; }
  const TOptions& Options() const { return m_options; }
  int MonthColumns() const { return m_monthColumns; }
  int MonthRows() const { return m_monthRows; }
  int PanelCount() const { return m_monthColumns * m_monthRows; }
  int FooterHeight() const { return m_options.ShowFooter ? kFooterHeight : 0; }
  int Columns() const { return m_options.ShowWeekNumbers ? 8 : 7; }
  int FirstDayColumn() const { return m_options.ShowWeekNumbers ? 1 : 0; }
  int PanelWidth() const { return m_panelWidth; }
  int PanelHeight() const { return m_panelHeight; }
  int CellWidth() const { return m_cellWidth; }
  int CellHeight() const { return m_cellHeight; }
  bool HasCells() const { return m_cellWidth > 0 && m_cellHeight > 0; }
  int WeekRows() const { return m_weekRows; }
  int FirstWeek(int panel) const { return panel == m_weekPanel ? m_firstWeek : 0; }
  // Row 0 (the weekday names) or a day row 1..6 that is drawn in the panel.
  bool RowShown(int panel, int row) const {
    const int first = FirstWeek(panel);
    return HasCells() && (row == 0 || (row > first && row <= first + m_weekRows));
  }
  // Brings the week holding date into view when not every week is shown
  // (firstMonth: the month of the first panel).
  void ShowWeekOf(int firstMonth, const QDate& date);

  QRect PanelRect(int panel) const;
  QRect TitleBand(int panel) const;
  // A text of the given size centred in the panel's title band.
  QRect TitleTextRect(int panel, const QSize& text) const;
  // Row 0 the weekday names, rows 1..6 the days; column 0..Columns()-1.
  QRect CellRect(int panel, int column, int row) const;
  QRect FooterRect() const;
  QRect FooterTextRect(const QSize& text) const;
  QPolygon PreviousArrow() const;
  QPolygon NextArrow() const;
  bool OverPreviousArrow(const QPoint& point) const;
  bool OverNextArrow(const QPoint& point) const;

  // The panel under a point and the cell column and row there (row may be 0
  // or a week-number column); false outside every cell of rows 0..6.
  bool CellAt(const QPoint& point, int& panel, int& column, int& row) const;
  // The title band a point lies in; -1 when none.
  int TitleAt(const QPoint& point) const;

  // The day shown in a day cell of the panel showing month firstMonth + panel
  // (column a day column, row 1..6).
  QDate DateOfCell(int firstMonth, int panel, int column, int row) const;
  // Whether that day is drawn: a day of the panel's month, or a leading day
  // in the first panel, or a trailing day in the last.
  bool IsShownDay(int firstMonth, int panel, const QDate& day) const;
  bool DateAtPos(const QPoint& point, int firstMonth, QDate& date) const;
  // The day four columns right of a week number under the point: the day
  // whose ISO week the number names; false when the point is on none.
  bool WeekNumberAtPos(const QPoint& point, int firstMonth, QDate& day) const;

  // The least size that shows one month with every row taller than the text
  // and every cell wider than "XXXI" (the rule Arrange uses for more months).
  static QSize OneMonthSize(const TOptions& options, int textWidth, int textHeight);

  static int MonthIndex(const QDate& date) { return date.year() * 12 + date.month() - 1; }
  static QDate MonthStart(int monthIndex);
  static QDate GridStart(int monthIndex, int startingDay);
  // The day of month `day` (clamped to its length) in month monthIndex.
  static QDate SameDayIn(int monthIndex, int day);
  // The ISO week that contains the day starts on this Monday.
  static QDate IsoWeekMonday(const QDate& day) { return day.addDays(1 - day.dayOfWeek()); }

 private:
  QSize m_client;
  TOptions m_options;
  int m_monthColumns = 1;
  int m_monthRows = 1;
  int m_panelWidth = 0;
  int m_panelHeight = 0;
  int m_cellWidth = 0;
  int m_cellHeight = 0;
  int m_weekRows = 6;
  int m_firstWeek = 0;
  int m_weekPanel = 0;  // the panel whose weeks start at m_firstWeek
};

}  // namespace zelvane
