// The date and date-range pickers through their entry routines, answered by
// a script as a person would answer them, and their layout at the shortest
// and longest texts. On a real display: on_screen_date_dialogs_test.cpp.
#include <gtest/gtest.h>

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

#include "data/settings/program_settings.h"
#include "data/shared/date_ranges.h"
#include "data/texts/data_module_texts.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/stress_languages.h"
#include "ui/controls/ner_calendar.h"
#include "ui/dialogs/get_date_range.h"
#include "ui/dialogs/get_date_time.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {
namespace {

using test::TModalScript;

TEST(InputDateTime, OkGivesThePickedDayAndTime) {
  QDateTime value(QDate(2024, 3, 11), QTime(9, 30), Qt::UTC);
  TModalScript script{[](QDialog& dialog) {
    auto& form = static_cast<TfrmGetDateTime&>(dialog);
    EXPECT_EQ(form.windowTitle(), "Enter date and time");
    EXPECT_EQ(form.DateTimePicker1().date(), QDate(2024, 3, 11));
    EXPECT_EQ(form.DateTimePicker2().time(), QTime(9, 30));
    EXPECT_EQ(form.DateTimePicker1().toolTip(), "Date");
    EXPECT_EQ(form.DateTimePicker2().toolTip(), "Time");
    form.DateTimePicker1().setDate(QDate(2024, 4, 2));
    form.DateTimePicker2().setTime(QTime(14, 15));
    form.Button1().click();
  }};
  EXPECT_TRUE(InputDateTime(value));
  // QDateTime compares points in time, so the same clock time returned as local time would fail
  // wherever the zone is not at UTC.
  EXPECT_EQ(value, QDateTime(QDate(2024, 4, 2), QTime(14, 15), Qt::UTC));
}

TEST(InputDateTime, CancelLeavesTheValueAlone) {
  QDateTime value(QDate(2024, 3, 11), QTime(9, 30), Qt::UTC);
  TModalScript script{[](QDialog& dialog) {
    auto& form = static_cast<TfrmGetDateTime&>(dialog);
    // Changed before Cancel, so that a dialog writing straight into the caller's value would be
    // caught.
    form.DateTimePicker1().setDate(QDate(2024, 4, 2));
    form.Button2().click();
  }};
  EXPECT_FALSE(InputDateTime(value));
  EXPECT_EQ(value, QDateTime(QDate(2024, 3, 11), QTime(9, 30), Qt::UTC));
}

TEST(InputDateRange, ZeroDatesShowTodayAndOkGivesThePickedDays) {
  // An invalid QDate and the day 1899-12-30 are two forms of an unset date, and both must come up
  // as today.
  QDate from;
  QDate to(1899, 12, 30);  // the class library's day 0
  TModalScript script{[](QDialog& dialog) {
    auto& form = static_cast<TfrmGetDateRange&>(dialog);
    EXPECT_EQ(form.DateTimePicker1().date(), QDate::currentDate());
    EXPECT_EQ(form.DateTimePicker2().date(), QDate::currentDate());
    form.DateTimePicker1().setDate(QDate(2024, 1, 30));
    form.DateTimePicker2().setDate(QDate(2024, 2, 2));
    form.Button1().click();
  }};
  EXPECT_TRUE(InputDateRange(from, to));
  EXPECT_EQ(from, QDate(2024, 1, 30));
  EXPECT_EQ(to, QDate(2024, 2, 2));
}

TEST(InputDateRange, CancelLeavesTheDatesAlone) {
  QDate from(2024, 1, 1);
  QDate to(2024, 1, 31);
  TModalScript script{[](QDialog& dialog) {
    auto& form = static_cast<TfrmGetDateRange&>(dialog);
    EXPECT_EQ(form.DateTimePicker1().date(), QDate(2024, 1, 1));
    // Moves both pickers through the menu first, so the check afterwards shows that reject() drops
    // the new range too.
    form.RangeItem(13).trigger();
    form.reject();
  }};
  EXPECT_FALSE(InputDateRange(from, to));
  EXPECT_EQ(from, QDate(2024, 1, 1));
  EXPECT_EQ(to, QDate(2024, 1, 31));
}

// Walks the menu in its order and counts tags over the ranges only. Each item must be the one
// RangeItem gives for its tag, and triggering it must set both pickers to what PredefinedDateRange
// works out for today.
TEST(InputDateRange, EveryMenuItemSetsBothPickersToItsRange) {
  TfrmGetDateRange form;
  QMenu& menu = form.SpTBXPopupMenu1();
  int separators = 0;
  int tag = 0;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      ++separators;
      // The tag has already moved on when a separator is met: after item 4 it stands at 5, so the
      // question is whether a separator belongs after 4.
      EXPECT_TRUE(SeparatorAfterRange(tag - 1)) << "a separator after tag " << tag - 1;
      continue;
    }
    EXPECT_EQ(action, &form.RangeItem(tag));
    action->trigger();
    // Uses the form's own week start, so the week ranges agree whatever the setting holds.
    const TDateRange expected = PredefinedDateRange(tag, QDate::currentDate(), TfrmGetDateRange::WeekStartingDay());
    EXPECT_EQ(form.DateTimePicker1().date(), expected.From) << tag;
    EXPECT_EQ(form.DateTimePicker2().date(), expected.To) << tag;
    ++tag;
  }
  // Tags run from 0, so after the last item the counter equals the number of ranges.
  EXPECT_EQ(tag, kPredefinedRangeCount);
  EXPECT_EQ(separators, 3);
  EXPECT_EQ(form.RangeItem(4).text(), "Today and Next 3 days");
  EXPECT_EQ(form.SpTBXSpeedButton1().toolTip(), "Choose predefined range");
}

TEST(InputDateRange, AFromDateAfterTheToDateIsRefusedWithAMessage) {
  QDate from(2024, 1, 1);
  QDate to(2024, 1, 31);
  TModalScript script;
  // This answer stays active across both clicks on OK. The first click opens the message, which
  // the second answer handles, and then control comes back here with the range dialog still open.
  script.Add([&](QDialog& dialog) {
    auto& form = static_cast<TfrmGetDateRange&>(dialog);
    form.DateTimePicker1().setDate(QDate(2024, 3, 5));
    form.DateTimePicker2().setDate(QDate(2024, 3, 4));
    form.Button1().click();  // the message shows and is answered inside
    EXPECT_TRUE(form.isVisible()) << "OK did nothing";
    // The same day in both pickers is a valid range; only a From date later than the To date is
    // refused.
    form.DateTimePicker2().setDate(QDate(2024, 3, 5));
    form.Button1().click();
  });
  script.Add([](QDialog& message) {
    EXPECT_EQ(message.objectName(), "MessageWin") << "a message box over the dialog";
    EXPECT_TRUE(message.findChild<QLabel*>("MessageLabel")->text().contains("later than the To date"));
    // Closes only the message, so the first answer can go on and correct the dates.
    message.reject();
  });
  EXPECT_TRUE(InputDateRange(from, to));
  EXPECT_EQ(from, QDate(2024, 3, 5));
  EXPECT_EQ(to, QDate(2024, 3, 5));
}

TEST(InputDateRange, ThisWeekStartsOnMondayWhenTheMainCalendarDoes) {
  Settings().Values().SetValue(QStringLiteral("StartingDayOfWeek"), 3);
  EXPECT_EQ(TfrmGetDateRange::WeekStartingDay(), 3) << "no main window: the setting";
  {
    QMainWindow main;
    // Belongs to main as its parent and is destroyed with it at the end of the block.
    auto* calendar = new TNerCalendar(&main);
    calendar->setObjectName(QStringLiteral("NerCalendar1"));
    main.setCentralWidget(calendar);
    // A starting day of 1 in the calendar wins over the 3 in the settings.
    calendar->SetStartingDay(1);
    EXPECT_EQ(MainWindowCalendar(), calendar);
    EXPECT_EQ(TfrmGetDateRange::WeekStartingDay(), 1);
    TfrmGetDateRange form;
    form.RangeItem(6).trigger();
    EXPECT_EQ(form.DateTimePicker1().date().dayOfWeek(), Qt::Monday);
    // With 0 the calendar names no day of its own, so the setting of 3 counts again and the week
    // begins on Wednesday.
    calendar->SetStartingDay(0);
    EXPECT_EQ(TfrmGetDateRange::WeekStartingDay(), 3);
    // Triggered again on the same form: the week start is read at each trigger, not once when the
    // form is built.
    form.RangeItem(6).trigger();
    EXPECT_EQ(form.DateTimePicker1().date().dayOfWeek(), Qt::Wednesday);
  }
  // The settings outlive this test, so the 3 must not stay behind for others in the same run.
  Settings().Values().SetValue(QStringLiteral("StartingDayOfWeek"), 0);
}

// Nothing is cut off at the shortest and longest texts (and, run again by
// CTest at a device-pixel ratio of 2, at 200 %).
class DatePickersLayout : public ::testing::TestWithParam<QString> {};

TEST_P(DatePickersLayout, ShowEveryTextWhole) {
  // Switched before either form is built, so both are laid out with these texts from the start.
  test::TStressLanguage language(GetParam(), {&TfrmGetDateTime::Texts(), &TfrmGetDateRange::Texts()});
  TfrmGetDateTime dateTime;
  dateTime.show();
  test::ExpectNothingClipped(dateTime);
  EXPECT_GE(dateTime.width(), TfrmGetDateTime::kDesignedClientSize.width());
  TfrmGetDateRange range;
  range.show();
  test::ExpectNothingClipped(range);
  EXPECT_GE(range.Button1().width(), 75);
  // The two captions differ in length, but the buttons must keep one common size.
  EXPECT_EQ(range.Button1().size(), range.Button2().size());
}

// The other order from the test above: the form is already showing when the language changes, so
// it must take over the new texts and lay itself out again.
TEST_P(DatePickersLayout, FollowALanguageSwitchWhileOpen) {
  TfrmGetDateRange range;
  range.show();
  test::TStressLanguage language(GetParam(), {&TfrmGetDateRange::Texts()});
  EXPECT_EQ(range.Label1().text(), TfrmGetDateRange::Texts().Text(QStringLiteral("Label1.Caption")));
  EXPECT_EQ(range.RangeItem(12).text(), TfrmGetDateRange::Texts().Text(QStringLiteral("Thisyear1.Caption")));
  test::ExpectNothingClipped(range);
}

// The language itself serves as the case name, so it must be unique and made of letters, digits or
// underscores, as the test library demands.
INSTANTIATE_TEST_SUITE_P(Languages, DatePickersLayout,
                         ::testing::Values(test::kShortLanguage, kEnglishLanguage, test::kLongLanguage),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
}  // namespace zelvane
