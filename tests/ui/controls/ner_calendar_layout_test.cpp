#include "ui/controls/ner_calendar_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tests/ui/controls/qt_test_app.h"

namespace zelvane {
namespace {

// The widths of "XXXI" and the height of "X" in a usual 9-point font.
constexpr int kTextWidth = 25;
constexpr int kTextHeight = 16;

using TOptions = TNerCalendarLayout::TOptions;

TNerCalendarLayout Arranged(QSize client, bool weekNumbers = true, bool footer = true, int startingDay = 0,
                            bool multiple = true) {
  TNerCalendarLayout layout;
  TOptions options;
  options.MultipleMonths = multiple;
  options.ShowWeekNumbers = weekNumbers;
  options.ShowFooter = footer;
  options.StartingDay = startingDay;
  layout.Arrange(client, options, kTextWidth, kTextHeight);
  return layout;
}

// The reference grid: step back from the first of the month to the last day
// numbered startingDay (0 Sunday .. 6 Saturday), then 42 days on.
std::vector<QDate> ReferenceGrid(int year, int month, int startingDay) {
  QDate day(year, month, 1);
  while (day.dayOfWeek() % 7 != startingDay) day = day.addDays(-1);
  std::vector<QDate> grid;
  for (int i = 0; i < 42; ++i) grid.push_back(day.addDays(i));
  return grid;
}

TEST(NerCalendarGrid, EveryStartingDayMatchesTheReferenceGrid) {
  for (int startingDay = 0; startingDay < 7; ++startingDay) {
    for (bool weekNumbers : {true, false}) {
      const TNerCalendarLayout layout = Arranged(QSize(230, 170), weekNumbers, true, startingDay);
      for (int monthIndex = 2015 * 12; monthIndex < 2026 * 12; monthIndex += 5) {
        const QDate first = TNerCalendarLayout::MonthStart(monthIndex);
        const std::vector<QDate> reference = ReferenceGrid(first.year(), first.month(), startingDay);
        for (int cell = 0; cell < 42; ++cell) {
          const QDate shown =
              layout.DateOfCell(monthIndex, 0, layout.FirstDayColumn() + cell % 7, cell / 7 + 1);
          ASSERT_EQ(shown, reference[static_cast<std::size_t>(cell)])
              << "starting day " << startingDay << ", " << first.toString(Qt::ISODate).toStdString() << ", cell "
              << cell;
        }
      }
    }
  }
}

TEST(NerCalendarGrid, StartsOnTheFirstWhenItIsTheStartingDay) {
  // 1 April 2024 is a Monday.
  const int april = TNerCalendarLayout::MonthIndex(QDate(2024, 4, 1));
  EXPECT_EQ(TNerCalendarLayout::GridStart(april, 1), QDate(2024, 4, 1));
  EXPECT_EQ(TNerCalendarLayout::GridStart(april, 0), QDate(2024, 3, 31));
  EXPECT_EQ(TNerCalendarLayout::GridStart(april, 2), QDate(2024, 3, 26));
}

TEST(NerCalendarLayout, FitsAsManyMonthsAsKeepCellsWiderThanTheText) {
  for (int width = 1; width <= 2732; width += 37) {
    for (int height = 1; height <= 1536; height += 53) {
      for (bool weekNumbers : {true, false}) {
        const TNerCalendarLayout layout = Arranged(QSize(width, height), weekNumbers);
        const int columns = layout.Columns();
        const int available = height - layout.FooterHeight();
        auto cellWidth = [&](int n) { return width / (columns * n); };
        auto cellHeight = [&](int m) { return (available - 36 * m) / (7 * m); };
        const int n = layout.MonthColumns();
        const int m = layout.MonthRows();
        ASSERT_GE(n, 1);
        ASSERT_GE(m, 1);
        if (n > 1) {
          ASSERT_GT(cellWidth(n), kTextWidth) << width;
        }
        ASSERT_LE(cellWidth(n + 1), kTextWidth) << width;
        if (m > 1) {
          ASSERT_GT(cellHeight(m), kTextHeight) << height;
        }
        ASSERT_LE(cellHeight(m + 1), kTextHeight) << height;
        ASSERT_EQ(layout.CellWidth(), cellWidth(n));
        if (cellHeight(m) > kTextHeight || cellWidth(n) == 0) {
          ASSERT_EQ(layout.CellHeight(), std::max(0, cellHeight(m)));
          ASSERT_EQ(layout.WeekRows(), 6);
        } else {
          // Too low for seven rows: rows as tall as the text, and the weeks that fit.
          const int weeks = std::clamp((available - 36) / (kTextHeight + 1) - 1, 0, 6);
          ASSERT_EQ(layout.WeekRows(), weeks) << height;
          ASSERT_EQ(layout.CellHeight(), weeks > 0 ? kTextHeight + 1 : 0) << height;
        }
      }
    }
  }
}

TEST(NerCalendarLayout, TooNarrowForTwoMonthsShowsOnePerRow) {
  // Two months need 2 x 8 cells wider than "XXXI": 16 x 26 = 416 pixels.
  EXPECT_EQ(Arranged(QSize(415, 170)).MonthColumns(), 1);
  EXPECT_EQ(Arranged(QSize(416, 170)).MonthColumns(), 2);
  EXPECT_EQ(Arranged(QSize(2000, 1000), true, true, 0, false).PanelCount(), 1) << "one month when not multiple";
}

TEST(NerCalendarLayout, WithoutTheFooterThePanelsTakeTheFullHeight) {
  const TNerCalendarLayout with = Arranged(QSize(230, 190), true, true);
  const TNerCalendarLayout without = Arranged(QSize(230, 190), true, false);
  EXPECT_EQ(with.PanelHeight(), 170);
  EXPECT_EQ(without.PanelHeight(), 190);
  EXPECT_GT(without.CellHeight(), with.CellHeight());
  // A point in the footer of the one is a day of the other.
  const int month = TNerCalendarLayout::MonthIndex(QDate(2024, 5, 1));
  QDate date;
  const QPoint inSixthRow(100, 36 + 6 * without.CellHeight() + 3);
  ASSERT_GE(inSixthRow.y(), 170);
  EXPECT_FALSE(with.DateAtPos(inSixthRow, month, date));
  EXPECT_TRUE(without.DateAtPos(inSixthRow, month, date));
}

// A calendar lower than a month's seven rows of text draws whole rows, one
// below the other, and as many weeks as fit; the week of the selected day is
// among them, moved into view as little as needed.
TEST(NerCalendarLayout, ALowCalendarShowsTheWeeksThatFitAroundTheSelectedDay) {
  const int may = TNerCalendarLayout::MonthIndex(QDate(2024, 5, 1));  // grid from Sunday 28 April
  struct TCase {
    int Height;
    int Weeks;
  };
  // Footer 20, days from 36, rows of 17: (height - 56) / 17 - 1 weeks, until
  // seven rows of 17 fit (175).
  for (const TCase& low : {TCase{90, 1}, TCase{110, 2}, TCase{160, 5}, TCase{174, 5}, TCase{175, 6}}) {
    SCOPED_TRACE(low.Height);
    TNerCalendarLayout layout = Arranged(QSize(230, low.Height), true, true, 0, false);
    ASSERT_EQ(layout.WeekRows(), low.Weeks);
    if (low.Weeks == 6) continue;
    for (const QDate& selected : {QDate(2024, 5, 1), QDate(2024, 5, 16), QDate(2024, 5, 31), QDate(2024, 5, 2)}) {
      SCOPED_TRACE(selected.toString(Qt::ISODate).toStdString());
      layout.ShowWeekOf(may, selected);
      int bottom = TNerCalendarLayout::kTitleHeight;
      int shown = 0;
      bool selectedShown = false;
      for (int row = 0; row <= 6; ++row) {
        const QRect cell = layout.CellRect(0, 1, row);
        if (!layout.RowShown(0, row)) {
          EXPECT_TRUE(cell.isEmpty()) << row;
          continue;
        }
        EXPECT_GE(cell.top(), bottom) << "row " << row << " overlaps the one above";
        EXPECT_GT(cell.height(), kTextHeight);
        EXPECT_LE(cell.bottom(), layout.PanelRect(0).bottom()) << "row " << row << " runs past the days' area";
        bottom = cell.bottom() + 1;
        if (row == 0) continue;
        ++shown;
        // Each shown cell gives the day it shows.
        for (int column = 1; column < 8; ++column) {
          const QDate day = layout.DateOfCell(may, 0, column, row);
          QDate clicked;
          ASSERT_TRUE(layout.DateAtPos(layout.CellRect(0, column, row).center(), may, clicked));
          EXPECT_EQ(clicked, day);
          selectedShown = selectedShown || day == selected;
        }
      }
      EXPECT_EQ(shown, low.Weeks);
      EXPECT_TRUE(selectedShown);
    }
    // From the last week back to the first, the view moves one week at a time.
    layout.ShowWeekOf(may, QDate(2024, 5, 31));
    const int lastFirst = layout.FirstWeek(0);
    layout.ShowWeekOf(may, QDate(2024, 5, 31).addDays(-7 * low.Weeks));
    EXPECT_EQ(layout.FirstWeek(0), std::max(0, lastFirst - 1));
  }
  // Months side by side: the selected day's panel moves, the others show
  // their first weeks.
  TNerCalendarLayout wide = Arranged(QSize(460, 110));
  ASSERT_EQ(wide.PanelCount(), 2);
  ASSERT_EQ(wide.WeekRows(), 2);
  wide.ShowWeekOf(may, QDate(2024, 5, 31));
  EXPECT_EQ(wide.FirstWeek(0), 3);
  EXPECT_EQ(wide.FirstWeek(1), 0);
  wide.ShowWeekOf(may, QDate(2024, 6, 30));
  EXPECT_EQ(wide.FirstWeek(0), 0);
  EXPECT_EQ(wide.FirstWeek(1), 4);
  QDate clicked;
  ASSERT_TRUE(wide.DateAtPos(wide.CellRect(1, 1, 6).center(), may, clicked));
  EXPECT_EQ(clicked, QDate(2024, 6, 30));
}

// A point gives a date exactly when it lies in one of the 6 x 7 day cells of
// a panel, and the date is the reference grid's day of that cell, shown in
// that panel; a control too small for cells gives none.
void CheckDateAtPos(const TNerCalendarLayout& layout, int firstMonth) {
  const QSize client = layout.Client();
  const int stepX = std::max(1, client.width() / 47);
  const int stepY = std::max(1, client.height() / 43);
  std::vector<std::vector<QDate>> grids;
  for (int panel = 0; panel < layout.PanelCount(); ++panel) {
    const QDate first = TNerCalendarLayout::MonthStart(firstMonth + panel);
    grids.push_back(ReferenceGrid(first.year(), first.month(), layout.Options().StartingDay));
  }
  auto check = [&](const QPoint& p) {
    QDate date;
    const bool found = layout.DateAtPos(p, firstMonth, date);
    // The reference: the panel and cell whose rectangle holds the point.
    bool expected = false;
    QDate expectedDate;
    if (layout.HasCells() && p.y() < client.height() - layout.FooterHeight()) {
      for (int panel = 0; panel < layout.PanelCount() && !expected; ++panel) {
        if (!layout.PanelRect(panel).contains(p)) continue;
        const std::vector<QDate>& grid = grids[static_cast<std::size_t>(panel)];
        for (int cell = 0; cell < 42; ++cell) {
          const QRect rect = layout.CellRect(panel, layout.FirstDayColumn() + cell % 7, cell / 7 + 1);
          if (!rect.contains(p)) continue;
          const QDate day = grid[static_cast<std::size_t>(cell)];
          const int month = TNerCalendarLayout::MonthIndex(day);
          expected = month == firstMonth + panel || (month < firstMonth + panel && panel == 0) ||
                     (month > firstMonth + panel && panel == layout.PanelCount() - 1);
          expectedDate = day;
          break;
        }
      }
    }
    ASSERT_EQ(found, expected) << client.width() << "x" << client.height() << " at " << p.x() << "," << p.y();
    if (found) {
      ASSERT_EQ(date, expectedDate);
    }
  };
  for (int y = -1; y <= client.height(); y += stepY) {
    for (int x = -1; x <= client.width(); x += stepX) check(QPoint(x, y));
  }
  // Every cell's corners, just inside and just outside, in the first and
  // last panels and those beside them.
  const int last = layout.PanelCount() - 1;
  for (int panel : {0, 1, layout.MonthColumns() - 1, layout.MonthColumns(), last - 1, last}) {
    if (!layout.HasCells() || panel < 0 || panel > last) continue;
    for (int row = 0; row <= 7; ++row) {
      for (int column = 0; column <= layout.Columns(); ++column) {
        const QRect rect = layout.CellRect(panel, column, row);
        for (const QPoint& p : {rect.topLeft(), rect.bottomRight(), rect.bottomRight() + QPoint(1, 1)}) check(p);
      }
    }
  }
}

TEST(NerCalendarLayout, DateAtPosFromOnePixelToFullScreen) {
  const std::array<int, 14> widths{1, 2, 7, 8, 15, 56, 57, 120, 229, 230, 416, 700, 1366, 2732};
  const std::array<int, 12> heights{1, 2, 20, 21, 36, 56, 57, 100, 170, 400, 768, 1536};
  const int firstMonth = TNerCalendarLayout::MonthIndex(QDate(2024, 1, 1));
  for (int width : widths) {
    for (int height : heights) {
      for (bool weekNumbers : {true, false}) {
        for (bool footer : {true, false}) {
          const TNerCalendarLayout layout = Arranged(QSize(width, height), weekNumbers, footer, (width + height) % 7);
          CheckDateAtPos(layout, firstMonth);
          if (!layout.HasCells()) {
            EXPECT_TRUE(layout.CellWidth() == 0 || layout.CellHeight() == 0);
          }
          ASSERT_FALSE(::testing::Test::HasFatalFailure());
        }
      }
    }
  }
}

TEST(NerCalendarLayout, NoDateRightOfTheLastDayColumnOrInASeventhRow) {
  // 230 x 200: cells 28 x 20; the days end at x 224 and y 176, the panel at
  // 230 and 180. The rest shows no day, so it gives none.
  const TNerCalendarLayout layout = Arranged(QSize(230, 200));
  ASSERT_EQ(layout.CellWidth(), 28);
  ASSERT_EQ(layout.CellHeight(), 20);
  const int month = TNerCalendarLayout::MonthIndex(QDate(2024, 5, 1));
  QDate date;
  EXPECT_TRUE(layout.DateAtPos(QPoint(223, 175), month, date));
  EXPECT_EQ(date, QDate(2024, 6, 8));
  EXPECT_FALSE(layout.DateAtPos(QPoint(226, 100), month, date)) << "a column right of the last day";
  EXPECT_FALSE(layout.DateAtPos(QPoint(100, 178), month, date)) << "a seventh row";
  EXPECT_FALSE(layout.DateAtPos(QPoint(10, 100), month, date)) << "the week-number column";
  EXPECT_FALSE(layout.DateAtPos(QPoint(100, 40), month, date)) << "the weekday names";
  EXPECT_FALSE(layout.DateAtPos(QPoint(100, 190), month, date)) << "the footer";
}

TEST(NerCalendarLayout, TinyControlsHaveNoCellsAndNoDates) {
  const int month = TNerCalendarLayout::MonthIndex(QDate(2024, 5, 1));
  for (const QSize& size : {QSize(1, 1), QSize(7, 500), QSize(500, 56), QSize(0, 0), QSize(-5, -5)}) {
    const TNerCalendarLayout layout = Arranged(size);
    EXPECT_FALSE(layout.HasCells()) << size.width() << "x" << size.height();
    EXPECT_GE(layout.CellWidth(), 0);
    EXPECT_GE(layout.CellHeight(), 0);
    QDate date;
    int panel = 0;
    int column = 0;
    int row = 0;
    for (int y = 0; y < std::min(size.height(), 60); ++y) {
      for (int x = 0; x < std::min(size.width(), 60); ++x) {
        EXPECT_FALSE(layout.DateAtPos(QPoint(x, y), month, date));
        EXPECT_FALSE(layout.CellAt(QPoint(x, y), panel, column, row));
        EXPECT_FALSE(layout.WeekNumberAtPos(QPoint(x, y), month, date));
      }
    }
  }
}

TEST(NerCalendarLayout, AWeekNumberNamesTheDayFourColumnsOn) {
  const TNerCalendarLayout layout = Arranged(QSize(230, 200), true, true, 1);
  const int may = TNerCalendarLayout::MonthIndex(QDate(2024, 5, 1));
  QDate day;
  // Row 2 of May 2024 from Monday: 6 to 12 May; the fourth day is Thursday 9 May.
  ASSERT_TRUE(layout.WeekNumberAtPos(QPoint(5, 36 + 2 * 20 + 5), may, day));
  EXPECT_EQ(day, QDate(2024, 5, 9));
  EXPECT_EQ(TNerCalendarLayout::IsoWeekMonday(day), QDate(2024, 5, 6));
  EXPECT_FALSE(layout.WeekNumberAtPos(QPoint(40, 36 + 2 * 20 + 5), may, day)) << "a day column";
  EXPECT_FALSE(Arranged(QSize(230, 200), false).WeekNumberAtPos(QPoint(5, 85), may, day)) << "no week numbers";
}

TEST(NerCalendarLayout, ArrowsAndTitlesReactWhereTheyAreDrawn) {
  const TNerCalendarLayout layout = Arranged(QSize(500, 200));
  EXPECT_TRUE(layout.OverPreviousArrow(QPoint(9, 9)));
  EXPECT_TRUE(layout.OverPreviousArrow(QPoint(20, 23)));
  EXPECT_FALSE(layout.OverPreviousArrow(QPoint(21, 16)));
  EXPECT_FALSE(layout.OverPreviousArrow(QPoint(8, 16)));
  EXPECT_TRUE(layout.OverNextArrow(QPoint(480, 9)));
  EXPECT_TRUE(layout.OverNextArrow(QPoint(491, 23)));
  EXPECT_FALSE(layout.OverNextArrow(QPoint(479, 16)));
  EXPECT_FALSE(layout.OverNextArrow(QPoint(492, 16)));
  ASSERT_EQ(layout.MonthColumns(), 2);
  EXPECT_EQ(layout.TitleAt(QPoint(100, 10)), 0);
  EXPECT_EQ(layout.TitleAt(QPoint(400, 31)), 1);
  EXPECT_EQ(layout.TitleAt(QPoint(400, 32)), -1);
  EXPECT_EQ(layout.PanelRect(1).right(), 499) << "the last panel takes the rest";
  EXPECT_EQ(layout.FooterTextRect(QSize(100, 14)), QRect(10, 183, 100, 14));
}

TEST(NerCalendarLayout, SameDayInClampsToTheMonth) {
  const int february = TNerCalendarLayout::MonthIndex(QDate(2024, 2, 1));
  EXPECT_EQ(TNerCalendarLayout::SameDayIn(february, 31), QDate(2024, 2, 29));
  EXPECT_EQ(TNerCalendarLayout::SameDayIn(february + 12, 30), QDate(2025, 2, 28));
  EXPECT_EQ(TNerCalendarLayout::MonthStart(february + 11), QDate(2025, 1, 1));
}

}  // namespace
}  // namespace zelvane
