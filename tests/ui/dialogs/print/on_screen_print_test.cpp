// The print dialog and the preview window on a real display, as a person
// sees and uses them: each tab and the preview grabbed as screenshots, the
// preview paged with the keyboard and printed from itself, at the shortest
// and longest texts. Run by CTest under Xvfb at 100 % and 200 %; skipped
// under offscreen.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "data/texts/data_module_texts.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/modal_steps.h"
#include "tests/ui/controls/posted_input.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/controls/stress_languages.h"
#include "tests/ui/dialogs/print/print_test_support.h"
#include "ui/controls/help_topic.h"
#include "ui/dialogs/print/print_dialog.h"
#include "ui/dialogs/print/print_preview_form.h"
#include "ui/dialogs/print/print_texts.h"

#ifndef ZELVANE_PDF_DIR
// Drives the real dialogs with mouse and keyboard and judges them by the pixels on the screen as
// well as by widget state. The fixture fills a list of 120 tasks, enough for a report of several
// pages, and hands it to the dialog as its sources. Since a modal dialog blocks the test, the
// clicks and checks are set up first as a script or as steps, which run while the dialog is open.
// Each script has to end by closing its dialog, or the blocked call would not return.
#define ZELVANE_PDF_DIR "screenshots"
#endif

namespace zelvane {
namespace {

using test::Child;
using test::ExpectTextsDrawn;

// Shared setup for the tests below: the formats, the task list, and the sources that point into
// that list.
class OnScreenPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip comes before the list is filled, so without a display neither the setup nor the
    // test body does any work.
    if (!test::OnRealDisplay()) GTEST_SKIP() << "needs a display: run by CTest as ui_tests.xvfb1 and ui_tests.xvfb2";
    for (int i = 0; i < 120; ++i) {
      TAppointment* task = test::AddTask(list, i + 1, QStringLiteral("Task number %1 of the long list").arg(i + 1));
      // Start days run from 1 to 20 March and then begin again: task 20 (i = 19) is on 20 March
      // and task 21 is back on 1 March.
      task->BeginDate = itemtest::Day(2024, 3, 1) + i % 20;
      task->Duration = 30 + i;
      // Marks 18 of the 120 tasks as completed (i = 0, 7, up to 119), so the report has both
      // kinds.
      if (i % 7 == 0) task->Completed = 100;
    }
    sources.Appointments = &list;
    // Built after the loop because the tree is made from the tasks that are in the list at this
    // moment.
    sources.TaskTree = TaskTreeInListOrder(list);
  }
  static void ClickTab(QDialog& form, int tab) {
    QTabBar* bar = Child<QTabWidget>(form, "PageControl1").tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    // Lets the event loop run for a moment so that the new page is laid out and painted before a
    // screenshot is taken.
    QTest::qWait(50);
  }

  test::TScopedFormats formats;
  // Declared before the sources that point to it, so it is destroyed after them.
  TAppointmentList list;
  TPrintSources sources;
};

TEST_F(OnScreenPrint, EachTabIsSeenWholeAndHelpFollowsTheTab) {
  sources.FilterEmpty = true;
  std::vector<int> help;
  // The handler writes to a local vector by reference, so it must be removed before the test
  // returns.
  SetHelpTopicHandler([&](int context) { help.push_back(context); });
  test::TModalScript script{[&](QDialog& form) {
    const char* names[] = {"print_dialog_todo", "print_dialog_schedule", "print_dialog_contacts",
                           "print_dialog_notes"};
    for (int tab = 0; tab < 4; ++tab) {
      ClickTab(form, tab);
      const QImage shot = test::GrabFromScreen(form);
      test::SaveScreenshot(shot, QString::fromLatin1(names[tab]));
      test::ExpectNothingClipped(form);
      ExpectTextsDrawn(shot, form, {"Label3", "Label13", "Label4", "Button1", "Button2", "Button3", "Button4"});
      if (tab == 1) {
        // F1 on the Schedule tab.
        QTest::keyClick(&form, Qt::Key_F1);
        ExpectTextsDrawn(shot, form, {"SpTBXRadioButton5", "Label7", "CheckBox6"});
      }
    }
    // The filter is empty: "Filtered" is there but cannot be chosen.
    ClickTab(form, 0);
    EXPECT_TRUE(Child<QRadioButton>(form, "RadioButton4").isChecked());
    EXPECT_FALSE(Child<QRadioButton>(form, "SpTBXRadioButton1").isEnabled());
    // Type 3 by the keyboard: the explanation covers the options, no preview.
    auto& type = Child<QComboBox>(form, "SpTBXComboBox1");
    type.setFocus();
    // From the first entry, three presses of Down lead to index 3.
    for (int i = 0; i < 3; ++i) QTest::keyClick(&type, Qt::Key_Down);
    const QImage tree = test::GrabFromScreen(form);
    test::SaveScreenshot(tree, "print_dialog_todo_tree");
    ExpectTextsDrawn(tree, form, {"Label10"});
    EXPECT_FALSE(Child<QPushButton>(form, "Button3").isEnabled());
    test::ExpectNothingClipped(form);
    // Closes the dialog, which lets the blocked ShowPrintDialog call below return.
    QTest::keyClick(&form, Qt::Key_Escape);
  }};
  ShowPrintDialog(sources);
  SetHelpTopicHandler({});
  // One entry shows that F1 opened help once, and with the context of the Schedule tab rather than
  // that of another tab.
  EXPECT_EQ(help, std::vector<int>{1450});
}

TEST_F(OnScreenPrint, TheDialogKeepsItsTextsWholeAtTheShortestAndLongestTexts) {
  for (const QString& language : {test::kShortLanguage, test::kLongLanguage}) {
    // Set up before the dialog is opened, so that the dialog is built with the stress texts. It
    // lives for one pass of the loop, and so each language starts afresh.
    test::TStressLanguage stress(language, {&PrintTexts(), &siLang_DM()});
    test::TModalScript script{[&](QDialog& form) {
      for (int tab = 0; tab < 4; ++tab) {
        ClickTab(form, tab);
        test::ExpectNothingClipped(form);
      }
      ClickTab(form, 0);
      const QImage shot = test::GrabFromScreen(form);
      test::SaveScreenshot(shot, QStringLiteral("print_dialog_") + language.toLower());
      ExpectTextsDrawn(shot, form, {"Label3", "RadioButton4", "CheckBox3", "Button1"});
      QTest::keyClick(&form, Qt::Key_Escape);
    }};
    ShowPrintDialog(sources);
  }
}

TEST_F(OnScreenPrint, PreviewPagesWithTheKeyboardAndItsPrintPrintsAndClosesTheDialog) {
  const QString pdf = QDir(QStringLiteral(ZELVANE_PDF_DIR)).filePath(QStringLiteral("report_from_preview.pdf"));
  QDir().mkpath(QStringLiteral(ZELVANE_PDF_DIR));
  // Removes the file of an earlier run; otherwise the check that the file exists could pass
  // without anything being printed.
  QFile::remove(pdf);
  TfrmPrint form(sources);
  form.Printer().setOutputFormat(QPrinter::PdfFormat);
  form.Printer().setOutputFileName(pdf);
  form.ShowPrinterName();
  // The dialog as it stands open (not modal here, so that the script below
  // answers only the preview).
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  int pages = 0;
  test::TModalScript script{
      [&](QDialog& dialog) {
        // The cast to a reference throws if some other dialog, such as a message box, turns up in
        // place of the preview.
        auto& preview = dynamic_cast<TfrmPrintPreview&>(dialog);
        pages = preview.Preview().PageCount();
        // With three pages or more, page 2 is neither the first nor the last, which the checks of
        // the page buttons below rely on.
        ASSERT_GE(pages, 3);
        EXPECT_EQ(preview.Preview().CurrentPage, 1);
        const QImage first = test::GrabFromScreen(preview);
        test::SaveScreenshot(first, "print_preview");
        // The page shows ink: the drawing is rendered when painted.
        EXPECT_GT(test::InkPixels(first, test::AreaInShot(first, preview, preview.PaintBox1())), 200);
        EXPECT_FALSE(preview.APrevPage().isEnabled());
        QTest::keyClick(&preview, Qt::Key_PageUp);
        EXPECT_EQ(preview.Preview().CurrentPage, 1) << "Page Up on the first page does nothing";
        QTest::keyClick(&preview, Qt::Key_PageDown);
        EXPECT_EQ(preview.Preview().CurrentPage, 2);
        EXPECT_TRUE(preview.APrevPage().isEnabled());
        const QImage second = test::GrabFromScreen(preview);
        test::SaveScreenshot(second, "print_preview_page2");
        // The page number alone could change without a repaint, so the pictures are compared too.
        EXPECT_NE(first, second);
        // The last page: Page Down does nothing more.
        for (int i = 2; i < pages; ++i) QTest::keyClick(&preview, Qt::Key_PageDown);
        EXPECT_EQ(preview.Preview().CurrentPage, pages);
        EXPECT_FALSE(preview.ANextPage().isEnabled());
        QTest::keyClick(&preview, Qt::Key_PageDown);
        EXPECT_EQ(preview.Preview().CurrentPage, pages);
        // Full page: the whole sheet fits the window's height.
        preview.AFull().trigger();
        EXPECT_TRUE(preview.AFull().isChecked());
        EXPECT_FALSE(preview.AActual().isChecked());
        const QImage full = test::GrabFromScreen(preview);
        test::SaveScreenshot(full, "print_preview_full");
        EXPECT_LE(preview.PaintBox1().height(), preview.ScrollBox1().viewport()->height());
        test::PostClick(*preview.findChild<QWidget*>(QStringLiteral("APrintButton")));
      },
  };
  // The preview runs inside this click, so when the call returns the script has finished and its
  // results can be checked.
  QTest::mouseClick(&Child<QPushButton>(form, "Button3"), Qt::LeftButton);
  // A count of 1 means that the preview was the one dialog answered; no message box came after it.
  EXPECT_EQ(script.Answered(), 1);
  EXPECT_EQ(form.result(), QDialog::Accepted) << "printing from the preview closes the dialog";
  EXPECT_FALSE(form.isVisible());
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  ASSERT_TRUE(info.waitForFinished(30000));
  // The word boundary after the number keeps 4 pages from matching a report of 40. The pdfinfo
  // tool has to be installed for this check.
  EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                  .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages))))
      << "the printed report has the previewed pages";
}

TEST_F(OnScreenPrint, ClosingThePreviewReturnsToTheDialog) {
  TfrmPrint form(sources);
  // Steps by dialog, as the print dialog gets the next step when the
  // preview returns to it.
  test::TModalSteps steps{
      {QStringLiteral("frmPrint"), [&](QDialog& dialog) { test::PostClick(Child<QPushButton>(dialog, "Button3")); }},
      {QStringLiteral("frmPrintPreview"), [&](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
      {QStringLiteral("frmPrint"),
       [&](QDialog& dialog) {
         // Compares addresses: the third step must meet the dialog that opened the preview, not a
         // new one.
         EXPECT_EQ(&dialog, &form) << "the print dialog is still open";
         QTest::keyClick(&dialog, Qt::Key_Escape);
       }},
  };
  // Rejected shows that closing the preview did not count as printing; it was the final Escape
  // that ended the dialog.
  EXPECT_EQ(form.exec(), QDialog::Rejected);
}

}  // namespace
}  // namespace zelvane
