// The backup and change-password dialogs on a real display, with
// screenshots at the shortest and longest texts (and, in the second Xvfb
// run, at 200 %): nothing cut off, every text drawn; the countdown as shown.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "data/settings/program_settings.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/controls/stress_languages.h"
#include "ui/dialogs/backup_dialog.h"
#include "ui/dialogs/change_password.h"

namespace zelvane {
namespace {

using OnScreenBackupDialogs = test::TOnScreenTest;

// Asking for activation does not make it immediate, so this waits until the window is active; the
// focus checks and typed keys that follow depend on that. A timeout is recorded as a failure but
// does not stop the test.
void Activate(QWidget& window) {
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST_F(OnScreenBackupDialogs, BackupDialogCountsDownAtEveryTextLength) {
  Settings().Values().SetValue(QStringLiteral("BackupDontCountdown"), false);
  // The empty name is the pass without a stress language. Its texts are known, so only there are
  // exact captions compared.
  for (const QString& languageName : {QString(), test::kShortLanguage, test::kLongLanguage}) {
    // Declared before the form, so it is destroyed after it: the language stays in place for as
    // long as the form exists.
    std::unique_ptr<test::TStressLanguage> language;
    if (!languageName.isEmpty())
      language = std::make_unique<test::TStressLanguage>(languageName, std::initializer_list<const TLocalizedTexts*>{
                                                                           &TfrmBackup::Texts()});
    const QString suffix = languageName.isEmpty() ? QString() : QStringLiteral("_") + languageName.toLower();
    TfrmBackup form;
    form.Automatic = true;
    form.LoadSettings();
    form.show();
    Activate(form);
    // The form's own timer is stopped before one tick is made by hand. Otherwise another tick
    // could change the number between the caption check and the screenshot.
    form.Timer1().stop();
    form.Timer1Timer();
    if (languageName.isEmpty()) EXPECT_EQ(form.Button1().text(), QStringLiteral("&Ok (9)"));
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, QStringLiteral("backup_countdown") + suffix);
    test::ExpectNothingClipped(form);
    test::ExpectTextsDrawn(shot, form, {"Label1", "SpTBXCheckBox1", "SpTBXCheckBox2", "Label4", "Button1", "Button2"});
    // A touch stops the countdown.
    QTest::mouseClick(&form.SpTBXCheckBox2(), Qt::LeftButton, {}, QPoint(6, form.SpTBXCheckBox2().height() / 2));
    EXPECT_FALSE(form.CountingDown());
    // The caption goes from "&Ok (9)" to "&Ok": stopping removes the number as well as halting the
    // count.
    if (languageName.isEmpty()) {
      test::SaveScreenshot(test::GrabFromScreen(form), QStringLiteral("backup_stopped"));
      EXPECT_EQ(form.Button1().text(), QStringLiteral("&Ok"));
    }
    form.close();
  }
}

TEST_F(OnScreenBackupDialogs, ChangePasswordDialogAtEveryTextLength) {
  for (const QString& languageName : {QString(), test::kShortLanguage, test::kLongLanguage}) {
    std::unique_ptr<test::TStressLanguage> language;
    if (!languageName.isEmpty())
      language = std::make_unique<test::TStressLanguage>(languageName, std::initializer_list<const TLocalizedTexts*>{
                                                                           &TfrmChangePassword::Texts()});
    // Gives each pass its own screenshot name, so that a later language does not overwrite an
    // earlier picture.
    const QString suffix = languageName.isEmpty() ? QString() : QStringLiteral("_") + languageName.toLower();
    TfrmChangePassword form;
    form.show();
    Activate(form);
    // Typed before the screenshot so that Edit1, which is among the names checked below, has
    // something to draw.
    QTest::keyClicks(&form.Edit1(), QStringLiteral("old"));
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, QStringLiteral("change_password") + suffix);
    test::ExpectNothingClipped(form);
    test::ExpectTextsDrawn(shot, form, {"Label1", "Label2", "Label3", "Edit1", "Button1", "Button2"});
    // text() returns what was typed whatever the field displays, so this holds even if the
    // characters are masked.
    EXPECT_EQ(form.Edit1().text(), QStringLiteral("old"));
    form.close();
  }
}

}  // namespace
}  // namespace zelvane
