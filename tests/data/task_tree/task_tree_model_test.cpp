// The task tree's model without a view: its nodes in normal and flat view,
// hiding by the filter and by completion, row numbers, expansion kept over
// filtering and rebuilding, and "NodeStates".
#include "data/task_tree/task_tree_model.h"

#include <gtest/gtest.h>

#include <QPersistentModelIndex>
#include <QSignalSpy>

#include "data/task_tree/node_states.h"
#include "data/task_tree/task_columns.h"
#include "tests/data/task_tree/task_tree_fixtures.h"

namespace zelvane::treetest {
namespace {

// A filter on the description: every name with the relation (match all).
TFilterVerdict DescriptionIs(int relation, std::initializer_list<const char*> names) {
  std::vector<TFilterRule> rules;
  for (const char* name : names) rules.emplace_back(kFieldDescription, relation, QString::fromUtf8(name));
  return TFilterVerdict(kMatchAll, rules, TFilterContext::Current(), nullptr);
}

class TaskTreeModelTest : public TaskTreeTest {
 protected:
  // Home (Garden (Dig, Plant), Kitchen), Work (Report), Shopping; one
  // scheduled item below Garden.
  void SetUp() override {
    Task(1, "Home");
    Task(2, "Garden", 1);
    Task(3, "Dig", 2);
    Task(4, "Plant", 2);
    Task(5, "Kitchen", 1);
    Task(6, "Work");
    Task(7, "Report", 6);
    Task(8, "Shopping");
    itemtest::AddItem(list, 9, false, 2)->Description = QStringLiteral("Dig at 9");
    TTaskSortSettings manual;
    manual.ManualSorting = true;
    model.SetSortSettings(manual);
    model.Rebuild();
  }
  int Number(const char* name) const { return model.RowNumber(NodeNamed(name)); }
};

TEST_F(TaskTreeModelTest, NodesFollowTheListInNormalAndFlatView) {
  EXPECT_EQ(Shape(), (QStringList{"Home", "  Garden", "    Dig", "    Plant", "  Kitchen", "Work", "  Report",
                                  "Shopping"}));
  EXPECT_EQ(model.VisibleTaskCount(), 8);
  EXPECT_EQ(model.rowCount(), 3);
  const QModelIndex home = model.index(0, kColTask);
  EXPECT_EQ(home.data().toString(), QStringLiteral("Home"));
  EXPECT_EQ(model.index(0, 0, model.index(0, 0)).data(TTaskTreeModel::RowNumberRole).toInt(), 2);
  EXPECT_EQ(model.rowCount(home), 0);  // only column 0 has children

  model.SetFlatView(true);
  EXPECT_EQ(Shape(), (QStringList{"Dig", "Plant", "Kitchen", "Report", "Shopping"}));
  EXPECT_EQ(model.index(0, kColPath).data().toString(), QStringLiteral("\\Home\\Garden"));
  model.SetFlatView(false);
  EXPECT_EQ(model.VisibleTaskCount(), 8);
}

TEST_F(TaskTreeModelTest, RowNumbersCountVisibleNodesWhetherCollapsedOrNot) {
  // Collapsing is the view's business: numbers never depend on it.
  model.SetExpanded(NodeNamed("Home"), false);
  EXPECT_EQ(Number("Work"), 6);
  // Hiding Plant and Kitchen by the filter renumbers what follows them.
  model.SetFilterVerdict(DescriptionIs(kRelIsNot, {"Plant", "Kitchen"}));
  EXPECT_EQ(Shape(true), (QStringList{"Home", "  Garden", "    Dig", "Work", "  Report", "Shopping"}));
  EXPECT_EQ(Number("Dig"), 3);
  EXPECT_EQ(Number("Work"), 4);
  EXPECT_EQ(Number("Shopping"), 6);
  EXPECT_EQ(Number("Plant"), 0);
  EXPECT_EQ(model.VisibleTaskCount(), 6);
  EXPECT_EQ(model.rowCount(model.IndexOfNode(NodeNamed("Garden"))), 1);
  // A parent that fails the filter stays for its matching subtask.
  model.SetFilterVerdict(DescriptionIs(kRelIs, {"Report"}));
  EXPECT_EQ(Shape(true), (QStringList{"Work", "  Report"}));
  EXPECT_EQ(Number("Report"), 2);
  model.SetFilterVerdict({});
  EXPECT_EQ(model.VisibleTaskCount(), 8);
}

TEST_F(TaskTreeModelTest, HiddenCompletedTasksAndAlwaysVisibleOnes) {
  list.FindByID(3)->SetCompleted(100);
  list.FindByID(4)->SetCompleted(100);
  list.FindByID(4)->AlwaysVisible = true;
  list.FindByID(7)->SetCompleted(100);
  QSignalSpy visibility(&model, &TTaskTreeModel::VisibilityChanged);
  model.SetHideCompleted(true);
  EXPECT_EQ(visibility.count(), 1);
  // Report hides, and so does Work, finished by its only subtask; Garden
  // (finished by its two) stays for Plant, which AlwaysVisible keeps.
  EXPECT_EQ(Shape(true), (QStringList{"Home", "  Garden", "    Plant", "  Kitchen", "Shopping"}));
  model.SetHideCompleted(false);
  EXPECT_EQ(model.VisibleTaskCount(), 8);
}

TEST_F(TaskTreeModelTest, PersistentIndexesFollowTheirNodesThroughFilterAndSort) {
  const QPersistentModelIndex dig(model.IndexOfNode(NodeNamed("Dig"), kColDuration));
  const QPersistentModelIndex kitchen(model.IndexOfNode(NodeNamed("Kitchen")));
  model.SetFilterVerdict(DescriptionIs(kRelIsNot, {"Kitchen"}));
  EXPECT_TRUE(dig.isValid());
  EXPECT_EQ(dig.column(), kColDuration);
  EXPECT_EQ(model.NodeOfIndex(dig), NodeNamed("Dig"));
  EXPECT_FALSE(kitchen.isValid());
  TTaskSortSettings byName;
  byName.SortCol = kColTask;
  byName.SortDesc = true;
  model.SetSortSettings(byName);
  EXPECT_EQ(Shape(true), (QStringList{"Work", "  Report", "Shopping", "Home", "  Garden", "    Plant", "    Dig"}));
  EXPECT_EQ(dig.row(), 1);
  EXPECT_EQ(model.NodeOfIndex(dig), NodeNamed("Dig"));
}

TEST_F(TaskTreeModelTest, ExpansionSurvivesFilteringAndRebuilding) {
  model.SetExpanded(NodeNamed("Home"), true);
  model.SetExpanded(NodeNamed("Garden"), true);
  model.SetFilterVerdict(DescriptionIs(kRelIs, {"Report"}));
  model.SetFilterVerdict({});
  EXPECT_TRUE(model.IsExpanded(NodeNamed("Garden")));
  model.Rebuild();
  EXPECT_TRUE(model.IsExpanded(NodeNamed("Home")));
  EXPECT_TRUE(model.IsExpanded(NodeNamed("Garden")));
  EXPECT_FALSE(model.IsExpanded(NodeNamed("Work")));
}

TEST_F(TaskTreeModelTest, NodeStatesRoundTripAndDamagedTexts) {
  model.SetExpanded(NodeNamed("Home"), true);
  model.SetExpanded(NodeNamed("Garden"), true);
  model.SetExpanded(NodeNamed("Work"), true);
  const QString saved = FormatNodeStates(model.CollectNodeStates(NodeNamed("Dig")));
  EXPECT_EQ(saved, QStringLiteral("3;1;2;6;"));
  EXPECT_EQ(FormatNodeStates(model.CollectNodeStates(kNoNode)), QStringLiteral("-1;1;2;6;"));

  model.SetAllExpanded(false);
  EXPECT_EQ(model.RestoreNodeStates(ParseNodeStates(saved)), NodeNamed("Dig"));
  EXPECT_TRUE(model.IsExpanded(NodeNamed("Garden")));

  struct Case {
    const char* text;
    std::vector<std::int32_t> ids;
    const char* focused;  // nullptr: none
    std::vector<const char*> expanded;
  };
  const Case cases[] = {
      {"-1;", {-1}, nullptr, {}},
      {"", {}, nullptr, {}},
      {" 7 ; 6 ;", {7, 6}, "Report", {"Work"}},
      {"abc;;6;x9;99999999999;", {0, 0, 6, 0, 0}, nullptr, {"Work"}},
      {"4;42;2", {4, 42, 2}, "Plant", {"Garden"}},  // 42: a deleted task, skipped
      {";;;", {0, 0, 0}, nullptr, {}},
  };
  for (const Case& c : cases) {
    model.SetAllExpanded(false);
    EXPECT_EQ(ParseNodeStates(QString::fromUtf8(c.text)), c.ids) << c.text;
    const TNodeId focused = model.RestoreNodeStates(ParseNodeStates(QString::fromUtf8(c.text)));
    EXPECT_EQ(focused, c.focused == nullptr ? kNoNode : NodeNamed(c.focused)) << c.text;
    std::vector<TNodeId> expanded;
    for (const TNodeId n : model.PreOrder(false)) {
      if (model.IsExpanded(n)) expanded.push_back(n);
    }
    std::vector<TNodeId> named;
    for (const char* name : c.expanded) named.push_back(NodeNamed(name));
    EXPECT_EQ(expanded, named)
        << c.text;
  }
}

TEST_F(TaskTreeModelTest, ATaskBelowAScheduledItemGetsNoNode) {
  // An odd file: a task whose parent is a scheduled item.
  Task(10, "Orphan", 9);
  model.Rebuild();
  EXPECT_EQ(NodeNamed("Orphan"), kNoNode);
  EXPECT_EQ(model.NodeCount(), 8);
}

}  // namespace
}  // namespace zelvane::treetest
