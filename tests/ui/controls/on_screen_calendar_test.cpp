// The month calendar on a real display, used as a person uses it: dragged,
// clicked on its arrows, footer, week numbers and month titles, and grabbed
// from the display server as screenshots of one and of several months.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "data/shared/day_set.h"
#include "tests/ui/controls/calendar_probe.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/stress_languages.h"
#include "ui/controls/month_select.h"
#include "ui/controls/ner_calendar.h"

namespace zelvane {
namespace {

using test::DayCentre;
using test::InkPixels;

// A window holding one calendar, as the schedule pane holds it.
class OnScreenCalendar : public test::TOnScreenTest {
 protected:
  // Builds the window around one calendar and waits until the display server has exposed it. A
  // test calls this before anything else, because calendar is null until then. The size decides
  // how many month panels fit: 760 by 470 has to give at least four.
  void Show(const QSize& size) {
    window.setObjectName(QStringLiteral("CalendarWindow"));
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    calendar = new TNerCalendar(&window);
    calendar->setObjectName(QStringLiteral("NerCalendar1"));
    column->addWidget(calendar);
    window.resize(size);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
  }

  // Returns the very image it saves, so a test counts pixels in what the PNG shows.
  QImage Shot(const char* name) {
    const QImage shot = test::GrabFromScreen(window);
    test::SaveScreenshot(shot, QString::fromLatin1(name));
    return shot;
  }

  // How many pixels of a calendar area show the selection's colour.
  int SelectionPixels(const QImage& shot, const QRect& area) {
    // The area comes in the calendar's logical coordinates, while the image is in device pixels.
    // The calendar's corner is already scaled by AreaInShot, so only the offset and size are
    // multiplied here: at a ratio of 2, a cell 30 wide at x 60 is read 60 wide, 120 pixels right
    // of that corner.
    const QRect inShot = test::AreaInShot(shot, window, *calendar);
    const double ratio = shot.devicePixelRatio();
    const QRect scaled(inShot.x() + qRound(area.x() * ratio), inShot.y() + qRound(area.y() * ratio),
                       qRound(area.width() * ratio), qRound(area.height() * ratio));
    int count = 0;
    for (int y = scaled.top(); y <= scaled.bottom(); ++y) {
      for (int x = scaled.left(); x <= scaled.right(); ++x) {
        // Only an exact match counts, so edge pixels of text blended with the band are left out.
        if (QColor(shot.pixel(x, y)) == calendar->AlternateColor()) ++count;
      }
    }
    return count;
  }

  // The fixture owns the window, and the window owns the calendar as its child, so each test
  // starts with a fresh pair and nothing is deleted by hand.
  QWidget window;
  TNerCalendar* calendar = nullptr;
};

// Dragging backwards must still give an ordered range: the press on the 20th becomes EndDate and
// the release on the 12th becomes Date.
TEST_F(OnScreenCalendar, DraggingFromThe20thBackToThe12thSelectsTheRange) {
  Show(QSize(240, 210));
  calendar->SetMultiSelect(true);
  calendar->SetDate(QDate(2024, 5, 15));
  Shot("calendar_one_month");
  // The spy starts after SetDate, so it counts the drag alone. The drag passes over the 16th on
  // its way to the 12th, yet one OnChange is expected in total.
  QSignalSpy changes(calendar, &TNerCalendar::OnChange);
  QTest::mousePress(calendar, Qt::LeftButton, {}, DayCentre(*calendar, QDate(2024, 5, 20)));
  QTest::mouseMove(calendar, DayCentre(*calendar, QDate(2024, 5, 16)));
  QTest::mouseMove(calendar, DayCentre(*calendar, QDate(2024, 5, 12)));
  QTest::mouseRelease(calendar, Qt::LeftButton, {}, DayCentre(*calendar, QDate(2024, 5, 12)));
  EXPECT_EQ(calendar->Date(), QDate(2024, 5, 12));
  EXPECT_EQ(calendar->EndDate(), QDate(2024, 5, 20));
  EXPECT_EQ(changes.count(), 1);
  const QImage shot = Shot("calendar_range");
  // The band runs through the days between; days outside stay clear.
  const TNerCalendarLayout& layout = calendar->Layout();
  // Finds a day's cell by asking the layout for the date of each cell in the first panel, starting
  // at FirstDayColumn to pass over columns that hold no days. A day that is not found gives an
  // empty rectangle, in which SelectionPixels counts 0, so the checks for a positive count would
  // fail.
  auto cellOf = [&](const QDate& day) {
    for (int row = 1; row <= 6; ++row) {
      for (int column = layout.FirstDayColumn(); column < layout.Columns(); ++column) {
        if (layout.DateOfCell(calendar->FirstMonth(), 0, column, row) == day) return layout.CellRect(0, column, row);
      }
    }
    return QRect();
  };
  // The bound is four full rows of the cell's logical width, more than stray pixels would give: a
  // cell 30 wide needs over 120. At 200 % the cell has more device pixels, so the same bound still
  // holds.
  EXPECT_GT(SelectionPixels(shot, cellOf(QDate(2024, 5, 16))), cellOf(QDate(2024, 5, 16)).width() * 4);
  EXPECT_GT(SelectionPixels(shot, cellOf(QDate(2024, 5, 12))), 0);
  // The 22nd and the 10th each lie two days outside the range, one beyond either end.
  EXPECT_EQ(SelectionPixels(shot, cellOf(QDate(2024, 5, 22))), 0);
  EXPECT_EQ(SelectionPixels(shot, cellOf(QDate(2024, 5, 10))), 0);
}

// The steps build on each other: the arrows go to June and back, so the week number and the title
// are clicked with May 2024 shown and the 15th selected.
TEST_F(OnScreenCalendar, ArrowsFooterWeekNumberAndMonthTitleRespondToClicks) {
  Show(QSize(240, 210));
  calendar->SetStartingDay(1);
  calendar->SetDate(QDate(2024, 5, 15));
  QSignalSpy changes(calendar, &TNerCalendar::OnChange);
  QSignalSpy weeks(calendar, &TNerCalendar::OnClickWeek);

  QTest::mouseClick(calendar, Qt::LeftButton, {}, test::NextArrowPoint(*calendar));
  EXPECT_EQ(calendar->GetStartMonth(), QDate(2024, 6, 1));
  EXPECT_EQ(calendar->Date(), QDate(2024, 6, 15)) << "the selection follows into the shown month";
  QTest::mouseClick(calendar, Qt::LeftButton, {}, test::PreviousArrowPoint());
  EXPECT_EQ(calendar->GetStartMonth(), QDate(2024, 5, 1));
  // One change for each arrow click, as the selected day moves along with the month: 15 May to 15
  // June and back.
  EXPECT_EQ(changes.count(), 2);

  // Row 3 from Monday: 13 to 19 May 2024, ISO week 20.
  QTest::mouseClick(calendar, Qt::LeftButton, {}, test::WeekNumberCentre(*calendar, 0, 3));
  // Stops here if no signal came, since the next line reads the first entry.
  ASSERT_EQ(weeks.count(), 1);
  EXPECT_EQ(weeks.at(0).at(0).toDate(), QDate(2024, 5, 13));

  // Hovering the title shows the hand; a click opens the month list.
  // On a real display the pointer move arrives through the server, later.
  QTest::mouseMove(calendar, test::TitleCentre(*calendar, 0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return calendar->cursor().shape() == Qt::PointingHandCursor; }, 3000))
      << "the cursor over the title is " << calendar->cursor().shape();
  QTest::mouseClick(calendar, Qt::LeftButton, {}, test::TitleCentre(*calendar, 0));
  // The list is looked up among the calendar's children only after the click that opens it, and it
  // must be exposed before it can be grabbed.
  auto* list = calendar->findChild<TfrmMonthSelect*>();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
  const QImage listShot = test::GrabFromScreen(*list);
  test::SaveScreenshot(listShot, "calendar_month_list");
  QListWidget& items = list->ListBox1();
  EXPECT_GT(test::InkOf(listShot, *list, items), 50) << "the months are drawn";
  // Item rectangles are in viewport coordinates, so both the check and the click use the viewport.
  // Item 9 is expected to be August 2024, three months after the May shown, and the selection
  // keeps its day, the 15th.
  const QRect choice = items.visualItemRect(items.item(9));
  ASSERT_TRUE(items.viewport()->rect().contains(choice.center())) << "item 9 is in view";
  QTest::mouseClick(items.viewport(), Qt::LeftButton, {}, choice.center());
  EXPECT_EQ(calendar->GetStartMonth(), QDate(2024, 8, 1));
  EXPECT_EQ(calendar->Date(), QDate(2024, 8, 15));

  QTest::mouseClick(calendar, Qt::LeftButton, {}, test::FooterTextPoint(*calendar));
  EXPECT_EQ(calendar->Date(), QDate::currentDate());
}

// The selected range runs from 27 May to 4 June, so the band has to cross from one panel into the
// next. The titles are measured; the band and the bold days are left to the saved picture.
TEST_F(OnScreenCalendar, SeveralMonthsWithBoldDaysWeekNumbersAndFooter) {
  Show(QSize(760, 470));
  ASSERT_GE(calendar->Layout().PanelCount(), 4);
  TDaySet busy;
  busy.Add(QDate(2024, 5, 3), QDate(2024, 5, 5));
  busy.Add(QDate(2024, 6, 18));
  // The callback draws nothing itself: for a busy day it sets a bold font on the painter, and it
  // leaves the bool reference as it is.
  calendar->SetOnCalDateDraw([&](TNerCalendar&, QPainter& painter, const QRect&, int, int, const QDate& date, bool,
                                 bool&) {
    if (!busy.Contains(date)) return;
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
  });
  calendar->SetStartMonth(QDate(2024, 5, 1));
  calendar->SetDateRange(QDate(2024, 5, 27), QDate(2024, 6, 4));
  const QImage shot = Shot("calendar_several_months");
  // Every month title shows ink.
  const QRect inShot = test::AreaInShot(shot, window, *calendar);
  const double ratio = shot.devicePixelRatio();
  for (int panel = 0; panel < calendar->Layout().PanelCount(); ++panel) {
    // The text size of 60 by 14 is a fixed assumption, not measured from the title, so the area
    // may cover only part of a longer one. Over 10 dark pixels are enough.
    const QRect title = calendar->Layout().TitleTextRect(panel, QSize(60, 14));
    const QRect area(inShot.x() + qRound(title.x() * ratio), inShot.y() + qRound(title.y() * ratio),
                     qRound(title.width() * ratio), qRound(title.height() * ratio));
    EXPECT_GT(InkPixels(shot, area), 10) << "title of panel " << panel;
  }
  calendar->SetShowWeekNumbers(false);
  calendar->SetShowFooter(false);
  Shot("calendar_several_months_plain");
}

TEST_F(OnScreenCalendar, LongTextsAndAColouredBandStillShowTheFooter) {
  // Set up before Show, so the calendar is created with the long texts already in place.
  test::TStressLanguage language(test::kLongLanguage, {&TNerCalendar::Texts()});
  Show(QSize(420, 240));
  calendar->SetAlternateColor(QColor(0x2F, 0x53, 0x7A));  // the schedule pane's 8016687
  calendar->SetStartingDay(1);
  calendar->SetDate(QDate::currentDate());
  const QImage shot = Shot("calendar_long_texts");
  // Only the start is compared, because what follows it depends on the day of the run.
  EXPECT_TRUE(calendar->FooterText().startsWith(test::LongText("Today: ")));
  // Text on the dark band is drawn in the background colour: light pixels there.
  const QRect footer = calendar->Layout().FooterRect();
  const QRect inShot = test::AreaInShot(shot, window, *calendar);
  const double ratio = shot.devicePixelRatio();
  int light = 0;
  for (int y = qRound(footer.top() * ratio); y < qRound(footer.bottom() * ratio); ++y) {
    for (int x = 0; x < qRound(footer.width() * ratio); ++x) {
      // The band's own colour has a grey value of about 76, far below 200, so it does not count as
      // light.
      if (qGray(shot.pixel(inShot.x() + x, inShot.y() + y)) > 200) ++light;
    }
  }
  EXPECT_GT(light, 30);
}

}  // namespace
}  // namespace zelvane
