// The controls the item dialog brought: the colour drop-down, the date
// picker that may be left empty, the name field with completion and a
// button, dialog bounds kept in the settings, the time stamp of notes, and
// the item images.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "platform/date_time.h"
#include "tests/ui/controls/qt_test_app.h"
#include "ui/controls/button_edit.h"
#include "ui/controls/checked_date_edit.h"
#include "ui/controls/color_selector.h"
#include "ui/controls/form_bounds.h"
#include "ui/controls/item_images.h"
#include "ui/controls/timestamp.h"

namespace zelvane {
namespace {

TEST(ColorSelectorTest, APaletteClickOrNoColorChoosesAndReports) {
  TColorSelector selector;
  QSignalSpy chosen(&selector, &TColorSelector::OnSelect);
  const auto& palette = TColorSelector::Palette();
  // The sixteen basic colours are all there.
  for (TColor basic : {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080, 0xC0C0C0,
                       0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF}) {
    EXPECT_NE(std::find(palette.begin(), palette.end(), basic), palette.end()) << std::hex << basic;
  }
  // Button and palette share one index, so the button at 16 must choose palette[16].
  selector.PaletteButton(16).click();
  // Stops the test here when nothing was reported, because takeFirst below needs an entry in the
  // list.
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(selector.SelectedColor(), palette[16]);
  // takeFirst also removes the report, so the count of 1 at the end of the test belongs to the
  // no-colour click alone.
  EXPECT_EQ(chosen.takeFirst().at(0).value<TColor>(), palette[16]);
  selector.SetNoColorCaption(QStringLiteral("No color"));
  EXPECT_EQ(selector.NoColorButton().text(), QStringLiteral("No color"));
  selector.NoColorButton().click();
  // No colour has no value of its own: it reads back as white.
  EXPECT_EQ(selector.SelectedColor(), kWhite);
  // Showing a colour reports nothing.
  selector.SetSelectedColor(0x123456);
  EXPECT_EQ(selector.SelectedColor(), 0x123456);
  EXPECT_EQ(chosen.count(), 1);
}

TEST(CheckedDateEditTest, AnUncheckedDateIsNoneAndAHiddenBoxAlwaysChecked) {
  TCheckedDateEdit picker;
  QSignalSpy changed(&picker, &TCheckedDateEdit::Changed);
  picker.SetDate(QDate(2024, 3, 5));
  picker.SetChecked(false);
  EXPECT_FALSE(picker.Checked());
  EXPECT_FALSE(picker.DateEdit().isEnabled());
  // Unchecking keeps the date, so Date() alone does not tell whether one is chosen; Checked() must
  // be asked as well.
  EXPECT_EQ(picker.Date(), QDate(2024, 3, 5));
  picker.CheckBox().click();
  EXPECT_TRUE(picker.Checked());
  EXPECT_TRUE(picker.DateEdit().isEnabled());
  // Setting the date, unchecking and clicking the box are the three changes so far. The lower
  // bound allows more than one report for a change.
  EXPECT_GE(changed.count(), 3);
  // Unchecked first, so that hiding the box has a state to turn back.
  picker.SetChecked(false);
  picker.SetShowCheckBox(false);
  EXPECT_TRUE(picker.Checked());
  EXPECT_TRUE(picker.DateEdit().isEnabled());
}

TEST(ButtonEditTest, TypingCompletesNamesInAList) {
  TButtonEdit edit;
  edit.SetCompletion({QStringLiteral("Garden"), QStringLiteral("Home"), QStringLiteral("Holiday")}, true);
  edit.show();
  QApplication::setActiveWindow(&edit);
  edit.setFocus();
  QTest::keyClicks(&edit, QStringLiteral("ho"));
  // Both Home and Holiday start with "ho"; the one earlier in the candidate list wins, not the
  // alphabetically first. The typed "ho" also takes on the candidate's capital.
  EXPECT_EQ(edit.text(), QStringLiteral("Home"));
  EXPECT_EQ(edit.selectedText(), QStringLiteral("me"));
  // Typing on goes through the selection: "hol" is Holiday.
  QTest::keyClicks(&edit, QStringLiteral("l"));
  EXPECT_EQ(edit.text(), QStringLiteral("Holiday"));
  // End drops the selected completion and puts the caret behind it; otherwise the next key would
  // replace "iday".
  QTest::keyClick(&edit, Qt::Key_End);
  QTest::keyClicks(&edit, QStringLiteral("; g"));
  // Only the name after the last semicolon is completed, and the space typed after the separator
  // stays.
  EXPECT_EQ(edit.text(), QStringLiteral("Holiday; Garden"));
  EXPECT_EQ(edit.selectedText(), QStringLiteral("arden"));
  // A name no candidate starts with is typed as it is.
  QTest::keyClick(&edit, Qt::Key_End);
  QTest::keyClicks(&edit, QStringLiteral(";Zoo"));
  EXPECT_EQ(edit.text(), QStringLiteral("Holiday; Garden;Zoo"));
}

TEST(ButtonEditTest, TheButtonAndADoubleClickReportTheSameAndLeavingReportsExit) {
  QWidget window;
  auto* edit = new TButtonEdit(&window);
  auto* other = new QPushButton(&window);
  other->move(0, 40);
  window.show();
  // Keyboard focus moves only within an active window, and the Exited check at the end depends on
  // such a move.
  QApplication::setActiveWindow(&window);
  QSignalSpy clicks(edit, &TButtonEdit::ButtonClick);
  QSignalSpy exits(edit, &TButtonEdit::Exited);
  edit->Button().trigger();
  QTest::mouseDClick(edit, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 2);
  // Disabling must silence both routes, the button's action and the double click, so the count
  // stays at 2.
  edit->SetButtonEnabled(false);
  edit->Button().trigger();
  QTest::mouseDClick(edit, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 2);
  edit->setFocus();
  other->setFocus();
  EXPECT_EQ(exits.count(), 1);
}

TEST(FormBoundsTest, SavedBoundsComeBackOnTheScreenAndUnsavedOnesAreCentred) {
  TKeyValues& values = Settings().Values();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QDialog form;
  form.setMinimumSize(300, 200);
  form.resize(320, 240);
  for (const char* edge : {"Left", "Top", "Width", "Height"}) {
    // All four values at zero stand for bounds never saved. The settings are reached through
    // Settings(), not owned by this test, so the zeros are written before the first restore and
    // again at the end.
    values.SetValue(QStringLiteral("TaskDialog") + QLatin1String(edge), 0);
  }
  RestoreFormBounds(form, QStringLiteral("TaskDialog"));
  EXPECT_EQ(form.size(), QSize(320, 240));
  // Whole-number halves may put the two centres one pixel apart.
  EXPECT_LE(std::abs(form.pos().x() + form.width() / 2 - area.center().x()), 1);

  // A size below the minimum grows; a place past the right and bottom edge
  // comes back onto the screen.
  values.SetValue(QStringLiteral("TaskDialogLeft"), area.right() - 50);
  values.SetValue(QStringLiteral("TaskDialogTop"), area.bottom() + 500);
  values.SetValue(QStringLiteral("TaskDialogWidth"), 100);
  values.SetValue(QStringLiteral("TaskDialogHeight"), 600);
  RestoreFormBounds(form, QStringLiteral("TaskDialog"));
  EXPECT_EQ(form.size(), QSize(300, 600));
  // QRect::right() is the last pixel inside the area, hence the + 1: with an area 800 wide from 0,
  // right() is 799 and a form 300 wide starts at 500, ending exactly on the edge.
  EXPECT_EQ(form.pos(), QPoint(area.right() + 1 - 300, area.bottom() + 1 - 600));
  // Width and height keep their saved values, so only the place changes. A negative place counts
  // as saved and is moved to the area's corner, not centred.
  values.SetValue(QStringLiteral("TaskDialogLeft"), -40);
  values.SetValue(QStringLiteral("TaskDialogTop"), -40);
  RestoreFormBounds(form, QStringLiteral("TaskDialog"));
  EXPECT_EQ(form.pos(), area.topLeft());

  form.move(33, 44);
  form.resize(333, 444);
  // The form is never shown, so its position is still exactly the one given to move().
  SaveFormBounds(form, QStringLiteral("TaskDialog"));
  EXPECT_EQ(values.GetValue(QStringLiteral("TaskDialogLeft")).toInt(), 33);
  EXPECT_EQ(values.GetValue(QStringLiteral("TaskDialogTop")).toInt(), 44);
  EXPECT_EQ(values.GetValue(QStringLiteral("TaskDialogWidth")).toInt(), 333);
  EXPECT_EQ(values.GetValue(QStringLiteral("TaskDialogHeight")).toInt(), 444);
  for (const char* edge : {"Left", "Top", "Width", "Height"}) {
    values.SetValue(QStringLiteral("TaskDialog") + QLatin1String(edge), 0);
  }
}

TEST(TimestampTest, TheStampGoesInFrontOfTheCaretsLine) {
  // A date-time counts days, so the time is a fraction of one: 14.5 / 24 is half past two in the
  // afternoon. The fixed clock makes the stamp's text predictable.
  TScopedClock clock(platform::EncodeDate(2024, 3, 6) + 14.5 / 24);
  TKeyValues& values = Settings().Values();
  values.SetValue(QStringLiteral("TimestampDateOnly"), true);
  EXPECT_EQ(TimestampText(), QStringLiteral("3/6/2024 -- "));
  values.SetValue(QStringLiteral("TimestampDateOnly"), false);
  EXPECT_EQ(TimestampText(), QStringLiteral("3/6/2024 2:30:00 PM -- "));

  QTextEdit editor;
  editor.setPlainText(QStringLiteral("one\ntwo"));
  editor.show();
  QTextCursor cursor(editor.document());
  cursor.setPosition(5);  // "t|wo"
  editor.setTextCursor(cursor);
  InsertTimestamp(editor);
  EXPECT_EQ(editor.toPlainText(), QStringLiteral("one\n3/6/2024 2:30:00 PM -- two"));
  // The caret stays between "t" and "wo": the stamp's 23 characters go in at position 4, the start
  // of the line, and push the caret from 5 to 28.
  EXPECT_EQ(editor.textCursor().position(), 5 + static_cast<int>(TimestampText().size()));
  // A read-only editor takes no stamp.
  editor.setReadOnly(true);
  InsertTimestamp(editor);
  EXPECT_EQ(editor.toPlainText(), QStringLiteral("one\n3/6/2024 2:30:00 PM -- two"));
  EXPECT_EQ(InsertTimestampShortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D));
}

TEST(ItemImagesTest, EachPriorityAndBothRecurrenceMarksDiffer) {
  std::vector<QImage> images;
  // Nine pictures, for priorities 0 to 8, are compared pair by pair as pixels at the size of 16,
  // so two that differ only at larger sizes would fail.
  for (int priority = 0; priority <= 8; ++priority) images.push_back(PriorityImage(priority).pixmap(16).toImage());
  for (std::size_t i = 0; i < images.size(); ++i) {
    for (std::size_t j = i + 1; j < images.size(); ++j) EXPECT_NE(images[i], images[j]) << i << " " << j;
  }
  EXPECT_NE(RecurringImage(0).pixmap(16).toImage(), RecurringImage(1).pixmap(16).toImage());
}

}  // namespace
}  // namespace zelvane
