// The month calendar as a control: its state, the setters' scrolling, the
// mouse as the program's users drive it, and painting through the date-draw
// call-back, on Qt's offscreen platform. Tests named OnScreen* (on a real
// display) are in on_screen_calendar_test.cpp.
#include "ui/controls/ner_calendar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "data/shared/day_set.h"
#include "tests/ui/controls/calendar_probe.h"
#include "tests/ui/controls/qt_test_app.h"
#include "ui/controls/month_select.h"

namespace zelvane {
namespace {

using test::DayCentre;

// Delivers a made-up mouse event before returning, so a test can check the result on the next line
// without an event loop. As in Qt's own events, held is the button state after the event: a press
// includes its own button, a release of the only button passes none, and a move names no button
// but keeps the held one.
void Send(QWidget& widget, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, at, widget.mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

// Plays a whole gesture: press, a move at the halfway point, a move at the end, release. The
// midpoint makes the control see the pointer pass over days between the two ends, as in a real
// drag.
void Drag(QWidget& widget, const QPoint& from, const QPoint& to, Qt::MouseButton button = Qt::LeftButton) {
  Send(widget, QEvent::MouseButtonPress, from, button, button);
  Send(widget, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
  Send(widget, QEvent::MouseMove, to, Qt::NoButton, button);
  Send(widget, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

// A drag of no length, so the control gets two moves at the pressed point as well. A handler that
// reacts to any move with a button held is exercised by plain clicks too.
void Click(QWidget& widget, const QPoint& at, Qt::MouseButton button = Qt::LeftButton) {
  Drag(widget, at, at, button);
}

// One month of May 2024 with a 15 May selection, 230 x 200: cells 28 x 20.
class NerCalendarTest : public ::testing::Test {
 protected:
  // The size comes first because the layout depends on it: two months side by side would need 16
  // columns, only 14 pixels wide at 230. SetDate then scrolls from today's month to May 2024.
  // Spies made in the test bodies start after this, so they don't count these changes.
  void SetUp() override {
    calendar.resize(230, 200);
    calendar.SetDate(QDate(2024, 5, 15));
    // The tests turn dates and cells into points of this month. A fatal failure here keeps the
    // test body from running against another month.
    ASSERT_EQ(calendar.GetStartMonth(), QDate(2024, 5, 1));
  }

  TNerCalendar calendar;
};

TEST(NerCalendar, StartsOnTodayWithTheDefaults) {
  TNerCalendar calendar;
  EXPECT_EQ(calendar.size(), QSize(230, 170));
  EXPECT_EQ(calendar.Date(), QDate::currentDate());
  EXPECT_EQ(calendar.EndDate(), QDate::currentDate());
  EXPECT_EQ(calendar.GetStartMonth(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1));
  EXPECT_EQ(calendar.StartingDay(), 0);
  EXPECT_EQ(calendar.BackColor(), QColor(255, 255, 255));
  // The number holds blue in its high byte and red in its low one, the reverse of QColor's
  // argument order: F0 CA A6 becomes red A6, green CA, blue F0.
  EXPECT_EQ(calendar.AlternateColor(), QColor(0xA6, 0xCA, 0xF0)) << "15780518 is $F0CAA6";
  EXPECT_TRUE(calendar.MultipleMonths());
  EXPECT_FALSE(calendar.MultiSelect());
  EXPECT_TRUE(calendar.ShowWeekNumbers());
  EXPECT_TRUE(calendar.ShowFooter());
  EXPECT_EQ(calendar.Layout().PanelCount(), 1);
}

// The view moves no further than needed: a later month becomes the last panel, an earlier one the
// first, and a month in view moves nothing. With two panels from January, a date in May gives
// April and May, so the first month is January + 3.
TEST(NerCalendar, SettersScrollTheChangedDateIntoViewAndReportOnce) {
  TNerCalendar calendar;
  calendar.resize(900, 400);
  const int shown = calendar.Layout().PanelCount();
  // The number of panels follows from the font's text size, so it is read and not assumed. It
  // takes at least two for the last panel to differ from the first.
  ASSERT_GE(shown, 2);
  const int january = TNerCalendarLayout::MonthIndex(QDate(2024, 1, 1));
  auto month = [](int index) { return TNerCalendarLayout::MonthStart(index); };
  calendar.SetStartMonth(QDate(2024, 1, 20));
  QSignalSpy changes(&calendar, &TNerCalendar::OnChange);
  calendar.SetDate(month(january + shown - 1).addDays(9));
  EXPECT_EQ(calendar.GetStartMonth(), QDate(2024, 1, 1)) << "already shown in the last panel";
  calendar.SetDate(month(january + shown + 2).addDays(9));
  EXPECT_EQ(calendar.FirstMonth(), january + 3) << "its month becomes the last panel";
  const QDate date = calendar.Date();
  calendar.SetEndDate(month(january + shown + 4).addDays(1));
  EXPECT_EQ(calendar.FirstMonth(), january + 5);
  EXPECT_EQ(calendar.Date(), date) << "only the end changed";
  calendar.SetStartDate(QDate(2023, 12, 24));
  EXPECT_EQ(calendar.GetStartMonth(), QDate(2023, 12, 1));
  calendar.SetDateRange(QDate(2024, 3, 4), QDate(2024, 3, 10));
  // One report for each of the five setter calls since the spy was made, counting the one that did
  // not scroll and taking both ends of SetDateRange as one. SetStartMonth ran before the spy.
  EXPECT_EQ(changes.count(), 5);
  EXPECT_EQ(calendar.Date(), QDate(2024, 3, 4));
  EXPECT_EQ(calendar.EndDate(), QDate(2024, 3, 10));
}

// The pressed day is the fixed end and may turn out to be the later one: the ends are put in
// order, so Date() is never after EndDate() here.
TEST_F(NerCalendarTest, DraggingFromThe20thBackToThe12thSelectsThe12thTo20th) {
  calendar.SetMultiSelect(true);
  QSignalSpy changes(&calendar, &TNerCalendar::OnChange);
  Drag(calendar, DayCentre(calendar, QDate(2024, 5, 20)), DayCentre(calendar, QDate(2024, 5, 12)));
  EXPECT_EQ(calendar.Date(), QDate(2024, 5, 12));
  EXPECT_EQ(calendar.EndDate(), QDate(2024, 5, 20));
  EXPECT_EQ(changes.count(), 1) << "one report, at the release";
}

TEST_F(NerCalendarTest, WithoutMultiSelectADragSelectsTheDayReleasedOn) {
  Drag(calendar, DayCentre(calendar, QDate(2024, 5, 20)), DayCentre(calendar, QDate(2024, 5, 12)));
  EXPECT_EQ(calendar.Date(), QDate(2024, 5, 12));
  EXPECT_EQ(calendar.EndDate(), QDate(2024, 5, 12));
}

// MultiSelect is still off, yet the range set by code stays: the option limits what a left drag
// selects, not what SetDateRange accepts. Outside the range a right click selects the single day
// under it.
TEST_F(NerCalendarTest, ARightClickInsideTheSelectionKeepsIt) {
  calendar.SetDateRange(QDate(2024, 5, 12), QDate(2024, 5, 20));
  Click(calendar, DayCentre(calendar, QDate(2024, 5, 15)), Qt::RightButton);
  EXPECT_EQ(calendar.Date(), QDate(2024, 5, 12));
  EXPECT_EQ(calendar.EndDate(), QDate(2024, 5, 20));
  Click(calendar, DayCentre(calendar, QDate(2024, 5, 25)), Qt::RightButton);
  EXPECT_EQ(calendar.Date(), QDate(2024, 5, 25));
  EXPECT_EQ(calendar.EndDate(), QDate(2024, 5, 25));
}

TEST_F(NerCalendarTest, ALeadingDayOfTheMonthBeforeIsSelectable) {
  // May 2024 from Sunday starts on 28 April: shown in silver in the only panel.
  Click(calendar, DayCentre(calendar, QDate(2024, 4, 28)));
  EXPECT_EQ(calendar.Date(), QDate(2024, 4, 28));
  EXPECT_EQ(calendar.GetStartMonth(), QDate(2024, 4, 1)) << "the selected day's month comes into view";
}

// A selection that scrolls out of view keeps its day number in the nearest shown month. With one
// panel each arrow click moves it: 15 May to 15 June, then back over 15 May to 15 April. The
// reports are counted before the two backward clicks.
TEST_F(NerCalendarTest, TheNextArrowMovesASelectionOutOfViewIntoTheFirstMonth) {
  QSignalSpy changes(&calendar, &TNerCalendar::OnChange);
  Click(calendar, test::NextArrowPoint(calendar));
  EXPECT_EQ(calendar.GetStartMonth(), QDate(2024, 6, 1));
  EXPECT_EQ(calendar.Date(), QDate(2024, 6, 15));
  EXPECT_EQ(changes.count(), 1);
  Click(calendar, test::PreviousArrowPoint());
  Click(calendar, test::PreviousArrowPoint());
  EXPECT_EQ(calendar.GetStartMonth(), QDate(2024, 4, 1));
  EXPECT_EQ(calendar.Date(), QDate(2024, 4, 15)) << "into the last shown month";
}

// February 2024 has 29 days, so day 31 becomes 29; without the clamp the date would be invalid.
TEST_F(NerCalendarTest, TheNextArrowFromThe31stClampsToTheMonth) {
  calendar.SetDate(QDate(2024, 1, 31));
  Click(calendar, test::NextArrowPoint(calendar));
  EXPECT_EQ(calendar.Date(), QDate(2024, 2, 29));
}

TEST_F(NerCalendarTest, AWeekNumberClickReportsTheMondayOfItsWeek) {
  calendar.SetStartingDay(1);
  QSignalSpy weeks(&calendar, &TNerCalendar::OnClickWeek);
  Click(calendar, test::WeekNumberCentre(calendar, 0, 2));  // 6 to 12 May
  ASSERT_EQ(weeks.count(), 1);
  EXPECT_EQ(weeks.at(0).at(0).toDate(), QDate(2024, 5, 6));
  // From Sunday the row 5 to 11 May is ISO week 19 too: its Monday is 6 May.
  calendar.SetStartingDay(0);
  // The week is that of the row's fourth day, here Wednesday 8 May. Going by the first day, Sunday
  // 5 May, would give Monday 29 April.
  Click(calendar, test::WeekNumberCentre(calendar, 0, 2));
  ASSERT_EQ(weeks.count(), 2);
  EXPECT_EQ(weeks.at(1).at(0).toDate(), QDate(2024, 5, 6));
  EXPECT_EQ(weeks.at(1).at(0).toDate().dayOfWeek(), 1);
}

TEST_F(NerCalendarTest, TheFooterGoesToToday) {
  QSignalSpy changes(&calendar, &TNerCalendar::OnChange);
  Click(calendar, test::FooterTextPoint(calendar));
  EXPECT_EQ(calendar.Date(), QDate::currentDate());
  EXPECT_EQ(changes.count(), 1);
  EXPECT_TRUE(calendar.FooterText().startsWith("Today: "));
}

// The list runs from six months before the clicked title's month to six after it: 13 rows with May
// 2024 at row 6, so row 8 is July. The choice moves the selection along, keeping day 15.
TEST_F(NerCalendarTest, AMonthTitleOpensTheMonthListWhoseChoiceMovesTheMonths) {
  calendar.show();
  Click(calendar, test::TitleCentre(calendar, 0));
  auto* list = calendar.findChild<TfrmMonthSelect*>();
  ASSERT_NE(list, nullptr);
  QListWidget& items = list->ListBox1();
  ASSERT_EQ(items.count(), 13);
  EXPECT_EQ(items.currentRow(), 6);
  EXPECT_EQ(items.item(0)->text(), calendar.locale().standaloneMonthName(11) + " 2023");
  EXPECT_EQ(items.item(12)->text(), calendar.locale().standaloneMonthName(11) + " 2024");
  QSignalSpy changes(&calendar, &TNerCalendar::OnChange);
  // Calling the signal emits it as a click on the row would, with no need to find the row's
  // position in the list.
  items.itemClicked(items.item(8));
  EXPECT_EQ(calendar.GetStartMonth(), QDate(2024, 7, 1));
  EXPECT_EQ(calendar.Date(), QDate(2024, 7, 15));
  EXPECT_EQ(changes.count(), 1);
  // An object given to deleteLater() goes only when its DeferredDelete event is handled, and no
  // event loop runs here, so the event is sent by hand. After this line list and items must not be
  // used.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(calendar.findChild<TfrmMonthSelect*>(), nullptr) << "the list closed and freed itself";
}

TEST_F(NerCalendarTest, MonthAndDayNamesComeFromTheLocale) {
  calendar.setLocale(QLocale(QLocale::German, QLocale::Germany));
  calendar.SetDate(QDate(2024, 3, 10));
  EXPECT_EQ(calendar.TitleText(0), QString::fromUtf8("März 2024"));
  EXPECT_TRUE(calendar.FooterText().contains(QLocale(QLocale::German).dayName(QDate::currentDate().dayOfWeek())));
}

// Paints into an image, so no window need be shown and two states can be compared pixel by pixel.
// The black ground makes a spot that Paint leaves out stand out from the white back colour.
QImage Render(TNerCalendar& calendar) {
  QImage image(calendar.size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  calendar.Paint(painter);
  return image;
}

// The same call-back serves both renderings and only the busy set changes between them, so a
// differing pixel comes from the bold font alone.
TEST_F(NerCalendarTest, TheDrawCallBackSeesEveryCellAndMakesItsDaysBold) {
  TDaySet busy;
  busy.Add(QDate(2024, 5, 22));
  int calls = 0;
  int selected = 0;
  calendar.SetOnCalDateDraw([&](TNerCalendar& sender, QPainter& painter, const QRect& cell, int column, int row,
                                const QDate& date, bool isSelected, bool& defaultDraw) {
    EXPECT_EQ(&sender, &calendar);
    EXPECT_EQ(cell, calendar.Layout().CellRect(0, column, row));
    EXPECT_TRUE(defaultDraw);
    ++calls;
    if (isSelected) {
      EXPECT_EQ(date, calendar.Date());
      ++selected;
    }
    if (busy.Contains(date)) {
      QFont font = painter.font();
      font.setBold(true);
      painter.setFont(font);
    }
  });
  const QImage bold = Render(calendar);
  // Six weeks of seven days: the weekday names and the week numbers do not go through the
  // call-back.
  EXPECT_EQ(calls, 42);
  EXPECT_EQ(selected, 1);
  busy.Clear();
  const QImage plain = Render(calendar);
  // Column 0 holds the week numbers and column 1 is Sunday, so column 4 is Wednesday; row 4 starts
  // on 19 May, three weeks after 28 April.
  const QRect boldCell = calendar.Layout().CellRect(0, 4, 4);  // Wednesday 22 May
  ASSERT_EQ(calendar.Layout().DateOfCell(calendar.FirstMonth(), 0, 4, 4), QDate(2024, 5, 22));
  EXPECT_NE(bold.copy(boldCell), plain.copy(boldCell)) << "the bold day looks different";
  const QRect otherCell = calendar.Layout().CellRect(0, 5, 4);
  EXPECT_EQ(bold.copy(otherCell), plain.copy(otherCell)) << "the painter is restored after each cell";
}

// The call-back clears defaultDraw for 8 May and draws nothing itself, so the cell must hold the
// back colour in every pixel. That also shows the background is filled without the default
// drawing.
TEST_F(NerCalendarTest, ACellDrawnByTheCallBackGetsNoNumber) {
  const QDate own(2024, 5, 8);
  calendar.SetOnCalDateDraw([&](TNerCalendar&, QPainter&, const QRect&, int, int, const QDate& date, bool,
                                bool& defaultDraw) { defaultDraw = date != own; });
  const QImage image = Render(calendar);
  const QRect cell = calendar.Layout().CellRect(0, 4, 2);
  ASSERT_EQ(calendar.Layout().DateOfCell(calendar.FirstMonth(), 0, 4, 2), own);
  const QImage area = image.copy(cell);
  for (int y = 0; y < area.height(); ++y) {
    for (int x = 0; x < area.width(); ++x) ASSERT_EQ(area.pixelColor(x, y), calendar.BackColor());
  }
}

// The sizes include those where no day fits: 3 pixels over 8 columns give cells 0 wide, and at a
// height of 56 the footer's 20 and the 36 above the days leave nothing.
TEST(NerCalendar, PaintsWhatFitsAtAnySize) {
  TNerCalendar calendar;
  calendar.SetDate(QDate(2024, 5, 15));
  for (const QSize& size : {QSize(1, 1), QSize(3, 40), QSize(40, 3), QSize(60, 56), QSize(230, 57),
                            QSize(1366, 768), QSize(2732, 1536)}) {
    calendar.resize(size);
    for (bool footer : {true, false}) {
      calendar.SetShowFooter(footer);
      const QImage image = Render(calendar);
      EXPECT_EQ(image.size(), size);
      QDate date;
      if (!calendar.Layout().HasCells()) {
        EXPECT_FALSE(calendar.DateAtPos(QPoint(size.width() / 2, size.height() / 2), date));
      }
    }
  }
  calendar.resize(1366, 768);
  // The loop left the footer off. With text of 25 x 16 pixels, 6 months fit across and 4 down, 24
  // in all; the low bound leaves room for larger fonts.
  EXPECT_GT(calendar.Layout().PanelCount(), 6) << "a full screen shows many months";
}

}  // namespace
}  // namespace zelvane
