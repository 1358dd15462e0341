// The item properties dialog on Qt's offscreen platform, on a data file made
// through the data module: what each kind of item shows, what the controls
// write into the edited copy, the end refused before the begin, the reminder
// question, links in the notes, the bounds, and the layout at the shortest
// and longest texts (also at 200 %). On a real display, with EditAppointment
// and the keyboard: on_screen_app_properties_test.cpp.
#include "ui/dialogs/app_properties.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractItemModel>
#include <QFile>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>

#include "data/editing/item_edit_session.h"
#include "data/shared/clock.h"
#include "data/shared/display_switches.h"
#include "data/shared/durations.h"
#include "tests/data/items/item_fixtures.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/controls/stress_languages.h"
#include "tests/ui/dialogs/app_properties_fixture.h"
#include "ui/controls/button_edit.h"
#include "ui/controls/checked_date_edit.h"
#include "ui/controls/click_label.h"
#include "ui/controls/color_selector.h"
#include "ui/controls/formatting_frame.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/open_link.h"
#include "ui/controls/themed_edit.h"
#include "ui/controls/themed_rich_edit.h"
#include "ui/controls/themed_spin_edit.h"
#include "ui/dialogs/attachments_frame.h"
#include "ui/dialogs/recurrence_editor.h"

namespace zelvane {
namespace {

using test::At;
using test::TModalScript;

// The dialog as EditAppointment makes it, without its modal run.
struct TOpenDialog {
  // Members are initialised in the order of their declaration, and the form takes a reference to
  // the session. The session must therefore stay declared first; it is then also destroyed after
  // the form.
  TOpenDialog(TAppointment& item, bool aggregated = false) : session(item), form(session, aggregated) {}
  TItemEditSession session;
  TfrmAppProperties form;
};

class AppPropertiesTest : public test::AppPropertiesFixture {};

TEST_F(AppPropertiesTest, ATaskShowsItsValuesAndTheTaskLayout) {
  TAppointment* task = SavedTask(QStringLiteral("Write the report"));
  task->Priority = 1;
  task->Color = 0x00FF00;
  task->RemindInfo = {true, 0, At(2024, 3, 4, 16, 45)};
  task->SetCategoriesText(QStringLiteral("Garden;Home"), false, false);
  task->SetAssigneesText(QStringLiteral("AL"), false, false);
  // The fixture saved the task before these changes, so it is saved again to bring the file into
  // line with the object.
  task->SaveToDataset(*dm->Q_Task);
  TOpenDialog d(*task);
  TfrmAppProperties& f = d.form;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Task properties"));
  EXPECT_EQ(f.Edit1().text(), QStringLiteral("Write the report"));
  // The priority is used directly as the index of the list entry.
  EXPECT_EQ(f.ComboBoxEx1().currentIndex(), 1);
  EXPECT_EQ(f.AdvColorSelector1().SelectedColor(), 0x00FF00);
  EXPECT_TRUE(f.DateTimePicker1().Checked());
  EXPECT_TRUE(f.DateTimePicker1().ShowCheckBox());
  EXPECT_EQ(f.DateTimePicker1().Date(), QDate(2024, 3, 5));
  EXPECT_EQ(f.BeginLabel().text(), QStringLiteral("By day:"));
  // The fixture gives each saved task 60 minutes.
  EXPECT_EQ(f.ComboBox1().currentText(), QStringLiteral("1 hour"));
  EXPECT_TRUE(f.CheckBox1().isChecked());
  // The single reminder moment is split over two fields, the day here and the time of day in the
  // next.
  EXPECT_EQ(f.DateTimePicker4().date(), QDate(2024, 3, 4));
  EXPECT_EQ(f.DateTimePicker5().time(), QTime(16, 45));
  EXPECT_EQ(f.CategoryEdit().text(), QStringLiteral("Garden;Home"));
  EXPECT_EQ(f.AssigneeEdit().text(), QStringLiteral("AL"));
  EXPECT_EQ(f.Label9().text(), QStringLiteral("Scheduled: No"));
  EXPECT_EQ(f.HelpContext(), TfrmAppProperties::kTaskHelpContext);
  // The form is never shown in this test, so isVisible would be false for every control.
  // isVisibleTo asks whether a control would appear if the form did.
  EXPECT_FALSE(f.DateTimePicker2().isVisibleTo(&f));
  EXPECT_TRUE(f.DurPanel().isVisibleTo(&f));
  EXPECT_FALSE(f.EndDatePanel().isVisibleTo(&f));
  EXPECT_FALSE(f.CheckBox2().isVisibleTo(&f));
  EXPECT_FALSE(f.ComboBox2().isVisibleTo(&f));
  EXPECT_TRUE(f.SpTBXCheckBox1().isVisibleTo(&f));
  EXPECT_TRUE(f.Label9().isVisibleTo(&f));
  EXPECT_FALSE(f.DateTimePicker6().isVisibleTo(&f));
  // No pick dialog is registered yet: the fields are typed.
  EXPECT_FALSE(f.CategoryEdit().ButtonEnabled());
}

TEST_F(AppPropertiesTest, AParentTaskOpensWithItsRolledUpFieldsLocked) {
  itemtest::ScopedSwitches switches(true, false);
  TAppointment* parent = SavedTask(QStringLiteral("Parent"));
  SavedTask(QStringLiteral("First"), parent);
  // Completed only after saving and only in memory. One subtask at 0 and one at 100 give the
  // parent its 50.
  SavedTask(QStringLiteral("Second"), parent)->SetCompleted(100);
  // True asks for the parent's view, in which the fields computed from the subtasks are shown but
  // cannot be edited.
  TOpenDialog d(*parent, true);
  TfrmAppProperties& f = d.form;
  EXPECT_FALSE(f.DateTimePicker1().isEnabled());
  EXPECT_FALSE(f.ComboBox1().isEnabled());
  EXPECT_FALSE(f.SpinEdit1().isEnabled());
  EXPECT_FALSE(f.DateTimePicker6().isEnabled());
  EXPECT_TRUE(f.ComboBoxEx1().isEnabled());
  // The rolled-up values are shown: two hours, half done.
  EXPECT_EQ(f.ComboBox1().currentText(), QStringLiteral("2 hours"));
  // (0 + 100) / 2 for the percentage; the duration above is the sum of two subtasks of 60 minutes.
  EXPECT_EQ(f.SpinEdit1().Value(), 50);
  EXPECT_TRUE(f.Edit1().isEnabled());
}

TEST_F(AppPropertiesTest, AWholeDayItemTakesItsReminderAsAMomentAndItsEndAsADay) {
  // 4319 is 3 * 1440 - 1: a whole-day item ends in the last minute of its last day, here 23:59 on
  // the 7th.
  TAppointment* item = SavedScheduled(QStringLiteral("Conference"), At(2024, 3, 5), 4319, true);
  // The reminder is stored as a lead of 90 minutes with no moment of its own, so the dialog has to
  // work the moment out.
  item->RemindInfo = {true, 90, 0};
  TOpenDialog d(*item);
  TfrmAppProperties& f = d.form;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Scheduled item properties"));
  EXPECT_EQ(f.HelpContext(), TfrmAppProperties::kScheduledHelpContext);
  EXPECT_TRUE(f.CheckBox2().isChecked());
  EXPECT_FALSE(f.DateTimePicker1().ShowCheckBox());
  EXPECT_FALSE(f.DateTimePicker2().isVisibleTo(&f));
  EXPECT_TRUE(f.EndDatePanel().isVisibleTo(&f));
  EXPECT_FALSE(f.DateTimePicker8().isVisibleTo(&f));
  // The last day itself, not the midnight after it. Had the missing minute been rounded up, the
  // 8th would show.
  EXPECT_EQ(f.DateTimePicker7().date(), QDate(2024, 3, 7));
  EXPECT_TRUE(f.DateTimePicker4().isVisibleTo(&f));
  EXPECT_FALSE(f.ComboBox2().isVisibleTo(&f));
  // 90 minutes before the 5th.
  EXPECT_EQ(f.DateTimePicker4().date(), QDate(2024, 3, 4));
  // Midnight at the start of the 5th less an hour and a half is 22:30 the evening before.
  EXPECT_EQ(f.DateTimePicker5().time(), QTime(22, 30));
  EXPECT_FALSE(f.ComboBoxEx1().isVisibleTo(&f));
  EXPECT_FALSE(f.Label9().isVisibleTo(&f));

  // The end moved to the 6th: two days less a minute.
  f.DateTimePicker7().setDate(QDate(2024, 3, 6));
  EXPECT_EQ(f.EditItem().Duration, 2879);
  // Without the whole-day box the times show, and the reminder becomes a lead time.
  f.CheckBox2().click();
  EXPECT_FALSE(f.EditItem().WholeDay);
  EXPECT_TRUE(f.DateTimePicker2().isVisibleTo(&f));
  EXPECT_TRUE(f.DateTimePicker8().isVisibleTo(&f));
  EXPECT_TRUE(f.ComboBox2().isVisibleTo(&f));
  // Parsed back instead of compared as text, so the test holds the 90 minutes and not their
  // wording.
  EXPECT_EQ(ParseDuration(f.ComboBox2().currentText()), 90);
}

TEST_F(AppPropertiesTest, AnEndBeforeTheBeginIsRefusedAndThePreviousEndKept) {
  TAppointment* item = SavedScheduled(QStringLiteral("Meeting"), At(2024, 3, 5, 9, 0), 90, false);
  TOpenDialog d(*item);
  TfrmAppProperties& f = d.form;
  // 9:00 plus 90 minutes.
  EXPECT_EQ(f.DateTimePicker8().time(), QTime(10, 30));
  // Set up before the refusal is triggered: the message runs modally, and without something to
  // answer it the call that opens it would not return.
  TModalScript script{[](QDialog& message) {
    EXPECT_TRUE(message.findChild<QLabel*>("MessageLabel")->text().contains(QStringLiteral("before the beginning")));
    message.reject();
  }};
  // While it is typed, an end before the begin changes nothing...
  f.DateTimePicker8().setTime(QTime(8, 0));
  // 8:00 lies before the 9:00 begin, so the copy keeps the last valid length while the field
  // already shows the new time.
  EXPECT_EQ(f.EditItem().Duration, 90);
  // ... and leaving it so is refused: the previous end comes back.
  emit f.DateTimePicker8().editingFinished();
  // One message for the whole exchange: setting the time alone must not bring up another.
  EXPECT_EQ(script.Answered(), 1);
  EXPECT_EQ(f.DateTimePicker8().time(), QTime(10, 30));
  EXPECT_EQ(f.EditItem().Duration, 90);
  // A later end is taken.
  f.DateTimePicker8().setTime(QTime(11, 15));
  // 9:00 to 11:15 is 135 minutes, taken over as soon as the field changes, with no need to leave
  // it.
  EXPECT_EQ(f.EditItem().Duration, 135);
}

TEST_F(AppPropertiesTest, CompletedStatusSetsTheFullPercentageAndShowsTheDate) {
  // Completion is dated by the clock, so it is held at 6 March for the date expected below.
  TScopedClock clock(At(2024, 3, 6, 10, 0));
  TAppointment* task = SavedTask(QStringLiteral("Task"));
  task->SetCompleted(40);
  TOpenDialog d(*task);
  TfrmAppProperties& f = d.form;
  f.cmbStatus().setCurrentIndex(kStatusCompleted);
  EXPECT_EQ(f.SpinEdit1().Value(), 100);
  // The control and the edited copy are checked separately, since a status change has to reach
  // both.
  EXPECT_EQ(f.EditItem().Completed, 100);
  EXPECT_TRUE(f.DateTimePicker6().isVisibleTo(&f));
  EXPECT_EQ(f.DateTimePicker6().date(), QDate(2024, 3, 6));
  // Another status at 100 % starts again at 0.
  f.cmbStatus().setCurrentIndex(kStatusDeferred);
  // A deferred task cannot stay at 100 %. It goes to 0 and not back to the 40 it had on opening.
  EXPECT_EQ(f.SpinEdit1().Value(), 0);
  EXPECT_EQ(f.EditItem().Status, kStatusDeferred);
  EXPECT_FALSE(f.DateTimePicker6().isVisibleTo(&f));
}

TEST_F(AppPropertiesTest, ACompletedTaskWithoutACompletionDateShowsItsCreationDate) {
  TAppointment* task = SavedTask(QStringLiteral("Task"));
  // The fields are written directly to get a task at 100 % whose completion date is 0. Shown as it
  // is, that 0 would be a meaningless day, so the creation date takes its place.
  task->Completed = 100;
  task->DateCompleted = 0;
  task->DateCreated = At(2024, 1, 15);
  TOpenDialog d(*task);
  EXPECT_TRUE(d.form.DateTimePicker6().isVisibleTo(&d.form));
  EXPECT_EQ(d.form.DateTimePicker6().date(), QDate(2024, 1, 15));
}

TEST_F(AppPropertiesTest, ARecurringTaskCannotHaveAReminder) {
  TAppointment* task = SavedTask(QStringLiteral("Weekly report"));
  task->RemindInfo = {true, 0, At(2024, 3, 4, 16, 45)};
  // The task now has both a reminder and a rule, a pair the dialog does not allow; opening it must
  // settle the matter in favour of the rule.
  task->SetRecurringString(QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=1"));
  TOpenDialog d(*task);
  TfrmAppProperties& f = d.form;
  EXPECT_FALSE(f.CheckBox1().isEnabled());
  EXPECT_FALSE(f.CheckBox1().isChecked());
  // The reminder is dropped from the edited copy as well, not just hidden behind a disabled box.
  EXPECT_FALSE(f.EditItem().RemindInfo.Remind);
  // A repeating task needs a day to start from, so the date can no longer be switched off, and its
  // caption changes from a due day to a begin date.
  EXPECT_FALSE(f.DateTimePicker1().ShowCheckBox());
  EXPECT_EQ(f.BeginLabel().text(), QStringLiteral("Begin date:"));
}

TEST_F(AppPropertiesTest, TheRecurrenceEditorSetsARuleAndTheTaskLosesItsReminderBox) {
  TAppointment* task = SavedTask(QStringLiteral("Task"));
  TOpenDialog d(*task);
  TfrmAppProperties& f = d.form;
  EXPECT_TRUE(f.CheckBox1().isEnabled());
  TModalScript script{[](QDialog& dialog) {
    // The cast is unchecked and relies on SpeedButton1 opening this editor and no other dialog.
    auto& editor = static_cast<TfrmRecurrenceEditor&>(dialog);
    editor.KindButton(TRecurrenceKind::Daily).click();
    editor.Button1().click();
  }};
  // Returns only when the editor has closed, so the script has run by the next line.
  f.SpeedButton1().click();
  EXPECT_EQ(script.Answered(), 1);
  // Only the start of the rule is compared; what follows the frequency is left open.
  EXPECT_TRUE(f.EditItem().RecurringString().startsWith(QStringLiteral("RRULE:FREQ=DAILY")));
  EXPECT_FALSE(f.CheckBox1().isEnabled());
  EXPECT_FALSE(f.DateTimePicker1().ShowCheckBox());
  // The source has none of it before OK.
  EXPECT_TRUE(task->RecurringString().isEmpty());
}

TEST_F(AppPropertiesTest, ALetterTypedIntoAPlannerStartsTheDescription) {
  auto item = std::make_unique<TAppointment>(&list);
  // A global that hands the typed key over to the next dialog opened. The dialog must take it and
  // clear it, or the letter would turn up again in a later one.
  PendingFirstChar = QLatin1Char('m');
  TOpenDialog d(*item);
  EXPECT_TRUE(PendingFirstChar.isNull());
  EXPECT_EQ(d.form.Edit1().text(), QStringLiteral("m"));
  // Behind the letter and with nothing selected, so that the next key adds to the m instead of
  // replacing it.
  EXPECT_EQ(d.form.Edit1().cursorPosition(), 1);
  EXPECT_FALSE(d.form.Edit1().hasSelectedText());
  EXPECT_EQ(d.form.EditItem().Description, QStringLiteral("m"));
}

TEST_F(AppPropertiesTest, TheReminderQuestionMovesTheReminderWithTheDueDate) {
  // Held at 1 March, so the reminder is still ahead both on the 4th and, once moved, on the 7th.
  TScopedClock clock(At(2024, 3, 1, 10, 0));
  TAppointment* task = SavedTask(QStringLiteral("Task"));
  task->RemindInfo = {true, 0, At(2024, 3, 4, 16, 45)};
  task->SaveToDataset(*dm->Q_Task);
  TOpenDialog d(*task);
  TfrmAppProperties& f = d.form;
  // Three days later than the 5th that the fixture set. The reminder is expected to move by the
  // same three days and keep its time of day.
  f.DateTimePicker1().SetDate(QDate(2024, 3, 8));
  QString asked;
  TModalScript script{[&](QDialog& message) {
    asked = message.findChild<QLabel*>("MessageLabel")->text();
    message.findChild<QPushButton*>("ButtonYes")->click();
  }};
  // The question comes up inside accept, so the script must already be in place; answering Yes
  // lets accept finish.
  f.accept();
  EXPECT_TRUE(asked.startsWith(QStringLiteral("Would you like to move reminder to "))) << asked.toStdString();
  EXPECT_TRUE(asked.endsWith(QLatin1Char('?')));
  EXPECT_EQ(f.result(), QDialog::Accepted);
  // Moments are doubles counted in days, so they are compared within a millionth of a day, about a
  // tenth of a second.
  EXPECT_NEAR(task->RemindInfo.RemindTime, At(2024, 3, 7, 16, 45), 1e-6);
  // Read from the file and not from the object, to show that OK saved the new date too.
  EXPECT_EQ(Column("SELECT BeginDate FROM TTask", "BeginDate"), std::vector<std::string>{"3/8/2024"});
}

TEST_F(AppPropertiesTest, OnlyWebAndMailLinksInTheNotesAreOpened) {
  struct TCase {
    const char* url;
    bool opened;
  };
  // Besides other schemes, the table refuses a web address without a host and a mail link without
  // a recipient, and accepts a scheme in capitals.
  const TCase cases[] = {
      {"http://example.org/a", true},   {"https://example.org", true},   {"HTTPS://EXAMPLE.ORG", true},
      {"mailto:ann@example.org", true}, {"file:///usr/bin/xterm", false}, {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},   {"smb://server/share", false},    {"http://", false},
      {"mailto:", false},               {"", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsOpenableLink(QUrl(QString::fromLatin1(c.url))), c.opened) << c.url;

  // A click on a link in the notes hands only those on.
  TAppointment* task = SavedTask(QStringLiteral("Task"));
  task->Notes = QStringList{QStringLiteral(
      R"({\rtf1\ansi {\field{\*\fldinst{HYPERLINK "https://example.org/plan"}}{\fldrslt{plan}}}\par )"
      R"({\field{\*\fldinst{HYPERLINK "file:///usr/bin/xterm"}}{\fldrslt{run}}}\par})")};
  TOpenDialog d(*task);
  TzqTBXJvRichEdit& memo = d.form.Memo1();
  // The dialog must be laid out before cursorRect can give the place where a word is drawn.
  d.form.show();
  QList<QUrl> opened;
  // Replaces the real opener, so the test records addresses and starts no program. It refers to a
  // local list, which is why it is taken out again after the clicks.
  SetLinkOpener([&](const QUrl& url) {
    opened << url;
    return true;
  });
  for (const char* word : {"plan", "run"}) {
    QTextCursor found = memo.document()->find(QLatin1String(word));
    ASSERT_FALSE(found.isNull()) << word;
    QTextCursor at(memo.document());
    // One character into the word, so the click lands on the link and not on its edge.
    at.setPosition(found.selectionStart() + 1);
    const QPoint point = memo.cursorRect(at).center();
    memo.setTextCursor(at);
    // Sent to the viewport because cursorRect gives positions in the viewport's coordinates.
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, point);
  }
  SetLinkOpener({});
  // Both words were clicked and one address arrived: the file link was dropped before it reached
  // the opener.
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/plan"))});
}

TEST_F(AppPropertiesTest, TheNotesOfAScheduledTaskAreTheTasksAndReadOnly) {
  TAppointment* task = SavedTask(QStringLiteral("Task"));
  task->Notes = QStringList{QStringLiteral("{\\rtf1 the task's notes}")};
  TAppointment* item = SavedScheduled(QStringLiteral("Task"), At(2024, 3, 6, 9, 0), 60, false);
  // Linked from both sides. The scheduled item has no notes of its own, so the text below can only
  // have come from the task.
  item->SetLinked(task);
  task->SetLinked(item);
  TOpenDialog d(*item);
  EXPECT_TRUE(d.form.Memo1().isReadOnly());
  EXPECT_EQ(d.form.Memo1().toPlainText(), QStringLiteral("the task's notes"));
  EXPECT_FALSE(d.form.CategoryEdit().isEnabled());
  EXPECT_FALSE(d.form.AssigneeEdit().isEnabled());
}

TEST_F(AppPropertiesTest, EnterInThePercentagePressesOkAndF1OpensTheHelpOfTheKind) {
  int context = 0;
  // The handler refers to a local variable, so it is taken out once the help checks are done.
  SetHelpTopicHandler([&](int c) { context = c; });
  TAppointment* task = SavedTask(QStringLiteral("Task"));
  TOpenDialog d(*task);
  d.form.show();
  QApplication::setActiveWindow(&d.form);
  QTest::keyClick(&d.form, Qt::Key_F1);
  EXPECT_EQ(context, TfrmAppProperties::kTaskHelpContext);
  d.form.Button3().click();
  EXPECT_EQ(context, TfrmAppProperties::kTaskHelpContext);
  SetHelpTopicHandler({});
  d.form.SpinEdit1().setFocus();
  // Selects the old number, so that the typed 70 replaces it instead of being added to it.
  d.form.SpinEdit1().selectAll();
  QTest::keyClicks(&d.form.SpinEdit1(), QStringLiteral("70"));
  // A TzqTBXSpinEdit in an ordinary dialog keeps Enter to itself; in this dialog the key has to
  // get through to OK.
  QTest::keyClick(&d.form.SpinEdit1(), Qt::Key_Return);
  EXPECT_EQ(d.form.result(), QDialog::Accepted);
  // Checked on the source task and not on the edited copy: accepting is what carries the value
  // over.
  EXPECT_EQ(task->Completed, 70);
}

TEST_F(AppPropertiesTest, TheBoundsAreKeptUnderTaskDialog) {
  TAppointment* task = SavedTask(QStringLiteral("Task"));
  {
    TOpenDialog d(*task);
    d.form.show();
    d.form.move(120, 90);
    d.form.resize(760, 560);
  }
  // The dialog was neither accepted nor rejected, only destroyed at the end of the block, and its
  // size is in the settings all the same.
  EXPECT_EQ(Settings().Values().GetValue(QStringLiteral("TaskDialogWidth")).toInt(), 760);
  EXPECT_EQ(Settings().Values().GetValue(QStringLiteral("TaskDialogHeight")).toInt(), 560);
  // A second dialog built from scratch, so its place can come only from the saved values, which
  // the fixture set to 0 beforehand.
  TOpenDialog again(*task);
  again.form.show();
  EXPECT_EQ(again.form.size(), QSize(760, 560));
  EXPECT_EQ(again.form.pos(), QPoint(120, 90));
}

TEST_F(AppPropertiesTest, TheTimestampKeyStampsTheNotesLine) {
  // Leaves the time out of the stamp, so the expected text is the date alone. The old value is put
  // back below because the settings outlive the dialog.
  Settings().Values().SetValue(QStringLiteral("TimestampDateOnly"), true);
  TScopedClock clock(At(2024, 3, 6, 10, 0));
  TAppointment* task = SavedTask(QStringLiteral("Task"));
  task->Notes = QStringList{QStringLiteral("{\\rtf1 first line\\par second line}")};
  TOpenDialog d(*task);
  d.form.show();
  QApplication::setActiveWindow(&d.form);
  TzqTBXJvRichEdit& memo = d.form.Memo1();
  memo.setFocus();
  // find returns a cursor with the word selected, so the test also shows that stamping keeps a
  // selection and does not overwrite it.
  QTextCursor cursor = memo.document()->find(QStringLiteral("second"));
  memo.setTextCursor(cursor);
  QTest::keyClick(&memo, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  Settings().Values().SetValue(QStringLiteral("TimestampDateOnly"), false);
  EXPECT_TRUE(memo.toPlainText().contains(QStringLiteral(" -- second line"))) << memo.toPlainText().toStdString();
  // The stamp goes in at the start of the second line; the first stays as it was.
  EXPECT_TRUE(memo.toPlainText().startsWith(QStringLiteral("first line\n3/6/2024 -- ")));
}

// Every layout of the dialog keeps all of its texts whole at the shortest
// and the longest texts, also at 200 % (ui_tests.scale200).
TEST_F(AppPropertiesTest, LayoutOfEveryKindAtTheShortestAndLongestTexts) {
  TAppointment* task = SavedTask(QStringLiteral("Task"));
  TAppointment* timed = SavedScheduled(QStringLiteral("Meeting"), At(2024, 3, 5, 9, 0), 90, false);
  TAppointment* wholeDay = SavedScheduled(QStringLiteral("Conference"), At(2024, 3, 5), 4319, true);
  for (const QString& language : {test::kShortLanguage, test::kLongLanguage}) {
    // Must be in force before the dialog is built, and lasts for all three items of this pass.
    test::TStressLanguage stress(language, {&TfrmAppProperties::Texts()});
    // A task, a timed item and a whole-day item show different sets of controls, so with two
    // languages six layouts are checked.
    for (TAppointment* item : {task, timed, wholeDay}) {
      TOpenDialog d(*item);
      d.form.show();
      test::ExpectNothingClipped(d.form);
    }
  }
}

// The Attachments page lists the item's rows; one added to a new task gets
// the task's ID on OK and is counted, and the page shows it next time.
TEST_F(AppPropertiesTest, TheAttachmentsPageListsAnAttachmentAddedToATask) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("plan.txt"));
  {
    // The inner block closes the file, so its contents are written out before the file is
    // attached.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("the plan");
  }
  // Not saved yet, so it has no row that an attachment could point to until OK is pressed.
  std::unique_ptr<TAppointment> task = NewTask();
  task->Description = QStringLiteral("Plan the garden");
  {
    TOpenDialog d(*task);
    QTabWidget& pages = d.form.PageControl();
    ASSERT_EQ(pages.count(), 2);
    EXPECT_EQ(pages.widget(1), &d.form.frmAttachmentsFrame1());
    EXPECT_EQ(pages.tabText(1), QStringLiteral("Attachments"));
    EXPECT_TRUE(d.form.frmAttachmentsFrame1().AddLinkedFile(file));
    // The caption counts the attachment at once, before anything is saved.
    EXPECT_EQ(pages.tabText(1), QStringLiteral("Attachments (1)"));
    d.form.accept();
    EXPECT_EQ(d.form.result(), QDialog::Accepted);
  }
  // An ID of 0 would make the query below look for the wrong rows, so the test stops here.
  ASSERT_NE(task->ID(), 0);
  EXPECT_EQ(task->NrAttachments, 1);
  EXPECT_EQ(Count("TAttachment", "ItemType = 1 AND ID_Item = " + std::to_string(task->ID())), 1);

  // A new dialog on the same task has to find the attachment from what OK stored, as the first
  // dialog is gone by now.
  TOpenDialog d(*task);
  QTabWidget& pages = d.form.PageControl();
  EXPECT_EQ(pages.tabText(1), QStringLiteral("Attachments (1)"));
  QTableView& grid = d.form.frmAttachmentsFrame1().Grid();
  ASSERT_EQ(grid.model()->rowCount(), 1);
  EXPECT_TRUE(grid.model()->index(0, 0).data().toString().contains(QStringLiteral("plan.txt")))
      << grid.model()->index(0, 0).data().toString().toStdString();
  // Turned to before showing, so the clipping check and the picture cover this page and not the
  // first one.
  pages.setCurrentIndex(1);
  d.form.show();
  test::ExpectNothingClipped(d.form);
  test::SaveScreenshot(d.form.grab().toImage(), QStringLiteral("app_properties_attachments"));
}

// The formatting toolbar sits above the notes: its Bold button makes the
// selected words bold, and OK saves them so.
TEST_F(AppPropertiesTest, TheToolbarsBoldButtonMakesSelectedNotesBoldAndOkSavesIt) {
  TAppointment* task = SavedTask(QStringLiteral("Task"));
  task->Notes = QStringList{QStringLiteral("{\\rtf1 plain words}")};
  task->SaveToDataset(*dm->Q_Task);
  auto wordIsBold = [](TzqTBXJvRichEdit& memo, const QString& word) {
    QTextCursor cursor = memo.document()->find(word);
    // After find the cursor stands behind the word, and charFormat describes the character before
    // it, so this reads the weight of the word's last letter.
    return cursor.charFormat().fontWeight() >= QFont::Bold;
  };
  {
    TOpenDialog d(*task);
    TfrmFormatting& toolbar = d.form.frmFormatting1();
    EXPECT_EQ(toolbar.Editor(), &d.form.Memo1());
    EXPECT_EQ(d.form.NotesToolbarPlace().indexOf(&toolbar), 0);
    d.form.show();
    QApplication::setActiveWindow(&d.form);
    TzqTBXJvRichEdit& memo = d.form.Memo1();
    // The two have different parents, so both positions are mapped to the form before they are
    // compared.
    EXPECT_LT(toolbar.mapTo(&d.form, QPoint(0, 0)).y(), memo.mapTo(&d.form, QPoint(0, 0)).y());
    memo.setFocus();
    // Selects just the one word; the click on the button must act on this selection although it
    // lands outside the notes.
    memo.setTextCursor(memo.document()->find(QStringLiteral("words")));
    QWidget* bold = toolbar.TBXToolbar1().widgetForAction(toolbar.ABold);
    // widgetForAction returns null for an action the toolbar does not hold, and the click needs a
    // real widget.
    ASSERT_NE(bold, nullptr);
    QTest::mouseClick(bold, Qt::LeftButton);
    EXPECT_TRUE(wordIsBold(memo, QStringLiteral("words")));
    // The word outside the selection shows that the button changed the selection and not the whole
    // text.
    EXPECT_FALSE(wordIsBold(memo, QStringLiteral("plain")));
    d.form.accept();
    EXPECT_EQ(d.form.result(), QDialog::Accepted);
  }
  // Opened anew after OK, so the bold word has been written out with the notes and read back in.
  TOpenDialog d(*task);
  EXPECT_EQ(d.form.Memo1().toPlainText(), QStringLiteral("plain words"));
  EXPECT_TRUE(wordIsBold(d.form.Memo1(), QStringLiteral("words")));
  EXPECT_FALSE(wordIsBold(d.form.Memo1(), QStringLiteral("plain")));
}

}  // namespace
}  // namespace zelvane
