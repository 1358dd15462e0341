/*
 * Drives the progress window through the free functions that open, update and close it. They share
 * one window: starting again replaces it, and without a window the cancel query answers true. The
 * tests play a caller that works in a loop without returning to the event loop, so posted clicks
 * and keys have to be handled inside the step and message calls. Because the window outlives the
 * call that opened it, both fixtures close it after each test. The last part checks the layout
 * with short, English and long texts.
 */
#include "ui/dialogs/progress_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "data/texts/localized_texts.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/posted_input.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/stress_languages.h"

namespace zelvane {
namespace {

// Counts hidden windows too, since topLevelWidgets lists them regardless of visibility. A replaced
// window that was left behind would show up here, while ProgressDialog() would reveal just the
// current one.
int OpenProgressWindows() {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (dynamic_cast<TF_ProgressDialog*>(widget) != nullptr) ++count;
  }
  return count;
}

// The window is shared state outside the fixture, so one left open would leak into the next test.
// Closing is harmless when a test has already closed it or never opened one.
class ProgressDialogTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseProgressDialog(); }
};

TEST_F(ProgressDialogTest, ShowOpensOneWindowWithTheCallersTexts) {
  ShowProgressDialog("Importing", "Reading file...", 40, true);
  TF_ProgressDialog* window = ProgressDialog();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(OpenProgressWindows(), 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Importing");
  EXPECT_EQ(window->Label1().text(), "Reading file...");
  EXPECT_EQ(window->Max(), 40);
  EXPECT_EQ(window->Position(), 0);
  EXPECT_TRUE(window->Button1().isVisible());
  EXPECT_EQ(window->Button1().text(), "Cancel");
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the progress window must not be modal";
  EXPECT_FALSE(ProgressCancelled());
}

// The cancel state belongs to one run: a Cancel pressed in the first window must not stop the work
// that opens the second.
TEST_F(ProgressDialogTest, SecondStartReplacesTheWindowAndLosesItsCancel) {
  ShowProgressDialog("First", "One", 10, true);
  QTest::mouseClick(&ProgressDialog()->Button1(), Qt::LeftButton);
  EXPECT_TRUE(ProgressCancelled());
  ShowProgressDialog("Second", "Two", 20, true);
  EXPECT_EQ(OpenProgressWindows(), 1);
  EXPECT_EQ(ProgressDialog()->windowTitle(), "Second");
  EXPECT_EQ(ProgressDialog()->Max(), 20);
  EXPECT_FALSE(ProgressCancelled());
  CloseProgressDialog();
  EXPECT_EQ(OpenProgressWindows(), 0);
  EXPECT_EQ(ProgressDialog(), nullptr);
}

// Records 0 to 10 make 11 steps. The click posted at record 10 is handled by that record's step,
// the counter becomes 11, and the loop condition then sees the flag. Hence both the count and the
// position are 11.
TEST_F(ProgressDialogTest, CancelReachesACallerThatKeepsWorking) {
  ShowProgressDialog("Import", "Importing records", 1000, true);
  QPushButton& cancel = ProgressDialog()->Button1();
  int record = 0;
  for (; record < 1000 && !ProgressCancelled(); ++record) {
    if (record == 10) test::PostClick(cancel);  // the user clicks while record 10 is read
    StepProgress();
  }
  EXPECT_EQ(record, 11) << "the click must be seen at the next step";
  ASSERT_NE(ProgressDialog(), nullptr) << "Cancel only sets the flag";
  EXPECT_TRUE(ProgressDialog()->isVisible());
  EXPECT_EQ(ProgressDialog()->Position(), 11);
}

// Closing and cancelling are separate: close() is refused and leaves the flag alone, while Escape
// sets the flag and leaves the window open.
TEST_F(ProgressDialogTest, EscapeIsCancelAndTheWindowCannotBeClosedByTheUser) {
  ShowProgressDialog("Import", "Importing", 10, true);
  TF_ProgressDialog* window = ProgressDialog();
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(ProgressCancelled()) << "a refused close is no Cancel";
  // The event queue takes ownership of the key event, so it must be allocated with new. It waits
  // there until the message update below handles pending input.
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  SetProgressMessage("Still importing");
  EXPECT_TRUE(ProgressCancelled());
  EXPECT_TRUE(window->isVisible());
}

// Without a Cancel button neither Escape nor close() has an effect. Once the window is gone the
// query turns true, so a loop that polls it ends.
TEST_F(ProgressDialogTest, WithoutCancelNothingCancelsUntilTheWindowCloses) {
  ShowProgressDialog("Repair", "Step 1 of 3: Repairing...", 3, false);
  TF_ProgressDialog* window = ProgressDialog();
  EXPECT_FALSE(window->Button1().isVisible());
  QTest::keyClick(window, Qt::Key_Escape);
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(ProgressCancelled());
  CloseProgressDialog();
  EXPECT_TRUE(ProgressCancelled());
}

// The position is held between 0 and the maximum, whichever of the two changes: 150 becomes 100,
// -5 becomes 0, and 60 drops to 50 when the maximum shrinks to 50.
TEST_F(ProgressDialogTest, PositionStaysWithinTheBar) {
  ShowProgressDialog("Work", "Working", 100, false);
  TF_ProgressDialog* window = ProgressDialog();
  SetProgressPosition(150);
  EXPECT_EQ(window->Position(), 100);
  // Compared with the bar's own maximum because the bar need not use the caller's scale; with a
  // caller maximum of 0 it must differ.
  EXPECT_EQ(window->ProgressBar1().value(), window->ProgressBar1().maximum()) << "a full bar";
  StepProgress();
  EXPECT_EQ(window->Position(), 100) << "a full bar stays full";
  SetProgressPosition(-5);
  EXPECT_EQ(window->Position(), 0);
  SetProgressPosition(60);
  SetProgressMax(50);
  EXPECT_EQ(window->Position(), 50);
  EXPECT_EQ(window->ProgressBar1().value(), window->ProgressBar1().maximum());
  SetProgressMax(0);
  EXPECT_EQ(window->Position(), 0);
  EXPECT_NE(window->ProgressBar1().maximum(), 0) << "a range of 0 to 0 would animate as busy";
  EXPECT_EQ(window->ProgressBar1().value(), 0);
  SetProgressMessage("Next step");
  EXPECT_EQ(window->Label1().text(), "Next step");
}

// Callers need no check for an open window: updates do nothing and must not create one.
TEST_F(ProgressDialogTest, RoutinesAreHarmlessWithoutAWindow) {
  EXPECT_TRUE(ProgressCancelled());
  SetProgressMessage("nobody");
  SetProgressMax(5);
  StepProgress();
  SetProgressPosition(3);
  CloseProgressDialog();
  EXPECT_EQ(ProgressDialog(), nullptr);
  EXPECT_EQ(OpenProgressWindows(), 0);
  EXPECT_TRUE(ProgressCancelled());
}

// The window only grows, so it does not jump in size as messages of varying length follow one
// another.
TEST_F(ProgressDialogTest, LongerMessageGrowsTheWindowAndAShorterOneDoesNotShrinkIt) {
  ShowProgressDialog("Work", "Short", 10, true);
  TF_ProgressDialog* window = ProgressDialog();
  const QSize first = window->size();
  const QString longer = "Importing /home/user/Documents/Calendars/family and friends.ics";
  SetProgressMessage(longer);
  EXPECT_GT(window->width(), first.width());
  EXPECT_EQ(window->Label1().text(), longer);
  test::ExpectNothingClipped(*window);
  const QSize grown = window->size();
  SetProgressMessage("Short again");
  EXPECT_EQ(window->size(), grown);
}

// The 400 letters in the middle are what gets cut, keeping the folder start and the file name
// readable. The full path stays available from Message() and the tooltip.
TEST_F(ProgressDialogTest, MessageWiderThanTheScreenIsShortenedInTheMiddle) {
  ShowProgressDialog("Work", "Short", 10, true);
  TF_ProgressDialog* window = ProgressDialog();
  const QString path = "/home/user/" + QString(400, u'd') + "/tasks.csv";
  SetProgressMessage(path);
  EXPECT_EQ(window->Message(), path);
  EXPECT_EQ(window->Label1().toolTip(), path);
  EXPECT_TRUE(window->Label1().text().startsWith("/home/user/"));
  EXPECT_TRUE(window->Label1().text().endsWith("/tasks.csv"));
  EXPECT_LT(window->Label1().text().size(), path.size());
  test::ExpectNothingClipped(*window);
}

// The language is switched after the window opens, so the change has to reach existing controls.
// The button text is the dialog's own; the caption came from the caller and is kept.
TEST_F(ProgressDialogTest, LanguageSwitchWhileOpenRetranslatesCancel) {
  ShowProgressDialog("Work", "Working", 10, true);
  test::TStressLanguage language(test::kLongLanguage, {&TF_ProgressDialog::Texts()});
  TF_ProgressDialog* window = ProgressDialog();
  EXPECT_EQ(window->Button1().text(), test::LongText("Cancel"));
  EXPECT_EQ(window->windowTitle(), "Work") << "the caller's caption stays";
  test::ExpectNothingClipped(*window);
}

// Repeats the cleanup because it derives from TestWithParam and not from the fixture above.
class ProgressLayout : public ::testing::TestWithParam<QString> {
 protected:
  void TearDown() override { CloseProgressDialog(); }
};

// Here the language is set before the window is built, so its first size must already suit the
// translated texts. The designed size is a lower limit.
TEST_P(ProgressLayout, HoldsAtTheTextsOfEveryLanguage) {
  test::TStressLanguage language(GetParam(), {&TF_ProgressDialog::Texts()});
  ShowProgressDialog(TF_ProgressDialog::Texts().Text(QStringLiteral("Caption")), "Step 3 of 3: Compacting...", 3,
                     true);
  TF_ProgressDialog* window = ProgressDialog();
  SetProgressPosition(2);
  EXPECT_GE(window->width(), TF_ProgressDialog::kDesignedClientSize.width());
  EXPECT_GE(window->height(), TF_ProgressDialog::kDesignedClientSize.height());
  test::ExpectNothingClipped(*window);
  const QRect button = window->Button1().geometry();
  // QRect::right() is left plus width minus 1, hence the extra 1 in the right gap. An odd
  // remainder cannot be split evenly: a 100-wide button in a 301-wide window leaves 100 and 101.
  EXPECT_LE(std::abs(button.left() - (window->width() - button.right() - 1)), 1) << "Cancel centred";
  EXPECT_GE(window->ProgressBar1().width(), window->width() - 2 * 8) << "the bar spans the window";
}

// The language name becomes the test name's suffix, so it has to consist of characters GoogleTest
// accepts there.
INSTANTIATE_TEST_SUITE_P(Languages, ProgressLayout,
                         ::testing::Values(test::kShortLanguage, kEnglishLanguage, test::kLongLanguage),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
}  // namespace zelvane
