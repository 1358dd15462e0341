// What the print dialog takes from the main window's panes, reached as a
// person does: the zoomed or focused pane picks the starting tab, the month
// calendar's selection is the schedule report's range, the selected contact
// cards are the contacts "&Selected" prints, and the quick note the notes
// pane shows is the one "&Selected" prints. Reports go to PDF files read back
// with pdftotext. On a real display, the zoom button and ctrl-clicked cards
// with screenshots of the dialog over the window.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "data/task_tree/task_columns.h"
#include "tests/ui/controls/calendar_points.h"
#include "tests/ui/controls/modal_steps.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/main/filter_world.h"
#include "tests/ui/main/main_window_print_world.h"
#include "ui/controls/ner_calendar.h"
#include "ui/controls/planner_view.h"
#include "ui/main/contacts_pane.h"
#include "ui/main/filters/filter_frame.h"
#include "ui/main/filters/filter_rule_row.h"
#include "ui/main/filters/main_filters.h"
#include "ui/main/notes_pane.h"
#include "ui/main/schedule_pane.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {
namespace {

// All four panes show: the contact cards take the bottom-right quarter.
class MainWindowPrintSources : public test::MainWindowPrintTest {
 protected:
  // The text is in the form of an INI file; the doubled backslash in the source makes the section
  // name [\Unsorted]. Tests here click the contact cards, so that pane has to be showing.
  QByteArray ExtraSettings() const override {
    return "[\\Unsorted]\nBottomRightContent=4\nBottomRightHeight=220\n";
  }

  // Ctrl+P typed into the window; `inDialog` runs in the print dialog, which
  // is cancelled afterwards unless the step closed it.
  void PressCtrlP(const std::function<void(QDialog&)>& inDialog) {
    // The steps are set up before the key is pressed, because the dialog runs its modal loop
    // inside keyClick. Code after the key press sees the dialog already closed.
    test::TModalSteps steps{{QStringLiteral("frmPrint"), [&](QDialog& form) {
                               inDialog(form);
                               // A step that prints closes the dialog by itself. One that only
                               // looks leaves it open, and without this click keyClick would never
                               // return.
                               if (form.isVisible()) test::Child<QPushButton>(form, "Button2").click();
                             }}};
    // The key goes where real typing would go, to the focused widget, so the shortcut is also
    // tested against the pane that has the focus. The window takes it when nothing is focused.
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window.get();
    QTest::keyClick(target, Qt::Key_P, Qt::ControlModifier);
    // Back in the window, as after a dialog a person closed.
    if (!window->isActiveWindow()) {
      // Later steps ask for the focused widget, and an application without an active window has
      // none.
      window->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
  }

  // The tab the dialog starts on when Ctrl+P is typed now.
  int StartingTab() {
    // Stays -1 when the dialog never opens, so the caller's comparison fails instead of passing on
    // a default tab 0.
    int tab = -1;
    PressCtrlP([&](QDialog& form) { tab = test::Child<QTabWidget>(form, "PageControl1").currentIndex(); });
    return tab;
  }

  // Clicks the middle of the tab as a person would. The ASSERT ends only this helper, so the step
  // that called it still runs to its end and the dialog gets closed.
  static void ChooseTab(QDialog& form, int tab) {
    QTabBar& bar = *test::Child<QTabWidget>(form, "PageControl1").tabBar();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.tabRect(tab).center());
    ASSERT_EQ(bar.currentIndex(), tab);
  }

  // On its circle: a radio button takes clicks on its circle and caption only.
  static void ClickRadio(QRadioButton& button) {
    // The height serves for both coordinates: a button 20 high is clicked at (10, 10), close to
    // its left edge. The middle of a wide button could lie beyond the caption and do nothing.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(button.height() / 2, button.height() / 2));
    ASSERT_TRUE(button.isChecked()) << button.objectName().toStdString();
  }

  // Runs inside the dialog's step, so the result goes out through `printed` and the test asserts
  // it once the dialog is gone. Both the written file and the closed form are needed for true.
  static void PrintTo(QDialog& form, const QString& pdf, bool& printed) {
    QTest::mouseClick(&test::Child<QPushButton>(form, "Button1"), Qt::LeftButton);
    printed = QFile::exists(pdf) && !form.isVisible();
  }

  // The card showing `name`, ctrl-clicked (or clicked, for the first).
  void ClickCard(const QString& name, Qt::KeyboardModifiers modifiers) {
    QListView& cards = window->ContactsPane().DBAdvCardList1();
    // Compares the whole display text and takes the first match. The row is scrolled into view
    // before its rectangle is read, since a row out of sight lies outside the viewport and the
    // click would miss it.
    for (int row = 0; row < cards.model()->rowCount(); ++row) {
      const QModelIndex index = cards.model()->index(row, 0);
      if (index.data().toString() != name) continue;
      cards.scrollTo(index);
      // An item view receives its mouse events on the viewport, and visualRect is given in the
      // viewport's coordinates as well.
      QTest::mouseClick(cards.viewport(), Qt::LeftButton, modifiers, cards.visualRect(index).center());
      return;
    }
    ADD_FAILURE() << "no card " << name.toStdString();
  }
};

TEST_F(MainWindowPrintSources, TheZoomedOrFocusedPaneChoosesTheStartingTab) {
  ShowWindow();
  QWidget& tree = window->TaskTree().View();
  QWidget& planner = *window->SchedulePane().Planner;
  QListView& cards = window->ContactsPane().DBAdvCardList1();
  QWidget& memo = test::Child<QTextEdit>(window->NotesPane(), "Memo1");
  // A click into the pane's main control, where a person would click.
  auto clickInto = [](QWidget& widget) {
    // Scroll areas such as the tree and the cards take clicks on their viewport; other widgets
    // take them directly.
    auto* area = qobject_cast<QAbstractScrollArea*>(&widget);
    QWidget* target = area != nullptr ? area->viewport() : &widget;
    // Halfway across and at most 20 pixels down: a widget 400 high is clicked at 20, one 30 high
    // at 15.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 2, std::min(target->height() / 2, 20)));
  };
  struct Case {
    const char* name;
    QWidget* focusFirst;  // clicked into before, null for none
    int zoomKey;          // Alt + this digit zooms (0: none)
    int tab;
  };
  // Each tab is expected twice, once by focus and once by zoom. The zoom digits number the panes:
  // 1 to-do, 2 schedule, 3 contacts, 4 notes.
  const Case cases[] = {
      {"to-do focused", &tree, 0, TfrmPrint::kTodoTab},
      {"schedule focused", &planner, 0, TfrmPrint::kScheduleTab},
      {"contacts focused", &cards, 0, TfrmPrint::kContactsTab},
      {"notes focused", &memo, 0, TfrmPrint::kNotesTab},
      // Zoomed with the focus left in another pane: the zoomed pane wins.
      {"schedule zoomed", &tree, 2, TfrmPrint::kScheduleTab},
      {"contacts zoomed", &planner, 3, TfrmPrint::kContactsTab},
      {"notes zoomed", &cards, 4, TfrmPrint::kNotesTab},
      {"to-do zoomed", &memo, 1, TfrmPrint::kTodoTab},
  };
  for (const Case& c : cases) {
    // Adds the case's name to the failures of this round, as all eight rounds run the same lines.
    SCOPED_TRACE(c.name);
    clickInto(*c.focusFirst);
    // The focus may land on the clicked widget or on a child of it. Anything else ends the test,
    // since the starting tab would then say nothing about this pane.
    ASSERT_TRUE(c.focusFirst->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == c.focusFirst)
        << "the click did not focus the pane: "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none") << " "
        << c.focusFirst->isVisible() << " " << c.focusFirst->width() << "x" << c.focusFirst->height();
    if (c.zoomKey != 0) {
      // The digit keys have consecutive codes, so Key_0 + 2 is Key_2 and the key pressed is Alt+2.
      QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(Qt::Key_0 + c.zoomKey), Qt::AltModifier);
      ASSERT_EQ(window->ZoomPane, c.zoomKey);
    }
    EXPECT_EQ(StartingTab(), c.tab);
    // Undoes the zoom for the next round. A zoom left on would decide the tab in the cases that
    // are about focus alone.
    if (c.zoomKey != 0) QTest::keyClick(window.get(), Qt::Key_0, Qt::AltModifier);
    ASSERT_EQ(window->ZoomPane, 0);
  }
}

TEST_F(MainWindowPrintSources, TheCalendarsSelectionIsTheScheduleReportsRange) {
  const QString pdf = PdfPath("main_window_schedule_range");
  // The target file is remembered before the dialog opens; the steps below answer no question
  // about where to print.
  RememberPrinterChoice({}, pdf);
  ShowWindow();
  TSchedulePane& schedule = window->SchedulePane();
  // Three days from the day clicked in the calendar.
  test::Child<QAction>(*window, "ACustomDays").trigger();
  // The custom view's length is set before the day is clicked, so that the click selects three
  // days and not one.
  schedule.SpinEdit1->setValue(3);
  // Brings March 2024 into the calendar, because the 4th can only be clicked while its month is
  // showing.
  schedule.GoToDate(QDate(2024, 3, 1));
  TNerCalendar& calendar = *schedule.NerCalendar1;
  const QPoint fourth = test::CalendarPoint(calendar, QDate(2024, 3, 4));
  // A null point means that the helper found no place for the day, and a click there would land in
  // the calendar's corner.
  ASSERT_FALSE(fourth.isNull());
  QTest::mouseClick(&calendar, Qt::LeftButton, {}, fourth);
  // Both ends count: three days from 4 March are the 4th, 5th and 6th.
  ASSERT_EQ(calendar.EndDate(), QDate(2024, 3, 6));

  bool printed = false;
  PressCtrlP([&](QDialog& form) {
    // No pane was clicked with the schedule in mind, so the tab is chosen by hand; the starting
    // tab has a test of its own.
    ChooseTab(form, TfrmPrint::kScheduleTab);
    // The dates are compared in the dialog before printing. A wrong range here points to the
    // hand-over from the window, a wrong report below to the printing.
    EXPECT_EQ(test::Child<QDateEdit>(form, "ScheduleDTP1").date(), QDate(2024, 3, 4));
    EXPECT_EQ(test::Child<QDateEdit>(form, "ScheduleDTP2").date(), QDate(2024, 3, 6));
    PrintTo(form, pdf, printed);
  });
  ASSERT_TRUE(printed);
  const QString text = PdfText(pdf);
  // The daily item prints once under each of the three days, the others on theirs.
  EXPECT_EQ(text.count(QStringLiteral("Standup")), 3) << text.toStdString();
  // These items need to appear only once or more; their number is not checked.
  for (const char* item : {"Hotel call", "Late show", "Conference", "Packing"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(item))) << item << "\n" << text.toStdString();
}

TEST_F(MainWindowPrintSources, SelectedContactsPrintsExactlyTheSelectedCards) {
  const QString pdf = PdfPath("main_window_selected_contacts");
  RememberPrinterChoice({}, pdf);
  ShowWindow();
  // The plain click selects Ann Lee alone, and the ctrl-click then adds Cleo Diaz to her. With two
  // plain clicks only the second card would stay selected.
  ClickCard(QStringLiteral("Ann Lee"), {});
  ClickCard(QStringLiteral("Cleo Diaz"), Qt::ControlModifier);
  // Checked in the pane first, so that a missed click does not look like a printing error.
  ASSERT_EQ(window->ContactsPane().SelectedUIDs().size(), 2);

  bool printed = false;
  PressCtrlP([&](QDialog& form) {
    // Nobody chooses the tab: the clicks on the cards left the focus in the contacts pane.
    EXPECT_EQ(test::Child<QTabWidget>(form, "PageControl1").currentIndex(), TfrmPrint::kContactsTab);
    ClickRadio(test::Child<QRadioButton>(form, "SpTBXRadioButton3"));
    PrintTo(form, pdf, printed);
  });
  ASSERT_TRUE(printed);
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Ann Lee"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Cleo Diaz"))) << text.toStdString();
  // A line from an address shows that the report prints details of the contacts and not just
  // names.
  EXPECT_TRUE(text.contains(QStringLiteral("1 Main Street"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Bob Ray"))) << text.toStdString();
}

TEST_F(MainWindowPrintSources, SelectedNotesPrintsTheNoteTheNotesPaneShows) {
  const QString pdf = PdfPath("main_window_selected_note");
  RememberPrinterChoice({}, pdf);
  ShowWindow();
  auto& combo = test::Child<QComboBox>(window->NotesPane(), "CB");
  // The combo box may show more than the words searched for, so part of an entry is enough. No
  // match gives -1, which the next line catches.
  const int row = combo.findText(QStringLiteral("Water plants"), Qt::MatchContains);
  ASSERT_GE(row, 0);
  // Changing the index from code does not move the focus, and the dialog picks its tab by the
  // focused pane. Without this line the notes tab would not be expected below.
  combo.setFocus();
  combo.setCurrentIndex(row);
  ASSERT_NE(window->NotesPane().ShownNote(), nullptr);

  bool printed = false;
  PressCtrlP([&](QDialog& form) {
    EXPECT_EQ(test::Child<QTabWidget>(form, "PageControl1").currentIndex(), TfrmPrint::kNotesTab);
    ClickRadio(test::Child<QRadioButton>(form, "RadioButton2"));
    PrintTo(form, pdf, printed);
  });
  ASSERT_TRUE(printed);
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Water plants"))) << text.toStdString();
  // These are words from the other notes. One of them in the text would mean that more than the
  // shown note was printed.
  for (const char* other : {"Buy milk", "bank", "Pay rent"})
    EXPECT_FALSE(text.contains(QString::fromLatin1(other))) << other << "\n" << text.toStdString();
}

TEST_F(MainWindowPrintSources, SelectedTasksPrintsTheRowsSelectedInTheTree) {
  const QString pdf = PdfPath("main_window_selected_tasks");
  RememberPrinterChoice({}, pdf);
  ShowWindow();
  TTaskTreeView& view = window->TaskTree().View();
  TTaskTreeModel& model = window->TaskTree().Model();
  // A row under a collapsed parent has an empty rectangle and cannot be clicked, and two of the
  // three rows are subtasks.
  view.expandAll();
  // Finds the task by its description in the model, then clicks the middle of its cell in the task
  // column. It does not scroll, so the rows must fit into the view.
  auto clickRow = [&](const char* description, Qt::KeyboardModifiers modifiers) {
    for (const TNodeId node : model.PreOrder(false)) {
      if (model.NodeItem(node)->Description != QLatin1String(description)) continue;
      const QRect rect = view.visualRect(model.IndexOfNode(node, kColTask));
      QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, rect.center());
      return;
    }
    ADD_FAILURE() << "no row " << description;
  };
  // A subtask, its own subtask and a top-level task: three parents, so that
  // the selection holds a range under each.
  clickRow("Pack bags", {});
  clickRow("Buy adapter", Qt::ControlModifier);
  clickRow("Write report", Qt::ControlModifier);

  bool printed = false;
  PressCtrlP([&](QDialog& form) {
    EXPECT_EQ(test::Child<QTabWidget>(form, "PageControl1").currentIndex(), TfrmPrint::kTodoTab);
    ClickRadio(test::Child<QRadioButton>(form, "RadioButton5"));
    PrintTo(form, pdf, printed);
  });
  ASSERT_TRUE(printed);
  const QString text = PdfText(pdf);
  for (const char* shown : {"Pack bags", "Buy adapter", "Write report"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(shown))) << shown << "\n" << text.toStdString();
  // "Plan holiday" stands above the selected subtasks but is not selected itself, so a printed
  // child must not bring its parent along.
  for (const char* hidden : {"Plan holiday", "Book hotel"})
    EXPECT_FALSE(text.contains(QString::fromLatin1(hidden))) << hidden << "\n" << text.toStdString();
}

TEST_F(MainWindowPrintSources, TheFilterPanesRulesChooseFilteredAndDecideWhatPrints) {
  const QString pdf = PdfPath("main_window_filtered_tasks");
  RememberPrinterChoice({}, pdf);
  ShowWindow();
  TfrmFilterFrame& frame = window->Filters().Frame();
  // Calling front() on an empty list is undefined, so the frame must already hold a rule row to
  // fill in.
  ASSERT_FALSE(frame.Rows().empty());
  // The rule reads: task description contains "report". Of the tasks checked below it fits "Write
  // report" alone.
  test::TFilterWorld::FillFilterRow(*frame.Rows().front(), QStringLiteral("Task Description"),
                                    QStringLiteral("contains"), QStringLiteral("report"));

  bool printed = false;
  PressCtrlP([&](QDialog& form) {
    auto& filtered = test::Child<QRadioButton>(form, "SpTBXRadioButton1");
    // The test clicks neither of the two radio buttons. The rule by itself must enable and check
    // them, one for the tasks and one for the schedule.
    EXPECT_TRUE(filtered.isEnabled());
    EXPECT_TRUE(filtered.isChecked());
    auto& scheduleFiltered = test::Child<QRadioButton>(form, "SpTBXRadioButton4");
    EXPECT_TRUE(scheduleFiltered.isEnabled());
    EXPECT_TRUE(scheduleFiltered.isChecked());
    // Only the filter pane was used so far, so the to-do tab is chosen explicitly before printing.
    ChooseTab(form, TfrmPrint::kTodoTab);
    PrintTo(form, pdf, printed);
  });
  ASSERT_TRUE(printed);
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Write report"))) << text.toStdString();
  for (const char* hidden : {"Plan holiday", "Book hotel", "Pack bags"})
    EXPECT_FALSE(text.contains(QString::fromLatin1(hidden))) << hidden << "\n" << text.toStdString();
}

class OnScreenMainWindowPrintSources : public MainWindowPrintSources {
 protected:
  void SetUp() override {
    // The skip returns before the base class sets anything up, and the test body is not run. gtest
    // still calls TearDown after a skip, so that has to cope with a fixture that was never set up.
    if (!test::OnRealDisplay()) GTEST_SKIP() << "needs a display: run by CTest as ui_tests.xvfb1 and ui_tests.xvfb2";
    MainWindowPrintSources::SetUp();
  }
};

TEST_F(OnScreenMainWindowPrintSources, TheZoomedScheduleStartsOnItsTabWithTheCalendarsWeek) {
  ShowWindow();
  QTest::mouseClick(&window->TaskTree().View(), Qt::LeftButton);
  // The button's number matches the pane number that ZoomPane then holds, the same 2 that Alt+2
  // gives.
  QTest::mouseClick(&test::Child<QToolButton>(*window, "ZoomBtn2"), Qt::LeftButton);
  ASSERT_EQ(window->ZoomPane, 2);
  // The week view, then a click on the 20th of next month in the calendar.
  TSchedulePane& schedule = window->SchedulePane();
  // The week button is recognised by the action it carries. It stays null when no button has that
  // action, which the assertion below turns into a failure.
  QToolButton* week = nullptr;
  for (QToolButton* button : schedule.findChildren<QToolButton*>())
    if (button->defaultAction() == schedule.AWeek) week = button;
  ASSERT_NE(week, nullptr);
  QTest::mouseClick(week, Qt::LeftButton);
  TNerCalendar& calendar = *schedule.NerCalendar1;
  // Only the year and month of this date are used. addMonths shortens a day that does not exist,
  // so 31 January gives the end of February and the click goes to 20 February.
  const QDate day = QDate::currentDate().addMonths(1);
  const QPoint onDay = test::CalendarPoint(calendar, QDate(day.year(), day.month(), 20));
  ASSERT_FALSE(onDay.isNull());
  QTest::mouseClick(&calendar, Qt::LeftButton, {}, onDay);
  // Six days from first to last are seven with both ends counted, for example the 17th to the
  // 23rd.
  ASSERT_EQ(calendar.Date().daysTo(calendar.EndDate()), 6);
  // Asks only that the week holds the 20th, because the weekday it starts on may differ.
  ASSERT_TRUE(calendar.Date() <= QDate(day.year(), day.month(), 20) &&
              QDate(day.year(), day.month(), 20) <= calendar.EndDate());

  // The step only collects these values. They are compared after the dialog has closed, so a
  // failing check cannot leave it open.
  int tab = -1;
  QDate from;
  QDate to;
  QImage shot;
  PressCtrlP([&](QDialog& form) {
    tab = test::Child<QTabWidget>(form, "PageControl1").currentIndex();
    from = test::Child<QDateEdit>(form, "ScheduleDTP1").date();
    to = test::Child<QDateEdit>(form, "ScheduleDTP2").date();
    // Grabbed while the dialog is still open, so the picture shows it over the window.
    shot = test::GrabFromScreen(*window);
  });
  EXPECT_EQ(tab, TfrmPrint::kScheduleTab);
  EXPECT_EQ(from, calendar.Date());
  EXPECT_EQ(to, calendar.EndDate());
  ASSERT_FALSE(shot.isNull());
  test::SaveScreenshot(shot, "main_window_print_zoomed_schedule");
}

TEST_F(OnScreenMainWindowPrintSources, TwoCtrlClickedCardsArePrinted) {
  const QString pdf = PdfPath("main_window_on_screen_contacts");
  RememberPrinterChoice({}, pdf);
  ShowWindow();
  // Another pair than in the test above: here the first contact, Ann Lee, is the one left out.
  ClickCard(QStringLiteral("Bob Ray"), {});
  ClickCard(QStringLiteral("Cleo Diaz"), Qt::ControlModifier);
  bool printed = false;
  QImage shot;
  PressCtrlP([&](QDialog& form) {
    ClickRadio(test::Child<QRadioButton>(form, "SpTBXRadioButton3"));
    // Taken after the radio button is set and before printing, because printing closes the dialog.
    shot = test::GrabFromScreen(*window);
    PrintTo(form, pdf, printed);
  });
  ASSERT_FALSE(shot.isNull());
  // Saved before `printed` is asserted, so the picture is there to look at even when printing
  // failed.
  test::SaveScreenshot(shot, "main_window_print_selected_contacts");
  ASSERT_TRUE(printed);
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Bob Ray"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Cleo Diaz"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Ann Lee"))) << text.toStdString();
}

}  // namespace
}  // namespace zelvane
