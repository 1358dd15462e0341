// The engine's wait form: shown only for work that is not nearly done after
// half a second, Abort reaching the operation, Background Mode and its way
// back, and the form going away when the wait finishes.
#include "ui/dialogs/engine_wait_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "engine/sql/components/engine_wait_form.h"
#include "tests/ui/controls/posted_input.h"
#include "tests/ui/controls/qt_test_app.h"
#include "ui/dialogs/engine_dialogs.h"

namespace zelvane {
namespace {

// Looks through all top-level widgets, hidden ones too, because the form starts hidden and the
// engine's wait object does not hand it out. It returns the first one found, so a form left over
// from an earlier test would mislead it.
TfrmWait* OpenWaitForm() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* form = dynamic_cast<TfrmWait*>(widget)) return form;
  }
  return nullptr;
}

// Past the form's delay, with events running.
void WaitPastTheDelay() {
  QTest::qWait(TfrmWait::kShowDelayMs + 250);
}

class EngineWaitFormTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallEngineDialogs(); }
  void TearDown() override {
    RemoveEngineDialogs();
    // Delivers pending deletions now, so that a closed form is really gone before the next test
    // searches for one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(EngineWaitFormTest, WithoutAnInstalledFormNothingIsShownAndWorkContinues) {
  RemoveEngineDialogs();
  auto wait = vsx::StartEngineWait("Compacting");
  EXPECT_EQ(wait, nullptr);
  // Without a form there is no wait object either; a null pointer is accepted and the answer is
  // still to continue.
  EXPECT_TRUE(vsx::WaitProgress(wait.get(), 10));
}

TEST_F(EngineWaitFormTest, ShowsAfterTheDelayWithItsMessageAndFreesItselfWhenFinished) {
  auto wait = vsx::StartEngineWait("Compacting table TTask");
  TfrmWait* form = OpenWaitForm();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->isVisible()) << "started hidden";
  EXPECT_EQ(form->lMessage().text(), "Compacting table TTask");
  EXPECT_EQ(form->windowTitle(), "Please Wait...");
  EXPECT_EQ(form->btnCancel().text(), "Abort");
  EXPECT_EQ(form->btnBgMode().text(), "Background Mode");
  // Below half way, so the form is still due when the delay has passed.
  EXPECT_TRUE(vsx::WaitProgress(wait.get(), 20));
  WaitPastTheDelay();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->pb().value(), 20);
  EXPECT_EQ(form->windowModality(), Qt::ApplicationModal);
  // Turns null when the form is destroyed, which a plain pointer could not show.
  QPointer<TfrmWait> watched(form);
  wait->FinishWait();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watched.isNull()) << "the form frees itself when closed";
  wait.reset();  // finishing twice is harmless
}

TEST_F(EngineWaitFormTest, WorkPastHalfWayWithinTheDelayNeverShowsTheForm) {
  auto wait = vsx::StartEngineWait("Quick");
  // Past half way before the delay ends: the form exists but stays hidden.
  EXPECT_TRUE(vsx::WaitProgress(wait.get(), 60));
  WaitPastTheDelay();
  ASSERT_NE(OpenWaitForm(), nullptr);
  EXPECT_FALSE(OpenWaitForm()->isVisible());
}

TEST_F(EngineWaitFormTest, AbortMakesTheNextProgressStepStop) {
  auto wait = vsx::StartEngineWait("Repairing");
  wait->ShowNow();
  TfrmWait* form = OpenWaitForm();
  ASSERT_TRUE(form->isVisible());
  int step = 0;
  for (; step < 100; ++step) {
    // Only posted, not handled here. The loop runs no events itself, so the click is dealt with
    // inside WaitProgress: posted at step 5, it makes that same call return false, and the loop
    // stops with step still 5.
    if (step == 5) test::PostClick(form->btnCancel());
    if (!vsx::WaitProgress(wait.get(), step)) break;
  }
  EXPECT_EQ(step, 5) << "the click is seen at the next step";
  EXPECT_TRUE(form->isVisible()) << "Abort only asks the operation to stop";
}

TEST_F(EngineWaitFormTest, BackgroundModeMinimisesTheProgramUntilItIsRestored) {
  QMainWindow main;
  main.show();
  auto wait = vsx::StartEngineWait("Changing settings");
  wait->ShowNow();
  TfrmWait* form = OpenWaitForm();
  QTest::mouseClick(&form->btnBgMode(), Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(main.isMinimized());
  // Work goes on while the program is minimised, and 30 leaves enough to do for the form to come
  // back.
  vsx::WaitProgress(wait.get(), 30);
  main.showNormal();
  QApplication::processEvents();
  EXPECT_FALSE(form->isVisible()) << "back only after the delay";
  WaitPastTheDelay();
  EXPECT_TRUE(form->isVisible());
  wait->FinishWait();
  // Finishing must not send the restored window back to minimised.
  EXPECT_FALSE(main.isMinimized());
}

}  // namespace
}  // namespace zelvane
