// Rolled-up values of parent tasks: the cases worked out by hand, and random
// trees checked against a plain recursive model of the rules after random
// changes (so that a stale completion cache shows).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cmath>
#include <random>
#include <vector>

#include "tests/data/items/item_fixtures.h"

namespace zelvane::itemtest {
namespace {

// Members are built in the order declared and destroyed in reverse, so the list is gone before the
// store it points to. The store is attached in SetUp, before a test adds its first item.
class RollUpTest : public ::testing::Test {
 protected:
  ScopedSwitches switches{true, true};
  RecordingStore store;
  TAppointmentList list;
  void SetUp() override { list.SetStore(&store); }

  // Completed and Duration are written straight to the fields, so the setters' side effects play
  // no part in the starting values. A parent of 0 puts the task at the top level.
  TAppointment* Task(std::int32_t id, std::int32_t parent, int completed, std::int64_t duration) {
    TAppointment* t = AddItem(list, id, true, parent);
    t->Completed = completed;
    t->Duration = duration;
    return t;
  }
};

TEST_F(RollUpTest, CompletionWeighsSubtasksByDuration) {
  struct Case {
    const char* name;
    int c1;
    std::int64_t d1;
    int c2;
    std::int64_t d2;
    int expected;
  };
  // With 999 minutes done and 1 open the weighted value is 99.9, which would round to 100; the
  // rule holds it at 99. In the 62.5 case (2 * 100 + 2 * 25) / 4 falls between 62 and 63 and goes
  // to the even 62, while 37.5 goes up to the even 38.
  const Case cases[] = {
      {"equal halves", 100, 60, 0, 60, 50},
      {"almost all done is not done", 100, 999, 0, 1, 99},
      {"one-minute subtasks count alike", 100, 1, 0, 1, 50},
      {"zero durations count as one minute", 100, 0, 0, 0, 50},
      {"a half rounds to even (62.5)", 100, 2, 25, 2, 62},
      {"a half rounds to even (37.5)", 50, 2, 25, 2, 38},
      {"all done", 100, 30, 100, 90, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // IDs 1 to 3 are used again in each case, so the items of the case before must go first.
    list.Clear();
    // The parent's own 0 percent and 500 minutes differ from the expected values, so a parent that
    // showed its own fields would fail. With zero durations the sum stays 0: the one-minute
    // minimum is for weighing only.
    TAppointment* parent = Task(1, 0, 0, 500);
    Task(2, 1, c.c1, c.d1);
    Task(3, 1, c.c2, c.d2);
    EXPECT_EQ(parent->GetCompleted(), c.expected);
    EXPECT_EQ(parent->GetDuration(), c.d1 + c.d2);
  }
}

TEST_F(RollUpTest, DoneParentShowsItsOwnDueDateAndTheLatestCompletion) {
  TAppointment* parent = Task(1, 0, 0, 0);
  parent->BeginDate = Day(2024, 5, 1);
  TAppointment* a = Task(2, 1, 100, 10);
  a->BeginDate = Day(2024, 4, 1);
  a->DateCompleted = At(2024, 4, 3, 15);
  TAppointment* b = Task(3, 1, 100, 10);
  b->BeginDate = Day(2024, 4, 2);
  b->DateCompleted = At(2024, 4, 9, 8);
  // With both subtasks done there is no open one to give a start, so the parent's own 1 May shows.
  // The completion is the later of the two, 9 April, without its 08:00.
  EXPECT_EQ(parent->GetCompleted(), 100);
  EXPECT_EQ(parent->GetBeginDate(), Day(2024, 5, 1));
  EXPECT_EQ(parent->GetDateCompleted(), Day(2024, 4, 9));
  // Opening b after the parent has already answered 100 shows whether that answer was kept too
  // long. Now b alone is open and gives 2 April, though a starts earlier, and a alone is done and
  // gives 3 April.
  b->SetCompleted(50);
  EXPECT_EQ(parent->GetBeginDate(), Day(2024, 4, 2));
  EXPECT_EQ(parent->GetDateCompleted(), Day(2024, 4, 3));
}

TEST_F(RollUpTest, PriorityIsTheHighestOfTheOpenItemsBelow) {
  TAppointment* parent = Task(1, 0, 0, 0);
  parent->Priority = 8;
  Task(2, 1, 0, 0)->Priority = 6;
  Task(3, 1, 40, 0)->Priority = 2;
  Task(4, 1, 100, 0)->Priority = 0;  // done: does not count
  // A smaller number is a higher priority. The open subtasks have 6 and 2, so 2 wins over the
  // parent's own 8 and over the finished subtask's 0.
  EXPECT_EQ(parent->GetPriority(), 2);
  {
    // The second switch governs priority alone, and with it off the parent shows its own 8.
    ScopedSwitches noPriority(true, false);
    EXPECT_EQ(parent->GetPriority(), 8);
  }
  // The first switch turns off all roll-up, priority included, even with the second one on.
  // Completion shows it best: rolled up, 0, 40 and 100 would average 46.67 and give 47, not the
  // parent's own 0.
  ScopedSwitches off(false, true);
  EXPECT_EQ(parent->GetPriority(), 8);
  EXPECT_EQ(parent->GetCompleted(), 0);
  EXPECT_EQ(parent->GetDuration(), 0);
}

TEST_F(RollUpTest, ScheduledItemsAreNotSubtasksButCountForPriority) {
  TAppointment* parent = Task(1, 0, 30, 45);
  parent->Priority = 7;
  TAppointment* scheduled = AddItem(list, 2, false, 1);
  scheduled->Completed = 100;
  scheduled->Duration = 120;
  EXPECT_EQ(parent->GetCompleted(), 30);
  EXPECT_EQ(parent->GetDuration(), 45);
  // At 100 percent the scheduled item would be passed over for priority as well, so it is opened
  // before its priority is looked at.
  scheduled->Completed = 0;
  scheduled->Priority = 1;
  EXPECT_EQ(parent->GetPriority(), 1);
}

// The rules written the plain way: recursive over a children map built from
// ID_Parent by a scan of the list; memoised only within one check.
struct Model {
  // The map is a snapshot holding plain pointers into the list. After a change of parent, or a
  // value already memoised, a new Model is needed.
  explicit Model(const TAppointmentList& list) {
    for (const TAppointment* a : list) children[a->ID_Parent()].push_back(a);
  }
  std::map<std::int32_t, std::vector<const TAppointment*>> children;
  mutable std::map<const TAppointment*, int> completedMemo;
  // The result is a reference, so the empty vector for an item without children is static and
  // outlives the call.
  const std::vector<const TAppointment*>& Children(const TAppointment* p) const {
    static const std::vector<const TAppointment*> none;
    const auto found = children.find(p->ID());
    return found == children.end() ? none : found->second;
  }
  bool Rolls(const TAppointment* a) const { return a->IsATask && AggregateParentPropOn; }
  // The flag, not the sum, decides whether the item's own duration is used: subtasks adding up to
  // 0 still give 0. Scheduled children are passed over.
  std::int64_t Duration(const TAppointment* a) const {
    if (!Rolls(a)) return a->Duration;
    std::int64_t sum = 0;
    bool any = false;
    for (const TAppointment* c : Children(a)) {
      if (!c->IsATask) continue;
      any = true;
      sum += Duration(c);
    }
    return any ? sum : a->Duration;
  }
  // Begin, DateCompleted, Priority and the parent's own completion all ask for the same values
  // again, so each is worked out once. That holds only while neither items nor switches change.
  int Completed(const TAppointment* a) const {
    if (!Rolls(a)) return a->Completed;
    const auto memo = completedMemo.find(a);
    if (memo != completedMemo.end()) return memo->second;
    const int result = CompletedOf(a);
    completedMemo[a] = result;
    return result;
  }
  int CompletedOf(const TAppointment* a) const {
    long double n = 0, sumC = 0, sumD = 0, w = 0;
    for (const TAppointment* c : Children(a)) {
      if (!c->IsATask) continue;
      const long double cc = Completed(c);
      std::int64_t d = Duration(c);
      // Zero and negative durations weigh one minute, so the total weight is never below the
      // number of subtasks and the division below is sound.
      if (d <= 0) d = 1;
      n += 1;
      sumC += cc;
      sumD += static_cast<long double>(d);
      w += static_cast<long double>(d) * cc / 100;
    }
    if (n == 0) return a->Completed;
    // Rounds to the nearest whole number and an exact half to the even neighbour: 62.5 has floor
    // 62, which is even, and stays; 37.5 has floor 37 and becomes 38.
    auto even = [](long double x) {
      const long double f = std::floor(x);
      const long double r = x - f;
      if (r > 0.5L) return f + 1;
      if (r < 0.5L) return f;
      return std::fmod(f, 2.0L) == 0 ? f : f + 1;
    };
    // The total exceeds the count only if some subtask weighs more than one minute. Otherwise all
    // weights are 1 and the plain mean says the same.
    if (sumD > n) {
      long double result = even(w * 100 / sumD);
      // A rounded 100 stands only if the unweighted mean rounds to 100 too. For 999 minutes done
      // and 1 open that mean is 50, so the result is 99.
      if (result == 100 && even(sumC / n) != 100) result = 99;
      return static_cast<int>(result);
    }
    return static_cast<int>(even(sumC / n));
  }
  // Takes the earliest start among open subtasks. A start of 0 means no date, and without the
  // check it would win every comparison.
  double Begin(const TAppointment* a) const {
    if (!Rolls(a)) return a->BeginDate;
    bool any = false;
    double best = 0;
    for (const TAppointment* c : Children(a)) {
      if (!c->IsATask) continue;
      const double b = Begin(c);
      if (b == 0 || Completed(c) >= 100) continue;
      if (!any || b < best) best = b;
      any = true;
    }
    return any ? best : a->BeginDate;
  }
  // Only whole days are compared among finished subtasks, but the item's own value is returned
  // with its time when none of them gives a date.
  double DateCompleted(const TAppointment* a) const {
    if (!Rolls(a)) return a->DateCompleted;
    double latest = 0;
    for (const TAppointment* c : Children(a)) {
      if (c->IsATask && Completed(c) == 100) latest = std::max(latest, std::trunc(DateCompleted(c)));
    }
    return latest > 0 ? latest : a->DateCompleted;
  }
  // Unlike the other rules this one does not ask whether a child is a task, so open scheduled
  // items count. Starting from 8 loses nothing, as the priorities used here run from 0 to 8.
  int Priority(const TAppointment* a) const {
    if (!(a->IsATask && AggregateParentPropOn && AggregatePriorityOn)) return a->Priority;
    int best = 8;
    bool any = false;
    for (const TAppointment* c : Children(a)) {
      if (Completed(c) >= 100) continue;
      any = true;
      best = std::min(best, Priority(c));
    }
    return any ? best : a->Priority;
  }
};

TEST_F(RollUpTest, RandomTreesAgreeWithAPlainRecursiveModelThroughChanges) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    list.Clear();
    // Seeds 1 to 3 give 120 to 319 items, seed 4 a larger list of 1000.
    const int size = seed == 4 ? 1000 : 120 + static_cast<int>(random() % 200);
    std::vector<TAppointment*> items;
    for (int i = 1; i <= size; ++i) {
      // Parents come before children: a random tree, some of it deep.
      const std::int32_t parent = i == 1 || random() % 6 == 0 ? 0 : static_cast<std::int32_t>(1 + random() % (i - 1));
      TAppointment* a = AddItem(list, i, random() % 8 != 0, parent);
      a->Completed = random() % 3 == 0 ? 100 : static_cast<int>(random() % 101);
      // Some durations come out as 0 or as low as -30, values that reach the one-minute minimum in
      // the weighing.
      a->Duration = static_cast<std::int64_t>(random() % 5 == 0 ? 0 : random() % 600) - (random() % 40 == 0 ? 30 : 0);
      a->BeginDate = random() % 4 == 0 ? 0 : Day(2024, 1, 1) + random() % 300;
      // The added fraction is a time of day, so a roll-up that forgot to cut it off would differ
      // from the model.
      a->DateCompleted = Day(2024, 1, 1) + random() % 300 + (random() % 100) / 100.0;
      a->Priority = static_cast<TItemPriority>(random() % 9);
      items.push_back(a);
    }
    // Builds a new Model at each call, since the old one describes the tree before the change. A
    // failed ASSERT leaves only this lambda, not the test.
    auto checkAll = [&] {
      const Model model(list);
      for (TAppointment* a : items) {
        ASSERT_EQ(a->GetCompleted(), model.Completed(a)) << "item " << a->ID();
        ASSERT_EQ(a->GetDuration(), model.Duration(a)) << "item " << a->ID();
        ASSERT_EQ(a->GetBeginDate(), model.Begin(a)) << "item " << a->ID();
        ASSERT_EQ(a->GetDateCompleted(), model.DateCompleted(a)) << "item " << a->ID();
        ASSERT_EQ(a->GetPriority(), model.Priority(a)) << "item " << a->ID();
      }
    };
    // Reading everything before the first change gives each item the chance to keep a value, which
    // the changes below must then make it forget.
    checkAll();
    for (int round = 0; round < 40; ++round) {
      TAppointment* a = items[random() % items.size()];
      switch (random() % 4) {
        case 0:
          a->SetCompleted(static_cast<int>(random() % 101));
          break;
        case 1:
          a->SetDuration(static_cast<std::int64_t>(random() % 500));
          break;
        case 2: {
          TAppointment* p = items[random() % items.size()];
          // A refused move must leave the tree as it was, which the next check confirms. A cycle
          // let through would send the model's recursion round without end.
          try {
            a->SetParent(random() % 4 == 0 ? nullptr : p);
          } catch (const EItemError&) {
            // p is a itself or lies below it.
          }
          break;
        }
        default:
          // The flip changes two things at once: whether the item rolls up its own children, and
          // whether its parent counts it as a subtask.
          a->SetIsATask(!a->IsATask);
          break;
      }
      checkAll();
    }
  }
}

TEST_F(RollUpTest, AChainOfAnyDepthRollsUpWithoutRecursion) {
  const int depth = 20000;
  // Deepest first, so that no parent is in the list yet when its child
  // joins (each join would otherwise walk the chain above it).
  for (int i = depth; i >= 1; --i) Task(i, i - 1, 0, 0);
  TAppointment* root = list.FindByID(1);
  TAppointment* leaf = list.FindByID(depth);
  leaf->SetCompleted(100);
  leaf->SetDuration(90);
  // Each task has a single subtask, so the leaf's 100 percent and 90 minutes pass unchanged
  // through 19,999 levels. Expected values are written out here because the recursive model would
  // need as many nested calls.
  EXPECT_EQ(root->GetCompleted(), 100);
  EXPECT_EQ(root->GetDuration(), 90);
  EXPECT_EQ(root->GetParentPath(), QString());
  // The leaf has 19,999 items above it and the path holds one backslash for each; the root has
  // nothing above it and an empty path.
  EXPECT_EQ(leaf->GetParentPath().count(QLatin1Char('\\')), depth - 1);
}

}  // namespace
}  // namespace zelvane::itemtest
