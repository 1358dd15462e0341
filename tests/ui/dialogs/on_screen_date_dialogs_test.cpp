// The date pickers and the recurrence editor on a real display, used with the
// mouse and the keyboard as a person uses them, with screenshots at the
// shortest and longest texts (and, in the second Xvfb run, at 200 %).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/stress_languages.h"
#include "ui/controls/help_topic.h"
#include "ui/dialogs/get_date_range.h"
#include "ui/dialogs/get_date_time.h"
#include "ui/dialogs/recurrence_editor.h"

namespace zelvane {
namespace {

using test::Child;
using test::ExpectTextsDrawn;
using test::TModalScript;

using OnScreenDatePickers = test::TOnScreenTest;
using OnScreenRecurrenceEditor = test::TOnScreenTest;

// Call it after the window is shown and before keys are sent or focus is checked. The wait lets
// the display make the window active first; a timeout fails the test without ending it.
void Activate(QWidget& window) {
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// InputDateTime returns only when its dialog has closed, so the script that works the dialog must
// exist before the call. The script checks the controls, and the lines after the call check what
// came back in value.
TEST_F(OnScreenDatePickers, DateAndTimeAreChangedWithTheKeyboard) {
  int helpContext = 0;
  SetHelpTopicHandler([&](int context) { helpContext = context; });
  QDateTime value(QDate(2024, 3, 11), QTime(9, 30), Qt::UTC);
  TModalScript script{[&](QDialog& dialog) {
    // The cast is unchecked: it holds only because InputDateTime is the call that opens the dialog
    // this step receives.
    auto& form = static_cast<TfrmGetDateTime&>(dialog);
    Activate(form);
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, "get_date_time");
    test::ExpectNothingClipped(form);
    ExpectTextsDrawn(shot, form, {"DateTimePicker1", "DateTimePicker2", "Button1", "Button2"});
    QTest::keyClick(&form, Qt::Key_F1);
    EXPECT_EQ(helpContext, TfrmGetDateTime::kHelpContext);
    // The date has the focus; the arrow keys step its first part. A click
    // moves to the time, whose hour steps the same way; Enter presses OK.
    QDateEdit& date = form.DateTimePicker1();
    // A failed ASSERT inside the lambda returns from the lambda only, not from the test.
    ASSERT_TRUE(date.hasFocus());
    // Index 0 is the part displayed first, which varies with the date format. The section is
    // therefore noted before the key press, to choose the expected date: 11 March 2024 becomes 12
    // March, 11 April or 11 March 2025.
    date.setCurrentSectionIndex(0);
    const QDateTimeEdit::Section dateSection = date.currentSection();
    QTest::keyClick(&date, Qt::Key_Up);
    QTimeEdit& time = form.DateTimePicker2();
    // The click goes to the inner line edit because that child covers the text; the focus still
    // ends up on the time edit itself, as checked next.
    QTest::mouseClick(time.findChild<QLineEdit*>(), Qt::LeftButton);
    ASSERT_TRUE(time.hasFocus());
    time.setCurrentSectionIndex(0);
    EXPECT_EQ(time.currentSection(), QDateTimeEdit::HourSection);
    QTest::keyClick(&time, Qt::Key_Up);
    QTest::keyClick(&time, Qt::Key_Return);
    // What the first part of the date was (the user's short format decides).
    const QDate expected = dateSection == QDateTimeEdit::DaySection    ? QDate(2024, 3, 12)
                           : dateSection == QDateTimeEdit::YearSection ? QDate(2025, 3, 11)
                                                                        : QDate(2024, 4, 11);
    EXPECT_EQ(date.date(), expected);
  }};
  EXPECT_TRUE(InputDateTime(value));
  EXPECT_EQ(value.time(), QTime(10, 30));
  // Only a difference is asserted here, since the part that was stepped depends on the format; the
  // script has already compared the exact date.
  EXPECT_NE(value.date(), QDate(2024, 3, 11));
  // The handler holds a reference to the local helpContext, so it must be replaced before the test
  // returns.
  SetHelpTopicHandler({});
}

// The two script steps are nested. The first works the range dialog, and its Enter on a reversed
// range opens the message that the second step closes; only then does the first step go on and
// correct the dates.
TEST_F(OnScreenDatePickers, APredefinedRangeIsPickedFromTheMenuAndAReversedRangeRefused) {
  QDate from(2024, 1, 1);
  QDate to(2024, 1, 31);
  TModalScript script;
  script.Add([&](QDialog& dialog) {
    auto& form = static_cast<TfrmGetDateRange&>(dialog);
    Activate(form);
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, "get_date_range");
    test::ExpectNothingClipped(form);
    ExpectTextsDrawn(shot, form, {"Label1", "Label2", "DateTimePicker1", "DateTimePicker2", "Button1", "Button2"});

    // The button opens the menu under itself; a click on "Last month" sets both dates.
    QTest::mouseClick(&form.SpTBXSpeedButton1(), Qt::LeftButton);
    QMenu& menu = form.SpTBXPopupMenu1();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    const QPoint corner = form.SpTBXSpeedButton1().mapToGlobal(QPoint(0, form.SpTBXSpeedButton1().height()));
    // The distance is the sum of the horizontal and vertical offsets, so one pixel each way still
    // passes.
    EXPECT_LE((menu.geometry().topLeft() - corner).manhattanLength(), 2) << "at the button's bottom-left corner";
    test::SaveScreenshot(test::GrabFromScreen(menu), "get_date_range_menu");
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(&form.RangeItem(8)).center());
    // addMonths shortens the day where needed, so 31 March 2024 gives 29 February and the range
    // runs from 1 to 29 February. In January it gives December of the year before.
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    EXPECT_EQ(form.DateTimePicker1().date(), QDate(lastMonth.year(), lastMonth.month(), 1));
    EXPECT_EQ(form.DateTimePicker2().date(), QDate(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth()));

    // The person makes From later than To and presses Enter: a message, and the dialog stays.
    form.DateTimePicker1().setFocus();
    // The year is stepped because the range lies within one month: a year more always puts From
    // after To, while a day more might not.
    form.DateTimePicker1().setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClick(&form.DateTimePicker1(), Qt::Key_Up);
    QTest::keyClick(&form.DateTimePicker1(), Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    // Down takes back the added year. From is the first of a month, so no day is lost on the way,
    // and the second Enter is accepted.
    form.DateTimePicker1().setCurrentSection(QDateTimeEdit::YearSection);
    QTest::keyClick(&form.DateTimePicker1(), Qt::Key_Down);
    QTest::keyClick(&form.DateTimePicker1(), Qt::Key_Return);
  });
  script.Add([](QDialog& message) {
    const QImage shot = test::GrabFromScreen(message);
    test::SaveScreenshot(shot, "get_date_range_refused");
    ExpectTextsDrawn(shot, message, {"MessageLabel"});
    QTest::keyClick(&message, Qt::Key_Return);
  });
  EXPECT_TRUE(InputDateRange(from, to));
  const QDate lastMonth = QDate::currentDate().addMonths(-1);
  EXPECT_EQ(from, QDate(lastMonth.year(), lastMonth.month(), 1));
  EXPECT_EQ(to, QDate(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth()));
}

TEST_F(OnScreenDatePickers, LongAndShortTextsShowWhole) {
  for (const QString& languageName : {test::kLongLanguage, test::kShortLanguage}) {
    // One language object covers the texts of both dialogs and, being declared first, outlives
    // them.
    test::TStressLanguage language(languageName, {&TfrmGetDateTime::Texts(), &TfrmGetDateRange::Texts()});
    TfrmGetDateRange range;
    range.show();
    const QImage rangeShot = test::GrabFromScreen(range);
    test::SaveScreenshot(rangeShot, "get_date_range_" + languageName.toLower());
    test::ExpectNothingClipped(range);
    ExpectTextsDrawn(rangeShot, range, {"Label1", "Label2", "Button1", "Button2"});
    TfrmGetDateTime dateTime;
    dateTime.show();
    const QImage dateTimeShot = test::GrabFromScreen(dateTime);
    test::SaveScreenshot(dateTimeShot, "get_date_time_" + languageName.toLower());
    test::ExpectNothingClipped(dateTime);
    ExpectTextsDrawn(dateTimeShot, dateTime, {"Button1", "Button2"});
  }
}

// Monday 11 March 2024, 09:00.
const QDateTime kStart(QDate(2024, 3, 11), QTime(9, 0), Qt::UTC);

// Starts from a daily rule and changes each part through the controls: the kind, a second weekday,
// the interval, the count and the excluded dates. The final string checks them together, including
// the order in which they are written.
TEST_F(OnScreenRecurrenceEditor, AWeeklyRuleIsMadeWithClicksAndKeys) {
  QString rule = QStringLiteral(
      "RRULE:FREQ=DAILY;COUNT=5#EXDATES:20240312T000000/20240312T000000,20240313T090000/20240313T100000");
  TModalScript script{[&](QDialog& dialog) {
    auto& form = static_cast<TfrmRecurrenceEditor&>(dialog);
    Activate(form);
    test::SaveScreenshot(test::GrabFromScreen(form), "recurrence_daily");
    QTest::mouseClick(&form.KindButton(TRecurrenceKind::Weekly), Qt::LeftButton);
    EXPECT_TRUE(form.DayBox(2).isChecked()) << "the start's Monday is ticked";
    // Box 2 is Monday and box 7 is Saturday, so the numbering starts from Sunday; together they
    // give BYDAY=MO,SA.
    QTest::mouseClick(&form.DayBox(7), Qt::LeftButton);
    // The interval: click into it, select its text and type.
    QTest::mouseClick(form.seInterval().findChild<QLineEdit*>(), Qt::LeftButton);
    ASSERT_TRUE(form.seInterval().hasFocus());
    // Selecting everything first makes the typed digit replace the old number instead of joining
    // it.
    QTest::keyClick(&form.seInterval(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&form.seInterval(), "2");
    // The count: Alt+F chooses "End a&fter"; Tab goes on to the count.
    QTest::keyClick(&form, Qt::Key_F, Qt::AltModifier);
    // Tab passes over disabled controls, so the count must be enabled before the key is sent. A
    // button's shortcut takes effect after a short delay, hence the wait.
    ASSERT_TRUE(test::WaitUntil([&] { return form.seCount().isEnabled(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(form.seCount().hasFocus());
    QTest::keyClick(&form.seCount(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&form.seCount(), "8");
    // One excluded occurrence goes.
    QListWidget& exDates = form.lbExDates();
    // A list takes its mouse events in the viewport, and visualItemRect is in viewport
    // coordinates. Row 0 is the entry of 12 March, which leaves the one of 13 March in the result.
    QTest::mouseClick(exDates.viewport(), Qt::LeftButton, {}, exDates.visualItemRect(exDates.item(0)).center());
    QTest::mouseClick(&form.btnRemove(), Qt::LeftButton);
    EXPECT_EQ(exDates.count(), 1);
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, "recurrence_weekly");
    test::ExpectNothingClipped(form);
    ExpectTextsDrawn(shot, form, {"rbWeekly", "cbDay2", "cbDay7", "seInterval", "seCount", "Button1"});
    QTest::keyClick(&form.seCount(), Qt::Key_Return);
  }};
  EXPECT_TRUE(EditRecurrence(rule, kStart));
  EXPECT_EQ(rule, "RRULE:FREQ=WEEKLY;COUNT=8;INTERVAL=2;BYDAY=MO,SA#EXDATES:20240313T090000/20240313T100000");
}

// BYHOUR=9,17 is a part the editor's choices do not express, so the note and the rule's text are
// displayed. Choosing another kind then replaces the rule, and the hours are gone from the result.
TEST_F(OnScreenRecurrenceEditor, MonthlyAndYearlyPagesAndTheUnreadableNote) {
  QString rule = QStringLiteral("RRULE:FREQ=DAILY;BYHOUR=9,17");
  TModalScript script{[&](QDialog& dialog) {
    auto& form = static_cast<TfrmRecurrenceEditor&>(dialog);
    Activate(form);
    const QImage note = test::GrabFromScreen(form);
    test::SaveScreenshot(note, "recurrence_unreadable");
    test::ExpectNothingClipped(form);
    ExpectTextsDrawn(note, form, {"lblNote", "edtRule"});
    QTest::keyClick(&form, Qt::Key_M, Qt::AltModifier);
    // Each Alt key is followed by a wait, because the next key or screenshot relies on the page
    // that the choice brings up.
    EXPECT_TRUE(test::WaitUntil([&] { return form.KindButton(TRecurrenceKind::Monthly).isChecked(); }));
    QTest::keyClick(&form, Qt::Key_T, Qt::AltModifier);  // "On &the"
    EXPECT_TRUE(test::WaitUntil([&] { return Child<QWidget>(form, "cmbMonthOrdinal").isEnabled(); }));
    test::SaveScreenshot(test::GrabFromScreen(form), "recurrence_monthly");
    QTest::keyClick(&form, Qt::Key_Y, Qt::AltModifier);
    EXPECT_TRUE(test::WaitUntil([&] { return form.KindButton(TRecurrenceKind::Yearly).isChecked(); }));
    const QImage yearly = test::GrabFromScreen(form);
    test::SaveScreenshot(yearly, "recurrence_yearly");
    ExpectTextsDrawn(yearly, form, {"cmbMonth", "rbYearDay", "rbYearNth", "cmbYearOrdinal", "cmbYearWeekday"});
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  }};
  EXPECT_TRUE(EditRecurrence(rule, kStart));
  // The start, 11 March 2024, is the second Monday of its month, after the 4th, which agrees with
  // 2MO.
  EXPECT_EQ(rule, "RRULE:FREQ=YEARLY;BYDAY=2MO") << "changed: written from the choices, the hours left out";
}

TEST_F(OnScreenRecurrenceEditor, LongAndShortTextsShowWhole) {
  for (const QString& languageName : {test::kLongLanguage, test::kShortLanguage}) {
    test::TStressLanguage language(languageName, {&TfrmRecurrenceEditor::Texts()});
    // A monthly rule by weekday brings up the page with rbMonthNth, which is checked below. The
    // excluded 8 April 2024 is April's second Monday, so it is a real occurrence of the rule and
    // gives the list a row to select.
    TfrmRecurrenceEditor form("RRULE:FREQ=MONTHLY;COUNT=3;BYDAY=2MO#EXDATES:20240408T000000/20240408T000000",
                              kStart);
    form.show();
    form.lbExDates().setCurrentRow(0);  // so that Remove is enabled
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, "recurrence_" + languageName.toLower());
    test::ExpectNothingClipped(form);
    ExpectTextsDrawn(shot, form, {"rbNone", "rbYearly", "rbMonthNth", "rbEndAfter", "btnRemove", "Button1", "Button2"});
  }
}

}  // namespace
}  // namespace zelvane
