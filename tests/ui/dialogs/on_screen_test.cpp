// The dialogs on a real display, as a person sees and uses them: opened for
// real, clicked and typed at with QTest, grabbed from the display server and
// saved as screenshots for review. These run only on a display server (CTest
// runs them under a private Xvfb at 100 % and 200 %); under offscreen they
// are skipped.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "data/texts/data_module_texts.h"
#include "data/settings/program_settings.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/posted_input.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/controls/stress_languages.h"
#include "ui/dialogs/close_action.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/progress_dialog.h"

namespace zelvane {
namespace {

using test::Child;
using test::ExpectTextsDrawn;
using test::InkOf;
using test::TModalScript;

using OnScreen = test::TOnScreenTest;

TEST_F(OnScreen, AskDontAskAgainIsSeenTickedAndAnsweredWithTheKeyboard) {
  bool dontAsk = false;
  TModalScript script{[](QDialog& form) {
    const QImage before = test::GrabFromScreen(form);
    test::SaveScreenshot(before, "message_win");
    test::ExpectNothingClipped(form);
    ExpectTextsDrawn(before, form, {"MessageLabel", "DontAskLabel", "ButtonYes", "ButtonNo"});
    EXPECT_GT(InkOf(before, form, Child<QLabel>(form, "IconImage")), 0) << "no icon on the screen";

    // The person clicks the text beside the box; the tick appears.
    auto& box = Child<QCheckBox>(form, "DontAskCheckBox");
    QTest::mouseClick(&Child<QWidget>(form, "DontAskLabel"), Qt::LeftButton);
    EXPECT_TRUE(box.isChecked());
    const QImage after = test::GrabFromScreen(form);
    test::SaveScreenshot(after, "message_win_ticked");
    const QRect boxArea = test::AreaInShot(after, form, box);
    EXPECT_NE(before.copy(boxArea), after.copy(boxArea)) << "the tick is not seen";

    // ... and presses Enter: Yes has the focus.
    EXPECT_EQ(form.focusWidget(), &Child<QPushButton>(form, "ButtonYes"));
    QTest::keyClick(&form, Qt::Key_Return);
  }};
  EXPECT_EQ(AskDontAskAgain("If you close Zelvane it will not be able to remind you about upcoming events.\n"
                            "Are you sure you want to do that?",
                            dontAsk),
            mrYes);
  EXPECT_TRUE(dontAsk);
}

TEST_F(OnScreen, MessageWinWithLongTranslationsShowsEveryTextWhole) {
  test::TStressLanguage language(test::kLongLanguage, {&siLang_DM()});
  TMessageWin win;
  win.ShowDontAsk();
  TModalScript script{[&](QDialog& form) {
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, "message_win_long");
    test::ExpectNothingClipped(form);
    ExpectTextsDrawn(shot, form, {"MessageLabel", "DontAskLabel", "ButtonYes", "ButtonNo", "ButtonCancel", "ButtonHelp"});
    // Nothing runs into the right margin.
    const int ratio = static_cast<int>(shot.devicePixelRatio());
    EXPECT_EQ(test::InkPixels(shot, QRect(shot.width() - 12 * ratio, 0, 12 * ratio, shot.height())), 0);
    QTest::keyClick(&form, Qt::Key_Escape);
  }};
  const TMsgDlgButtons buttons = TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel | TMsgDlgBtn::mbHelp;
  EXPECT_EQ(win.Execute("The item you are trying to edit is locked by another user.\nDo you want to try again?",
                        "Zelvane", 0, buttons, TMsgDlgType::mtWarning),
            mrCancel);
}

TEST_F(OnScreen, CloseQuestionIsAnsweredByClickAndAccelerator) {
  Settings().Values().SetValue(QStringLiteral("CloseAction"), 0);
  TModalScript script{[](QDialog& dialog) {
    auto& form = static_cast<TfrmCloseAction&>(dialog);
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, "close_action");
    test::ExpectNothingClipped(form);
    ExpectTextsDrawn(shot, form, {"Label1", "Button1", "Button2", "Button3", "SpTBXCheckBox1"});
    QTest::mouseClick(&form.AlwaysCheckBox(), Qt::LeftButton);
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_X, Qt::AltModifier);  // "E&xit"
  }};
  EXPECT_EQ(AskCloseAction(), TfrmCloseAction::Exit);
  EXPECT_EQ(Settings().Values().GetInt(QStringLiteral("CloseAction")), 2);
  Settings().Values().SetValue(QStringLiteral("CloseAction"), 0);
}

TEST_F(OnScreen, ProgressIsSeenAndCancelClickedWhileTheCallerWorks) {
  ShowProgressDialog("Import CSV", "Importing records...", 100, true);
  TF_ProgressDialog& window = *ProgressDialog();
  QImage half;
  int record = 0;
  for (; record < 100 && !ProgressCancelled(); ++record) {
    if (record == 50) {
      half = test::GrabFromScreen(window);
      test::SaveScreenshot(half, "progress");
      // The user clicks Cancel; the click waits in the queue like a real one.
      test::PostClick(window.Button1());
    }
    StepProgress();
  }
  EXPECT_EQ(record, 51);
  test::ExpectNothingClipped(window);
  ExpectTextsDrawn(half, window, {"Label1", "Button1"});
  // Half the bar is filled: its first quarter differs from its last.
  const QRect bar = test::AreaInShot(half, window, window.ProgressBar1());
  const QRect inner = bar.adjusted(4, bar.height() / 3, -4, -bar.height() / 3);
  const QRgb filled = half.pixel(inner.left() + inner.width() / 4, inner.center().y());
  const QRgb empty = half.pixel(inner.right() - inner.width() / 4, inner.center().y());
  EXPECT_NE(filled, empty) << "the bar shows no progress";
  CloseProgressDialog();
}

}  // namespace
}  // namespace zelvane
