// What a cell of the task tree shows: its text ("???", brackets, paths),
// its colours and font in every colour mode, and what a click in the
// completion bar sets.
#include "data/task_tree/task_cells.h"

#include <gtest/gtest.h>

#include "data/shared/display_switches.h"
#include "data/shared/user_formats.h"
#include "data/task_tree/task_columns.h"
#include "tests/data/items/item_fixtures.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

using itemtest::AddItem;
using itemtest::Day;

class ScopedFormats {
 public:
  ScopedFormats() : m_old(UserFormats()) {
    TUserFormats formats = m_old;
    formats.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    SetUserFormats(formats);
  }
  ~ScopedFormats() { SetUserFormats(m_old); }

 private:
  TUserFormats m_old;
};

class ScopedColorMode {
 public:
  explicit ScopedColorMode(TTaskColorMode mode, bool boldRoots = false)
      : m_mode(TaskColorMode), m_boldRoots(BoldRootTasksOn), m_boldParents(BoldParentTasksOn) {
    TaskColorMode = mode;
    BoldRootTasksOn = boldRoots;
    BoldParentTasksOn = true;
  }
  ~ScopedColorMode() {
    TaskColorMode = m_mode;
    BoldRootTasksOn = m_boldRoots;
    BoldParentTasksOn = m_boldParents;
  }

 private:
  TTaskColorMode m_mode;
  bool m_boldRoots;
  bool m_boldParents;
};

class TaskCellsTest : public ::testing::Test {
 protected:
  ScopedFormats formats;
  TAppointmentList list;
};

TEST_F(TaskCellsTest, TextsOfDatesPathsAndRolledUpParents) {
  itemtest::ScopedSwitches switches(true, false);
  TAppointment* root = AddItem(list, 1, true);
  root->Description = QStringLiteral("Home");
  TAppointment* parent = AddItem(list, 2, true, 1);
  parent->Description = QStringLiteral("Garden");
  parent->DateCreated = Day(2026, 3, 1);
  parent->BeginDate = 0;  // no due date of its own
  TAppointment* leaf = AddItem(list, 3, true, 2);
  leaf->Description = QStringLiteral("Dig");
  leaf->Duration = 90;
  leaf->BeginDate = Day(2026, 4, 5);
  leaf->Color = 255;

  EXPECT_EQ(TaskCellText(*leaf, kColCreated, false), QStringLiteral("???"));
  EXPECT_EQ(TaskCellText(*parent, kColCreated, true), QStringLiteral("01/03/2026"));
  EXPECT_EQ(TaskCellText(*leaf, kColPath, false), QStringLiteral("\\Home\\Garden"));
  EXPECT_EQ(TaskCellText(*root, kColPath, true), QString());
  EXPECT_EQ(TaskCellText(*leaf, kColColor, false), QStringLiteral("255"));
  EXPECT_EQ(TaskCellText(*leaf, kColDue, false), QStringLiteral("05/04/2026"));
  // A parent shows its subtasks' rolled-up values in brackets; its own
  // description and created date plainly.
  EXPECT_EQ(TaskCellText(*parent, kColDue, true), QStringLiteral("[05/04/2026]"));
  EXPECT_EQ(TaskCellText(*parent, kColDuration, true), QStringLiteral("[90 minutes]"));
  EXPECT_EQ(TaskCellText(*parent, kColTask, true), QStringLiteral("Garden"));
  for (int drawn : {0, 2, 10, 11, 12, 15, 16}) EXPECT_EQ(TaskCellText(*leaf, drawn, false), QString()) << drawn;
  {
    itemtest::ScopedSwitches off(false, false);
    EXPECT_EQ(TaskCellText(*parent, kColDue, true), QString());
    EXPECT_EQ(TaskCellText(*parent, kColDuration, true), QString());
  }

  // The completion date: only for a finished task (or a recurring one that
  // has one), "???" when a finished task has none.
  leaf->DateCompleted = Day(2026, 2, 2);
  EXPECT_EQ(TaskCellText(*leaf, kColDateCompleted, false), QString());
  leaf->SetCompleted(100);
  leaf->DateCompleted = 0;
  EXPECT_EQ(TaskCellText(*leaf, kColDateCompleted, false), QStringLiteral("???"));
  EXPECT_EQ(TaskCellText(*leaf, kColDuration, false), QStringLiteral("90 minutes"));
}

TEST_F(TaskCellsTest, ColoursAndFontsInEveryMode) {
  itemtest::ScopedSwitches switches(true, false);
  const double today = Day(2026, 5, 10);
  TAppointment* parent = AddItem(list, 1, true);
  TAppointment* task = AddItem(list, 2, true, 1);
  task->Color = 0x00FF00;  // green
  parent->Color = 0x0000FF;  // pure red
  TCellStyleInput in;
  in.Today = today;
  in.Column = kColTask;
  in.Background = kWhite;
  in.FontColor = kBlack;

  struct Case {
    TTaskColorMode mode;
    int column;
    bool highlighted;
    TColor background;
    TColor text;
  };
  const Case cases[] = {
      {TTaskColorMode::Plain, kColTask, false, kWhite, kBlack},
      {TTaskColorMode::Text, kColTask, false, kWhite, 0x00FF00},
      {TTaskColorMode::Background, kColTask, false, 0x00FF00, kBlack},  // black on light green
      {TTaskColorMode::Text, kColTask, true, 0xEACAB6, kBlack},         // the focused cell: readable on the highlight
  };
  for (const Case& c : cases) {
    ScopedColorMode mode(c.mode);
    in.Column = c.column;
    in.Highlighted = c.highlighted;
    const TCellStyle style = TaskCellStyle(*task, in);
    EXPECT_EQ(style.Background, c.background) << static_cast<int>(c.mode);
    EXPECT_EQ(style.Text, c.text) << static_cast<int>(c.mode);
    EXPECT_FALSE(style.Bold);
  }
  in.Highlighted = false;
  {
    // A colour equal to the background gives way to a readable one.
    ScopedColorMode mode(TTaskColorMode::Text);
    task->Color = kWhite;
    EXPECT_EQ(TaskCellStyle(*task, in).Text, kBlack);
    task->Color = 0x00FF00;
  }

  ScopedColorMode plain(TTaskColorMode::Plain, true);
  // Due dates: red within "CriticalDue" days, overdue included; not a
  // finished task; yellow on a pure red row.
  in.Column = kColDue;
  task->BeginDate = today + 2;
  EXPECT_EQ(TaskCellStyle(*task, in).Text, 0x0000FF);
  task->BeginDate = today - 5;
  EXPECT_EQ(TaskCellStyle(*task, in).Text, 0x0000FF);
  task->BeginDate = today + 3;
  EXPECT_EQ(TaskCellStyle(*task, in).Text, kBlack);
  task->BeginDate = today + 1;
  in.Background = 0x0000FF;
  EXPECT_EQ(TaskCellStyle(*task, in).Text, 0x00FFFF);
  in.Background = kWhite;
  in.CriticalDueShow = false;
  EXPECT_EQ(TaskCellStyle(*task, in).Text, kBlack);
  in.CriticalDueShow = true;

  // Finished: blended halfway to the background and struck out.
  task->SetCompleted(100);
  TCellStyle done = TaskCellStyle(*task, in);
  EXPECT_TRUE(done.StrikeOut);
  EXPECT_EQ(done.Text, 0x808080);

  // A parent: rolled-up cells blended while unfinished, other cells bold;
  // a top-level task bold with "BoldRootTasks".
  task->SetCompleted(0);
  in.HasChildren = true;
  in.TopLevel = false;
  in.Column = kColDuration;
  EXPECT_EQ(TaskCellStyle(*parent, in), (TCellStyle{kWhite, 0x808080, false, false}));
  in.Column = kColTask;
  EXPECT_EQ(TaskCellStyle(*parent, in), (TCellStyle{kWhite, kBlack, true, false}));
  in.HasChildren = false;
  in.TopLevel = true;
  EXPECT_TRUE(TaskCellStyle(*task, in).Bold);
}

TEST(CompletionClickTest, ThreePixelsInsideEachEdgeAndNothingBelowNinePixels) {
  EXPECT_EQ(CompletionFromClick(103, 100, 150), 0);
  EXPECT_EQ(CompletionFromClick(147, 100, 150), 100);
  EXPECT_EQ(CompletionFromClick(125, 100, 150), 50);
  EXPECT_EQ(CompletionFromClick(90, 100, 150), 0);
  EXPECT_EQ(CompletionFromClick(400, 100, 150), 100);
  EXPECT_EQ(CompletionFromClick(104, 100, 109), 33);
  for (int width : {-5, 0, 3, 6, 8}) {
    EXPECT_EQ(CompletionFromClick(102, 100, 100 + width), std::nullopt) << width;
  }
}

}  // namespace
}  // namespace zelvane
