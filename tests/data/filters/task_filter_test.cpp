// Which tasks the tree shows: the nodes and their visibility against a
// reference walk written the way the tree is described (recursion over the
// list in list order), on random trees; and the cases users meet.
#include "data/filters/task_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "data/filters/filter_verdict.h"
#include "data/filters/schedule_filter.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane {
namespace {

using itemtest::AddItem;

// The tree as the rebuild describes it: top-level tasks without a parent,
// each followed by its subtasks found by scanning the list, recursively.
std::vector<TTaskNode> ReferenceNodes(const TAppointmentList& list, bool flat) {
  std::vector<TTaskNode> nodes;
  if (flat) {
    // Flat mode keeps the list's own order and gives each node the parent -1, whatever parent the
    // task has.
    for (TAppointment* item : list) {
      if (item->IsATask && !item->HasSubtasks()) nodes.push_back({item, -1});
    }
    return nodes;
  }
  // Held in a std::function because the lambda calls itself by name, which a lambda stored with
  // auto could not do.
  std::function<void(TAppointment*, int)> addBelow = [&](TAppointment* parent, int parentNode) {
    for (TAppointment* item : list) {
      // Starting from a null parent collects tasks without a parent and those whose parent is not
      // found. Items that are not tasks are skipped without descending, so a task below one is
      // never reached.
      if (!item->IsATask || item->GetParent() != parent) continue;
      nodes.push_back({item, parentNode});
      // The index of the node just added is taken before its subtasks are appended, so a parent's
      // index is always lower than those of its children.
      addBelow(item, static_cast<int>(nodes.size()) - 1);
    }
  };
  addBelow(nullptr, -1);
  return nodes;
}

// Children before their parent, by recursion over the nodes.
std::vector<std::uint8_t> ReferenceVisibility(const std::vector<TTaskNode>& nodes, const TFilterVerdict& verdict,
                                              bool hideCompleted) {
  std::vector<std::uint8_t> visible(nodes.size(), 0);
  // Fills the entry of the node and of everything below it, and returns whether the node is
  // visible so that its parent can stay visible too.
  std::function<bool(int)> visit = [&](int node) {
    bool anyChild = false;
    for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
      // There is no early exit once a child is visible: visit also fills in the child's entry, and
      // skipped siblings would wrongly stay at 0.
      if (nodes[i].Parent == node && visit(i)) anyChild = true;
    }
    TAppointment& task = *nodes[node].Item;
    const bool shown = task.GetCompleted() < 100 || !hideCompleted || task.AlwaysVisible;
    // A visible child overrides both the hiding of completed tasks and the filter. AlwaysVisible
    // cancels just the hiding; the task still has to pass the verdict.
    visible[node] = anyChild || (shown && verdict.ItemPasses(task));
    return visible[node] != 0;
  };
  // Starting at the top-level nodes is enough, since every other node is reached through its
  // parent.
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    if (nodes[i].Parent < 0) visit(i);
  }
  return visible;
}

bool SameNodes(const std::vector<TTaskNode>& a, const std::vector<TTaskNode>& b) {
  // With both end iterators given, std::equal returns false for different lengths, so no separate
  // size check is needed. Items are compared by address, not by content.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const TTaskNode& x, const TTaskNode& y) { return x.Item == y.Item && x.Parent == y.Parent; });
}

TEST(TaskFilterTest, MatchesTheReferenceWalkOnRandomTrees) {
  const TFilterContext context{45000, 0};
  // The rule splits the items made below: "fix x" contains the letter, "plain" does not.
  const std::vector<TFilterRule> rules = {{kFieldDescription, kRelContains, QStringLiteral("x")}};
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    // A fixed seed repeats the same tree on each run with the same standard library, and the trace
    // names the seed that failed. How std::shuffle uses the generator is left to the library, so
    // another one may build other trees.
    std::mt19937 random(seed);
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    itemtest::RecordingStore store;
    TAppointmentList list;
    list.SetStore(&store);
    const int count = 20 + static_cast<int>(random() % 120);
    std::vector<TAppointment*> made;
    for (int i = 0; i < count; ++i) {
      auto* item = new TAppointment(&list);
      item->IsATask = !chance(10);
      item->SetID(i + 1);
      item->Description = chance(30) ? QStringLiteral("fix x") : QStringLiteral("plain");
      item->Completed = chance(35) ? 100 : 0;
      item->AlwaysVisible = chance(20);
      made.push_back(item);
    }
    std::vector<TAppointment*> order = made;
    // List order no longer follows the order of making, so a subtask can stand in the list before
    // its parent, which the node builder has to cope with.
    std::shuffle(order.begin(), order.end(), random);
    for (TAppointment* item : order) list.Add(item);
    // Parents among the items made before (no loops), a few dangling.
    for (int i = 1; i < count; ++i) {
      if (chance(25)) continue;
      // The index random() % i is below i, so item 5 can get only items 0 to 4 as parent and no
      // loop can form. Dangling parents start at 10001, far above the highest possible ID, 139.
      made[i]->SetID_Parent(chance(5) ? 10000 + i : made[random() % i]->ID());
    }
    for (const bool flat : {false, true}) {
      const std::vector<TTaskNode> nodes = BuildTaskNodes(list, flat);
      const std::vector<TTaskNode> expected = ReferenceNodes(list, flat);
      // Stops the test on a mismatch, because the visibility checks below use node indexes and
      // mean nothing if the nodes differ.
      ASSERT_TRUE(SameNodes(nodes, expected)) << "flat " << flat;
      for (const int matchType : {kMatchAll, kMatchAny}) {
        const TFilterVerdict verdict(matchType, rules, context, nullptr);
        for (const bool hide : {false, true}) {
          const TTaskVisibility result = ApplyTaskFilter(nodes, verdict, hide);
          const std::vector<std::uint8_t> reference = ReferenceVisibility(nodes, verdict, hide);
          EXPECT_EQ(result.Visible, reference) << "flat " << flat << " hide " << hide;
          // Counting ones works because each reference entry comes from a bool and is therefore
          // exactly 0 or 1.
          EXPECT_EQ(result.VisibleTaskCount, std::count(reference.begin(), reference.end(), 1));
        }
      }
    }
  }
}

// Gives each test an empty list tied to a recording store, with helpers that make tasks and look
// nodes up by ID, since a node's index depends on the walk and not on the ID.
class TaskTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { list.SetStore(&store); }
  // A parent of 0 means a top-level task. The returned pointer lets a test set further fields,
  // such as AlwaysVisible, in the same statement.
  TAppointment* Task(std::int32_t id, std::int32_t parent, const char* description, int completed = 0) {
    TAppointment* task = AddItem(list, id, true, parent);
    task->Description = QString::fromLatin1(description);
    task->Completed = completed;
    return task;
  }
  // Returns -1 for a task that has no node, the same value that stands for "no node" in
  // NearestVisibleNode.
  int NodeOf(const std::vector<TTaskNode>& nodes, std::int32_t id) {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].Item->ID() == id) return static_cast<int>(i);
    }
    return -1;
  }
  bool Visible(const std::vector<TTaskNode>& nodes, const TTaskVisibility& v, std::int32_t id) {
    return v.IsVisible(NodeOf(nodes, id));
  }

  itemtest::ScopedSwitches plain{false, false};
  // Declared before the list, so it is destroyed after it; the list was given this object's
  // address in SetUp.
  itemtest::RecordingStore store;
  TAppointmentList list;
  const TFilterContext context{45000, 0};
};

TEST_F(TaskTreeTest, HidingCompletedTasksKeepsAlwaysVisibleOnesAndParentsOfShownTasks) {
  Task(1, 0, "home");
  Task(2, 1, "done", 100);
  Task(3, 1, "pinned", 100)->AlwaysVisible = true;
  Task(4, 0, "errands");
  Task(5, 4, "done too", 100);
  Task(6, 0, "finished parent", 100);
  Task(7, 6, "open child");
  const std::vector<TTaskNode> nodes = BuildTaskNodes(list, false);
  // The default verdict lets every task through, as the count of 7 at the end shows, so here only
  // the hiding of completed tasks decides.
  const TTaskVisibility v = ApplyTaskFilter(nodes, TFilterVerdict(), true);
  EXPECT_TRUE(Visible(nodes, v, 1));
  EXPECT_FALSE(Visible(nodes, v, 2));
  EXPECT_TRUE(Visible(nodes, v, 3));
  EXPECT_TRUE(Visible(nodes, v, 4));  // open itself
  EXPECT_FALSE(Visible(nodes, v, 5));
  EXPECT_TRUE(Visible(nodes, v, 6));  // completed, but a child is shown
  EXPECT_TRUE(Visible(nodes, v, 7));
  // These are tasks 1, 3, 4, 6 and 7; a parent kept for its child counts like the others.
  EXPECT_EQ(v.VisibleTaskCount, 5);
  // Shown again when completed tasks are not hidden.
  EXPECT_EQ(ApplyTaskFilter(nodes, TFilterVerdict(), false).VisibleTaskCount, 7);
}

TEST_F(TaskTreeTest, AlwaysVisibleDoesNotLiftTheFilter) {
  // This task survives the hiding because it is pinned, but its text fails the "beta" rule, and
  // that alone removes it.
  Task(1, 0, "alpha", 100)->AlwaysVisible = true;
  Task(2, 0, "beta");
  const std::vector<TFilterRule> rules = {{kFieldDescription, kRelContains, QStringLiteral("beta")}};
  const std::vector<TTaskNode> nodes = BuildTaskNodes(list, false);
  const TTaskVisibility v = ApplyTaskFilter(nodes, TFilterVerdict(kMatchAll, rules, context, nullptr), true);
  EXPECT_FALSE(Visible(nodes, v, 1));
  EXPECT_TRUE(Visible(nodes, v, 2));
}

TEST_F(TaskTreeTest, AFailingParentStaysForItsPassingSubtaskAndTakesTheFocus) {
  Task(1, 0, "project");
  Task(2, 1, "phase");
  Task(3, 2, "call the plumber");
  Task(4, 2, "buy paint");
  Task(5, 0, "other");
  const std::vector<TFilterRule> rules = {{kFieldDescription, kRelContains, QStringLiteral("plumber")}};
  const std::vector<TTaskNode> nodes = BuildTaskNodes(list, false);
  // Only task 3 contains "plumber". Task 2 stays for it and task 1 stays for task 2, so visibility
  // must climb more than one level.
  const TTaskVisibility v = ApplyTaskFilter(nodes, TFilterVerdict(kMatchAll, rules, context, nullptr), false);
  EXPECT_TRUE(Visible(nodes, v, 1));
  EXPECT_TRUE(Visible(nodes, v, 2));
  EXPECT_TRUE(Visible(nodes, v, 3));
  EXPECT_FALSE(Visible(nodes, v, 4));
  EXPECT_FALSE(Visible(nodes, v, 5));
  EXPECT_EQ(v.VisibleTaskCount, 3);
  // The focus stays on a visible task, else goes to its nearest visible
  // ancestor, else nowhere.
  EXPECT_EQ(NearestVisibleNode(nodes, v, NodeOf(nodes, 3)), NodeOf(nodes, 3));
  // Task 4 is hidden and its parent, task 2, is visible, so the search ends there and does not go
  // on to task 1.
  EXPECT_EQ(NearestVisibleNode(nodes, v, NodeOf(nodes, 4)), NodeOf(nodes, 2));
  EXPECT_EQ(NearestVisibleNode(nodes, v, NodeOf(nodes, 5)), -1);
  EXPECT_EQ(NearestVisibleNode(nodes, v, -1), -1);
}

TEST_F(TaskTreeTest, NodesFollowTheListAndLeaveOutWhatTheTreeCannotShow) {
  // The subtask is added before its parent exists in the list; the tree must still place it below
  // task 1.
  Task(3, 1, "child of 1, listed first");
  Task(1, 0, "top");
  TAppointment* slot = AddItem(list, 8, false);
  slot->Description = "a scheduled item";
  Task(9, 8, "task below a scheduled item");
  Task(4, 77, "parent not in the list");
  const std::vector<TTaskNode> nodes = BuildTaskNodes(list, false);
  // Task 9 has no node: its parent is in the list but is no task, so it is neither top-level nor
  // below a node. Task 4 becomes top-level because its parent 77 is not found.
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].Item->ID(), 1);
  EXPECT_EQ(nodes[1].Item->ID(), 3);
  EXPECT_EQ(nodes[1].Parent, 0);
  EXPECT_EQ(nodes[2].Item->ID(), 4);
  EXPECT_EQ(nodes[2].Parent, -1);
  // Flat: the tasks without subtasks, all at the top level.
  const std::vector<TTaskNode> flat = BuildTaskNodes(list, true);
  std::vector<std::int32_t> ids;
  for (const TTaskNode& node : flat) {
    ids.push_back(node.Item->ID());
    EXPECT_EQ(node.Parent, -1);
  }
  // Task 1 drops out because it has a subtask, and item 8 because it is no task. Task 9, absent
  // from the tree, does appear here.
  EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 9, 4}));
}

TEST_F(TaskTreeTest, ADeepChainNeedsNoRecursion) {
  // Deeper than a recursive walk could go on a thread's stack under the
  // sanitizers; building the chain costs the item model time in its depth.
  constexpr int kDepth = 20000;
  // Made from the leaf up, so that each parent check finds no parent yet.
  for (int id = kDepth; id >= 1; --id) Task(id, id - 1, id == kDepth ? "leaf x" : "link");
  // Only the leaf contains an "x", so the other 19999 tasks are visible solely through the chain
  // below them.
  const std::vector<TFilterRule> rules = {{kFieldDescription, kRelContains, QStringLiteral("x")}};
  const std::vector<TTaskNode> nodes = BuildTaskNodes(list, false);
  ASSERT_EQ(nodes.size(), static_cast<std::size_t>(kDepth));
  const TTaskVisibility v = ApplyTaskFilter(nodes, TFilterVerdict(kMatchAll, rules, context, nullptr), false);
  EXPECT_EQ(v.VisibleTaskCount, kDepth);
  // The leaf was added first but must come last, because nodes follow the tree from the top. Task
  // N is thus node N - 1.
  EXPECT_EQ(nodes.back().Item->ID(), kDepth);
  EXPECT_EQ(NearestVisibleNode(nodes, v, kDepth - 1), kDepth - 1);
}

TEST_F(TaskTreeTest, PlannerItemsAndTheScheduleCaption) {
  TAppointment* meeting = AddItem(list, 20, false);
  meeting->Description = "meeting";
  const std::vector<TFilterRule> rules = {{kFieldDescription, kRelContains, QStringLiteral("lunch")}};
  const TFilterVerdict verdict(kMatchAll, rules, context, nullptr);
  EXPECT_FALSE(PlannerItemVisible(list, 20, true, verdict));
  // With false as the third argument the filter is left out: the same meeting that fails the
  // "lunch" rule above is visible.
  EXPECT_TRUE(PlannerItemVisible(list, 20, false, verdict));
  EXPECT_FALSE(PlannerItemVisible(list, 21, true, TFilterVerdict()));  // no such item
  EXPECT_FALSE(ItemPassesFilter(nullptr, TFilterVerdict()));
  EXPECT_TRUE(ScheduleCaptionFiltered(0, true));
  EXPECT_FALSE(ScheduleCaptionFiltered(0, false));
  // The first argument can veto the second: -1 gives false even with true, while with 0 the result
  // follows the flag.
  EXPECT_FALSE(ScheduleCaptionFiltered(-1, true));
}

}  // namespace
}  // namespace zelvane
