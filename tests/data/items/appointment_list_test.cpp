// The owner list and views without a data file: the ID index, the tree and
// its loops, links, removal with relinking and cascade, soft delete of
// several items, the manual order, and the copies a task makes.
#include "data/items/appointment_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "data/shared/clock.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane::itemtest {
namespace {

class ListTest : public ::testing::Test {
 protected:
  RecordingStore store;
  TAppointmentList list;
  void SetUp() override { list.SetStore(&store); }
};

TEST_F(ListTest, FindByIDGoesThroughTheIndexAndViewsOwnNothing) {
  for (int id : {30, 10, 20}) AddItem(list, id, true);
  EXPECT_EQ(list.FindByID(15), nullptr);
  for (TAppointment* item : list) EXPECT_EQ(list.FindByID(item->ID()), item);
  EXPECT_EQ(list.IDIndex().Count(), 3);
  EXPECT_EQ(list.IDIndex().Get(0), 10);

  // An item saved before it joins the list is found through its ID already.
  TAppointment* fresh = new TAppointment(&list);
  fresh->SetID(40);
  EXPECT_EQ(list.FindByID(40), fresh);
  list.Add(fresh);
  EXPECT_EQ(list.FindByUID(fresh->UID), fresh);
  EXPECT_EQ(list.FindByUID(fresh->UID.toUpper()), nullptr);

  {
    auto view = TAppointmentList::CreateView();
    view->Add(list[1]);
    view->Add(list[0]);
    EXPECT_EQ(view->IndexOf(list[0]), 1);
    EXPECT_EQ(view->FindByID(30), nullptr);
  }
  EXPECT_EQ(list.Count(), 4);
  list.Remove(list.FindByID(20));
  EXPECT_EQ(list.FindByID(20), nullptr);
  EXPECT_EQ(list.IDIndex().Count(), 3);
  EXPECT_EQ(list.FindByID(40)->GetIndex(), 2);
}

// An item that never joined its list but entered the index (a dialog's new
// item, saved, then dropped) leaves the index when it is freed.
TEST_F(ListTest, AFreedItemOutsideTheListLeavesTheIndex) {
  auto* item = new TAppointment(&list);
  item->SetID(12);
  delete item;
  EXPECT_EQ(list.FindByID(12), nullptr);
}

TEST_F(ListTest, SubtasksAreFoundByParentIDWhetherOrNotTheirParentWasEverLookedUp) {
  TAppointment* home = AddItem(list, 1, true);
  TAppointment* garden = AddItem(list, 2, true, 1);
  TAppointment* weeds = AddItem(list, 3, true, 2);
  home->Description = QStringLiteral("Home");
  garden->Description = QStringLiteral("Garden");
  EXPECT_TRUE(home->HasSubtasks());
  EXPECT_FALSE(weeds->HasSubtasks());
  EXPECT_EQ(weeds->GetParentPath(), QStringLiteral("\\Home\\Garden"));
  EXPECT_EQ(home->GetParentPath(), QString());
  // A parent that is not loaded yet: the child points at it by ID.
  TAppointment* orphan = AddItem(list, 4, true, 50);
  EXPECT_EQ(orphan->GetParent(), nullptr);
  TAppointment* late = AddItem(list, 50, true);
  EXPECT_EQ(orphan->GetParent(), late);
  EXPECT_TRUE(late->HasSubtasks());
}

TEST_F(ListTest, ATaskCannotBecomeASubtaskOfItselfOrOfItsOwnSubtasks) {
  TAppointment* a = AddItem(list, 1, true);
  TAppointment* b = AddItem(list, 2, true, 1);
  TAppointment* c = AddItem(list, 3, true, 2);
  EXPECT_THROW(a->SetParent(a), EItemError);
  EXPECT_THROW(a->SetParent(c), EItemError);
  EXPECT_THROW(a->SetID_Parent(3), EItemError);
  EXPECT_THROW(a->SetID_Parent(1), EItemError);
  EXPECT_EQ(a->GetParent(), nullptr);
  // Moving the other way is fine.
  c->SetParent(nullptr);
  a->SetParent(c);
  EXPECT_EQ(a->GetParentPath().count(QLatin1Char('\\')), 1);
  EXPECT_EQ(b->GetParent(), a);
}

TEST_F(ListTest, AParentWithoutAnIDIsHeldUntilItGetsOne) {
  auto* parent = new TAppointment(&list);
  parent->IsATask = true;
  list.Add(parent);
  TAppointment* child = AddItem(list, 0, true);
  child->SetParent(parent);
  EXPECT_EQ(child->ID_Parent(), 0);
  EXPECT_EQ(child->GetParent(), parent);
  EXPECT_TRUE(parent->HasSubtasks());
  parent->SetID(77);
  EXPECT_EQ(child->ID_Parent(), 77);
  EXPECT_EQ(child->GetParent(), parent);
  EXPECT_EQ(list.Children(parent).size(), 1u);
}

// Removing a task frees its whole subtree at once and leaves the scheduled
// items that pointed at it unlinked and saved.
TEST_F(ListTest, RemovingATaskFreesItsSubtasksAndUnlinksItsScheduledItems) {
  TAppointment* task = AddItem(list, 1, true);
  AddItem(list, 2, true, 1);
  AddItem(list, 3, true, 2);
  TAppointment* other = AddItem(list, 4, true);
  TAppointment* meeting = AddItem(list, 5, false);
  meeting->SetID_Linked(1);
  task->SetID_Linked(5);
  TAppointment* unrelated = AddItem(list, 6, false);
  unrelated->SetID_Linked(4);

  list.Remove(task);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.FindByID(2), nullptr);
  EXPECT_EQ(list.FindByID(3), nullptr);
  EXPECT_EQ(meeting->ID_Linked(), 0);
  EXPECT_EQ(meeting->GetLinked(), nullptr);
  EXPECT_EQ(store.savedScheduled, std::vector<TAppointment*>{meeting});
  EXPECT_EQ(unrelated->ID_Linked(), 4);
  EXPECT_EQ(other->GetIndex(), 0);
  EXPECT_TRUE(store.deletedIDs.empty());  // a plain removal marks no row
}

TEST_F(ListTest, RemovingTheScheduledItemATaskPointsAtRelinksTheTaskToAnother) {
  TAppointment* task = AddItem(list, 1, true);
  TAppointment* first = AddItem(list, 2, false);
  TAppointment* second = AddItem(list, 3, false);
  first->SetID_Linked(1);
  second->SetID_Linked(1);
  task->SetID_Linked(2);
  EXPECT_EQ(task->GetScheduledNumber(), 2);
  first->Duration = 30;
  second->Duration = 45;
  EXPECT_EQ(task->GetScheduledDuration(), 75);
  EXPECT_EQ(first->FindLinkingItem(nullptr), task);

  list.Remove(first);
  EXPECT_EQ(task->ID_Linked(), 3);
  EXPECT_EQ(store.savedTasks, std::vector<TAppointment*>{task});
  // Removing the other scheduled item of a task that points elsewhere leaves the task alone.
  TAppointment* third = AddItem(list, 4, false);
  third->SetID_Linked(1);
  store.savedTasks.clear();
  list.Remove(third);
  EXPECT_EQ(task->ID_Linked(), 3);
  EXPECT_TRUE(store.savedTasks.empty());
}

TEST_F(ListTest, LinkedItemsShowTheTasksNotesAndNames) {
  TAppointment* task = AddItem(list, 1, true);
  task->Notes = QStringList{QStringLiteral("task notes")};
  task->LegacyProject = QStringLiteral("Home");
  TAppointment* meeting = AddItem(list, 2, false);
  meeting->Notes = QStringList{QStringLiteral("own")};
  EXPECT_EQ(meeting->GetNotes(), meeting->Notes);
  meeting->SetID_Linked(1);
  EXPECT_EQ(meeting->GetNotes(), task->Notes);
  EXPECT_EQ(meeting->GetLegacyProject(), QStringLiteral("Home"));
  // A link to an item that is gone falls back to an item that points here.
  task->SetID_Linked(99);
  EXPECT_EQ(task->GetLinked(), meeting);
  EXPECT_EQ(task->ID_Linked(), 2);
  EXPECT_TRUE(task->IsScheduled());
}

// Deleting several items, a task and (earlier in the selection) its subtask:
// every row is marked once, every object freed once (the sanitizers watch).
TEST_F(ListTest, DeleteItemsMarksEachRowOnceWhateverTheOrder) {
  TAppointment* task = AddItem(list, 1, true);
  TAppointment* sub = AddItem(list, 2, true, 1);
  AddItem(list, 3, true, 2);
  TAppointment* keep = AddItem(list, 4, true);
  for (bool subtaskFirst : {true, false}) {
    SCOPED_TRACE(subtaskFirst);
    if (!subtaskFirst) {
      task = AddItem(list, 1, true);
      sub = AddItem(list, 2, true, 1);
      AddItem(list, 3, true, 2);
    }
    store.deletedIDs.clear();
    auto selection = TAppointmentList::CreateView();
    if (subtaskFirst) {
      selection->Add(sub);
      selection->Add(task);
    } else {
      selection->Add(task);
      selection->Add(sub);
    }
    list.DeleteItems(*selection);
    EXPECT_EQ(selection->Count(), 0);
    std::vector<std::int32_t> marked = store.deletedIDs;
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0], keep);
  }
  store.deletedIDs.clear();
  list.DeleteItem(keep);
  EXPECT_EQ(store.deletedIDs, std::vector<std::int32_t>{4});
  EXPECT_EQ(list.Count(), 0);
  list.DeleteItem(nullptr);
}

class MoveTaskTest : public ListTest {
 protected:
  TAppointment* Task(double order) {
    TAppointment* t = AddItem(list, nextID++, true);
    t->TaskOrder = order;
    return t;
  }
  std::int32_t nextID = 1;
};

TEST_F(MoveTaskTest, TheMovedTaskTakesTheMiddleOfItsNewNeighbours) {
  TAppointment* first = Task(4);
  Task(2);  // out of order on purpose: only neighbours count
  TAppointment* two = Task(2);
  TAppointment* three = Task(3);
  TAppointment* last = Task(7);
  (void)three;
  AddItem(list, 90, false);  // a scheduled item between tasks is skipped

  // To the end: the last task's order + 100.
  list.MoveTask(first->GetIndex(), list.Count() - 1);
  EXPECT_EQ(first->TaskOrder, 107);
  EXPECT_EQ(store.savedTasks.back(), first);
  // Between 2 and 3.
  list.MoveTask(last->GetIndex(), two->GetIndex() + 1);
  EXPECT_EQ(last->TaskOrder, 2.5);
  // To the top, above a first task of 4.
  list.Clear();
  TAppointment* top = Task(4);
  TAppointment* moved = Task(9);
  (void)top;
  list.MoveTask(moved->GetIndex(), 0);
  EXPECT_EQ(moved->TaskOrder, 2);
  EXPECT_EQ(list[0], moved);
}

// Halving one gap again and again ends where no number lies between two
// neighbours; the keys around are spread again and saved, and the order holds.
TEST_F(MoveTaskTest, SixtyMovesIntoOneGapKeepTheOrder) {
  for (int i = 0; i < 10; ++i) Task(100.0 * (i + 1));
  for (int i = 0; i < 60; ++i) Task(5000 + i);
  for (int move = 0; move < 60; ++move) {
    // The last task goes right after the first, into the gap that shrinks.
    list.MoveTask(list.Count() - 1, 1);
    for (int k = 1; k < list.Count(); ++k) {
      ASSERT_LT(list[k - 1]->TaskOrder, list[k]->TaskOrder) << "move " << move << " at " << k;
    }
  }
  EXPECT_GT(store.savedTasks.size(), 60u);
}

TEST_F(ListTest, SchedulingATaskGivesTheWorkLeftAndLinksBothWays) {
  TScopedClock clock(At(2024, 2, 1, 8));
  TAppointment* task = AddItem(list, 1, true);
  task->Duration = 120;
  task->Completed = 25;
  task->Notes = QStringList{QStringLiteral("plan")};
  TAppointment* scheduled = task->CreateScheduledItem(At(2024, 2, 3, 14, 30));
  EXPECT_FALSE(scheduled->IsATask);
  EXPECT_EQ(scheduled->Duration, 90);
  EXPECT_EQ(scheduled->BeginDate, Day(2024, 2, 3));
  EXPECT_NEAR(scheduled->Time, 14.5 / 24, 1e-9);
  EXPECT_TRUE(scheduled->Notes.isEmpty());
  EXPECT_EQ(scheduled->GetNotes(), task->Notes);
  EXPECT_NE(scheduled->ID(), 0);
  EXPECT_EQ(scheduled->ID_Linked(), 1);
  EXPECT_EQ(task->ID_Linked(), scheduled->ID());
  EXPECT_EQ(store.savedScheduled, std::vector<TAppointment*>{scheduled});
  EXPECT_EQ(list.Count(), 2);

  TAppointment* empty = AddItem(list, 2, true);
  empty->Duration = 0;
  EXPECT_EQ(empty->CreateScheduledItem(At(2024, 2, 3, 9))->Duration, 30);  // "TimeResolution"
}

TEST_F(ListTest, DroppingAScheduledItemOnTheTree) {
  TAppointment* task = AddItem(list, 1, true);
  TAppointment* dropped = AddItem(list, 2, false);
  TAppointment* other = AddItem(list, 3, false);
  dropped->SetID_Linked(1);
  other->SetID_Linked(1);
  task->SetID_Linked(2);
  bool deleteIt = false;
  dropped->ConvertToTask(deleteIt);
  EXPECT_TRUE(deleteIt);
  EXPECT_EQ(task->ID_Linked(), 3);

  TAppointment* loose = AddItem(list, 4, false);
  loose->BeginDate = Day(2024, 1, 1);
  loose->ConvertToTask(deleteIt);
  EXPECT_FALSE(deleteIt);
  EXPECT_TRUE(loose->IsATask);
  EXPECT_EQ(loose->BeginDate, 0);
  EXPECT_EQ(loose->Time, 0);
}

TEST_F(ListTest, CopyingATaskCopiesItsSubtreeWithNewUIDs) {
  TScopedClock clock(At(2024, 2, 1, 8));
  TAppointment* root = AddItem(list, 1, true);
  root->Description = QStringLiteral("root");
  root->TaskOrder = 1;
  TAppointment* a = AddItem(list, 2, true, 1);
  a->Description = QStringLiteral("a");
  a->SetCompleted(100);
  a->SetCategoryIDs({3});
  AddItem(list, 3, true, 2)->Description = QStringLiteral("a1");
  AddItem(list, 4, true, 1)->Description = QStringLiteral("b");
  AddItem(list, 5, false, 1);  // scheduled items are not copied
  TAppointment* target = AddItem(list, 6, true);
  target->TaskOrder = 50;

  TAppointment* copy = root->CopyWithSubtasks(target);
  EXPECT_EQ(list.Count(), 6 + 4);
  EXPECT_EQ(copy->GetParent(), target);
  EXPECT_NE(copy->UID, root->UID);
  EXPECT_EQ(copy->Description, QStringLiteral("root"));
  EXPECT_EQ(copy->DateCreated, Day(2024, 2, 1));
  // The copy comes after the copies of its subtasks.
  EXPECT_EQ(list[list.Count() - 1], copy);
  std::vector<QString> children;
  for (TAppointment* child : list.Children(copy)) children.push_back(child->Description);
  std::sort(children.begin(), children.end());
  EXPECT_EQ(children, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")}));
  for (TAppointment* child : list.Children(copy)) {
    EXPECT_EQ(child->Completed, 0);
    if (child->Description == QStringLiteral("a")) {
      EXPECT_EQ(child->CategoryIDs(), TArrayOfInteger{3});
      ASSERT_EQ(list.Children(child).size(), 1u);
      EXPECT_EQ(list.Children(child)[0]->Description, QStringLiteral("a1"));
    }
  }
  EXPECT_EQ(store.savedTasks.size(), 4u);
  // Copying a task under its own subtask copies it once, not for ever.
  TAppointment* loop = a->CopyWithSubtasks(list.FindByID(3));
  EXPECT_EQ(list.Children(loop).size(), 1u);
}

TEST_F(ListTest, CountsAndDateScans) {
  TScopedClock clock(At(2024, 2, 1, 8));
  TAppointment* t1 = AddItem(list, 1, true);
  t1->SetCompleted(100);
  AddItem(list, 2, true);
  TAppointment* s1 = AddItem(list, 3, false);
  s1->BeginDate = Day(2024, 2, 5);
  s1->Time = 10.0 / 24;
  s1->Duration = 30;
  TAppointment* s2 = AddItem(list, 4, false);
  s2->BeginDate = Day(2024, 2, 9);
  s2->Time = 10.0 / 24;
  s2->Duration = 30;
  s2->Completed = 100;
  int tasks = 0, scheduled = 0, doneTasks = 0, doneScheduled = 0;
  list.GetCounts(tasks, scheduled, doneTasks, doneScheduled);
  EXPECT_EQ(tasks, 2);
  EXPECT_EQ(scheduled, 2);
  EXPECT_EQ(doneTasks, 1);
  EXPECT_EQ(doneScheduled, 1);

  EXPECT_TRUE(list.HasScheduledOnDay(At(2024, 2, 5, 18)));
  EXPECT_FALSE(list.HasScheduledOnDay(Day(2024, 2, 6)));
  auto between = list.ItemsBetween(false, Day(2024, 2, 4), Day(2024, 2, 6));
  ASSERT_EQ(between->Count(), 1);
  EXPECT_EQ(between->GetItem(0), s1);
  between.reset();
  EXPECT_EQ(list.Count(), 4);
}

}  // namespace
}  // namespace zelvane::itemtest
