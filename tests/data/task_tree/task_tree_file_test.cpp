// The task tree's changes in a real data file: manual moves into the same
// gap again and again keep distinct stored orders and the shown order
// after a reload; a cell edit and a drop are stored at once.
#include <gtest/gtest.h>

#include <set>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/task_tree/task_cell_commit.h"
#include "data/task_tree/task_columns.h"
#include "data/task_tree/task_tree_edits.h"
#include "data/task_tree/task_tree_model.h"
#include "data/task_tree/task_tree_moves.h"
#include "engine/sql/components/query.h"
#include "tests/data/items/item_file_fixture.h"

namespace zelvane {
namespace {

class TaskTreeFileTest : public itemtest::ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    list = std::make_unique<TAppointmentList>();
    list->LoadFromDataset(*dm->Q_Task);
    model.SetList(list.get());
    TTaskSortSettings manual;
    manual.ManualSorting = true;
    model.SetSortSettings(manual);
  }
  void TearDown() override {
    model.SetList(nullptr);
    list.reset();
    ItemFileTest::TearDown();
  }
  TNodeId NewTopTask(const QString& name) {
    TAppointment* item = MakeNewTask(*list, nullptr, {}, false);
    item->Description = name;
    return PlaceNewTask(model, item, kNoNode, kNoNode);
  }
  // The tree as the file holds it: a new list loaded from the task query.
  QStringList ReloadedNames() {
    dm->Q_Task->Refresh();
    TAppointmentList fresh;
    fresh.LoadFromDataset(*dm->Q_Task);
    TTaskTreeModel view;
    view.SetSortSettings(model.SortSettings());
    view.SetList(&fresh);
    QStringList names;
    for (const TNodeId n : view.PreOrder(false)) names << view.NodeItem(n)->Description;
    view.SetList(nullptr);
    return names;
  }
  QStringList ShownNames() const {
    QStringList names;
    for (const TNodeId n : model.PreOrder(false)) names << model.NodeItem(n)->Description;
    return names;
  }

  std::unique_ptr<TAppointmentList> list;
  TTaskTreeModel model;
};

TEST_F(TaskTreeFileTest, SeventyAlternatingMovesIntoOneGapKeepDistinctOrders) {
  std::vector<TNodeId> nodes;
  for (const char* name : {"T0", "T1", "T2", "T3", "T4"}) nodes.push_back(NewTopTask(QString::fromLatin1(name)));
  for (int move = 0; move < 70; ++move) {
    // T4 and T3 in turn go just below T0: the gap after T0 halves each time.
    const TAppointment* moving = model.NodeItem(nodes[move % 2 == 0 ? 4 : 3]);
    DropItems(model, {moving->ID()}, nodes[0], TDropMode::BelowNode);
  }
  const QStringList shown = ShownNames();
  EXPECT_EQ(shown, (QStringList{"T0", "T3", "T4", "T1", "T2"}));
  std::set<double> orders;
  double previous = -1;
  for (const TNodeId n : model.PreOrder(false)) {
    const double order = model.NodeItem(n)->TaskOrder;
    EXPECT_GT(order, previous) << "stored order differs from the shown one";
    previous = order;
    orders.insert(order);
  }
  EXPECT_EQ(orders.size(), 5U);
  EXPECT_EQ(ReloadedNames(), shown);
}

TEST_F(TaskTreeFileTest, EditsAndDropsAreInTheFileAtOnce) {
  const TNodeId home = NewTopTask(QStringLiteral("Home"));
  const TNodeId garden = NewTopTask(QStringLiteral("Garden"));
  CommitCellText(model, {garden}, kColTask, QStringLiteral("Garden work"));
  DropItems(model, {model.NodeItem(garden)->ID()}, home, TDropMode::OnNode);
  EXPECT_EQ(ReloadedNames(), (QStringList{"Home", "Garden work"}));
  EXPECT_EQ(Count("TTask", "ID_Parent = " + std::to_string(model.NodeItem(home)->ID())), 1);
}

}  // namespace
}  // namespace zelvane
