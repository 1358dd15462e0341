// The change-password rule as a table, and the dialog answered as a person
// types into it.
#include "ui/dialogs/change_password.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"

namespace zelvane {
namespace {

using test::TModalScript;
using TResult = TChangePasswordVerdict::TResult;

// One row of the rule table: what the person typed and the count of wrong attempts so far, then
// the expected flags, result and new count. The texts are UTF-8, so rows can hold characters
// outside ASCII.
struct TRuleCase {
  const char* oldPassword;
  const char* newPassword;
  const char* confirmation;
  int attemptsBefore;
  bool wrongOld, mismatch, unencodable;
  TResult result;
  int attemptsAfter;
};

// The stored password is "Secret" in every row, and case matters: "secret" counts as wrong. Only a
// wrong old password raises the count; a mismatch alone leaves it at 0, and a right entry after
// two failures leaves it at 2. Cancel needs both a count of 3 and equal new fields.
TEST(ChangePasswordRule, OldRightOrWrongTimesNewEqualOrDifferentTimesAttempt) {
  const TRuleCase cases[] = {
      // old right
      {"Secret", "new", "new", 0, false, false, false, TResult::Ok, 0},
      {"Secret", "new", "other", 0, false, true, false, TResult::Stay, 0},
      {"Secret", "new", "new", 2, false, false, false, TResult::Ok, 2},
      // old wrong: attempts 1, 2, 3 with equal new fields
      {"secret", "new", "new", 0, true, false, false, TResult::Stay, 1},
      {"secret", "new", "new", 1, true, false, false, TResult::Stay, 2},
      {"secret", "new", "new", 2, true, false, false, TResult::Cancel, 3},
      // old wrong with different new fields: never closes
      {"x", "new", "other", 0, true, true, false, TResult::Stay, 1},
      {"x", "new", "other", 1, true, true, false, TResult::Stay, 2},
      {"x", "new", "other", 2, true, true, false, TResult::Stay, 3},
      // empty new password: protection removed
      {"Secret", "", "", 0, false, false, false, TResult::Ok, 0},
      // characters Windows-1252 lacks are refused; ones it has pass
      {"Secret", "пароль", "пароль", 0, false, false, true, TResult::Stay, 0},
      {"Secret", "Café€", "Café€", 0, false, false, false, TResult::Ok, 0},
  };
  for (const TRuleCase& c : cases) {
    // The check changes the count through its argument, so each row works on a copy that is
    // compared with attemptsAfter at the end.
    int attempts = c.attemptsBefore;
    const TChangePasswordVerdict v =
        CheckChangePassword(QStringLiteral("Secret"), QString::fromUtf8(c.oldPassword), QString::fromUtf8(c.newPassword),
                            QString::fromUtf8(c.confirmation), attempts);
    // Names the row in any failure reported below, until this pass of the loop ends. The number is
    // counted from one, so a row with 2 earlier attempts reads "attempt 3".
    SCOPED_TRACE(std::string(c.oldPassword) + " / " + c.newPassword + " / " + c.confirmation + " attempt " +
                 std::to_string(c.attemptsBefore + 1));
    EXPECT_EQ(v.WrongOld, c.wrongOld);
    EXPECT_EQ(v.Mismatch, c.mismatch);
    EXPECT_EQ(v.Unencodable, c.unencodable);
    EXPECT_EQ(v.Result, c.result);
    EXPECT_EQ(attempts, c.attemptsAfter);
  }
  // With no password stored, an empty old field is the right answer, so a first password can be
  // set.
  int attempts = 0;
  EXPECT_EQ(CheckChangePassword(QString(), QString(), QStringLiteral("a"), QStringLiteral("a"), attempts).Result,
            TResult::Ok);
}

// Adds to what the field already holds and does not clear it. Typing a second time therefore gives
// the plain text only where the dialog has emptied the field.
void Type(QLineEdit& edit, const QString& text) {
  edit.setFocus();
  QTest::keyClicks(&edit, text);
}

// Answers the error box that a wrong entry brings up.
void PressOk(QDialog& box) { QTest::keyClick(&box, Qt::Key_Return); }

TEST(ChangePasswordDialog, MismatchEmptiesBothNewFieldsThenOkReturnsTheNewPassword) {
  QString newPassword;
  // Each click that brings up an error box waits in it until the script's
  // next answer presses OK there; then the first answer goes on.
  TModalScript script{[](QDialog& dialog) {
                        auto& form = static_cast<TfrmChangePassword&>(dialog);
                        Type(form.Edit1(), QStringLiteral("Secret"));
                        Type(form.Edit2(), QStringLiteral("abc"));
                        Type(form.Edit3(), QStringLiteral("abd"));
                        // Returns after PressOk has closed the error box, so the next lines see
                        // the form as the person finds it again.
                        QTest::mouseClick(&form.Button1(), Qt::LeftButton);
                        EXPECT_TRUE(form.isVisible());
                        EXPECT_TRUE(form.Edit2().text().isEmpty());
                        EXPECT_TRUE(form.Edit3().text().isEmpty());
                        // The old password was right, so it stays and need not be typed again for
                        // the second try.
                        EXPECT_EQ(form.Edit1().text(), QStringLiteral("Secret"));
                        Type(form.Edit2(), QStringLiteral("abc"));
                        Type(form.Edit3(), QStringLiteral("abc"));
                        // Return in the last field does the work of the OK button. This entry is
                        // accepted, so the script holds just one PressOk, for the earlier
                        // mismatch.
                        QTest::keyClick(&form.Edit3(), Qt::Key_Return);
                      },
                      PressOk};
  EXPECT_TRUE(AskNewPassword(QStringLiteral("Secret"), newPassword));
  EXPECT_EQ(newPassword, QStringLiteral("abc"));
}

TEST(ChangePasswordDialog, ThreeWrongOldPasswordsCancelButNotWhileTheNewFieldsDiffer) {
  // A starting text that shows whether a cancelled dialog writes to the caller's variable.
  QString newPassword = QStringLiteral("unchanged");
  // Five PressOk answers stand against four clicks on OK: the third entry is wrong in two ways,
  // old password and differing new fields, and the others in one.
  TModalScript script{[](QDialog& dialog) {
                        auto& form = static_cast<TfrmChangePassword&>(dialog);
                        for (int attempt = 1; attempt <= 3; ++attempt) {
                          Type(form.Edit1(), QStringLiteral("guess"));
                          Type(form.Edit2(), QStringLiteral("n"));
                          // Attempts 1 and 2 have equal new fields, n and n; attempt 3 has n and
                          // m, which keeps the dialog open although the count has reached 3.
                          Type(form.Edit3(), attempt == 3 ? QStringLiteral("m") : QStringLiteral("n"));
                          QTest::mouseClick(&form.Button1(), Qt::LeftButton);
                          // Emptied after each wrong try; otherwise the next round would build
                          // "guessguess".
                          EXPECT_TRUE(form.Edit1().text().isEmpty());
                        }
                        // The third wrong password came with different new
                        // fields: still open. A fourth with equal ones closes it.
                        EXPECT_TRUE(form.isVisible());
                        Type(form.Edit1(), QStringLiteral("guess"));
                        Type(form.Edit2(), QStringLiteral("n"));
                        Type(form.Edit3(), QStringLiteral("n"));
                        // The count is already past its limit and the new fields now agree, so
                        // this click closes the dialog as cancelled.
                        QTest::mouseClick(&form.Button1(), Qt::LeftButton);
                      },
                      PressOk, PressOk, PressOk, PressOk, PressOk};
  EXPECT_FALSE(AskNewPassword(QStringLiteral("Secret"), newPassword));
  EXPECT_EQ(newPassword, QStringLiteral("unchanged"));
}

TEST(ChangePasswordDialog, APasswordOutsideWindows1252IsRefused) {
  QString newPassword;
  TModalScript script{[](QDialog& dialog) {
                        auto& form = static_cast<TfrmChangePassword&>(dialog);
                        // Typed through an input method: no key codes of their own.
                        form.Edit2().insert(QStringLiteral("密码"));
                        form.Edit3().insert(QStringLiteral("密码"));
                        // The old field is left blank, which matches the empty stored password,
                        // and both new fields are equal. The characters are thus the only ground
                        // for refusal.
                        QTest::mouseClick(&form.Button1(), Qt::LeftButton);
                        EXPECT_TRUE(form.isVisible());
                        EXPECT_TRUE(form.Edit2().text().isEmpty());
                        // A refusal does not close the dialog, so the script cancels it to let
                        // AskNewPassword return.
                        QTest::mouseClick(&form.Button2(), Qt::LeftButton);
                      },
                      PressOk};
  EXPECT_FALSE(AskNewPassword(QString(), newPassword));
}

}  // namespace
}  // namespace zelvane
