/*
 * Tests the message box in two ways. Some tests call LayOut and inspect the widgets directly;
 * others run the box modally through Execute or AskDontAskAgain. A modal call blocks until the box
 * closes, so a TModalScript is created beforehand, acts on the dialog from inside the call, and
 * the returned result is checked afterwards. Where the check box is wanted, ShowDontAsk comes
 * before LayOut.
 */
#include "ui/dialogs/message_win.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <vector>

#include "data/texts/data_module_texts.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/stress_languages.h"
#include "ui/controls/click_label.h"
#include "ui/controls/help_topic.h"

namespace zelvane {
namespace {

using test::TModalScript;

// The order is that of the buttons on screen from left to right: ShownButtons keeps it, and the
// row check expects each button to the right of the one before.
constexpr TMsgDlgBtn kAllButtons[] = {TMsgDlgBtn::mbYes,  TMsgDlgBtn::mbNo,    TMsgDlgBtn::mbOK,
                                      TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp, TMsgDlgBtn::mbAbort,
                                      TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore};

TMsgDlgButtons EveryButton() {
  TMsgDlgButtons all;
  for (const TMsgDlgBtn button : kAllButtons) all |= button;
  return all;
}

// Uses isVisibleTo and not isVisible, because it is true for a button that would appear once the
// form is shown; some tests only lay the box out and never show it. The pointers are valid only
// while the box lives.
std::vector<QPushButton*> ShownButtons(TMessageWin& win) {
  std::vector<QPushButton*> shown;
  for (const TMsgDlgBtn button : kAllButtons) {
    if (win.Button(button).isVisibleTo(&win.Form())) shown.push_back(&win.Button(button));
  }
  return shown;
}

// Brings both pictures to one pixel format, so that comparing them compares their colours and not
// the way they are stored.
QImage ImageOf(const QPixmap& pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The buttons share one size, stand in one row with gaps of 8, and are
// centred under the content.
void ExpectButtonRowCentred(TMessageWin& win) {
  const std::vector<QPushButton*> shown = ShownButtons(win);
  // The code below reads the first and last button, so an empty row must stop here. ASSERT leaves
  // this helper only; the calling test goes on.
  ASSERT_FALSE(shown.empty());
  for (std::size_t k = 1; k < shown.size(); ++k) {
    EXPECT_EQ(shown[k]->size(), shown[0]->size());
    EXPECT_EQ(shown[k]->y(), shown[0]->y());
    EXPECT_EQ(shown[k]->x(), shown[k - 1]->geometry().right() + 1 + 8);
  }
  const int leftGap = shown.front()->x();
  const int rightGap = win.Form().width() - shown.back()->geometry().right() - 1;
  // An odd spare width cannot be halved exactly: 7 pixels become 3 and 4, so a difference of 1 is
  // accepted.
  EXPECT_LE(std::abs(leftGap - rightGap), 1) << leftGap << " vs " << rightGap;
}

TEST(MessageWin, AskDontAskAgainShowsTheQuestionAndReturnsYesWithTheBoxTicked) {
  bool dontAsk = false;
  TModalScript script{[](QDialog& form) {
    auto* label = form.findChild<QLabel*>("MessageLabel");
    auto* icon = form.findChild<QLabel*>("IconImage");
    auto* box = form.findChild<QCheckBox*>("DontAskCheckBox");
    auto* boxText = form.findChild<TClickLabel*>("DontAskLabel");
    auto* yes = form.findChild<QPushButton*>("ButtonYes");
    auto* no = form.findChild<QPushButton*>("ButtonNo");
    ASSERT_TRUE(label && icon && box && boxText && yes && no);
    EXPECT_EQ(form.windowTitle(), "Zelvane");
    EXPECT_EQ(label->text(), "Quit now?");
    // The expected icon is built from the style's own size and the form's pixel ratio, so the
    // comparison also holds on a scaled display and under another style.
    const int extent = form.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &form);
    EXPECT_EQ(ImageOf(icon->pixmap()),
              ImageOf(form.style()
                          ->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, &form)
                          .pixmap(QSize(extent, extent), form.devicePixelRatioF())));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->width(), box->height());
    EXPECT_EQ(boxText->text(), "Don't ask me again");
    EXPECT_GE(box->y(), label->geometry().bottom());
    EXPECT_GE(yes->y(), boxText->geometry().bottom());
    EXPECT_EQ(yes->text(), "&Yes");
    EXPECT_EQ(no->text(), "&No");
    for (const char* hidden : {"ButtonOK", "ButtonCancel", "ButtonHelp", "ButtonAbort", "ButtonRetry", "ButtonIgnore"}) {
      EXPECT_FALSE(form.findChild<QPushButton*>(hidden)->isVisible()) << hidden;
    }
    test::ExpectNothingClipped(form);
    // The box is ticked before Yes is clicked, because the click ends the dialog. dontAsk starts
    // as false, so the true checked at the end can only come from this tick.
    box->setChecked(true);
    QTest::mouseClick(yes, Qt::LeftButton);
  }};
  EXPECT_EQ(AskDontAskAgain("Quit now?", dontAsk), mrYes);
  EXPECT_TRUE(dontAsk);
}

TEST(MessageWin, ClickingTheDontAskTextTogglesTheBoxButADragOffItDoesNot) {
  TMessageWin win;
  win.ShowDontAsk();
  win.LayOut("Question", "Title", 0, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, TMsgDlgType::mtConfirmation);
  win.Form().show();
  TClickLabel& text = win.DontAskLabel();
  QTest::mouseClick(&text, Qt::LeftButton);
  EXPECT_TRUE(win.DontAskCheckBox().isChecked());
  QTest::mouseClick(&text, Qt::LeftButton);
  EXPECT_FALSE(win.DontAskCheckBox().isChecked());
  // The release lies 20 pixels beyond the label's right edge. The box is unticked at this point,
  // so a toggle by mistake would leave it ticked and be noticed.
  QTest::mousePress(&text, Qt::LeftButton);
  QTest::mouseRelease(&text, Qt::LeftButton, Qt::NoModifier, QPoint(text.width() + 20, text.height() / 2));
  EXPECT_FALSE(win.DontAskCheckBox().isChecked());
}

// Pairs a button with the modal result that Execute must return when it is clicked.
struct TButtonCase {
  TMsgDlgBtn Button;
  int Result;
};

class MessageWinButtons : public ::testing::TestWithParam<TButtonCase> {};

TEST_P(MessageWinButtons, EachButtonReturnsItsModalResult) {
  TMessageWin win;
  // The script reaches the button through win, so win is declared first and captured by reference;
  // the click happens while Execute below is still running.
  TModalScript script{[&](QDialog&) { QTest::mouseClick(&win.Button(GetParam().Button), Qt::LeftButton); }};
  EXPECT_EQ(win.Execute("Pick one", "Title", 0, EveryButton(), TMsgDlgType::mtWarning), GetParam().Result);
}

// Help is the one button of kAllButtons that is left out, because it does not close the box and so
// has no result to return.
INSTANTIATE_TEST_SUITE_P(All, MessageWinButtons,
                         ::testing::Values(TButtonCase{TMsgDlgBtn::mbYes, mrYes}, TButtonCase{TMsgDlgBtn::mbNo, mrNo},
                                           TButtonCase{TMsgDlgBtn::mbOK, mrOk},
                                           TButtonCase{TMsgDlgBtn::mbCancel, mrCancel},
                                           TButtonCase{TMsgDlgBtn::mbAbort, mrAbort},
                                           TButtonCase{TMsgDlgBtn::mbRetry, mrRetry},
                                           TButtonCase{TMsgDlgBtn::mbIgnore, mrIgnore}));

TEST(MessageWin, HelpOpensTheContextAndKeepsTheBoxOpenUntilEscapeCancels) {
  std::vector<int> opened;
  SetHelpTopicHandler([&](int context) { opened.push_back(context); });
  TMessageWin win;
  TModalScript script{[&](QDialog& form) {
    // The button and F1 are two ways to the same topic, so the context 1240 must be reported
    // twice, with the box still open after both.
    QTest::mouseClick(&win.Button(TMsgDlgBtn::mbHelp), Qt::LeftButton);
    QTest::keyClick(&form, Qt::Key_F1);
    EXPECT_TRUE(form.isVisible());
    QTest::keyClick(&form, Qt::Key_Escape);
  }};
  // Escape gives mrCancel although this box has no Cancel button.
  EXPECT_EQ(win.Execute("Need help?", "Title", 1240, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbHelp,
                        TMsgDlgType::mtInformation),
            mrCancel);
  // The handler refers to the local vector, so it must be removed before the vector goes out of
  // scope.
  SetHelpTopicHandler({});
  EXPECT_EQ(opened, (std::vector<int>{1240, 1240}));
}

TEST(MessageWin, IgnoredButtonsAreNotShown) {
  TMessageWin win;
  // mbAll and mbYesToAll have no button in this box; asking for them must neither fail nor change
  // the buttons that are shown.
  win.LayOut("Message", "Title", 0, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbAll | TMsgDlgBtn::mbYesToAll,
             TMsgDlgType::mtInformation);
  const std::vector<QPushButton*> shown = ShownButtons(win);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], &win.Button(TMsgDlgBtn::mbOK));
}

// Pairs a set of buttons with the result expected when Enter is pressed straight after opening,
// which shows where the first focus went.
struct TFocusCase {
  TMsgDlgButtons Buttons;
  int EnterResult;  // what Enter presses: the focused button
};

class MessageWinFocus : public ::testing::TestWithParam<TFocusCase> {};

TEST_P(MessageWinFocus, EnterPressesTheLastShownOfYesOkAndRetry) {
  TMessageWin win;
  TModalScript script{[](QDialog& form) { QTest::keyClick(&form, Qt::Key_Return); }};
  EXPECT_EQ(win.Execute("Message", "Title", 0, GetParam().Buttons, TMsgDlgType::mtWarning), GetParam().EnterResult);
}

// The sets overlap on purpose: Yes with OK gives OK, and Yes with OK and Retry gives Retry, so the
// later of the three wins wherever several are shown. No, Cancel, Abort and Ignore never take
// Enter here.
INSTANTIATE_TEST_SUITE_P(
    All, MessageWinFocus,
    ::testing::Values(TFocusCase{TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, mrYes},
                      TFocusCase{TMsgDlgBtn::mbNo | TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel, mrOk},
                      TFocusCase{TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbRetry | TMsgDlgBtn::mbIgnore, mrRetry},
                      TFocusCase{TMsgDlgBtn::mbYes | TMsgDlgBtn::mbOK | TMsgDlgBtn::mbRetry, mrRetry},
                      TFocusCase{TMsgDlgBtn::mbYes | TMsgDlgBtn::mbOK, mrOk}));

TEST(MessageWin, MessageIsPlainTextNeverMarkup) {
  TMessageWin win;
  win.LayOut("<b>Task</b> & <i>notes</i>", "Title", 0, TMsgDlgBtn::mbOK, TMsgDlgType::mtError);
  // A QLabel's default format detects tags by itself and would show this message in bold and
  // italics with the tags gone, so the format has to be set explicitly.
  EXPECT_EQ(win.MessageLabel().textFormat(), Qt::PlainText);
  EXPECT_EQ(win.MessageLabel().text(), "<b>Task</b> & <i>notes</i>");
}

TEST(MessageWin, MessageWiderThanTheScreenWrapsAndTheBoxStaysOnTheScreen) {
  TMessageWin win;
  QString message;
  // Numbers 0 to 199 give 1490 characters with spaces to break at, far more than a usual screen
  // holds in one line.
  for (int k = 0; k < 200; ++k) message += QStringLiteral("word%1 ").arg(k);
  win.LayOut(message, "Title", 0, TMsgDlgBtn::mbOK, TMsgDlgType::mtWarning);
  win.Form().show();
  EXPECT_TRUE(win.MessageLabel().wordWrap());
  // The available geometry leaves out task bars and panels, so the box may not hide behind them
  // either.
  const QRect screen = win.Form().screen()->availableGeometry();
  EXPECT_LE(win.Form().width(), screen.width());
  EXPECT_TRUE(screen.contains(win.Form().geometry())) << "box outside the screen";
  test::ExpectNothingClipped(win.Form());
}

// The layout at the shortest, English and longest texts of its table, with
// the check box and each set of buttons the program asks with.
class MessageWinLayout : public ::testing::TestWithParam<QString> {};

TEST_P(MessageWinLayout, HoldsAtTheTextsOfEveryLanguage) {
  // The texts are switched before any box is built, and they stay switched for all 14 boxes of
  // this run: seven button sets with two messages each.
  test::TStressLanguage language(GetParam(), {&siLang_DM()});
  using B = TMsgDlgBtn;
  // A braced list in a range loop needs elements of one type. The single button is not yet a set,
  // so it is converted explicitly, unlike the combined ones.
  for (const TMsgDlgButtons buttons :
       {B::mbYes | B::mbNo, B::mbYes | B::mbNo | B::mbCancel, TMsgDlgButtons(B::mbOK), B::mbOK | B::mbCancel,
        B::mbOK | B::mbHelp, B::mbAbort | B::mbRetry, B::mbAbort | B::mbRetry | B::mbIgnore}) {
    for (const QString& message : {QStringLiteral("?"), QStringLiteral("Two lines\nof the message text")}) {
      SCOPED_TRACE(message.toStdString());
      TMessageWin win;
      win.ShowDontAsk();
      win.LayOut(message, "Title", 0, buttons, TMsgDlgType::mtConfirmation);
      win.Form().show();
      EXPECT_EQ(win.DontAskLabel().text(), siLang_DM().Text(0));
      // The Yes button exists and has its caption even in the sets that do not show it, so its
      // text can be checked each time.
      EXPECT_EQ(win.Button(TMsgDlgBtn::mbYes).text(), siLang_DM().Text(1));
      test::ExpectNothingClipped(win.Form());
      ExpectButtonRowCentred(win);
      EXPECT_EQ(win.DontAskCheckBox().width(), win.DontAskCheckBox().height());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, MessageWinLayout,
                         ::testing::Values(test::kShortLanguage, kEnglishLanguage, test::kLongLanguage),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
}  // namespace zelvane
