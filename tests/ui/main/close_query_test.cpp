/*
 * Drives DecideClose through its two questions, the close question and the exit confirmation, and
 * checks the verdict, the settings left behind and how often the backup ran. Set puts the three
 * settings into the program-wide store, a TModalScript holds one answer per expected dialog, and
 * Close makes the decision. The script has to exist before Close, since the dialogs block inside
 * that call. A CloseAction of 0 asks, 1 hides to the tray and 2 exits. The settings outlive a
 * test, so the fixture puts them back before and after.
 */
#include "ui/main/close_query.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "data/settings/program_settings.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"
#include "ui/dialogs/close_action.h"

namespace zelvane {
namespace {

using test::TModalScript;

// Answers of a person, one per dialog.
void ChooseInCloseQuestion(QDialog& dialog, const char* button, bool always) {
  // A cast to a reference throws when another dialog turns up, so a wrong order of questions does
  // not pass unnoticed.
  auto& form = dynamic_cast<TfrmCloseAction&>(dialog);
  // The box comes first because the button closes the dialog.
  if (always) QTest::mouseClick(&form.AlwaysCheckBox(), Qt::LeftButton);
  QTest::mouseClick(form.findChild<QPushButton*>(button), Qt::LeftButton);
}

void AnswerExitConfirmation(QDialog& dialog, const char* button, bool dontAsk) {
  EXPECT_EQ(dialog.objectName(), "MessageWin");
  EXPECT_EQ(dialog.findChild<QLabel*>("MessageLabel")->text(),
            "If you close Zelvane it will not be able to remind you about upcoming events.\n"
            "Are you sure you want to do that?");
  if (dontAsk) QTest::mouseClick(dialog.findChild<QWidget*>("DontAskLabel"), Qt::LeftButton);
  QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
}

class CloseQueryTest : public ::testing::Test {
 protected:
  void SetUp() override { Set(0, true, false); }
  void TearDown() override { Set(0, true, false); }

  static void Set(int closeAction, bool confirmExit, bool backupOnShutdown) {
    Values().SetValue(QStringLiteral("CloseAction"), closeAction);
    Values().SetValue(QStringLiteral("ConfirmExit"), confirmExit);
    Values().SetValue(QStringLiteral("BackupOnShutdown"), backupOnShutdown);
  }
  static TKeyValues& Values() { return Settings().Values(); }
  static int CloseAction() { return Values().GetInt(QStringLiteral("CloseAction")); }
  static bool ConfirmExit() { return Values().GetBool(QStringLiteral("ConfirmExit")); }

  TCloseVerdict Close() {
    // The flags are passed from the fixture because DecideClose can change them, and the callback
    // only counts, so no real backup runs.
    return DecideClose(m_flags, [this] { ++m_backups; });
  }

  TCloseFlags m_flags;
  int m_backups = 0;
};

TEST_F(CloseQueryTest, RememberedHideAsksNothing) {
  Set(1, true, true);
  // An empty script: this close is expected to ask nothing.
  TModalScript none;
  EXPECT_EQ(Close(), TCloseVerdict::HideToTray);
  // The backup is switched on, yet hiding is no shutdown and must not run it.
  EXPECT_EQ(m_backups, 0);
}

TEST_F(CloseQueryTest, ExitWithoutConfirmationAsksNothingButRunsTheBackup) {
  Set(2, false, true);
  TModalScript none;
  EXPECT_EQ(Close(), TCloseVerdict::Exit);
  EXPECT_EQ(m_backups, 1);
}

TEST_F(CloseQueryTest, DontAskAgainIsStoredAndHonouredAtTheNextExit) {
  Set(2, true, false);
  {
    // The block ends this script before the second close, which has to do without any answer.
    TModalScript script{[](QDialog& d) { AnswerExitConfirmation(d, "ButtonYes", true); }};
    EXPECT_EQ(Close(), TCloseVerdict::Exit);
  }
  EXPECT_FALSE(ConfirmExit());
  TModalScript none;
  EXPECT_EQ(Close(), TCloseVerdict::Exit);
}

TEST_F(CloseQueryTest, AnsweringYesWithoutTheBoxAsksAgainNextTime) {
  Set(2, true, false);
  TModalScript script{[](QDialog& d) { AnswerExitConfirmation(d, "ButtonYes", false); },
                      [](QDialog& d) { AnswerExitConfirmation(d, "ButtonYes", false); }};
  EXPECT_EQ(Close(), TCloseVerdict::Exit);
  EXPECT_TRUE(ConfirmExit());
  EXPECT_EQ(Close(), TCloseVerdict::Exit);
}

TEST_F(CloseQueryTest, AnsweringNoStaysOpenStoresTheBoxAndStillRunsTheBackup) {
  Set(2, true, true);
  TModalScript script{[](QDialog& d) { AnswerExitConfirmation(d, "ButtonNo", true); }};
  EXPECT_EQ(Close(), TCloseVerdict::StayOpen);
  EXPECT_FALSE(ConfirmExit());
  // The backup runs once even though the program stays open.
  EXPECT_EQ(m_backups, 1);
}

TEST_F(CloseQueryTest, RememberedExitFromTheCloseQuestionSkipsItNextTime) {
  Set(0, true, false);
  {
    // Button2 with the box ticked stores action 2, but ConfirmExit is still true, so the
    // confirmation follows in the same close and again in the next.
    TModalScript script{[](QDialog& d) { ChooseInCloseQuestion(d, "Button2", true); },
                        [](QDialog& d) { AnswerExitConfirmation(d, "ButtonYes", false); }};
    EXPECT_EQ(Close(), TCloseVerdict::Exit);
  }
  EXPECT_EQ(CloseAction(), 2);
  TModalScript script{[](QDialog& d) { AnswerExitConfirmation(d, "ButtonYes", false); }};
  EXPECT_EQ(Close(), TCloseVerdict::Exit);
}

TEST_F(CloseQueryTest, MinimizeFromTheCloseQuestionHides) {
  TModalScript script{[](QDialog& d) { ChooseInCloseQuestion(d, "Button1", false); }};
  EXPECT_EQ(Close(), TCloseVerdict::HideToTray);
  // The box was not ticked, so the choice holds for this close only and the setting stays at 0.
  EXPECT_EQ(CloseAction(), 0);
}

TEST_F(CloseQueryTest, CancelInTheCloseQuestionStaysOpenAndRunsNothingMore) {
  Set(0, true, true);
  // The "always" box is ticked before Cancel to show that a cancelled question stores nothing.
  TModalScript script{[](QDialog& d) { ChooseInCloseQuestion(d, "Button3", true); }};
  EXPECT_EQ(Close(), TCloseVerdict::StayOpen);
  EXPECT_EQ(CloseAction(), 0);
  EXPECT_TRUE(ConfirmExit());
  EXPECT_EQ(m_backups, 0);
}

TEST_F(CloseQueryTest, ForcedExitSkipsTheRememberedHideAndIsUsedOnce) {
  Set(1, true, false);
  m_flags.ForceExit = true;
  TModalScript script{[](QDialog& d) { AnswerExitConfirmation(d, "ButtonNo", false); }};
  EXPECT_EQ(Close(), TCloseVerdict::StayOpen);
  // Used up although the answer was No, so the next close follows the remembered 1 and hides.
  EXPECT_FALSE(m_flags.ForceExit);
  TModalScript none;
  EXPECT_EQ(Close(), TCloseVerdict::HideToTray);
}

TEST_F(CloseQueryTest, SkippedConfirmationExitsWithoutAsking) {
  Set(2, true, false);
  m_flags.SkipExitConfirmation = true;
  TModalScript none;
  EXPECT_EQ(Close(), TCloseVerdict::Exit);
  // The flag skips the question for this close without changing the stored setting.
  EXPECT_TRUE(ConfirmExit());
}

}  // namespace
}  // namespace zelvane
