// Moving, copying, making and deleting tasks on the tree's model: drop
// targets (never below itself, never onto a node in flat view), drops in
// manual order, a failed save during a drop, up and down, level down, to
// parent, duplicates, paste, quick tasks and deleting with subtasks.
#include "data/task_tree/task_tree_moves.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QRegularExpression>
#include <memory>

#include "data/task_tree/task_mime.h"
#include "data/task_tree/task_tree_edits.h"
#include "tests/data/task_tree/task_tree_fixtures.h"

namespace zelvane::treetest {
namespace {

class TaskTreeMovesTest : public TaskTreeTest {
 protected:
  // A (A1 (A1a), A2), B (B1), C in manual order.
  void SetUp() override {
    Task(1, "A");
    Task(2, "A1", 1);
    Task(3, "A1a", 2);
    Task(4, "A2", 1);
    Task(5, "B");
    Task(6, "B1", 5);
    Task(7, "C");
    SetManual(true);
    model.SetDragSource(QStringLiteral("run-1"), QStringLiteral("/data/tasks.zlv"));
  }
  void SetManual(bool manual) {
    TTaskSortSettings s;
    s.ManualSorting = manual;
    model.SetSortSettings(s);
    model.Rebuild();
  }
  std::vector<std::int32_t> IDs(std::initializer_list<const char*> names) {
    std::vector<std::int32_t> ids;
    for (const char* name : names) ids.push_back(model.NodeItem(NodeNamed(name))->ID());
    return ids;
  }
  std::unique_ptr<QMimeData> Drag(std::initializer_list<const char*> names) {
    std::vector<TNodeId> nodes = Nodes(names);
    return std::unique_ptr<QMimeData>(model.MimeDataOfNodes(nodes, false));
  }
  QModelIndex Index(const char* name) { return model.IndexOfNode(NodeNamed(name)); }
};

TEST_F(TaskTreeMovesTest, DropTargetsNeverPutATaskBelowItself) {
  const auto a = Drag({"A"});
  // Onto itself, onto a descendant, between a descendant's children: refused.
  EXPECT_FALSE(model.canDropMimeData(a.get(), Qt::MoveAction, -1, 0, Index("A")));
  EXPECT_FALSE(model.canDropMimeData(a.get(), Qt::MoveAction, -1, 0, Index("A1a")));
  EXPECT_FALSE(model.canDropMimeData(a.get(), Qt::MoveAction, 0, 0, Index("A1")));
  // Onto another task, above or below one, at the end: accepted.
  EXPECT_TRUE(model.canDropMimeData(a.get(), Qt::MoveAction, -1, 0, Index("B1")));
  EXPECT_TRUE(model.canDropMimeData(a.get(), Qt::MoveAction, 2, 0, QModelIndex()));
  EXPECT_TRUE(model.canDropMimeData(a.get(), Qt::MoveAction, -1, 0, QModelIndex()));
  // Another run's or another file's tasks, and copies: refused.
  TTaskTransfer foreign{QStringLiteral("run-2"), QStringLiteral("/data/tasks.zlv"), false, {5}};
  QMimeData other;
  other.setData(kTaskMimeType, EncodeTaskTransfer(foreign));
  EXPECT_FALSE(model.canDropMimeData(&other, Qt::MoveAction, -1, 0, Index("C")));
  foreign.Instance = QStringLiteral("run-1");
  foreign.DataFile = QStringLiteral("/data/other.zlv");
  other.setData(kTaskMimeType, EncodeTaskTransfer(foreign));
  EXPECT_FALSE(model.canDropMimeData(&other, Qt::MoveAction, -1, 0, Index("C")));
  EXPECT_FALSE(model.canDropMimeData(a.get(), Qt::CopyAction, -1, 0, Index("B1")));
  // A refused drop changes nothing.
  const QStringList before = Shape();
  EXPECT_FALSE(model.dropMimeData(a.get(), Qt::MoveAction, -1, 0, Index("A1a")));
  EXPECT_EQ(Shape(), before);
  EXPECT_TRUE(store.savedTasks.empty());

  // Flat view: never onto a node, above or below one as a top-level task.
  model.SetFlatView(true);
  const auto a1a = Drag({"A1a"});
  EXPECT_FALSE(model.canDropMimeData(a1a.get(), Qt::MoveAction, -1, 0, Index("C")));
  EXPECT_TRUE(model.canDropMimeData(a1a.get(), Qt::MoveAction, 0, 0, QModelIndex()));
}

TEST_F(TaskTreeMovesTest, DropsInManualOrderLandWhereTheyFall) {
  // Below a task that stands above: directly below it.
  const auto c = Drag({"C"});
  ASSERT_TRUE(model.dropMimeData(c.get(), Qt::MoveAction, 1, 0, QModelIndex()));  // above B
  EXPECT_EQ(Shape(), (QStringList{"A", "  A1", "    A1a", "  A2", "C", "B", "  B1"}));
  // Onto a task: its last child, at the end of the list.
  const auto b1 = Drag({"B1"});
  ASSERT_TRUE(model.dropMimeData(b1.get(), Qt::MoveAction, -1, 0, Index("A")));
  EXPECT_EQ(Shape(), (QStringList{"A", "  A1", "    A1a", "  A2", "  B1", "C", "B"}));
  EXPECT_EQ(list.FindByID(6)->ID_Parent(), 1);
  EXPECT_EQ(model.LastDrop().Moved, Nodes({"B1"}));
  // Two tasks below another keep their order.
  const auto two = Drag({"A1", "A2"});
  ASSERT_TRUE(model.dropMimeData(two.get(), Qt::MoveAction, 3, 0, QModelIndex()));  // below B, the last
  EXPECT_EQ(Shape(), (QStringList{"A", "  B1", "C", "B", "A1", "  A1a", "A2"}));
  // Stored: every moved task's parent and order.
  for (const char* name : {"A1", "A2", "B1", "C"}) {
    const TAppointment* item = model.NodeItem(NodeNamed(name));
    EXPECT_EQ(store.rows[item->ID()].Parent, item->ID_Parent()) << name;
    EXPECT_EQ(store.rows[item->ID()].TaskOrder, item->TaskOrder) << name;
  }
}

TEST_F(TaskTreeMovesTest, AFailedSaveDuringADropLeavesThatTaskWhereItsRowSays) {
  store.failFor = {QStringLiteral("A2")};
  const auto two = Drag({"A2", "C"});
  ASSERT_TRUE(model.dropMimeData(two.get(), Qt::MoveAction, -1, 0, Index("B")));
  // C moved; A2 stayed under A with its stored order, and is reported.
  EXPECT_EQ(Shape(), (QStringList{"A", "  A1", "    A1a", "  A2", "B", "  B1", "  C"}));
  EXPECT_EQ(model.LastDrop().FailedTasks, QStringList{"A2"});
  EXPECT_EQ(list.FindByID(4)->ID_Parent(), 1);
  EXPECT_EQ(list.FindByID(4)->TaskOrder, 4);
  EXPECT_EQ(store.reloads, 1);
  EXPECT_EQ(list.FindByID(7)->ID_Parent(), 5);
}

TEST_F(TaskTreeMovesTest, UpAndDownPassUnselectedSiblingsOnly) {
  MoveTasksUpDown(model, Nodes({"B", "C"}), true);
  EXPECT_EQ(Shape(), (QStringList{"B", "  B1", "C", "A", "  A1", "    A1a", "  A2"}));
  EXPECT_FALSE(CanMoveUp(model, Nodes({"B", "C"})));
  EXPECT_TRUE(CanMoveDown(model, Nodes({"B", "C"})));
  // The first visible child does nothing going up.
  MoveTasksUpDown(model, Nodes({"A1"}), true);
  EXPECT_EQ(Shape().mid(3), (QStringList{"A", "  A1", "    A1a", "  A2"}));
  MoveTasksUpDown(model, Nodes({"A1"}), false);
  EXPECT_EQ(Shape().mid(3), (QStringList{"A", "  A2", "  A1", "    A1a"}));
}

// With finished tasks kept at the end, Up and Down step only among the tasks
// on the same side: Down on the last unfinished task did put it first, as it
// took the place in the list of the finished task shown below it.
TEST_F(TaskTreeMovesTest, UpAndDownStayOnTheirSideOfTheFinishedTasks) {
  itemtest::ScopedSwitches ownValues(false, false);
  list.FindByID(1)->SetCompleted(100);  // A, first in the list, shown last
  model.Rebuild();
  ASSERT_EQ(Shape().filter(QRegularExpression("^\\S")), (QStringList{"B", "C", "A"}));
  EXPECT_FALSE(CanMoveDown(model, Nodes({"C"})));
  MoveTasksUpDown(model, Nodes({"C"}), false);
  EXPECT_EQ(Shape().filter(QRegularExpression("^\\S")), (QStringList{"B", "C", "A"}));
  EXPECT_FALSE(CanMoveUp(model, Nodes({"A"})));
  MoveTasksUpDown(model, Nodes({"C"}), true);
  EXPECT_EQ(Shape().filter(QRegularExpression("^\\S")), (QStringList{"C", "B", "A"}));
}

// A task dropped on its own upper or lower edge stays where it is (below
// its own edge it went one place down the list).
TEST_F(TaskTreeMovesTest, ATaskDroppedBesideItselfStaysPut) {
  const QStringList before = Shape();
  const double order = list.FindByID(5)->TaskOrder;
  for (const TDropMode mode : {TDropMode::BelowNode, TDropMode::AboveNode}) {
    DropItems(model, IDs({"B"}), NodeNamed("B"), mode);
    EXPECT_EQ(Shape(), before);
    EXPECT_EQ(list.FindByID(5)->TaskOrder, order);
  }
}

TEST_F(TaskTreeMovesTest, LevelDownAndToParent) {
  EXPECT_FALSE(CanMoveLevelDown(model, Nodes({"A"})));
  EXPECT_FALSE(CanMoveLevelDown(model, Nodes({"A2", "B"})));  // different parents
  ASSERT_TRUE(CanMoveLevelDown(model, Nodes({"B", "C"})));
  EXPECT_EQ(MoveTasksLevelDown(model, Nodes({"B", "C"})), NodeNamed("A"));
  EXPECT_EQ(Shape(), (QStringList{"A", "  A1", "    A1a", "  A2", "  B", "    B1", "  C"}));
  EXPECT_EQ(store.rows[7].Parent, 1);
  // A selected parent and its selected child: only the parent moves.
  const std::vector<TNodeId> moved = MoveTasksToParent(model, Nodes({"B", "B1"}));
  EXPECT_EQ(moved, Nodes({"B"}));
  EXPECT_EQ(Shape(), (QStringList{"A", "  A1", "    A1a", "  A2", "  C", "B", "  B1"}));
  MoveTasksToParent(model, Nodes({"B"}));  // the top level stays
  EXPECT_EQ(list.FindByID(5)->ID_Parent(), 0);
}

TEST_F(TaskTreeMovesTest, DuplicatesAndPastedCopiesAreNewTasks) {
  list.FindByID(3)->SetCompleted(50);
  itemtest::AddItem(list, 20, false)->SetID_Linked(2);
  list.FindByID(2)->SetID_Linked(20);
  const std::vector<TNodeId> copies = DuplicateTasks(model, Nodes({"A1", "A1a"}));
  ASSERT_EQ(copies.size(), 1U);
  TAppointment* copy = model.NodeItem(copies[0]);
  EXPECT_NE(copy->ID(), 2);
  EXPECT_EQ(copy->ID_Parent(), 1);
  EXPECT_FALSE(copy->IsScheduled());
  EXPECT_EQ(Shape(), (QStringList{"A", "  A1", "    A1a", "  A2", "  A1", "    A1a", "B", "  B1", "C"}));
  EXPECT_EQ(model.NodeItem(model.ChildNodes(copies[0]).front())->GetCompleted(), 0);

  // Pasting copies of A into its own subtree is allowed (copies are new);
  // moving it there is not.
  ASSERT_TRUE(CanPasteAt(model, IDs({"A"}), false, NodeNamed("A1a")));
  EXPECT_FALSE(CanPasteAt(model, IDs({"A"}), true, NodeNamed("A1a")));
  const std::vector<TNodeId> pasted = PasteCopies(model, IDs({"B"}), NodeNamed("C"));
  ASSERT_EQ(pasted.size(), 1U);
  EXPECT_EQ(model.ParentNode(pasted[0]), NodeNamed("C"));
  EXPECT_EQ(Shape().mid(6), (QStringList{"B", "  B1", "C", "  B", "    B1"}));
  // A cut pasted moves the tasks (not into their own subtree).
  const TMoveOutcome moved = PasteMoves(model, IDs({"A2"}), NodeNamed("B1"));
  EXPECT_EQ(moved.Moved, Nodes({"A2"}));
  EXPECT_EQ(list.FindByID(4)->ID_Parent(), 6);
  EXPECT_TRUE(PasteMoves(model, IDs({"A"}), NodeNamed("A1a")).Moved.empty());
}

TEST_F(TaskTreeMovesTest, AQuickSubtaskIsStoredUnderItsParentFromItsFirstSave) {
  const TNodeId node = AddQuickTask(model, NodeNamed("B"), true, {});
  ASSERT_FALSE(store.savedTasks.empty());
  TAppointment* quick = model.NodeItem(node);
  EXPECT_EQ(store.savedTasks.front(), quick);
  EXPECT_EQ(store.rows[quick->ID()].Parent, 5);  // the first save already had the parent
  EXPECT_EQ(model.ParentNode(node), NodeNamed("B"));
  // Insert: a sibling right after the selected task, in the list too.
  const TNodeId sibling = AddQuickTask(model, NodeNamed("A1"), false, {});
  EXPECT_EQ(model.ParentNode(sibling), NodeNamed("A"));
  EXPECT_EQ(model.NodeItem(sibling)->GetIndex(), list.FindByID(2)->GetIndex() + 1);
  EXPECT_GT(model.NodeItem(sibling)->TaskOrder, list.FindByID(2)->TaskOrder);
}

TEST_F(TaskTreeMovesTest, DeletingAParentDeletesItsSubtasksAndSelectsTheNextSibling) {
  itemtest::AddItem(list, 30, false)->SetID_Linked(3);
  list.FindByID(3)->SetID_Linked(30);
  model.Rebuild();
  EXPECT_EQ(NodeToSelectAfterDelete(model, Nodes({"A"})), NodeNamed("B"));
  EXPECT_EQ(NodeToSelectAfterDelete(model, Nodes({"C"})), NodeNamed("B"));
  EXPECT_EQ(NodeToSelectAfterDelete(model, Nodes({"A1a"})), NodeNamed("A1"));
  std::vector<TAppointment*> left;
  DeleteTaskNodes(model, Nodes({"A", "A1"}), [&](TAppointment* item) { left.push_back(item); });
  EXPECT_EQ(left.size(), 4U);
  EXPECT_EQ(Shape(), (QStringList{"B", "  B1", "C"}));
  std::vector<std::int32_t> deleted = store.deletedIDs;
  std::sort(deleted.begin(), deleted.end());
  EXPECT_EQ(deleted, (std::vector<std::int32_t>{1, 2, 3, 4}));
  // The scheduled item stays, unlinked.
  ASSERT_NE(list.FindByID(30), nullptr);
  EXPECT_EQ(list.FindByID(30)->ID_Linked(), 0);
}

}  // namespace
}  // namespace zelvane::treetest
