// The main window's print commands as a person uses them: Ctrl+P and the
// File menu open the print dialog over the lists of a data file the program
// made, its Print writes the report to a PDF file (read back with pdftotext)
// and closes the dialog, and Print Preview opens the dialog with the preview
// already over it. On a real display, the File menu, the dialog and the
// preview over the window as screenshots.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "data/shared/folders.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/dialogs/print/print_file_fixture.h"
#include "ui/dialogs/print/print_dialog.h"
#include "ui/dialogs/print/print_preview_form.h"
#include "ui/main/main_window.h"

namespace zelvane {
namespace {

// Steps run in the modal dialogs the code under test opens, each in the
// dialog of its name once that dialog is the active modal one; a dialog of
// another name just waits (the print dialog, while its preview is being
// written over it). A step runs again on the same dialog only after another
// was on top of it. What is still open 15 s after the start is rejected and
// fails the test, so that a fault never hangs the run.
class TModalSteps {
 public:
  using TStep = std::pair<QString, std::function<void(QDialog&)>>;

  explicit TModalSteps(std::initializer_list<TStep> steps) : m_steps(steps), m_deadline(15000) {
    m_poll.setInterval(5);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
    m_poll.start();
  }
  ~TModalSteps() {
    m_poll.stop();
    EXPECT_TRUE(m_steps.empty()) << "no dialog " << m_steps.front().first.toStdString() << " for the next step";
  }

 private:
  void Poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog != m_handled) m_handled = nullptr;
    if (dialog == nullptr || !dialog->isVisible() || dialog == m_handled) return;
    if (m_deadline.hasExpired()) {
      ADD_FAILURE() << "dialog " << dialog->objectName().toStdString() << " still open";
      dialog->reject();
      return;
    }
    if (m_steps.empty() || dialog->objectName() != m_steps.front().first) return;
    m_handled = dialog;
    std::function<void(QDialog&)> step = std::move(m_steps.front().second);
    m_steps.pop_front();
    QPointer<QDialog> target(dialog);
    // From a timer of its own, so that polling goes on in a loop the step opens.
    QTimer::singleShot(0, dialog, [target, step = std::move(step)] {
      if (target != nullptr) step(*target);
    });
  }

  std::deque<TStep> m_steps;
  QDeadlineTimer m_deadline;
  QTimer m_poll;
  QPointer<QDialog> m_handled;
};

QAction& ActionOf(QWidget& window, const char* name) {
  auto* action = window.findChild<QAction*>(QLatin1String(name));
  if (action == nullptr) throw std::runtime_error(std::string("no action ") + name);
  return *action;
}

// The main window over the fixture's data file, in a folder of its own for
// its settings; reports go to one PDF file.
class MainWindowPrint : public test::PrintFileTest {
 protected:
  void SetUp() override {
    PrintFileTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    dm->DB->Close();
    ASSERT_TRUE(m_folder.isValid());
    SetExeFolderOverride(m_folder.path());
    window = std::make_unique<TfrmZLVMain>(FileName());
    ASSERT_EQ(window->DataFileName(), FileName());
  }
  void TearDown() override {
    window.reset();
    ForgetPrinterChoice();
    SetExeFolderOverride({});
    PrintFileTest::TearDown();
  }

  // The File menu opened on the menu bar and `name` clicked in it, as a
  // person does; returns when the command has run.
  void ClickInFileMenu(const char* name) {
    QMenuBar* bar = window->menuBar();
    auto* menu = bar->findChild<QMenu*>(QStringLiteral("FileMenu"));
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(&ActionOf(*window, name)).center());
  }

  void ShowWindow() {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  std::unique_ptr<TfrmZLVMain> window;

 private:
  QTemporaryDir m_folder;
};

TEST_F(MainWindowPrint, TheFileMenuHoldsPrintAndPrintPreview) {
  auto* menu = window->menuBar()->findChild<QMenu*>(QStringLiteral("FileMenu"));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), QStringLiteral("&File"));
  QAction& print = ActionOf(*window, "APrint");
  QAction& preview = ActionOf(*window, "APrintPreview");
  EXPECT_EQ(print.text(), QStringLiteral("&Print..."));
  EXPECT_EQ(print.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  EXPECT_EQ(preview.text(), QStringLiteral("Print Pre&view..."));
  EXPECT_EQ(menu->actions().indexOf(&print) + 1, menu->actions().indexOf(&preview));
}

TEST_F(MainWindowPrint, CtrlPPrintsTheWindowsTasksToPdfAndClosesTheDialog) {
  const QString pdf = PdfPath("main_window_ctrl_p");
  RememberPrinterChoice({}, pdf);
  ShowWindow();
  bool printed = false;
  {
    TModalSteps steps{{QStringLiteral("frmPrint"), [&](QDialog& form) {
                         EXPECT_EQ(test::Child<QTabWidget>(form, "PageControl1").currentIndex(), TfrmPrint::kTodoTab);
                         QTest::mouseClick(&test::Child<QPushButton>(form, "Button1"), Qt::LeftButton);
                         printed = QFile::exists(pdf);
                       }}};
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
  }
  EXPECT_TRUE(printed);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog stays open after printing";
  const QString text = PdfText(pdf);
  const QString bags = LineWith(text, QStringLiteral("Pack bags"));
  const QString adapter = LineWith(text, QStringLiteral("Buy adapter"));
  ASSERT_FALSE(bags.isEmpty()) << text.toStdString();
  ASSERT_FALSE(adapter.isEmpty()) << text.toStdString();
  EXPECT_GT(Indent(adapter, QStringLiteral("Buy adapter")), Indent(bags, QStringLiteral("Pack bags")));
  EXPECT_LT(text.indexOf(QStringLiteral("Plan holiday")), text.indexOf(QStringLiteral("Write report")));
}

TEST_F(MainWindowPrint, PrintPreviewShowsTheReportOverTheDialogAndPrintsFromIt) {
  const QString pdf = PdfPath("main_window_print_preview");
  RememberPrinterChoice({}, pdf);
  ShowWindow();
  int previewPages = 0;
  bool dialogUnderPreview = false;
  {
    TModalSteps steps{
        // Closing the first preview returns to the dialog, still open.
        {QStringLiteral("frmPrintPreview"),
         [&](QDialog& form) {
           previewPages = static_cast<TfrmPrintPreview&>(form).Preview().PageCount();
           for (QWidget* widget : QApplication::topLevelWidgets()) {
             if (widget->objectName() == QStringLiteral("frmPrint") && widget->isVisible()) dialogUnderPreview = true;
           }
           QTest::keyClick(&form, Qt::Key_Escape);
         }},
        {QStringLiteral("frmPrint"), [](QDialog& form) { test::Child<QPushButton>(form, "Button3").click(); }},
        {QStringLiteral("frmPrintPreview"), [](QDialog& form) { ActionOf(form, "APrint").trigger(); }},
    };
    ClickInFileMenu("APrintPreview");
  }
  EXPECT_GT(previewPages, 0);
  EXPECT_TRUE(dialogUnderPreview) << "the preview opened without the print dialog";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "printing from the preview leaves the dialog open";
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Plan holiday"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Write report"))) << text.toStdString();
}

}  // namespace
}  // namespace zelvane
