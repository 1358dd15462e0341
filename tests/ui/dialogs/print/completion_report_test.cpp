// The to-do completion report: its cells, its order and its headings on
// every page.
#include "ui/dialogs/print/completion_report.h"

#include <gtest/gtest.h>

#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/dialogs/print/print_test_support.h"

namespace zelvane {
namespace {

using itemtest::Day;

// Checks the completion report at three depths: the cell texts worked out for one task, the order
// in which the tasks are collected, and what the finished report draws. The first test walks a
// table of these cases and needs no canvas. The others write the report to a fake target, whose
// recorded texts, fonts and positions are then searched. Dates are day numbers, with 0 standing
// for no date.
struct TCellCase {
  const char* name;
  double created;
  double due;
  int completed;
  double dateCompleted;
  const char* days;
  bool bold;
  const char* completedText;
};

TEST(CompletionReport, CellsTellDaysTakenOrOverdue) {
  test::TScopedFormats formats;
  const double today = Day(2024, 3, 10);
  const TCellCase cases[] = {
      {"done in three days", Day(2024, 3, 1), Day(2024, 3, 5), 100, Day(2024, 3, 4), "3", false, "04/03/2024"},
      {"open, due yesterday", Day(2024, 3, 1), Day(2024, 3, 9), 40, 0, "1*", true, ""},
      {"open, due today", Day(2024, 3, 1), Day(2024, 3, 10), 0, 0, "", false, ""},
      {"open, due later", Day(2024, 3, 1), Day(2024, 3, 20), 0, 0, "", false, ""},
      {"open, no due date", Day(2024, 3, 1), 0, 0, 0, "", false, ""},
      {"done without a date", Day(2024, 3, 1), Day(2024, 3, 5), 100, 0, "", false, "???"},
  };
  for (const TCellCase& c : cases) {
    TAppointmentList list;
    TAppointment* task = test::AddTask(list, 1, QStringLiteral("t"));
    // The fractions put a time of day on the creation and on the current moment, and the day
    // counts must not be swayed by them. From 1.4 to 4 March is 2.6 days but shows as "3"; a due
    // date of 9 March seen at 10.5 shows as "1*", and one of 10 March is not yet overdue.
    task->DateCreated = c.created + 0.4;
    task->BeginDate = c.due;
    task->Completed = c.completed;
    task->DateCompleted = c.dateCompleted;
    const TCompletionCells cells = CompletionCells(*task, today + 0.5);
    EXPECT_EQ(cells.Days, QString::fromUtf8(c.days)) << c.name;
    EXPECT_EQ(cells.DaysBold, c.bold) << c.name;
    EXPECT_EQ(cells.Completed, QString::fromUtf8(c.completedText)) << c.name;
    EXPECT_EQ(cells.Created, QStringLiteral("01/03/2024")) << c.name;
    EXPECT_EQ(cells.ByDate, c.due == 0 ? QString() : test::ShortDate(c.due)) << c.name;
    // No categories and no assignees: empty columns.
    EXPECT_TRUE(cells.Project.isEmpty() && cells.Assignee.isEmpty()) << c.name;
  }
}

TEST(CompletionReport, TasksRunByDueDateWithHeadingsOnEveryPage) {
  test::TScopedFormats formats;
  TAppointmentList list;
  for (int i = 0; i < 40; ++i) {
    TAppointment* task = test::AddTask(list, i + 1, QStringLiteral("Task%1").arg(i, 2, 10, QLatin1Char('0')));
    task->BeginDate = Day(2024, 4, 30) - i;  // the last made is due first
  }
  // Dated before every task's due date, this item would come first in the list if it were wrongly
  // collected.
  test::AddScheduled(list, 100, QStringLiteral("not a task"), Day(2024, 3, 1), 30);
  TPrintSources sources;
  sources.Appointments = &list;
  const std::vector<TAppointment*> tasks = CollectCompletionTasks(sources, {});
  ASSERT_EQ(tasks.size(), 40u);
  // Task39 is due 39 days before 30 April, on 22 March, so the due dates run opposite to the order
  // of creation.
  EXPECT_EQ(tasks.front()->Description, QStringLiteral("Task39"));
  EXPECT_EQ(tasks.back()->Description, QStringLiteral("Task00"));

  TTodoCompletionReport report(sources, {});
  test::TFakeTarget target;
  // At 8 points a line is 16 dots high, so 40 rows need at least 640 of these 700 dots before
  // headings and margins. That pushes the report onto a second page, without which the heading
  // check below would prove little.
  target.CanvasValue.Clip = QRect(0, 0, 794, 700);
  test::WriteToFake(report, target);
  ASSERT_GE(target.Pages(), 2);
  for (int page = 1; page <= target.Pages(); ++page) {
    int headings = 0;
    for (const test::TDrawn& d : target.Texts()) {
      if (d.Page == page && d.Text == QStringLiteral("Task description")) ++headings;
    }
    EXPECT_EQ(headings, 1) << "page " << page;
  }
  // Each value sits in its heading's column.
  const test::TDrawn* heading = target.Find(QStringLiteral("By date"));
  // 30 April is the due date of Task00, the last row, while the heading found is the first one
  // drawn. The match therefore also shows that the columns stay put from page to page.
  const test::TDrawn* value = target.Find(test::ShortDate(Day(2024, 4, 30)));
  ASSERT_TRUE(heading != nullptr && value != nullptr);
  EXPECT_EQ(heading->X, value->X);
  // Every row has its circle; all text is 8 points.
  int circles = 0;
  for (const test::TDrawn& d : target.CanvasValue.Drawn) {
    if (d.Kind == test::TDrawn::TKind::Ellipse) ++circles;
    if (d.Kind == test::TDrawn::TKind::Text && d.Text.trimmed() != QStringLiteral("Task completion report")) {
      EXPECT_EQ(d.Font.Size, 8) << d.Text.toStdString();
    }
  }
  EXPECT_EQ(circles, 40);
}

TEST(CompletionReport, CompletedTasksAreStruckOutUnlessOnlyThoseArePrinted) {
  TAppointmentList list;
  TAppointment* done = test::AddTask(list, 1, QStringLiteral("Done"));
  done->Completed = 100;
  TPrintSources sources;
  sources.Appointments = &list;
  // The finished task passes both choices, so its row is drawn each time and only the strike-out
  // may differ.
  for (TCompletionChoice choice : {TCompletionChoice::All, TCompletionChoice::CompletedOnly}) {
    TTodoChoices choices;
    choices.Completion = choice;
    TTodoCompletionReport report(sources, choices);
    test::TFakeTarget target;
    test::WriteToFake(report, target);
    // The pointer leads into the target's own list of drawn items, so it is good only while the
    // target lives and nothing more is drawn.
    const test::TDrawn* row = target.Find(QStringLiteral("Done"));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->Font.Bold);
    EXPECT_EQ(row->Font.StrikeOut, choice == TCompletionChoice::All);
  }
}

}  // namespace
}  // namespace zelvane
