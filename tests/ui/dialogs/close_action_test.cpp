/*
 * Drives the modal close question through AskCloseAction and checks both what the call returns or
 * throws and what it leaves in the "CloseAction" setting. A TModalScript is set up before the
 * call, because the call does not come back until the dialog is answered, so the clicks and keys
 * have to come from the script's lambda. The fixture writes 0 to the setting before and after its
 * tests, so the parameterized cases start from a known value. The layout test at the end shows the
 * form directly and needs no script.
 */
#include "ui/dialogs/close_action.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "data/settings/program_settings.h"
#include "platform/exception.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/qt_test_app.h"

namespace zelvane {
namespace {

using test::TModalScript;

int StoredCloseAction() {
  // The fallback -1 differs from every value the tests expect, so a missing key cannot pass for a
  // stored 0.
  return Settings().Values().GetInt(QStringLiteral("CloseAction"), -1);
}

class CloseActionTest : public ::testing::Test {
 protected:
  void SetUp() override { Settings().Values().SetValue(QStringLiteral("CloseAction"), 0); }
  void TearDown() override { Settings().Values().SetValue(QStringLiteral("CloseAction"), 0); }
};

// One way of answering the question, and what it must give.
struct TCloseCase {
  const char* Name;
  bool TickAlways;
  // Runs inside the open dialog, after the optional tick of the check box.
  std::function<void(TfrmCloseAction&)> Answer;
  int Result;  // -1: silent abort
  int Stored;  // "CloseAction" afterwards
};

class CloseActionAnswers : public CloseActionTest, public ::testing::WithParamInterface<TCloseCase> {};

TEST_P(CloseActionAnswers, ReturnAndStoreAsChosen) {
  const TCloseCase& c = GetParam();
  TModalScript script{[&](QDialog& dialog) {
    // The cast is unchecked, so the script must meet no other dialog than this form.
    auto& form = static_cast<TfrmCloseAction&>(dialog);
    if (c.TickAlways) QTest::mouseClick(&form.AlwaysCheckBox(), Qt::LeftButton);
    c.Answer(form);
  }};
  // A cancel has no return value to compare, only the exception; the setting is read after either
  // branch.
  if (c.Result < 0) {
    EXPECT_THROW(AskCloseAction(), platform::EAbort);
  } else {
    EXPECT_EQ(AskCloseAction(), c.Result);
  }
  EXPECT_EQ(StoredCloseAction(), c.Stored);
}

void Click(QPushButton& button) {
  QTest::mouseClick(&button, Qt::LeftButton);
}

// The tick decides what is stored, not what is returned: Button1 gives 1 both times, but leaves 1
// with the tick and 0 without it. Closing the form by close() returns 0, whereas Escape throws.
INSTANTIATE_TEST_SUITE_P(
    All, CloseActionAnswers,
    ::testing::Values(
        TCloseCase{"ExitRemembered", true, [](auto& f) { Click(f.Button2()); }, 2, 2},
        TCloseCase{"MinimizeRemembered", true, [](auto& f) { Click(f.Button1()); }, 1, 1},
        TCloseCase{"MinimizeOnce", false, [](auto& f) { Click(f.Button1()); }, 1, 0},
        TCloseCase{"EnterIsMinimize", false, [](auto& f) { QTest::keyClick(&f, Qt::Key_Return); }, 1, 0},
        TCloseCase{"CancelStoresNothing", true, [](auto& f) { Click(f.Button3()); }, -1, 0},
        TCloseCase{"EscapeIsCancel", true, [](auto& f) { QTest::keyClick(&f, Qt::Key_Escape); }, -1, 0},
        TCloseCase{"EscapeOnAButtonIsCancel", true,
                   [](auto& f) { QTest::keyClick(&f.Button2(), Qt::Key_Escape); }, -1, 0},
        TCloseCase{"ClosedWithoutButton", false, [](auto& f) { f.close(); }, 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CloseActionTest, CancelKeepsAnEarlierRememberedChoice) {
  // Starts from 1, because a cancel that wrote 0 would go unnoticed in the cases above, which
  // start from 0.
  Settings().Values().SetValue(QStringLiteral("CloseAction"), 1);
  TModalScript script{[](QDialog& dialog) {
    auto& form = static_cast<TfrmCloseAction&>(dialog);
    QTest::mouseClick(&form.AlwaysCheckBox(), Qt::LeftButton);
    Click(form.Button3());
  }};
  EXPECT_THROW(AskCloseAction(), platform::EAbort);
  EXPECT_EQ(StoredCloseAction(), 1);
}

TEST(CloseActionLayout, HasItsEnglishTextsNoCloseBoxAndHoldsAtItsDesignedSize) {
  TfrmCloseAction form;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Close Zelvane");
  EXPECT_EQ(form.Label1().text(), "What do you want to do?");
  EXPECT_EQ(form.Button1().text(), "&Minimize");
  EXPECT_EQ(form.Button2().text(), "E&xit");
  EXPECT_EQ(form.Button3().text(), "&Cancel");
  EXPECT_EQ(form.AlwaysCheckBox().text(), "Always do the same");
  EXPECT_TRUE(form.Button1().isDefault());
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowSystemMenuHint));
  EXPECT_GE(form.width(), TfrmCloseAction::kDesignedClientSize.width());
  EXPECT_GE(form.height(), TfrmCloseAction::kDesignedClientSize.height());
  EXPECT_EQ(form.Choice(), TfrmCloseAction::NoChoice);
  test::ExpectNothingClipped(form);
}

}  // namespace
}  // namespace zelvane
