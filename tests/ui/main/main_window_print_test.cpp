// The main window's print commands as a person uses them: Ctrl+P and the
// File menu open the print dialog over the lists of a data file the program
// made, its Print writes the report to a PDF file (read back with pdftotext)
// and closes the dialog, and Print Preview opens the dialog with the preview
// already over it. On a real display, the File menu, the dialog and the
// preview over the window as screenshots.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "data/shared/folders.h"
#include "tests/ui/controls/modal_steps.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/dialogs/print/print_file_fixture.h"
#include "tests/ui/main/main_window_print_world.h"
#include "ui/dialogs/print/print_dialog.h"
#include "ui/dialogs/print/print_preview_form.h"
#include "data/items/appointment.h"
#include "data/task_tree/task_columns.h"
#include "tests/ui/main/quiet_settings.h"
#include "ui/main/main_window.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {
namespace {

// Adds nothing to the shared fixture but a suite name of its own; the on-screen tests below derive
// from it.
class MainWindowPrint : public test::MainWindowPrintTest {};

TEST_F(MainWindowPrint, TheFileMenuHoldsPrintAndPrintPreview) {
  // The window is built by the fixture but not shown here. Menus and actions can be read without
  // that, so the test does not call ShowWindow.
  auto* menu = window->menuBar()->findChild<QMenu*>(QStringLiteral("FileMenu"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), QStringLiteral("&File"));
  QAction& print = test::Child<QAction>(*window, "APrint");
  QAction& preview = test::Child<QAction>(*window, "APrintPreview");
  EXPECT_EQ(print.text(), QStringLiteral("&Print"));
  EXPECT_EQ(print.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  EXPECT_EQ(preview.text(), QStringLiteral("Print Pre&view"));
  // The two entries must be neighbours: with Print at index 5, Print Preview has to be at 6, with
  // no separator between them.
  EXPECT_EQ(menu->actions().indexOf(&print) + 1, menu->actions().indexOf(&preview));
}

TEST_F(MainWindowPrint, CtrlPPrintsTheWindowsTasksToPdfAndClosesTheDialog) {
  const QString pdf = PdfPath("main_window_ctrl_p");
  RememberPrinterChoice({}, pdf);
  ShowWindow();
  bool printed = false;
  {
    // The step is in place before the shortcut is typed, because keyClick returns only after the
    // dialog has closed.
    test::TModalSteps steps{{QStringLiteral("frmPrint"), [&](QDialog& form) {
                         EXPECT_EQ(test::Child<QTabWidget>(form, "PageControl1").currentIndex(), TfrmPrint::kTodoTab);
                         QTest::mouseClick(&test::Child<QPushButton>(form, "Button1"), Qt::LeftButton);
                         // The file is looked for as soon as the click returns, so the report must
                         // be complete by then and not written later.
                         printed = QFile::exists(pdf);
                       }}};
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
  }
  EXPECT_TRUE(printed);
  // No step cancels the dialog, so it can only have been closed by its own Print button.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog stays open after printing";
  const QString text = PdfText(pdf);
  const QString bags = LineWith(text, QStringLiteral("Pack bags"));
  const QString adapter = LineWith(text, QStringLiteral("Buy adapter"));
  // Both lines must be found first, since the indents below are measured in them.
  ASSERT_FALSE(bags.isEmpty()) << text.toStdString();
  ASSERT_FALSE(adapter.isEmpty()) << text.toStdString();
  // "Buy adapter" is a subtask of "Pack bags", so its text must start further to the right on the
  // page.
  EXPECT_GT(Indent(adapter, QStringLiteral("Buy adapter")), Indent(bags, QStringLiteral("Pack bags")));
  // The two top-level tasks come in the file's order here; the test of the sorted tree expects
  // them the other way round.
  EXPECT_LT(text.indexOf(QStringLiteral("Plan holiday")), text.indexOf(QStringLiteral("Write report")));
}

TEST_F(MainWindowPrint, PrintPreviewShowsTheReportOverTheDialogAndPrintsFromIt) {
  const QString pdf = PdfPath("main_window_print_preview");
  RememberPrinterChoice({}, pdf);
  ShowWindow();
  int previewPages = 0;
  bool dialogUnderPreview = false;
  {
    // The steps are taken in the order in which the windows appear: the first preview is closed
    // with Escape, the dialog's Button3 opens a second one, and that one prints.
    test::TModalSteps steps{
        // Closing the first preview returns to the dialog, still open.
        {QStringLiteral("frmPrintPreview"),
         [&](QDialog& form) {
           // The cast is unchecked and relies on the object name: only a TfrmPrintPreview may be
           // called "frmPrintPreview".
           previewPages = static_cast<TfrmPrintPreview&>(form).Preview().PageCount();
           // The preview is the active modal window at this point, so the dialog beneath it has to
           // be looked for among all top-level widgets. It can be seen there only while this step
           // runs.
           for (QWidget* widget : QApplication::topLevelWidgets()) {
             if (widget->objectName() == QStringLiteral("frmPrint") && widget->isVisible()) dialogUnderPreview = true;
           }
           QTest::keyClick(&form, Qt::Key_Escape);
         }},
        {QStringLiteral("frmPrint"), [](QDialog& form) { test::Child<QPushButton>(form, "Button3").click(); }},
        {QStringLiteral("frmPrintPreview"), [](QDialog& form) { test::Child<QAction>(form, "APrint").trigger(); }},
    };
    ClickInFileMenu("APrintPreview");
  }
  EXPECT_GT(previewPages, 0);
  EXPECT_TRUE(dialogUnderPreview) << "the preview opened without the print dialog";
  // The last step acts on the preview alone, so printing there must close both the preview and the
  // dialog under it.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "printing from the preview leaves the dialog open";
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Plan holiday"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Write report"))) << text.toStdString();
}

TEST_F(MainWindowPrint, TheTreeAsShownPrintsTheRowsColumnsAndOrderOfTheScreen) {
  const QString pdf = PdfPath("main_window_tree_as_shown");
  RememberPrinterChoice({}, pdf);
  ShowWindow();
  TTaskTreePane& pane = window->TaskTree();
  TTaskTreeView& view = pane.View();
  TTaskTreeModel& model = pane.Model();
  // Looks the task up afresh on every call, because sorting moves rows and would leave a stored
  // index pointing at another task. An unknown description gives an invalid index, whose row is
  // -1.
  auto indexOf = [&](const char* description) {
    for (const TNodeId node : model.PreOrder(false)) {
      if (model.NodeItem(node)->Description == QLatin1String(description)) return model.IndexOfNode(node);
    }
    return QModelIndex();
  };
  // As the user leaves it: Plan holiday open, Pack bags closed, the tasks
  // sorted by name from Z to A (a click on the header turns the order), the
  // category column hidden and the assignees shown.
  view.collapseAll();
  // Opens one level only: "Pack bags" stays closed, so its subtask "Buy adapter" is not on the
  // screen and must not be printed.
  view.expand(indexOf("Plan holiday"));
  QHeaderView& header = *view.header();
  // One click may sort from A to Z and the next turns the order, so up to two are made. The loop
  // stops as soon as "Write report", the last by name, is at row 0.
  for (int click = 0; click < 2 && indexOf("Write report").row() != 0; ++click) {
    // The middle of the task column's header: a section starting at 40 and 200 wide is clicked at
    // x = 140. The position is relative to the viewport, so it also holds when the header is
    // scrolled.
    const QPoint centre(header.sectionViewportPosition(kColTask) + header.sectionSize(kColTask) / 2,
                        header.height() / 2);
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, centre);
  }
  view.setColumnHidden(kColCategories, true);
  view.setColumnHidden(kColAssignees, false);
  // A column can be unhidden and still have no width, and then it would not really be shown.
  ASSERT_GT(header.sectionSize(kColAssignees), 0);
  // Without this the order check on the printed text would say nothing about the sorting.
  ASSERT_LT(indexOf("Write report").row(), indexOf("Plan holiday").row()) << "the header clicks did not sort";

  bool printed = false;
  {
    test::TModalSteps steps{{QStringLiteral("frmPrint"), [&](QDialog& form) {
                               auto& type = test::Child<QComboBox>(form, "SpTBXComboBox1");
                               type.setFocus();
                               // Three presses of Down lead from entry 0 to entry 3, as with a
                               // person's keyboard. The check after them fails if the list did not
                               // start at 0.
                               for (int step = 0; step < 3; ++step) QTest::keyClick(&type, Qt::Key_Down);
                               EXPECT_EQ(type.currentIndex(), 3);
                               QTest::mouseClick(&test::Child<QPushButton>(form, "Button1"), Qt::LeftButton);
                               printed = QFile::exists(pdf);
                             }}};
    ClickInFileMenu("APrint");
  }
  ASSERT_TRUE(printed);
  const QString text = PdfText(pdf);
  // The screen's order and rows: the collapsed subtask is not printed.
  EXPECT_LT(text.indexOf(QStringLiteral("Write report")), text.indexOf(QStringLiteral("Plan holiday")))
      << text.toStdString();
  // The subtasks follow the same order from Z to A, so "Pack bags" comes before "Book hotel".
  EXPECT_LT(text.indexOf(QStringLiteral("Pack bags")), text.indexOf(QStringLiteral("Book hotel")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Buy adapter"))) << text.toStdString();
  // The columns: the hidden one is left out, the shown one printed; the
  // subtask stands further right than its parent.
  const QString categories = model.headerData(kColCategories, Qt::Horizontal).toString();
  // The captions are read from the model, so the text is searched for the same words the header
  // shows.
  const QString assignees = model.headerData(kColAssignees, Qt::Horizontal).toString();
  EXPECT_FALSE(text.contains(categories)) << text.toStdString();
  // The caption alone is not enough: a value from the hidden column must be missing too.
  EXPECT_FALSE(text.contains(QStringLiteral("Work"))) << text.toStdString();
  EXPECT_TRUE(text.contains(assignees)) << text.toStdString();
  // The search starts at "Write report", so an earlier "BR" does not count, and the hit must come
  // before "Plan holiday". With the tasks at 50 and 90, a hit at 70 belongs to "Write report".
  const qsizetype assignee = text.indexOf(QStringLiteral("BR"), text.indexOf(QStringLiteral("Write report")));
  EXPECT_TRUE(assignee > 0 && assignee < text.indexOf(QStringLiteral("Plan holiday"))) << text.toStdString();
  const QString parent = LineWith(text, QStringLiteral("Plan holiday"));
  const QString child = LineWith(text, QStringLiteral("Pack bags"));
  EXPECT_GT(Indent(child, QStringLiteral("Pack bags")), Indent(parent, QStringLiteral("Plan holiday")));
}

class OnScreenMainWindowPrint : public MainWindowPrint {
 protected:
  void SetUp() override {
    // Returns before the base class's SetUp, so no window is made when there is no screen to show
    // it on.
    if (!test::OnRealDisplay()) GTEST_SKIP() << "needs a display: run by CTest as ui_tests.xvfb1 and ui_tests.xvfb2";
    MainWindowPrint::SetUp();
  }
};

TEST_F(OnScreenMainWindowPrint, TheFileMenuTheDialogAndThePreviewOverTheWindow) {
  RememberPrinterChoice({}, PdfPath("main_window_on_screen"));
  ShowWindow();
  QMenuBar* bar = window->menuBar();
  auto* menu = bar->findChild<QMenu*>(QStringLiteral("FileMenu"));
  ASSERT_NE(menu, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
  // A grab from the screen copies what is displayed, so the menu must be on the screen before the
  // picture is taken.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  const QImage menuShot = test::GrabFromScreen(*menu);
  test::SaveScreenshot(menuShot, "main_window_file_menu");
  for (const char* name : {"APrint", "APrintPreview"}) {
    const QRect area = menu->actionGeometry(&test::Child<QAction>(*window, name));
    // The menu gives its geometry in logical pixels, the picture is in device pixels. At a ratio
    // of 2, an entry at (4, 30) of size 200 x 24 is found at (8, 60) with 400 x 48.
    const qreal ratio = menuShot.devicePixelRatio();
    EXPECT_GT(test::InkPixels(menuShot, QRect(area.topLeft() * ratio, area.size() * ratio)), 8)
        << name << " shows no caption in the menu";
  }
  // An open menu takes the keyboard for itself, so Ctrl+P below must wait until it has really
  // gone.
  QTest::keyClick(menu, Qt::Key_Escape);
  ASSERT_TRUE(test::WaitUntil([&] { return !menu->isVisible(); }));

  // Declared outside the block because the pictures are taken while the windows are open and
  // checked after all of them have closed.
  QImage dialogShot;
  QImage previewShot;
  {
    // The dialog has two steps: the first opens the preview from it, the second cancels it once
    // the preview is closed. Nothing is printed here.
    test::TModalSteps steps{
        {QStringLiteral("frmPrint"),
         [&](QDialog& form) {
           // Grabs the main window's area to show the dialog lying over it; the preview below is
           // grabbed by itself.
           dialogShot = test::GrabFromScreen(*window);
           QTest::mouseClick(&test::Child<QPushButton>(form, "Button3"), Qt::LeftButton);
         }},
        {QStringLiteral("frmPrintPreview"),
         [&](QDialog& form) {
           previewShot = test::GrabFromScreen(form);
           QTest::keyClick(&form, Qt::Key_Escape);
         }},
        {QStringLiteral("frmPrint"),
         [](QDialog& form) { QTest::mouseClick(&test::Child<QPushButton>(form, "Button2"), Qt::LeftButton); }},
    };
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
  }
  ASSERT_FALSE(dialogShot.isNull());
  ASSERT_FALSE(previewShot.isNull());
  test::SaveScreenshot(dialogShot, "main_window_print_dialog");
  test::SaveScreenshot(previewShot, "main_window_print_preview");
  // An empty preview would also give a valid picture, so the number of inked pixels decides
  // whether a page was drawn.
  EXPECT_GT(test::InkPixels(previewShot, previewShot.rect()), 1000) << "the preview shows no page";
}

}  // namespace
}  // namespace zelvane
