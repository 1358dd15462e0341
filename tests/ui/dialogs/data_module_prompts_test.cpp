// The data module's prompts on the screen: the password of a protected data
// file typed into TfrmAskPassword as the program asks it, the message boxes
// and their answers, and the overlay over the main window; their layout at
// the shortest and longest texts (at 200 % too, ui_tests.scale200), and,
// on a display server, what a person sees of them (screenshots).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "data/texts/data_module_texts.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/session_list.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/controls/stress_languages.h"
#include "ui/dialogs/ask_password.h"
#include "ui/dialogs/data_module_prompts.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/overlay_info.h"

namespace zelvane {
namespace {

using test::TModalScript;

// Types into the password form and presses OK, or Cancel.
TModalScript::TAnswer TypePassword(const QString& text, bool ok) {
  // Captured by value, because the answer runs later, when the form is up and this function's
  // parameters are gone.
  return [text, ok](QDialog& dialog) {
    // A cast to a reference throws if some other dialog comes up, so the wrong form cannot be
    // filled in by mistake.
    auto& form = dynamic_cast<TfrmAskPassword&>(dialog);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zelvane"));
    EXPECT_EQ(form.Label1().text(), QStringLiteral("Enter password"));
    EXPECT_EQ(form.Edit1().echoMode(), QLineEdit::Password) << "the password is never shown";
    // Also holds for a second ask: the rejected password must not still stand in the field.
    EXPECT_TRUE(form.Edit1().text().isEmpty());
    form.Edit1().insert(text);
    QTest::mouseClick(ok ? &form.Button1() : &form.Button2(), Qt::LeftButton);
  };
}

// Gives each test its own data module, with the real prompts installed and the global DM pointing
// to it.
class DataModulePromptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDataModulePrompts();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    file = QDir(dir.path()).filePath(QStringLiteral("secret.zlv"));
  }
  // The global pointer is cleared before the module is destroyed, so it never dangles, and the
  // component layer is shut down last, after the module that uses it.
  void TearDown() override {
    DM = nullptr;
    dm.reset();
    RemoveDataModulePrompts();
    vsx::ShutDownComponentLayer();
  }
  // Creates the protected file and closes it again, so that the test's UpgradeDataFile has to open
  // it anew and ask.
  void Protect(const QString& password) {
    dm->CreateDataFile(file, password);
    dm->DB->Close();
    dm->DB->SetPassword("");
  }

  // Removed with the fixture, which is after TearDown has destroyed the module that works on a
  // file in it.
  QTemporaryDir dir;
  QString file;
  std::unique_ptr<TDM> dm;
};

TEST_F(DataModulePromptsTest, AProtectedFileAsksThroughTheFormUntilTheRightPasswordAndOpens) {
  // The euro sign is not part of Latin-1, so a conversion through that character set on the way
  // from the form to the engine would lose it and the right password would fail.
  Protect(QString::fromUtf8("K\u00e4se\u20ac1"));
  TModalScript script{TypePassword(QStringLiteral("wrong"), true), TypePassword(QString::fromUtf8("K\u00e4se\u20ac1"), true)};
  dm->UpgradeDataFile();
  EXPECT_TRUE(dm->DB->Connected());
  // Two answers: the wrong password led to a second ask, and the right one ended the asking.
  EXPECT_EQ(script.Answered(), 2);
}

TEST_F(DataModulePromptsTest, CancelInTheFormFailsTheOpen) {
  Protect(QStringLiteral("secret"));
  TModalScript script{TypePassword(QStringLiteral("typed"), false)};
  EXPECT_ANY_THROW(dm->UpgradeDataFile());
  EXPECT_FALSE(dm->DB->Connected());
}

TEST_F(DataModulePromptsTest, TheModulesBoxesShowTheirTextAndAnswerWithTheButtonPressed) {
  // Makes an answer that checks the box's text and then presses the button of the given object
  // name.
  auto press = [](const char* button, const QString& text) {
    return [button, text](QDialog& form) {
      EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("MessageLabel"))->text(), text);
      QTest::mouseClick(form.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    };
  };
  // The answers are taken in the order of the three calls below. The expected text has a line feed
  // where the caller passes a carriage return: "Locked\rDo" is shown as "Locked\nDo".
  TModalScript script{press("ButtonRetry", QStringLiteral("Locked\nDo you want to retry?")),
                      press("ButtonNo", QStringLiteral("Again?")),
                      [](QDialog& form) { QTest::keyClick(&form, Qt::Key_Escape); }};
  EXPECT_EQ(DMMessageBox(QStringLiteral("Locked\rDo you want to retry?"), TDMBoxType::Error, TDMBoxButtons::AbortRetry),
            TDMAnswer::Retry);
  EXPECT_EQ(DMMessageBox(QStringLiteral("Again?"), TDMBoxType::Warning, TDMBoxButtons::YesNo), TDMAnswer::No);
  // The box offers Abort and Retry; Escape presses neither, yet must count as Abort.
  EXPECT_EQ(DMMessageBox(QStringLiteral("Closed"), TDMBoxType::Warning, TDMBoxButtons::AbortRetry), TDMAnswer::Abort)
      << "closing the box gives up";
}

class OverlayTest : public ::testing::Test {
 protected:
  // Takes the overlay away even when an ASSERT has left the test early, and does so while
  // mainWindow, a member, still exists.
  void TearDown() override { HideOverlayInfoForm(); }
  QMainWindow mainWindow;
};

TEST_F(OverlayTest, TheOverlayDisablesTheMainWindowUntilItGoes) {
  mainWindow.resize(640, 400);
  mainWindow.show();
  // Only the text is passed; the overlay finds the main window to cover and disable by itself.
  ShowOverlayInfoForm(QStringLiteral("Locking database...\rReason: Compact"));
  TfrmOverlayInfo* overlay = OverlayInfoForm();
  ASSERT_NE(overlay, nullptr);
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_FALSE(mainWindow.isEnabled());
  EXPECT_EQ(overlay->TntLabel1().text(), QStringLiteral("Locking database...\nReason: Compact"));
  EXPECT_EQ(overlay->size(), TfrmOverlayInfo::kDesignedSize);
  // Centres are whole pixels, so halving odd and even sizes can put each axis one off: 1 across
  // plus 1 down gives the 2 allowed here.
  EXPECT_LE((overlay->geometry().center() - mainWindow.geometry().center()).manhattanLength(), 2);
  EXPECT_TRUE(overlay->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(overlay->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Rounded: the corner pixel lies outside the window's shape.
  EXPECT_FALSE(overlay->mask().contains(QPoint(0, 0)));
  // An empty mask would pass the corner check too, so a point well inside must belong to the
  // shape.
  EXPECT_TRUE(overlay->mask().contains(QPoint(150, 25)));
  // A second text changes the one overlay.
  ShowOverlayInfoForm(QStringLiteral("Database temporary locked...\rReason: Compact"));
  EXPECT_EQ(OverlayInfoForm(), overlay);
  HideOverlayInfoForm();
  EXPECT_EQ(OverlayInfoForm(), nullptr);
  EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(OverlayTest, AProgramHiddenInTheNotificationAreaShowsNoOverlay) {
  // The main window was never shown here. The overlay object is still made and the window still
  // disabled, but nothing appears on the screen.
  ShowOverlayInfoForm(QStringLiteral("Database temporary locked...\rReason: Backup"));
  ASSERT_NE(OverlayInfoForm(), nullptr);
  EXPECT_FALSE(OverlayInfoForm()->isVisible());
  EXPECT_FALSE(mainWindow.isEnabled());
  HideOverlayInfoForm();
  // Hiding must enable the window again even though the overlay itself was never visible.
  EXPECT_TRUE(mainWindow.isEnabled());
}

// The longest reason the row holds (40 characters) in the longest language.
QString LongestOverlayText() {
  // The texts are looked up at the call, so the language has to be switched before. W is among the
  // widest letters, which makes 40 of them a worst case for the row.
  return siLang_DM().Text(114) + QLatin1Char('\r') + siLang_DM().Text(49) + QString(40, QLatin1Char('W'));
}

struct TLanguageCase {
  // Held by address: the on-screen overlay test recognises the longest case by comparing this
  // pointer.
  const QString* Language;
  const char* Name;
};

class PromptsLayoutTest : public ::testing::TestWithParam<TLanguageCase> {
 protected:
  void TearDown() override { HideOverlayInfoForm(); }
};

TEST_P(PromptsLayoutTest, ThePasswordFormAndTheOverlayShowTheirTextsWhole) {
  // Switched before the form is built, so the form is laid out with these texts. Both tables are
  // named because the overlay's text comes from siLang_DM() and not from the form.
  test::TStressLanguage language(*GetParam().Language, {&TfrmAskPassword::Texts(), &siLang_DM()});
  TfrmAskPassword form;
  form.show();
  test::ExpectNothingClipped(form);
  // A button may grow with its text, but the shortest language must not shrink it below this
  // width.
  EXPECT_GE(form.Button1().width(), 75);
  ShowOverlayInfoForm(LongestOverlayText());
  TfrmOverlayInfo& overlay = *OverlayInfoForm();
  test::ExpectNothingClipped(overlay);
  // At least the designed size, not exactly that size as with the ordinary text above: the longest
  // text may make the overlay grow.
  EXPECT_GE(overlay.width(), TfrmOverlayInfo::kDesignedSize.width());
  EXPECT_GE(overlay.height(), TfrmOverlayInfo::kDesignedSize.height());
}

INSTANTIATE_TEST_SUITE_P(Languages, PromptsLayoutTest,
                         ::testing::Values(TLanguageCase{&test::kShortLanguage, "Shortest"},
                                           TLanguageCase{&test::kLongLanguage, "Longest"}),
                         [](const auto& info) { return std::string(info.param.Name); });

using OnScreen = test::TOnScreenTest;

// TOnScreenTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class OnScreenPrompts : public test::TOnScreenTest, public ::testing::WithParamInterface<TLanguageCase> {
 protected:
  void TearDown() override { HideOverlayInfoForm(); }
};

TEST_P(OnScreenPrompts, ThePasswordFormIsSeenWholeMaskingWhatIsTyped) {
  test::TStressLanguage language(*GetParam().Language, {&TfrmAskPassword::Texts()});
  const std::string name = std::string("ask_password_") + GetParam().Name;
  // The picture and the checks are taken inside the answer, because the form is only up while
  // AskForPasswordForm runs.
  TModalScript script{[&](QDialog& dialog) {
    auto& form = dynamic_cast<TfrmAskPassword&>(dialog);
    QTest::keyClicks(&form.Edit1(), QStringLiteral("secret"));
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, QString::fromStdString(name));
    test::ExpectNothingClipped(form);
    test::ExpectTextsDrawn(shot, form, {"Label1", "Button1", "Button2", "Edit1"});
    // displayText() is what the field paints, while text() would give the typed letters: the six
    // of "secret" must show as six stars.
    EXPECT_EQ(form.Edit1().displayText(), QStringLiteral("******"));
    QTest::keyClick(&form, Qt::Key_Return);
  }};
  QString typed;
  EXPECT_TRUE(AskForPasswordForm(typed));
  EXPECT_EQ(typed, QStringLiteral("secret"));
}

TEST_P(OnScreenPrompts, TheOverlayIsSeenOverTheMainWindowWithItsTextWhole) {
  test::TStressLanguage language(*GetParam().Language, {&siLang_DM()});
  QMainWindow mainWindow;
  mainWindow.resize(640, 400);
  mainWindow.show();
  // The picture is taken from the screen, so the window must really be there first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
  const bool longest = GetParam().Language == &test::kLongLanguage;
  ShowOverlayInfoForm(longest ? LongestOverlayText() : siLang_DM().Text(46));
  TfrmOverlayInfo& overlay = *OverlayInfoForm();
  const QImage shot = test::GrabFromScreen(overlay);
  test::SaveScreenshot(shot, QStringLiteral("overlay_info_") + QLatin1String(GetParam().Name));
  test::ExpectNothingClipped(overlay);
  // White text on the blue: pixels brighter than the background.
  const double ratio = shot.devicePixelRatio();
  const QRect label = test::AreaInShot(shot, overlay, overlay.TntLabel1());
  // qGray() gives 255 for white but only 39 for pure blue, so the limit of 200 separates text from
  // background. More than 8 such pixels are asked for, so that a few stray ones do not count as
  // text.
  int light = 0;
  for (int y = label.top(); y <= label.bottom(); ++y)
    for (int x = label.left(); x <= label.right(); ++x)
      if (qGray(shot.pixel(x, y)) > 200) ++light;
  EXPECT_GT(light, 8) << "no text seen on the overlay";
  // The shot is in device pixels: 10 across becomes 20 at a ratio of 2, while the height is
  // already in that unit. Half way down, the point is clear of the rounded corners.
  const QPoint inside(static_cast<int>(10 * ratio), shot.height() / 2);
  EXPECT_EQ(shot.pixel(inside), QColor::fromRgb(TfrmOverlayInfo::kBackground).rgb());
  // mainWindow is a local here and is gone before TearDown runs, so the overlay has to be hidden
  // in the test itself.
  HideOverlayInfoForm();
  EXPECT_TRUE(mainWindow.isEnabled());
}

INSTANTIATE_TEST_SUITE_P(OnScreenLanguages, OnScreenPrompts,
                         ::testing::Values(TLanguageCase{&test::kShortLanguage, "Shortest"},
                                           TLanguageCase{&test::kLongLanguage, "Longest"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace zelvane
