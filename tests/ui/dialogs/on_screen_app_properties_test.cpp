// The item properties dialog on a real display, opened through
// EditAppointment on a data file made through the data module, and used with
// the mouse and the keyboard as a person uses it: a new task typed, ticked
// and saved; a parent task opened locked; a whole-day item stretched over
// three days; a task scheduled; Cancel after adding a category and
// scheduling a task; a save that fails; a second process looking at the
// file. Screenshots of each layout, and of every layout at the shortest and
// longest texts (the second Xvfb run takes them at 200 %).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMenu>
#include <QTimer>
#include <QRadioButton>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "data/shared/display_switches.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "platform/file_faults.h"
#include "platform/win_error.h"
#include "tests/data/editing/second_process.h"
#include "tests/data/items/item_fixtures.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/stress_languages.h"
#include "tests/ui/dialogs/app_properties_fixture.h"
#include "ui/controls/button_edit.h"
#include "ui/controls/checked_date_edit.h"
#include "ui/controls/click_label.h"
#include "ui/controls/themed_edit.h"
#include "ui/controls/themed_rich_edit.h"
#include "ui/controls/themed_spin_edit.h"
#include "ui/dialogs/app_properties.h"
#include "ui/dialogs/get_date_time.h"
#include "ui/dialogs/recurrence_editor.h"
#include "ui/controls/color_selector.h"

namespace zelvane {
namespace {

using test::At;
using test::Child;
using test::ExpectTextsDrawn;
using test::TModalScript;

// Runs these tests only where real windows can be activated and grabbed. Skipping in SetUp keeps
// the test body from running at all.
class OnScreenAppProperties : public test::AppPropertiesFixture {
 protected:
  void SetUp() override {
    AppPropertiesFixture::SetUp();
    if (!test::OnRealDisplay()) GTEST_SKIP() << "needs a display: run by CTest as ui_tests.xvfb1 and ui_tests.xvfb2";
  }
};

// The cast is unchecked, so it may be used only in the script step that receives the properties
// dialog, not in one for a question or a picker.
TfrmAppProperties& Form(QDialog& dialog) {
  return static_cast<TfrmAppProperties&>(dialog);
}

// Typed keys and focus changes need an active window, so each script step for this dialog starts
// here; without it the focus waits in TypeInto could time out.
void Activate(QWidget& window) {
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A screenshot of the dialog as it stands, and the checks that it shows
// every text whole.
void Look(TfrmAppProperties& form, const QString& name) {
  // One picture is saved and also searched for ink, so a failed text check can be compared with
  // exactly the screenshot it was made on.
  const QImage shot = test::GrabFromScreen(form);
  test::SaveScreenshot(shot, name);
  test::ExpectNothingClipped(form);
  ExpectTextsDrawn(shot, form, {"lblDescription", "Edit1", "lblBegin", "CheckBox1", "lblCategories", "Button1",
                                "Button2", "Button3"});
}

// Clicks into a field and types, as a person does.
void TypeInto(QWidget& edit, const QString& text) {
  // Clicks 8 pixels from the left, or in the middle of a field narrower than 16. In a filled field
  // this puts the cursor near the start, so callers that append press End first; an empty text
  // only gives the field the focus.
  QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(std::min(8, edit.width() / 2), edit.height() / 2));
  EXPECT_TRUE(test::WaitUntil([&] { return edit.hasFocus(); }));
  QTest::keyClicks(&edit, text);
}

// Has the signature of a script step, so it can be called from one or added as one by itself.
void PressYes(QDialog& message) {
  QTest::mouseClick(&Child<QPushButton>(message, "ButtonYes"), Qt::LeftButton);
}

TEST_F(OnScreenAppProperties, ANewTaskIsTypedTickedAndSaved) {
  std::unique_ptr<TAppointment> task = NewTask();
  // The steps answer the dialogs in the order in which they open. The second runs while the first
  // is still inside the key press that opened the question, so that key press returns only after
  // the question is closed.
  TModalScript script;
  script.Add([](QDialog& dialog) {
    TfrmAppProperties& form = Form(dialog);
    Activate(form);
    TypeInto(form.Edit1(), QStringLiteral("Buy seeds"));
    QTest::mouseClick(&form.CheckBox1(), Qt::LeftButton);
    // Ticking the reminder box is what makes its date usable.
    EXPECT_TRUE(form.DateTimePicker4().isEnabled());
    // "ga" completes to Garden; End takes it; a new name follows.
    TypeInto(form.CategoryEdit(), QStringLiteral("ga"));
    EXPECT_EQ(form.CategoryEdit().text(), QStringLiteral("Garden"));
    // The two typed letters and the four completed ones make the six of "Garden". The completed
    // part is selected, so the next character typed would replace it.
    EXPECT_EQ(form.CategoryEdit().selectedText(), QStringLiteral("rden"));
    // End drops the selection and keeps the completed name; without it the semicolon would
    // overwrite "rden".
    QTest::keyClick(&form.CategoryEdit(), Qt::Key_End);
    QTest::keyClicks(&form.CategoryEdit(), QStringLiteral(";Shop"));
    Look(form, QStringLiteral("app_properties_task"));
    // Leaving the field asks about the new name (answered below), then
    // shows the names as stored.
    QTest::keyClick(&form.CategoryEdit(), Qt::Key_Tab);
    EXPECT_EQ(form.CategoryEdit().text(), QStringLiteral("Garden;Shop"));
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  });
  script.Add([](QDialog& question) {
    const QImage shot = test::GrabFromScreen(question);
    test::SaveScreenshot(shot, "app_properties_new_category");
    ExpectTextsDrawn(shot, question, {"MessageLabel"});
    PressYes(question);
  });
  EXPECT_TRUE(EditAppointment(*task, false));
  // A stored task has an ID other than 0, and the queries below build on it, so the test stops
  // here if nothing was saved.
  ASSERT_NE(task->ID(), 0);
  EXPECT_EQ(task->Description, QStringLiteral("Buy seeds"));
  EXPECT_TRUE(task->RemindInfo.Remind);
  EXPECT_FALSE(dm->DB->InTransaction());
  EXPECT_EQ(Column("SELECT Description FROM TTask", "Description"), std::vector<std::string>{"Buy seeds"});
  EXPECT_EQ(Count("TCategory", "Name = 'Shop'"), 1);
  // One row for the existing Garden and one for the new Shop.
  EXPECT_EQ(Count("TTaskCategory", "ID_Task = " + std::to_string(task->ID())), 2);
  // The task was the test's own until now. Releasing it hands it to the list, so that it is not
  // deleted twice.
  list.Add(task.release());
}

TEST_F(OnScreenAppProperties, AParentTaskOpensWithItsRolledUpFieldsLocked) {
  itemtest::ScopedSwitches switches(true, false);
  TAppointment* parent = SavedTask(QStringLiteral("Plant the garden"));
  SavedTask(QStringLiteral("Dig"), parent);
  SavedTask(QStringLiteral("Sow"), parent);
  // A copy of the file's rows before the dialog opens, compared after Escape to show that opening
  // and cancelling wrote nothing.
  const test::TFileRows before = test::FileRows();
  TModalScript script{[](QDialog& dialog) {
    TfrmAppProperties& form = Form(dialog);
    Activate(form);
    Look(form, QStringLiteral("app_properties_parent"));
    EXPECT_FALSE(form.DateTimePicker1().isEnabled());
    EXPECT_FALSE(form.ComboBox1().isEnabled());
    EXPECT_FALSE(form.SpinEdit1().isEnabled());
    // Only the fields worked out from the subtasks are locked; this one still belongs to the
    // parent itself.
    EXPECT_TRUE(form.ComboBoxEx1().isEnabled());
    EXPECT_EQ(form.ComboBox1().currentText(), QStringLiteral("2 hours"));
    // A click on a locked field changes nothing; Escape cancels.
    QTest::mouseClick(&form.SpinEdit1(), Qt::LeftButton);
    // A disabled field takes no focus, so the key goes to whichever widget has it. If the locked
    // field did react, the value would no longer be 0.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("9"));
    EXPECT_EQ(form.EditItem().Completed, 0);
    QTest::keyClick(&form, Qt::Key_Escape);
  }};
  EXPECT_FALSE(EditAppointment(*parent, true));
  EXPECT_FALSE(dm->DB->InTransaction());
  EXPECT_EQ(test::FileRows(), before);
}

TEST_F(OnScreenAppProperties, AWholeDayItemIsStretchedToTheSeventh) {
  // A whole day is stored as its minutes less one: 24 × 60 - 1 = 1439, so the item begins and ends
  // on the same date.
  TAppointment* item = SavedScheduled(QStringLiteral("Conference"), At(2024, 3, 5), 1439, true);
  TModalScript script{[](QDialog& dialog) {
    TfrmAppProperties& form = Form(dialog);
    Activate(form);
    EXPECT_EQ(form.DateTimePicker7().date(), QDate(2024, 3, 5));
    Look(form, QStringLiteral("app_properties_whole_day"));
    // Into the end date's day, two days on.
    QDateEdit& end = form.DateTimePicker7();
    // The click goes to the line edit inside the date field and may hit any part of the date, so
    // the day section is chosen explicitly; otherwise Up could change the month or the year.
    QTest::mouseClick(end.findChild<QLineEdit*>(), Qt::LeftButton);
    end.setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(&end, Qt::Key_Up);
    QTest::keyClick(&end, Qt::Key_Up);
    EXPECT_EQ(end.date(), QDate(2024, 3, 7));
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  }};
  EXPECT_TRUE(EditAppointment(*item, false));
  // Two more days of 1440 minutes: 1439 + 2880 = 4319.
  EXPECT_EQ(item->Duration, 4319);
  EXPECT_EQ(Column("SELECT Duration FROM TTask", "Duration"), std::vector<std::string>{"4319"});
}

TEST_F(OnScreenAppProperties, AnEndBeforeTheBeginIsRefusedWhenLeft) {
  TAppointment* item = SavedScheduled(QStringLiteral("Meeting"), At(2024, 3, 5, 9, 0), 30, false);
  TModalScript script;
  script.Add([](QDialog& dialog) {
    TfrmAppProperties& form = Form(dialog);
    Activate(form);
    Look(form, QStringLiteral("app_properties_scheduled"));
    QTimeEdit& end = form.DateTimePicker8();
    // Begin at 9:00 and 30 minutes give 9:30. One hour down makes 8:30, which is before the begin.
    EXPECT_EQ(end.time(), QTime(9, 30));
    QTest::mouseClick(end.findChild<QLineEdit*>(), Qt::LeftButton);
    end.setCurrentSection(QDateTimeEdit::HourSection);
    QTest::keyClick(&end, Qt::Key_Down);
    EXPECT_EQ(end.time(), QTime(8, 30));
    // OK leaves the end: refused, and the dialog stays with the end it had.
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);
    // The first click on OK only moves the focus out of the end field, which brings up the message
    // and restores 9:30. The second click finds a valid end and closes the dialog.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(end.time(), QTime(9, 30));
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  });
  // Runs inside that first click on OK, so the checks after the click already see the message
  // answered.
  script.Add([](QDialog& message) {
    const QImage shot = test::GrabFromScreen(message);
    test::SaveScreenshot(shot, "app_properties_end_refused");
    EXPECT_TRUE(Child<QLabel>(message, "MessageLabel").text().contains(QStringLiteral("before the beginning")));
    QTest::keyClick(&message, Qt::Key_Return);
  });
  EXPECT_TRUE(EditAppointment(*item, false));
  // The refused time left no trace, although the dialog was closed with OK.
  EXPECT_EQ(item->Duration, 30);
}

TEST_F(OnScreenAppProperties, ATaskScheduledFromTheDialogGetsItsItemOnOk) {
  TAppointment* task = SavedTask(QStringLiteral("Call the plumber"));
  TModalScript script;
  script.Add([](QDialog& dialog) {
    TfrmAppProperties& form = Form(dialog);
    Activate(form);
    EXPECT_EQ(form.Label9().text(), QStringLiteral("Scheduled: No"));
    // The label reacts to clicks like a link. The picker opens inside this click and is answered
    // by the second step, so the label has its new text as soon as the click returns.
    QTest::mouseClick(&form.Label9(), Qt::LeftButton);
    EXPECT_EQ(form.Label9().text(), QStringLiteral("Scheduled: Yes"));
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  });
  script.Add([](QDialog& dialog) {
    auto& picker = static_cast<TfrmGetDateTime&>(dialog);
    // The task's day at the start of work.
    EXPECT_EQ(picker.DateTimePicker1().date(), QDate(2024, 3, 5));
    EXPECT_EQ(picker.DateTimePicker2().time(), QTime(9, 0));
    // Enter accepts the proposed date and time unchanged.
    QTest::keyClick(&picker, Qt::Key_Return);
  });
  EXPECT_TRUE(EditAppointment(*task, false));
  // Exactly one item is required before front() is read.
  ASSERT_EQ(list.ItemsLinkedTo(task->ID()).size(), 1u);
  TAppointment* made = list.ItemsLinkedTo(task->ID()).front();
  // The link runs both ways: the task holds the item's ID, and the item's row, counted next, holds
  // the task's ID.
  EXPECT_EQ(task->ID_Linked(), made->ID());
  EXPECT_EQ(Count("TTask", "NOT IsATask AND ID_Linked = " + std::to_string(task->ID())), 1);
}

TEST_F(OnScreenAppProperties, CancelAfterANewCategoryAndAScheduledItemLeavesEveryRowAsItWas) {
  TAppointment* task = SavedTask(QStringLiteral("Call the plumber"));
  const test::TFileRows before = test::FileRows();
  const int items = list.Count();
  // Copied by value, because the task itself is what the dialog might change.
  const QString description = task->Description;
  TModalScript script;
  script.Add([](QDialog& dialog) {
    TfrmAppProperties& form = Form(dialog);
    Activate(form);
    TypeInto(form.CategoryEdit(), QStringLiteral("Plumbing"));
    QTest::keyClick(&form.CategoryEdit(), Qt::Key_Tab);
    QTest::mouseClick(&form.Label9(), Qt::LeftButton);
    // The empty text only sets the focus; End then moves behind the existing words, so that "
    // today" is added at the end.
    TypeInto(form.Edit1(), QString());
    QTest::keyClick(&form.Edit1(), Qt::Key_End);
    QTest::keyClicks(&form.Edit1(), QStringLiteral(" today"));
    Look(form, QStringLiteral("app_properties_before_cancel"));
    QTest::mouseClick(&form.Button2(), Qt::LeftButton);
  });
  // The steps follow the order of the actions above: leaving the category field asks its question
  // first, and the click on the label opens the picker second.
  script.Add(PressYes);
  script.Add([](QDialog& picker) { QTest::keyClick(&picker, Qt::Key_Return); });
  EXPECT_FALSE(EditAppointment(*task, false));
  EXPECT_FALSE(dm->DB->InTransaction());
  EXPECT_EQ(test::FileRows(), before);
  // The rows alone are not enough: the scheduled item must also be gone from the list in memory,
  // and the task must have lost its link to it.
  EXPECT_EQ(list.Count(), items);
  EXPECT_EQ(task->Description, description);
  EXPECT_EQ(task->ID_Linked(), 0);
  EXPECT_TRUE(list.ItemsLinkedTo(task->ID()).empty());
}

TEST_F(OnScreenAppProperties, ASaveThatFailsKeepsTheDialogOpenWithNothingCommitted) {
  TAppointment* task = SavedTask(QStringLiteral("Call the plumber"));
  const test::TFileRows before = test::FileRows();
  const std::string file = dm->DB->DatabaseFileName();
  TModalScript script;
  script.Add([&](QDialog& dialog) {
    TfrmAppProperties& form = Form(dialog);
    Activate(form);
    TypeInto(form.Edit1(), QString());
    QTest::keyClick(&form.Edit1(), Qt::Key_End);
    QTest::keyClicks(&form.Edit1(), QStringLiteral(" today"));
    // The disk is full when OK writes the item.
    platform::FileFaults::FailNext(file, platform::TFileOp::Write, platform::kErrorDiskFull, 1000000);
    // The error message opens inside this click and is answered by the second step. The high count
    // makes repeated attempts to write fail too, not only the first one.
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);
    // The fault has to end before Cancel and before the rows are read again, or it would also hit
    // writes that are not part of this test.
    platform::FileFaults::Reset();
    EXPECT_TRUE(form.isVisible());
    // A failed save must not reach the task in memory either, so the object and the file still
    // agree.
    EXPECT_EQ(task->Description, QStringLiteral("Call the plumber"));
    QTest::mouseClick(&form.Button2(), Qt::LeftButton);
  });
  script.Add([](QDialog& message) {
    const QImage shot = test::GrabFromScreen(message);
    test::SaveScreenshot(shot, "app_properties_save_failed");
    EXPECT_TRUE(Child<QLabel>(message, "MessageLabel").text().contains(QStringLiteral("could not be saved")));
    QTest::keyClick(&message, Qt::Key_Return);
  });
  EXPECT_FALSE(EditAppointment(*task, false));
  EXPECT_FALSE(dm->DB->InTransaction());
  EXPECT_EQ(task->Description, QStringLiteral("Call the plumber"));
  EXPECT_EQ(test::FileRows(), before);
}

TEST_F(OnScreenAppProperties, ASecondProcessSeesTheEditOnlyAfterOk) {
  TAppointment* task = SavedTask(QStringLiteral("Call the plumber"));
  // Another process has its own connection to the file, so it sees only what has been committed.
  // Seen gives one count per query, in the order of the queries.
  test::TSecondProcess other(dm->DB->DatabaseFileName(),
                             {"SELECT COUNT(*) AS N FROM TTask WHERE Description = 'Call the plumber today'",
                              "SELECT COUNT(*) AS N FROM TCategory WHERE Name = 'Plumbing'"});
  using TCounts = std::vector<int>;
  TModalScript script;
  script.Add([&](QDialog& dialog) {
    TfrmAppProperties& form = Form(dialog);
    Activate(form);
    TypeInto(form.CategoryEdit(), QStringLiteral("Plumbing"));
    QTest::keyClick(&form.CategoryEdit(), Qt::Key_End);
    QTest::keyClick(&form.CategoryEdit(), Qt::Key_Tab);
    TypeInto(form.Edit1(), QString());
    QTest::keyClick(&form.Edit1(), Qt::Key_End);
    QTest::keyClicks(&form.Edit1(), QStringLiteral(" today"));
    // The new category's row is in the transaction, not yet in the file.
    EXPECT_EQ(other.Seen(), (TCounts{0, 0}));
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  });
  script.Add(PressYes);
  EXPECT_TRUE(EditAppointment(*task, false));
  // One commit brings both changes at once.
  EXPECT_EQ(other.Seen(), (TCounts{1, 1}));
}

// Picks an entry of a combo box from its drop-down list with the mouse.
void PickFromList(QComboBox& combo, int row) {
  QTest::mouseClick(&combo, Qt::LeftButton);
  QAbstractItemView& view = *combo.view();
  // ASSERT leaves only this helper, so the calling test continues with its own checks when the
  // list does not open.
  ASSERT_TRUE(test::WaitUntil([&] { return view.isVisible(); }));
  // The list takes a release so soon after it opened for the end of the
  // click that opened it; a person's next click comes later.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  // The cell is read after the waits, when the open list has its final layout. There is no
  // scrolling, so the row must be visible as soon as the list opens.
  const QRect cell = view.visualRect(view.model()->index(row, 0));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_TRUE(test::WaitUntil([&] { return !view.isVisible(); }));
}

TEST_F(OnScreenAppProperties, StatusColourAndRuleArePickedWithTheMouse) {
  TAppointment* task = SavedTask(QStringLiteral("Paint the fence"));
  TModalScript script;
  script.Add([](QDialog& dialog) {
    TfrmAppProperties& form = Form(dialog);
    Activate(form);
    // "Completed" sets the percentage to 100 and shows the completion date.
    EXPECT_FALSE(form.DateTimePicker6().isVisible());
    PickFromList(form.cmbStatus(), 4);
    EXPECT_EQ(form.SpinEdit1().Value(), 100);
    EXPECT_TRUE(form.DateTimePicker6().isVisible());
    Look(form, QStringLiteral("app_properties_completed"));
    // Back to "Active" at 100 percent: the percentage returns to 0.
    PickFromList(form.cmbStatus(), 0);
    EXPECT_EQ(form.SpinEdit1().Value(), 0);
    EXPECT_FALSE(form.DateTimePicker6().isVisible());
    // A colour from the palette under the button.
    TColorSelector& colour = form.AdvColorSelector1();
    // The choice is queued before the button is clicked, so it runs as soon as events are handled,
    // whether or not the click itself blocks. Tying it to the form drops it if the form is gone by
    // then.
    QTimer::singleShot(0, &form, [&colour] {
      ASSERT_TRUE(test::WaitUntil([&] { return colour.Popup().isVisible(); }));
      const QImage shot = test::GrabFromScreen(colour.Popup());
      test::SaveScreenshot(shot, "app_properties_colour_palette");
      QTest::mouseClick(&colour.PaletteButton(16), Qt::LeftButton);
    });
    QTest::mouseClick(&colour, Qt::LeftButton);
    EXPECT_TRUE(test::WaitUntil([&] { return !colour.Popup().isVisible(); }));
    // Compared with entry 16 of the palette itself and not with a fixed number, so the test holds
    // when the palette changes.
    EXPECT_EQ(form.EditItem().Color, TColorSelector::Palette()[16]);
    // "Recurring..." opens the rule editor (answered below).
    QTest::mouseClick(&form.SpeedButton1(), Qt::LeftButton);
    // A task with a rule cannot have its own reminder here, and its first date becomes the begin
    // of the series, so the label changes with it.
    EXPECT_FALSE(form.CheckBox1().isEnabled());
    EXPECT_TRUE(form.BeginLabel().text().startsWith(QStringLiteral("Begin date")));
    // (The reminder box is greyed out now, so it is not among the texts
    // checked for ink.)
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, "app_properties_recurring");
    test::ExpectNothingClipped(form);
    ExpectTextsDrawn(shot, form, {"Edit1", "lblBegin", "SpeedButton1", "Button1"});
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  });
  script.Add([](QDialog& dialog) {
    auto& editor = static_cast<TfrmRecurrenceEditor&>(dialog);
    QRadioButton& daily = editor.KindButton(TRecurrenceKind::Daily);
    // A radio button reacts only on its circle and text. The centre of a wide button may be empty,
    // so the click aims at the circle near the left edge.
    QTest::mouseClick(&daily, Qt::LeftButton, {}, QPoint(6, daily.height() / 2));
    EXPECT_TRUE(daily.isChecked());
    QTest::mouseClick(&editor.Button1(), Qt::LeftButton);
  });
  EXPECT_TRUE(EditAppointment(*task, false));
  EXPECT_EQ(task->Color, TColorSelector::Palette()[16]);
  // Only the start of the rule is checked; the parts after it depend on the editor's other
  // settings.
  EXPECT_TRUE(task->RecurringString().startsWith(QStringLiteral("RRULE:FREQ=DAILY")));
  EXPECT_EQ(Column("SELECT Color FROM TTask", "Color"),
            std::vector<std::string>{std::to_string(TColorSelector::Palette()[16])});
}

TEST_F(OnScreenAppProperties, TheNotesMenuCutsCopiesAndPastesAndNotesAreSaved) {
  TAppointment* task = SavedTask(QStringLiteral("Write to Ann"));
  TModalScript script{[](QDialog& dialog) {
    TfrmAppProperties& form = Form(dialog);
    Activate(form);
    TzqTBXJvRichEdit& notes = form.Memo1();
    // A scrolling text field receives the mouse on its viewport, so clicks are sent there, while
    // keys go to the field itself.
    QTest::mouseClick(notes.viewport(), Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_TRUE(test::WaitUntil([&] { return notes.hasFocus(); }));
    QTest::keyClicks(&notes, QStringLiteral("Bring the seeds"));
    QMenu& menu = form.NotesMenu();
    // The actions are found by object name, which stays the same when the captions are translated.
    auto action = [&menu](const char* name) { return menu.findChild<QAction*>(name); };
    // A right click: the window system sends the press, then the request
    // for a context menu (which QTest's clicks leave out).
    auto openMenu = [&] {
      QTest::mousePress(notes.viewport(), Qt::RightButton, {}, QPoint(20, 8));
      // The request carries the position twice, in viewport and in screen coordinates, as a real
      // one does; the menu needs the second to open in the right place.
      QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 8), notes.viewport()->mapToGlobal(QPoint(20, 8)));
      QCoreApplication::sendEvent(notes.viewport(), &request);
      QTest::mouseRelease(notes.viewport(), Qt::RightButton, {}, QPoint(20, 8));
      EXPECT_TRUE(test::WaitUntil([&] { return menu.isVisible(); }));
    };
    // Without a selection only Paste can be offered.
    QApplication::clipboard()->clear();
    openMenu();
    EXPECT_FALSE(action("mnuCut")->isEnabled());
    EXPECT_FALSE(action("mnuCopy")->isEnabled());
    // Closed before the next opening, because openMenu waits for a visible menu and would be
    // satisfied at once by this one.
    menu.close();
    // The whole text selected and cut through the menu, then pasted twice.
    QTest::keyClick(&notes, Qt::Key_A, Qt::ControlModifier);
    openMenu();
    // The right click must keep the selection made with Ctrl+A, or there would be nothing to cut.
    EXPECT_TRUE(action("mnuCut")->isEnabled());
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, "app_properties_notes_menu");
    // A menu's entries are not widgets of their own, so the click goes to the menu at the centre
    // of the entry's rectangle.
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action("mnuCut")).center());
    EXPECT_TRUE(test::WaitUntil([&] { return notes.toPlainText().isEmpty(); }));
    for (int i = 0; i < 2; ++i) {
      openMenu();
      // The clipboard was cleared earlier, so what can be pasted now comes from the cut.
      EXPECT_TRUE(action("mnuPaste")->isEnabled());
      QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action("mnuPaste")).center());
      EXPECT_TRUE(test::WaitUntil([&] { return !menu.isVisible(); }));
    }
    // After the first paste the cursor stands behind the text, so the second copy follows
    // directly.
    EXPECT_EQ(notes.toPlainText(), QStringLiteral("Bring the seedsBring the seeds"));
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  }};
  EXPECT_TRUE(EditAppointment(*task, false));
  // The lines are joined before the search, and looking for a part leaves room for other content
  // around the typed text.
  EXPECT_TRUE(task->Notes.join(QChar('\n')).contains(QStringLiteral("Bring the seedsBring the seeds")));
}

// Screenshots of every layout at the shortest and longest texts.
TEST_F(OnScreenAppProperties, LongAndShortTextsShowWhole) {
  TAppointment* task = SavedTask(QStringLiteral("Task"));
  TAppointment* timed = SavedScheduled(QStringLiteral("Meeting"), At(2024, 3, 5, 9, 0), 90, false);
  // Three whole days: 3 × 1440 - 1 = 4319 minutes.
  TAppointment* wholeDay = SavedScheduled(QStringLiteral("Conference"), At(2024, 3, 5), 4319, true);
  const std::pair<TAppointment*, const char*> layouts[] = {{task, "task"}, {timed, "scheduled"}, {wholeDay, "whole_day"}};
  // Two languages and three layouts give six dialogs, each with its own screenshot named after the
  // layout and the language.
  for (const QString& language : {test::kShortLanguage, test::kLongLanguage}) {
    test::TStressLanguage stress(language, {&TfrmAppProperties::Texts()});
    for (const auto& [item, name] : layouts) {
      // The name comes from a structured binding, which a C++17 lambda cannot capture directly, so
      // it is copied into a variable of the lambda.
      TModalScript script{[&, name = name](QDialog& dialog) {
        TfrmAppProperties& form = Form(dialog);
        Activate(form);
        const QImage shot = test::GrabFromScreen(form);
        test::SaveScreenshot(shot, QStringLiteral("app_properties_%1_%2").arg(QLatin1String(name), language.toLower()));
        test::ExpectNothingClipped(form);
        ExpectTextsDrawn(shot, form, {"lblDescription", "lblBegin", "CheckBox1", "Button1", "Button2", "Button3"});
        // Rejecting closes the dialog without saving, so the same three items can be opened again
        // unchanged in the second language.
        form.reject();
      }};
      EXPECT_FALSE(EditAppointment(*item, false));
    }
  }
}

}  // namespace
}  // namespace zelvane
