// The standard to-do report: rows in tree order with their indentation,
// which rows pass, and what each row shows.
#include "ui/dialogs/print/todo_standard_report.h"

#include <gtest/gtest.h>

#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/dialogs/print/print_test_support.h"
#include "ui/dialogs/print/print_sources.h"

namespace zelvane {
namespace {

using itemtest::Day;

// The tree of a small list: Parent > Child > Grandchild, then Second.
class StandardReport : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = test::AddTask(list, 1, QStringLiteral("Parent"));
    child = test::AddTask(list, 2, QStringLiteral("Child"), 1);
    grandchild = test::AddTask(list, 3, QStringLiteral("Grandchild"), 2);
    second = test::AddTask(list, 4, QStringLiteral("Second"));
    test::AddScheduled(list, 5, QStringLiteral("not a task"), Day(2024, 3, 5), 30);
    sources.Appointments = &list;
    sources.TaskTree = TaskTreeInListOrder(list);
  }
  // Written to a fake target; returns it.
  std::unique_ptr<test::TFakeTarget> Write(const TTodoChoices& choices) {
    auto target = std::make_unique<test::TFakeTarget>();
    TTodoStandardReport report(sources, choices);
    test::WriteToFake(report, *target);
    return target;
  }
  static TTodoChoices Plain() {
    TTodoChoices choices;
    choices.Checkboxes = choices.Priorities = choices.Categories = choices.Assignees = choices.Notes = false;
    return choices;
  }

  test::TScopedFormats formats;
  TAppointmentList list;
  TAppointment* parent;
  TAppointment* child;
  TAppointment* grandchild;
  TAppointment* second;
  TPrintSources sources;
};

TEST_F(StandardReport, RowsFollowTheTreeIndentedFiveMillimetresALevel) {
  ASSERT_EQ(sources.TaskTree.size(), 4u);
  const auto target = Write(Plain());
  EXPECT_EQ(target->DocumentName, QStringLiteral("Zelvane - To-do"));
  ASSERT_NE(target->Find(QStringLiteral("To-do")), nullptr);
  const QStringList rows{QStringLiteral("Parent"), QStringLiteral("Child"), QStringLiteral("Grandchild"),
                         QStringLiteral("Second")};
  const int xs[] = {76, 76 + 19, 76 + 38, 76};  // 5 mm is 19 dots at 96 dpi, 10 mm 38
  int lastY = 0;
  for (int i = 0; i < rows.size(); ++i) {
    const test::TDrawn* row = target->Find(rows[i]);
    ASSERT_NE(row, nullptr) << rows[i].toStdString();
    EXPECT_EQ(row->X, xs[i]) << rows[i].toStdString();
    EXPECT_GT(row->Y, lastY) << rows[i].toStdString();
    EXPECT_TRUE(row->Font.Bold);
    lastY = row->Y;
  }
  // With all five boxes off a row is its duration, date and description:
  // here only the description (no date, no duration).
  EXPECT_EQ(test::TextsFrom(*target, 0, 700).filter(QStringLiteral("To-do")).size(), 1);
}

TEST_F(StandardReport, CheckBoxAndPictureComeBeforeTheDescription) {
  second->Completed = 100;
  TTodoChoices choices = Plain();
  choices.Checkboxes = true;
  choices.Priorities = true;
  const auto target = Write(choices);
  const test::TDrawn* row = target->Find(QStringLiteral("Grandchild"));
  ASSERT_NE(row, nullptr);
  // Level 2 (10 mm), the box (2 × the line height of 10 pt), the 16-dot
  // picture (its height fits the line once) and 2 mm.
  EXPECT_EQ(row->X, 76 + 38 + 2 * 20 + 16 + 8);
  int boxes = 0;
  int crosses = 0;
  int pictures = 0;
  for (const test::TDrawn& d : target->CanvasValue.Drawn) {
    if (d.Kind == test::TDrawn::TKind::Line && d.Points.size() == 5) ++boxes;
    if (d.Kind == test::TDrawn::TKind::Line && d.Points.size() == 2 && d.PenWidth == 2 && d.Points[0].x() < 300) {
      ++crosses;
    }
    if (d.Kind == test::TDrawn::TKind::Image) ++pictures;
  }
  EXPECT_EQ(boxes, 4);
  EXPECT_EQ(crosses, 2) << "one cross, two strokes, for the completed task";
  EXPECT_EQ(pictures, 4);
}

TEST_F(StandardReport, DatesDurationsAndStrikeOut) {
  TTodoChoices choices = Plain();
  second->BeginDate = Day(2024, 3, 5);
  second->Duration = 90;
  second->Completed = 100;
  const auto target = Write(choices);
  EXPECT_NE(target->Find(QStringLiteral("05/03/2024")), nullptr);
  EXPECT_EQ(target->Texts().size(), Write(Plain())->Texts().size()) << "same rows either way";
  const test::TDrawn* done = target->Find(QStringLiteral("Second"));
  ASSERT_NE(done, nullptr);
  EXPECT_TRUE(done->Font.StrikeOut);
  choices.Completion = TCompletionChoice::CompletedOnly;
  const auto onlyDone = Write(choices);
  ASSERT_NE(onlyDone->Find(QStringLiteral("Second")), nullptr);
  EXPECT_FALSE(onlyDone->Find(QStringLiteral("Second"))->Font.StrikeOut);
  EXPECT_EQ(onlyDone->Find(QStringLiteral("Parent")), nullptr);
}

TEST_F(StandardReport, WhichTasksPass) {
  struct TCase {
    const char* name;
    TWhichTasks which;
    std::vector<const TAppointment*> expected;
  };
  sources.TaskTree[0].Selected = true;  // Parent
  sources.TaskTree[2].Selected = true;  // Grandchild
  sources.ItemPassesFilter = [](TAppointment& item) { return item.Description.startsWith(u'S'); };
  grandchild->BeginDate = Day(2024, 3, 5) + 0.75;
  second->BeginDate = Day(2024, 3, 6);
  TTodoChoices choices = Plain();
  choices.From = QDate(2024, 3, 5);
  choices.To = QDate(2024, 3, 5);
  const TCase cases[] = {
      {"all", TWhichTasks::All, {parent, child, grandchild, second}},
      {"filtered", TWhichTasks::Filtered, {second}},
      // A selected parent prints without its unselected child, and the other way round.
      {"selected", TWhichTasks::Selected, {parent, grandchild}},
      // The rolled-up due date cut to the day, both ends included: the
      // parents take their subtask's.
      {"date range", TWhichTasks::DateRange, {parent, child, grandchild}},
  };
  for (const TCase& c : cases) {
    choices.Which = c.which;
    std::vector<const TAppointment*> rows;
    for (const TTaskNode* node : CollectStandardRows(sources, choices)) rows.push_back(node->Item);
    EXPECT_EQ(rows, c.expected) << c.name;
  }
}

TEST_F(StandardReport, TitleNamesTheRange) {
  TTodoChoices choices = Plain();
  choices.Which = TWhichTasks::DateRange;
  choices.From = choices.To = QDate(2024, 3, 4);
  EXPECT_EQ(TTodoStandardReport(sources, choices).Title(), QStringLiteral("To-do for Monday, 04/03/2024"));
  choices.To = QDate(2024, 3, 11);
  EXPECT_EQ(TTodoStandardReport(sources, choices).Title(),
            QStringLiteral("To-do for Monday, 04/03/2024 - Monday, 11/03/2024"));
}

TEST_F(StandardReport, NotesPrintBelowOnlyWhenTheyHaveText) {
  parent->Notes = QStringList{QStringLiteral("{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\f0\\par}")};
  child->Notes = QStringList{QStringLiteral("{\\rtf1\\ansi first line\\par second\\par}")};
  TTodoChoices choices = Plain();
  choices.Notes = true;
  const auto target = Write(choices);
  const QStringList texts = test::TextsFrom(*target, 0);
  EXPECT_TRUE(texts.contains(QStringLiteral("first")));
  EXPECT_TRUE(texts.contains(QStringLiteral("second")));
  const test::TDrawn* notes = target->Find(QStringLiteral("first"));
  const test::TDrawn* childRow = target->Find(QStringLiteral("Child"));
  ASSERT_TRUE(notes && childRow);
  EXPECT_EQ(notes->X, childRow->X);
  EXPECT_EQ(notes->Y, childRow->Y + 30) << "1.5 lines of the bold description below";
  EXPECT_FALSE(notes->Font.Bold);
  // The parent's empty rich text adds no block: its row is followed by the
  // usual empty line.
  const test::TDrawn* parentRow = target->Find(QStringLiteral("Parent"));
  ASSERT_NE(parentRow, nullptr);
  EXPECT_EQ(childRow->Y - parentRow->Y, 2 * 20);
}

}  // namespace
}  // namespace zelvane
