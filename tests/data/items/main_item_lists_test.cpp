// The main window's lists on a data file: loaded when the file opens,
// reloaded whenever the task query is refreshed (through the window's
// TDMHost), and the counts of the status line.
#include "data/items/main_item_lists.h"

#include <gtest/gtest.h>

#include "data/dm/data_module_host.h"
#include "tests/data/items/item_file_fixture.h"

namespace zelvane::itemtest {
namespace {

// The main window's part: its host passes the refreshed task query on.
class WindowHost : public TDMHost {
 public:
  explicit WindowHost(TMainItemLists& lists) : m_lists(lists) {}
  void ReloadItemList(vsx::TVSXQuery& tasks) override {
    m_lists.ReloadItemList(tasks);
    ++reloads;
  }
  int reloads = 0;

 private:
  TMainItemLists& m_lists;
};

class MainItemListsTest : public ItemFileTest {};

TEST_F(MainItemListsTest, ListsFollowTheDataFileAndGiveTheStatusLineItsCounts) {
  Exec("INSERT INTO TTask (IsATask, Completed) VALUES (True, 100)");
  Exec("INSERT INTO TTask (IsATask, Completed) VALUES (True, 20)");
  Exec("INSERT INTO TTask (IsATask, Completed, Duration) VALUES (False, 0, 30)");
  Exec("INSERT INTO TTask (IsATask, Completed, Deleted) VALUES (True, 0, True)");
  Exec("INSERT INTO TNote (Content) VALUES ('one')");
  dm->RefreshAllDatasets();
  TMainItemLists lists;
  lists.LoadFromDataModule(*dm);
  EXPECT_EQ(lists.Appointments.Count(), 3);
  EXPECT_EQ(lists.QuickNotes.Count(), 1);
  TItemCounts counts = lists.Counts();
  EXPECT_EQ(counts.Tasks, 2);
  EXPECT_EQ(counts.CompletedTasks, 1);
  EXPECT_EQ(counts.Scheduled, 1);
  EXPECT_EQ(counts.CompletedScheduled, 0);
  EXPECT_EQ(TodoStatusText(2, counts), QStringLiteral("2 / 1 / 2"));
  EXPECT_EQ(ScheduleStatusText(counts), QStringLiteral("0 / 1"));

  // Another instance adds a task; the refresh reloads the list.
  WindowHost host(lists);
  SetDMHost(&host);
  Exec("INSERT INTO TTask (IsATask, Completed) VALUES (True, 100)");
  dm->Q_Task->Refresh();
  EXPECT_EQ(host.reloads, 1);
  EXPECT_EQ(lists.Counts().Tasks, 3);
  EXPECT_EQ(lists.Counts().CompletedTasks, 2);
  EXPECT_EQ(CountItems(nullptr).Tasks, 0);
}

}  // namespace
}  // namespace zelvane::itemtest
