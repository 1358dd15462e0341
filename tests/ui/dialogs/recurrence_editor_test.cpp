// The recurrence editor: a rule shown in its controls, changes through the
// controls written back as rule text, unreadable rules kept, and its layout
// at the shortest and longest texts. On a real display:
// on_screen_date_dialogs_test.cpp.
#include "ui/dialogs/recurrence_editor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/stress_languages.h"

namespace zelvane {
namespace {

using test::TModalScript;

// Monday 11 March 2024 (the second Monday), 09:00.
const QDateTime kStart(QDate(2024, 3, 11), QTime(9, 0), Qt::UTC);

// Throws when no child has both this name and this type, so a renamed control fails the test with
// its name in the message instead of dereferencing null.
template <typename T>
T& Find(QWidget& form, const char* name) {
  T* child = form.findChild<T*>(name);
  if (child == nullptr) throw std::runtime_error(std::string("no child ") + name);
  return *child;
}

// Days count from Sunday as 1, so MO and SA are boxes 2 and 7. COUNT selects the "after" ending,
// which enables the count field and leaves the date field disabled.
TEST(RecurrenceEditor, ShowsAWeeklyRuleInItsControls) {
  TfrmRecurrenceEditor form("RRULE:FREQ=WEEKLY;COUNT=5;INTERVAL=2;BYDAY=MO,SA", kStart);
  EXPECT_TRUE(form.KindButton(TRecurrenceKind::Weekly).isChecked());
  EXPECT_EQ(form.seInterval().value(), 2);
  EXPECT_EQ(form.pgDetails().currentWidget()->objectName(), "pgWeekly");
  for (int day = 1; day <= 7; ++day) EXPECT_EQ(form.DayBox(day).isChecked(), day == 2 || day == 7) << day;
  EXPECT_TRUE(Find<QRadioButton>(form, "rbEndAfter").isChecked());
  EXPECT_EQ(form.seCount().value(), 5);
  EXPECT_TRUE(form.seCount().isEnabled());
  EXPECT_FALSE(form.deUntil().isEnabled());
  EXPECT_FALSE(form.lblNote().isVisibleTo(&form));
  EXPECT_EQ(form.ResultRule(), "RRULE:FREQ=WEEKLY;COUNT=5;INTERVAL=2;BYDAY=MO,SA") << "loading changes nothing";
}

// 3WE splits into the ordinal "third" and weekday 4, Wednesday counted from Sunday as 1. The day
// in "On day 11" comes from the start date, as the rule names none.
TEST(RecurrenceEditor, ShowsMonthlyAndYearlyDetails) {
  TfrmRecurrenceEditor monthly("RRULE:FREQ=MONTHLY;UNTIL=20241231T000000;BYDAY=3WE", kStart);
  EXPECT_EQ(monthly.pgDetails().currentWidget()->objectName(), "pgMonthly");
  EXPECT_TRUE(Find<QRadioButton>(monthly, "rbMonthNth").isChecked());
  EXPECT_EQ(Find<QComboBox>(monthly, "cmbMonthOrdinal").currentText(), "third");
  EXPECT_EQ(Find<QComboBox>(monthly, "cmbMonthWeekday").currentData().toInt(), 4);
  EXPECT_TRUE(Find<QRadioButton>(monthly, "rbEndBy").isChecked());
  EXPECT_EQ(monthly.deUntil().date(), QDate(2024, 12, 31));
  EXPECT_EQ(Find<QRadioButton>(monthly, "rbMonthDay").text(), "On d&ay 11");

  TfrmRecurrenceEditor yearly("RRULE:FREQ=YEARLY;BYMONTH=6", kStart);
  EXPECT_EQ(yearly.pgDetails().currentWidget()->objectName(), "pgYearly");
  // The combo index is zero-based, so June, month 6, is index 5. With no BYDAY in the rule the
  // fixed-day choice is selected and the ordinal box is disabled.
  EXPECT_EQ(Find<QComboBox>(yearly, "cmbMonth").currentIndex(), 5);
  EXPECT_TRUE(Find<QRadioButton>(yearly, "rbYearDay").isChecked());
  EXPECT_FALSE(Find<QComboBox>(yearly, "cmbYearOrdinal").isEnabled());
  EXPECT_TRUE(Find<QRadioButton>(yearly, "rbNoEnd").isChecked());
}

// One form passes through several kinds in turn, so each expected rule also shows what carries
// over: the interval, the ending and the remaining exception survive a change of kind. The steps
// depend on their order.
TEST(RecurrenceEditor, ChangesInTheControlsWriteTheRule) {
  TfrmRecurrenceEditor form("RRULE:FREQ=DAILY;COUNT=5#EXDATES:20240312T000000/20240312T000000,"
                            "20240313T090000/20240313T100000",
                            kStart);
  ASSERT_EQ(form.lbExDates().count(), 2);
  // Switching to weekly preselects Monday from the start date; the click on box 7 then adds
  // Saturday, giving BYDAY=MO,SA.
  form.KindButton(TRecurrenceKind::Weekly).click();
  EXPECT_TRUE(form.DayBox(2).isChecked()) << "the start's weekday";
  form.DayBox(7).click();
  form.seInterval().setValue(2);
  // Row 0 is the exception of 12 March, so the one of 13 March must remain in every later rule.
  // Remove needs a selected row.
  form.lbExDates().setCurrentRow(0);
  ASSERT_TRUE(form.btnRemove().isEnabled());
  form.btnRemove().click();
  EXPECT_EQ(form.lbExDates().count(), 1);
  EXPECT_EQ(form.ResultRule(), "RRULE:FREQ=WEEKLY;COUNT=5;INTERVAL=2;BYDAY=MO,SA#EXDATES:20240313T090000/20240313T100000");

  form.KindButton(TRecurrenceKind::Monthly).click();
  // The preset comes from the start: 11 March 2024 is the second Monday, hence 2MO.
  Find<QRadioButton>(form, "rbMonthNth").click();
  EXPECT_EQ(form.ResultRule(), "RRULE:FREQ=MONTHLY;COUNT=5;INTERVAL=2;BYDAY=2MO#EXDATES:20240313T090000/20240313T100000");
  // Index 3 is the fourth entry, so 2MO becomes 4MO; choosing no end drops COUNT from the rule.
  Find<QComboBox>(form, "cmbMonthOrdinal").setCurrentIndex(3);
  Find<QRadioButton>(form, "rbNoEnd").click();
  EXPECT_EQ(form.ResultRule(), "RRULE:FREQ=MONTHLY;INTERVAL=2;BYDAY=4MO#EXDATES:20240313T090000/20240313T100000");

  // Index 8 gives BYMONTH=9. Nothing is chosen on the yearly page for the weekday, so 4MO here is
  // the monthly choice carried over.
  form.KindButton(TRecurrenceKind::Yearly).click();
  Find<QComboBox>(form, "cmbMonth").setCurrentIndex(8);
  Find<QRadioButton>(form, "rbEndBy").click();
  form.deUntil().setDate(QDate(2030, 1, 1));
  EXPECT_EQ(form.ResultRule(),
            "RRULE:FREQ=YEARLY;UNTIL=20300101T000000;INTERVAL=2;BYMONTH=9;BYDAY=4MO#EXDATES:20240313T090000/20240313T100000");

  // No recurrence means an empty string: the exception dates go along with the rule.
  form.KindButton(TRecurrenceKind::None).click();
  EXPECT_FALSE(form.seInterval().isEnabled());
  EXPECT_FALSE(Find<QGroupBox>(form, "gbEnd").isEnabled());
  EXPECT_EQ(form.ResultRule(), QString());
}

// Accepting without a change must return the text exactly as it came, since rebuilding it from the
// controls would lose the BYHOUR part they cannot express.
TEST(RecurrenceEditor, AnUnreadableRuleShowsANoteAndStaysUnlessChanged) {
  const QString rule = QStringLiteral("RRULE:FREQ=DAILY;BYHOUR=9,17;COUNT=4");
  // The script has to exist before EditRecurrence is called, because that call blocks until the
  // dialog is answered.
  TModalScript script{[&](QDialog& dialog) {
    auto& form = static_cast<TfrmRecurrenceEditor&>(dialog);
    EXPECT_TRUE(form.lblNote().isVisible());
    EXPECT_TRUE(form.lblNote().text().contains("repeats at listed hours"));
    EXPECT_EQ(Find<QLineEdit>(form, "edtRule").text(), rule);
    EXPECT_TRUE(form.KindButton(TRecurrenceKind::Daily).isChecked());
    form.Button1().click();
  }};
  QString edited = rule;
  EXPECT_TRUE(EditRecurrence(edited, kStart));
  EXPECT_EQ(edited, rule);

  // Here even the kind counts as unread, despite the valid FREQ. The none button stays unchecked
  // too, which keeps this state apart from an empty rule; clicking it is a real change and clears
  // the text.
  TfrmRecurrenceEditor unknown("RRULE:FREQ=DAILY;BYDAY=XX", kStart);
  EXPECT_TRUE(unknown.lblNote().text().contains("cannot be read"));
  for (TRecurrenceKind kind : {TRecurrenceKind::None, TRecurrenceKind::Hourly, TRecurrenceKind::Daily,
                               TRecurrenceKind::Weekly, TRecurrenceKind::Monthly, TRecurrenceKind::Yearly}) {
    EXPECT_FALSE(unknown.KindButton(kind).isChecked()) << "no kind could be read";
  }
  EXPECT_FALSE(unknown.seInterval().isEnabled());
  unknown.KindButton(TRecurrenceKind::None).click();
  EXPECT_EQ(unknown.ResultRule(), QString()) << "choosing none removes the rule";
}

// Hourly is clicked first so that there is a pending change to discard; the caller's string must
// still hold the daily rule.
TEST(RecurrenceEditor, CancelLeavesTheRuleAlone) {
  TModalScript script{[](QDialog& dialog) {
    auto& form = static_cast<TfrmRecurrenceEditor&>(dialog);
    form.KindButton(TRecurrenceKind::Hourly).click();
    form.Button2().click();
  }};
  QString rule = QStringLiteral("RRULE:FREQ=DAILY");
  EXPECT_FALSE(EditRecurrence(rule, kStart));
  EXPECT_EQ(rule, "RRULE:FREQ=DAILY");
}

// The start is 11 March, so an end on 1 March is refused and the editor stays open, while 1 April
// is accepted.
TEST(RecurrenceEditor, AnEndBeforeTheStartIsRefusedWithAMessage) {
  TModalScript script;
  // The two steps nest. Clicking Button1 opens the message inside this step, the second step
  // dismisses it, and only then does this one continue with the corrected date.
  script.Add([](QDialog& dialog) {
    auto& form = static_cast<TfrmRecurrenceEditor&>(dialog);
    Find<QRadioButton>(form, "rbEndBy").click();
    form.deUntil().setDate(QDate(2024, 3, 1));
    form.Button1().click();  // the message shows and is answered inside
    EXPECT_TRUE(form.isVisible());
    form.deUntil().setDate(QDate(2024, 4, 1));
    form.Button1().click();
  });
  script.Add([](QDialog& message) {
    EXPECT_TRUE(message.findChild<QLabel*>("MessageLabel")->text().contains("before the start"));
    message.reject();
  });
  QString rule = QStringLiteral("RRULE:FREQ=DAILY");
  EXPECT_TRUE(EditRecurrence(rule, kStart));
  // The end date is written as midnight of the chosen day.
  EXPECT_EQ(rule, "RRULE:FREQ=DAILY;UNTIL=20240401T000000");
}

// The name ends up in the test name, so it must stay unique and free of spaces; the rule decides
// what the form has to show.
struct LayoutCase {
  const char* name;
  const char* rule;
};

class RecurrenceEditorLayout : public ::testing::TestWithParam<std::tuple<QString, LayoutCase>> {};

// The language is set before the form is built. Weekly, monthly and yearly are then clicked
// through, as a page with longer texts could be cut off even when the opening page fits.
TEST_P(RecurrenceEditorLayout, ShowsEveryTextWhole) {
  const auto& [languageName, c] = GetParam();
  test::TStressLanguage language(languageName, {&TfrmRecurrenceEditor::Texts()});
  TfrmRecurrenceEditor form(QString::fromLatin1(c.rule), kStart);
  form.show();
  test::ExpectNothingClipped(form);
  EXPECT_EQ(form.Button1().size(), form.Button2().size());
  // Every page fits the window the first one fixed.
  for (TRecurrenceKind kind : {TRecurrenceKind::Weekly, TRecurrenceKind::Monthly, TRecurrenceKind::Yearly}) {
    form.KindButton(kind).click();
    test::ExpectNothingClipped(form);
  }
}

// Three languages times three rules make nine runs: a bare form, one with an entry in the
// exception list, and one whose long rule cannot be shown in the controls.
INSTANTIATE_TEST_SUITE_P(
    Languages, RecurrenceEditorLayout,
    ::testing::Combine(::testing::Values(test::kShortLanguage, kEnglishLanguage, test::kLongLanguage),
                       ::testing::Values(LayoutCase{"Empty", ""},
                                         LayoutCase{"Exceptions",
                                                    "RRULE:FREQ=DAILY#EXDATES:20240312T000000/20240312T000000"},
                                         LayoutCase{"Unreadable",
                                                    "RRULE:FREQ=DAILY;BYHOUR=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"})),
    [](const auto& info) {
      // Joined without a separator, since GoogleTest names should hold letters and digits only.
      return std::get<0>(info.param).toStdString() + std::string(std::get<1>(info.param).name);
    });

}  // namespace
}  // namespace zelvane
