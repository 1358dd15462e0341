// Random sequences of what a user does in the task tree (new tasks and
// subtasks, indent, outdent, up, down, drags, cut, copy and paste, delete,
// restore, completion, hours, due dates, priorities, hiding completed tasks)
// run through the commands the main window calls, on a real data file, and
// compared after every step with a plain model of the rules
// (task_tree_user_model.h): the rows shown, their order and levels, the
// rolled-up columns and row numbers. At the end the file is opened again as
// a new start of the program would, and by a second instance.
#include <gtest/gtest.h>

#include <QChar>
#include <array>
#include <functional>
#include <random>
#include <set>

#include "data/deleted/deleted_items.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/shared/clock.h"
#include "data/shared/control_lists.h"
#include "data/shared/durations.h"
#include "data/task_tree/task_cell_commit.h"
#include "data/task_tree/task_cells.h"
#include "data/task_tree/task_columns.h"
#include "data/task_tree/task_tree_edits.h"
#include "data/task_tree/task_tree_model.h"
#include "data/task_tree/task_tree_moves.h"
#include "engine/sql/components/database.h"
#include "tests/data/dm/peer_process.h"
#include "tests/data/items/item_file_fixture.h"
#include "tests/data/items/item_fixtures.h"
#include "tests/data/task_tree/task_tree_user_model.h"

namespace zelvane {
namespace {

using treetest::TUserTreeModel;

const char* const kNames[] = {"Plan",   "Garden", "Задача",       "任务一",  "מְשִׁימָה",
                              "Ελέγχω", "चिट्ठी",  "Crème brûlée", "😀 Party", "Zürich"};

class TaskTreeUserSequenceTest : public itemtest::ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    Load();
  }
  void TearDown() override {
    Unload();
    ItemFileTest::TearDown();
  }
  void Load() {
    list = std::make_unique<TAppointmentList>();
    list->LoadFromDataset(*dm->Q_Task);
    model = std::make_unique<TTaskTreeModel>();
    TTaskSortSettings manual;
    manual.ManualSorting = true;
    manual.CompletedAtTheEnd = expected.CompletedAtTheEnd;
    model->SetSortSettings(manual);
    model->SetHideCompleted(expected.HideCompleted);
    model->SetList(list.get());
  }
  void Unload() {
    if (model) model->SetList(nullptr);
    model.reset();
    list.reset();
  }
  // As a new start of the program: a new data module on the file.
  void Reopen() {
    Unload();
    dm.reset();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->DB->SetDatabaseFileName(FileName().toStdString());
    dm->DB->Open();
    dm->RefreshAllDatasets();
    Load();
  }

  TNodeId NodeOf(std::int32_t id) const { return model->NodeOfID(id); }
  std::int32_t IdOf(TNodeId node) const { return model->NodeItem(node)->ID(); }

  // One text per row the tree shows, parents first.
  QStringList ShownRows() const {
    QStringList rows;
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
      for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        auto* item = reinterpret_cast<TAppointment*>(index.data(TTaskTreeModel::ItemRole).value<quintptr>());
        auto cell = [&](int column) { return model->index(r, column, parent).data().toString(); };
        rows << QStringLiteral("%1%2 #%3 [%4] dur=%5 due=%6 st=%7 c=%8 p=%9")
                    .arg(QString(depth * 2, QLatin1Char(' ')), cell(kColTask))
                    .arg(index.data(TTaskTreeModel::RowNumberRole).toInt())
                    .arg(item->ID())
                    .arg(cell(kColDuration), cell(kColDue), cell(kColStatus))
                    .arg(item->GetCompleted())
                    .arg(static_cast<int>(item->GetPriority()));
        walk(index, depth + 1);
      }
    };
    walk(QModelIndex(), 0);
    return rows;
  }
  QString Bracketed(const QString& text, bool parent) const {
    return parent && expected.Aggregate && !text.isEmpty() ? QLatin1Char('[') + text + QLatin1Char(']')
                                                           : text;
  }
  QStringList ExpectedRows() const {
    QStringList rows;
    int number = 0;
    for (const std::int32_t id : expected.VisiblePreOrder()) {
      const bool parent = !expected.Children(id).empty();
      const double due = expected.BeginDate(id);
      const int completed = expected.Completed(id);
      rows << QStringLiteral("%1%2 #%3 [%4] dur=%5 due=%6 st=%7 c=%8 p=%9")
                  .arg(QString(expected.Depth(id) * 2, QLatin1Char(' ')), expected.tasks.at(id).Name)
                  .arg(++number)
                  .arg(id)
                  .arg(Bracketed(FormatDuration(static_cast<int>(expected.Duration(id)), false), parent),
                       Bracketed(due > 0 ? ShortDateText(due) : QString(), parent),
                       StatusNames[completed == 100 ? 4 : 0])
                  .arg(completed)
                  .arg(expected.Priority(id));
    }
    return rows;
  }
  // Every living task with its parent, hidden ones too, as a list of
  // (ID, parent ID, name) in list order shows the tree: the shape of it.
  static QStringList ShapeOf(const std::vector<std::array<QString, 3>>& rows) {
    TUserTreeModel shape;
    shape.CompletedAtTheEnd = false;  // the list's order alone
    for (const auto& row : rows) {
      const std::int32_t id = row[0].toInt();
      shape.tasks[id].Parent = row[1].toInt();
      shape.tasks[id].Name = row[2];
      shape.order.push_back(id);
    }
    QStringList lines;
    std::function<void(std::int32_t, int)> walk = [&](std::int32_t parent, int depth) {
      for (const std::int32_t id : shape.Children(parent)) {
        lines << QString(depth * 2, QLatin1Char(' ')) + shape.tasks.at(id).Name + QStringLiteral(" #") +
                     QString::number(id);
        walk(id, depth + 1);
      }
    };
    walk(0, 0);
    return lines;
  }
  QStringList ExpectedShape() const {
    std::vector<std::array<QString, 3>> rows;
    for (const std::int32_t id : expected.order) {
      if (!expected.Alive(id)) continue;
      rows.push_back(
          {QString::number(id), QString::number(expected.ShownParent(id)), expected.tasks.at(id).Name});
    }
    return ShapeOf(rows);
  }
  QStringList ListShape() const {
    std::vector<std::array<QString, 3>> rows;
    for (TAppointment* item : *list) {
      if (!item->IsATask) continue;
      const TAppointment* parent = item->GetParent();
      rows.push_back(
          {QString::number(item->ID()), QString::number(parent ? parent->ID() : 0), item->Description});
    }
    return ShapeOf(rows);
  }

  // Where two texts of lines part, with a few lines around it.
  static std::string Difference(const QStringList& seen, const QStringList& wanted) {
    qsizetype at = 0;
    while (at < seen.size() && at < wanted.size() && seen[at] == wanted[at]) ++at;
    if (at == seen.size() && at == wanted.size()) return {};
    std::string text = "line " + std::to_string(at) + "\n";
    const auto part = [&](const char* name, const QStringList& lines) {
      text += name;
      for (qsizetype i = std::max<qsizetype>(0, at - 2); i < std::min(lines.size(), at + 4); ++i) {
        text += "\n  | " + lines[i].toStdString();
      }
      text += "\n";
    };
    part("seen:", seen);
    part("wanted:", wanted);
    return text;
  }
  // The tasks of the list stand in their stored order (TaskOrder, then ID):
  // what the file gives back when it is opened again.
  std::string ListOutOfStoredOrder() const {
    const TAppointment* previous = nullptr;
    for (TAppointment* item : *list) {
      if (!item->IsATask) continue;
      if (previous != nullptr && (item->TaskOrder < previous->TaskOrder ||
                                  (item->TaskOrder == previous->TaskOrder && item->ID() < previous->ID()))) {
        return "#" + std::to_string(item->ID()) + " (" + std::to_string(item->TaskOrder) + ") after #" +
               std::to_string(previous->ID()) + " (" + std::to_string(previous->TaskOrder) + ")";
      }
      previous = item;
    }
    return {};
  }
  void ExpectSame(const std::string& where) {
    ASSERT_EQ(ListOutOfStoredOrder(), "") << where;
    EXPECT_EQ(Difference(ShownRows(), ExpectedRows()), "") << where;
    ASSERT_EQ(Difference(ListShape(), ExpectedShape()), "") << where << ": the item list";
    ASSERT_EQ(model->VisibleTaskCount(), static_cast<int>(expected.VisiblePreOrder().size())) << where;
  }

  std::int32_t Pick(std::mt19937& rng, const std::vector<std::int32_t>& ids) {
    return ids[std::uniform_int_distribution<std::size_t>(0, ids.size() - 1)(rng)];
  }
  // After a copy: the copies' IDs, matched to the originals by place.
  void TakeCopy(std::int32_t original, const std::vector<std::int32_t>& snapshot,
                const std::map<std::int32_t, treetest::TModelTask>& before, TNodeId copyNode,
                std::int32_t newParent) {
    // The copies in list order, as the originals are taken.
    std::vector<TNodeId> copies;
    std::function<void(TNodeId)> walk = [&](TNodeId node) {
      copies.push_back(node);
      std::vector<TNodeId> children = model->ChildNodes(node);
      std::sort(children.begin(), children.end(), [&](TNodeId a, TNodeId b) {
        return model->NodeItem(a)->GetIndex() < model->NodeItem(b)->GetIndex();
      });
      for (const TNodeId child : children) walk(child);
    };
    walk(copyNode);
    ASSERT_EQ(copies.size(), snapshot.size()) << "copy of " << original;
    std::map<std::int32_t, std::int32_t> idOf;
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
      const std::int32_t id = IdOf(copies[i]);
      ASSERT_EQ(expected.tasks.count(id), 0U) << "a copy took an existing ID";
      idOf[snapshot[i]] = id;
      treetest::TModelTask task = before.at(snapshot[i]);
      task.Completed = 0;
      task.Deleted = false;
      task.Parent = i == 0 ? newParent : idOf.at(before.at(snapshot[i]).Parent);
      expected.tasks[id] = task;
    }
    // A copy joins the end of the list after the copies of its subtasks.
    std::function<void(std::int32_t)> join = [&](std::int32_t original) {
      for (const std::int32_t child : snapshot) {
        if (child != snapshot[0] && before.at(child).Parent == original) join(child);
      }
      expected.order.push_back(idOf.at(original));
    };
    join(snapshot[0]);
  }

  void RunSequence(unsigned seed, int steps);
  void RestoreOne(std::int32_t id);

  std::unique_ptr<TAppointmentList> list;
  std::unique_ptr<TTaskTreeModel> model;
  TUserTreeModel expected;
};

void TaskTreeUserSequenceTest::RestoreOne(std::int32_t id) {
  TDeletedIDs ids;
  ids.Add(TDeletedKind::Todo, id);
  model->ReleaseItems();
  RestoreItems(ids);
  dm->RefreshAllDatasets();
  list->LoadFromDataset(*dm->Q_Task);
  model->Rebuild();
  expected.tasks[id].Deleted = false;
  // Where a restored task stands among its siblings is its stored order's
  // business: take its place from the list, check everything else.
  std::int32_t previous = 0;
  for (TAppointment* item : *list) {
    if (item->ID() == id) break;
    if (item->IsATask) previous = item->ID();
  }
  expected.order.erase(std::find(expected.order.begin(), expected.order.end(), id));
  const auto at = previous == 0 ? expected.order.begin()
                                : std::find(expected.order.begin(), expected.order.end(), previous) + 1;
  expected.order.insert(at, id);
}

void TaskTreeUserSequenceTest::RunSequence(unsigned seed, int steps) {
  std::mt19937 rng(seed);
  auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
  const double today = ClockToday();
  for (int step = 0; step < steps; ++step) {
    const std::vector<std::int32_t> visible = expected.VisiblePreOrder();
    std::vector<std::int32_t> deleted;
    for (const auto& [id, task] : expected.tasks) {
      if (task.Deleted) deleted.push_back(id);
    }
    int op = std::uniform_int_distribution<int>(0, 17)(rng);
    if (visible.size() < 3) op = op % 3;  // grow first
    std::string what =
        "seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " + std::to_string(op);
    const std::int32_t id = visible.empty() ? 0 : Pick(rng, visible);
    const std::int32_t target = visible.empty() ? 0 : Pick(rng, visible);
    what += " task " + std::to_string(id) + " target " + std::to_string(target);
    SCOPED_TRACE(what);
    switch (op) {
      case 0:
      case 1:
      case 2: {  // Insert (beside), Ctrl+Insert (child), or a top task
        const bool asChild = op == 1;
        const TNodeId selected = op == 2 || id == 0 ? kNoNode : NodeOf(id);
        const TNodeId node = AddQuickTask(*model, selected, asChild, {});
        const QString name = QString::fromUtf8(kNames[rng() % std::size(kNames)]) + QString::number(step);
        CommitCellText(*model, {node}, kColTask, name);
        const std::int32_t parent = selected == kNoNode ? 0 : (asChild ? id : expected.ShownParent(id));
        expected.Add(IdOf(node), parent, selected == kNoNode || asChild ? 0 : id);
        if (selected == kNoNode || asChild) expected.MoveToEnd(IdOf(node));
        expected.tasks[IdOf(node)].Name = name;
        break;
      }
      case 3: {  // Move Level Down
        const std::vector<std::int32_t> siblings = expected.Children(expected.ShownParent(id));
        const auto at = std::find(siblings.begin(), siblings.end(), id);
        ASSERT_EQ(CanMoveLevelDown(*model, {NodeOf(id)}), at != siblings.begin());
        MoveTasksLevelDown(*model, {NodeOf(id)});
        if (at != siblings.begin()) expected.tasks[id].Parent = *(at - 1);
        break;
      }
      case 4: {  // Move to Parent
        const std::int32_t parent = expected.ShownParent(id);
        ASSERT_EQ(CanMoveToParent(*model, {NodeOf(id)}), parent != 0);
        MoveTasksToParent(*model, {NodeOf(id)});
        if (parent != 0) expected.tasks[id].Parent = expected.ShownParent(parent);
        break;
      }
      case 5:
      case 6: {  // Task Up, Task Down: past the next visible sibling
        const bool up = op == 5;
        std::vector<std::int32_t> siblings = expected.VisibleChildren(expected.ShownParent(id));
        // Finished tasks kept at the end: a task moves among those on its side.
        const bool done = expected.Completed(id) == 100;
        if (expected.CompletedAtTheEnd) {
          std::erase_if(siblings, [&](std::int32_t s) { return (expected.Completed(s) == 100) != done; });
        }
        if (up) std::reverse(siblings.begin(), siblings.end());
        const auto at = std::find(siblings.begin(), siblings.end(), id);
        const bool can = at + 1 != siblings.end();
        ASSERT_EQ(up ? CanMoveUp(*model, {NodeOf(id)}) : CanMoveDown(*model, {NodeOf(id)}), can);
        MoveTasksUpDown(*model, {NodeOf(id)}, up);
        if (can) up ? expected.MoveBefore(id, *(at + 1)) : expected.MoveAfter(id, *(at + 1));
        break;
      }
      case 7:
      case 8:
      case 9:
      case 10: {  // drag and drop: on, above, below a task, or below the last one
        const TDropMode mode = static_cast<TDropMode>(op - 7);
        const std::int32_t newParent = mode == TDropMode::OnNode
                                           ? target
                                           : (mode == TDropMode::AtEnd ? 0 : expected.ShownParent(target));
        const bool refused = newParent != 0 && expected.InSubtree(newParent, id);
        ASSERT_EQ(CanDropAt(*model, {id}, NodeOf(target), mode), !refused);
        DropItems(*model, {id}, NodeOf(target), mode);
        if (refused) break;
        expected.tasks[id].Parent = newParent;
        if (mode == TDropMode::AboveNode) expected.MoveBefore(id, target);
        if (mode == TDropMode::BelowNode) expected.MoveAfter(id, target);
        if (mode == TDropMode::OnNode || mode == TDropMode::AtEnd) expected.MoveToEnd(id);
        break;
      }
      case 11: {  // Cut, then Paste on the focused task (or with none focused)
        const bool focused = chance(80);
        const std::int32_t at = focused ? target : 0;
        const bool refused = at != 0 && expected.InSubtree(at, id);
        ASSERT_EQ(CanPasteAt(*model, {id}, true, focused ? NodeOf(at) : kNoNode), !refused);
        PasteMoves(*model, {id}, focused ? NodeOf(at) : kNoNode);
        if (!refused) expected.tasks[id].Parent = at;
        break;
      }
      case 12:
      case 13: {  // Copy and Paste (anywhere, even below itself), or Duplicate
        const bool duplicate = op == 13;
        const std::int32_t at = duplicate ? expected.ShownParent(id) : (chance(80) ? target : 0);
        const std::vector<std::int32_t> snapshot = expected.Subtree(id, true);
        const auto before = expected.tasks;
        std::vector<TNodeId> copies = duplicate ? DuplicateTasks(*model, {NodeOf(id)})
                                                : PasteCopies(*model, {id}, at == 0 ? kNoNode : NodeOf(at));
        ASSERT_EQ(copies.size(), 1U);
        TakeCopy(id, snapshot, before, copies[0], at);
        break;
      }
      case 14: {  // Delete with subtasks, or restore a deleted task
        if (!deleted.empty() && chance(40)) {
          const std::int32_t back = Pick(rng, deleted);
          SCOPED_TRACE("restore " + std::to_string(back));
          RestoreOne(back);
          ExpectSame(what + " restored " + std::to_string(back));
          break;
        }
        DeleteTaskNodes(*model, {NodeOf(id)}, nullptr);
        expected.Delete(id);
        break;
      }
      case 15: {  // completion: the menu's percentages or the check box
        if (chance(30)) {
          ToggleTaskFinished(*model, NodeOf(id));
          expected.tasks[id].Completed = expected.Completed(id) == 100 ? 0 : 100;
        } else {
          const int percent = std::array<int, 4>{0, 30, 50, 100}[rng() % 4];
          SetTasksCompleted(*model, {NodeOf(id)}, percent);
          expected.tasks[id].Completed = percent;
        }
        break;
      }
      case 16: {  // hours, due date or priority of a task without subtasks
        if (!expected.Children(id).empty()) break;
        const int which = static_cast<int>(rng() % 3);
        const std::vector<TNodeId> node{NodeOf(id)};
        if (which == 0) {
          const int minutes = std::array<int, 6>{0, 15, 60, 90, 480, 999}[rng() % 6];
          ASSERT_TRUE(MayEditCell(*model, node, kColDuration));
          CommitCellText(*model, node, kColDuration, FormatDuration(minutes, false));
          expected.tasks[id].Duration = minutes;
        } else if (which == 1) {
          const double day = today + static_cast<double>(rng() % 40) - 5;
          ASSERT_TRUE(MayEditCell(*model, node, kColDue));
          CommitCellText(*model, node, kColDue, ShortDateText(day));
          expected.tasks[id].BeginDate = day;
        } else {
          const int priority = static_cast<int>(rng() % 9);
          SetTaskPriority(*model, node[0], priority);
          expected.tasks[id].Priority = priority;
        }
        break;
      }
      case 17: {  // "Hide completed"
        expected.HideCompleted = !expected.HideCompleted;
        model->SetHideCompleted(expected.HideCompleted);
        break;
      }
    }
    ExpectSame(what);
    if (HasFatalFailure()) return;
  }
}

struct TSequenceCase {
  unsigned Seed;
  int Steps;
  bool Aggregate;
  bool HideCompleted;
  bool CompletedAtTheEnd;
};

TEST_F(TaskTreeUserSequenceTest, RandomSequencesShowWhatTheRulesSayAndTheFileKeepsIt) {
  const TSequenceCase cases[] = {
      {11, 300, true, false, true},
      {29, 300, true, true, true},
      {47, 250, false, false, true},
      {83, 250, true, false, false},
  };
  for (const TSequenceCase& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.Seed));
    itemtest::ScopedSwitches switches(c.Aggregate, c.Aggregate);
    expected = TUserTreeModel{};
    expected.Aggregate = c.Aggregate;
    expected.AggregatePriority = c.Aggregate;
    expected.HideCompleted = c.HideCompleted;
    expected.CompletedAtTheEnd = c.CompletedAtTheEnd;
    // A fresh data file for each case.
    Unload();
    dm.reset();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    const QString file = FileName(("seq" + std::to_string(c.Seed) + ".zlv").c_str());
    dm->CreateDataFile(file);
    dm->RefreshAllDatasets();
    Load();
    RunSequence(c.Seed, c.Steps);
    if (HasFatalFailure()) return;

    // A new start of the program on the file it made.
    Unload();
    dm.reset();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->DB->SetDatabaseFileName(file.toStdString());
    dm->DB->Open();
    dm->RefreshAllDatasets();
    Load();
    EXPECT_EQ(Difference(ShownRows(), ExpectedRows()), "") << "after reopening";
    EXPECT_EQ(Difference(ListShape(), ExpectedShape()), "") << "after reopening, hidden tasks too";

    // A second instance on the same file reads the same tree.
    dmtest::TPeerProcess peer;
    peer.Ok("open " + file.toStdString());
    std::vector<std::array<QString, 3>> rows;
    const QString answer = QString::fromStdString(peer.Ok("tasks"));
    for (const QString& task : answer.split(QChar(0x1E), Qt::SkipEmptyParts)) {
      const QStringList fields = task.split(QChar(0x1F));
      ASSERT_EQ(fields.size(), 3) << task.toStdString();
      rows.push_back({fields[0], fields[1], fields[2]});
    }
    // The peer names stored parents; one deleted shows its task at the top.
    for (auto& row : rows) {
      if (!expected.Alive(row[1].toInt())) row[1] = QStringLiteral("0");
    }
    EXPECT_EQ(Difference(ShapeOf(rows), ExpectedShape()), "") << "as a second instance reads it";
    EXPECT_EQ(peer.Quit(), 0);
  }
}

// A pasted subtree keeps the order of its copies' siblings when the file is
// opened again, and a copy pasted after a scheduled item was made stays at
// the end of the manual order.
TEST_F(TaskTreeUserSequenceTest, PastedCopiesKeepTheirPlacesAfterReopening) {
  itemtest::ScopedSwitches switches(true, true);
  const TNodeId home = AddQuickTask(*model, kNoNode, false, {});
  CommitCellText(*model, {home}, kColTask, QStringLiteral("Home"));
  for (const char* name : {"Roof", "Hall", "Cellar"}) {
    const TNodeId child = AddQuickTask(*model, home, true, {});
    CommitCellText(*model, {child}, kColTask, QString::fromUtf8(name));
  }
  const TNodeId work = AddQuickTask(*model, kNoNode, false, {});
  CommitCellText(*model, {work}, kColTask, QStringLiteral("Work"));
  // A scheduled item made from a task joins the end of the item list.
  model->NodeItem(work)->CreateScheduledItem(ClockToday() + 1);
  const std::vector<TNodeId> copies = PasteCopies(*model, {model->NodeItem(home)->ID()}, kNoNode);
  ASSERT_EQ(copies.size(), 1U);
  const QStringList before = ListShape();
  EXPECT_EQ(before, (QStringList{"Home #1", "  Roof #2", "  Hall #3", "  Cellar #4", "Work #5", "Home #7",
                                 "  Roof #8", "  Hall #9", "  Cellar #10"}));
  Reopen();
  EXPECT_EQ(ListShape(), before);
}

// Fifty levels: every level shown at its depth, a task never moved below
// itself (dropped or cut and pasted onto its own deepest descendant), the
// deepest task's completion rolled up the whole chain, and all of it kept
// in the file.
TEST_F(TaskTreeUserSequenceTest, FiftyLevelsDeepMovesCompletionAndReopening) {
  itemtest::ScopedSwitches switches(true, true);
  std::vector<std::int32_t> chain;
  TNodeId parent = kNoNode;
  for (int level = 0; level < 50; ++level) {
    const TNodeId node = AddQuickTask(*model, parent, parent != kNoNode, {});
    const QString name = QString::fromUtf8(kNames[level % std::size(kNames)]) + QString::number(level);
    CommitCellText(*model, {node}, kColTask, name);
    expected.Add(IdOf(node), chain.empty() ? 0 : chain.back(), 0);
    expected.tasks[IdOf(node)].Name = name;
    chain.push_back(IdOf(node));
    parent = node;
  }
  ExpectSame("built");
  const TNodeId top = NodeOf(chain.front());
  const TNodeId deepest = NodeOf(chain.back());
  for (const TDropMode mode : {TDropMode::OnNode, TDropMode::AboveNode, TDropMode::BelowNode}) {
    EXPECT_FALSE(CanDropAt(*model, {chain.front()}, deepest, mode));
    EXPECT_TRUE(DropItems(*model, {chain.front()}, deepest, mode).Moved.empty());
  }
  EXPECT_FALSE(CanPasteAt(*model, {chain[10]}, true, NodeOf(chain[30])));
  EXPECT_TRUE(PasteMoves(*model, {chain[10]}, NodeOf(chain[30])).Moved.empty());
  ExpectSame("refused moves below itself");

  // The deepest goes to the top level and back under level 48.
  DropItems(*model, {chain.back()}, kNoNode, TDropMode::AtEnd);
  expected.tasks[chain.back()].Parent = 0;
  expected.MoveToEnd(chain.back());
  ExpectSame("deepest at the top");
  DropItems(*model, {chain.back()}, NodeOf(chain[48]), TDropMode::OnNode);
  expected.tasks[chain.back()].Parent = chain[48];
  expected.MoveToEnd(chain.back());
  ExpectSame("deepest back");

  // Completing the deepest completes every level above it (one child each);
  // hidden completed tasks then hide the whole chain.
  CommitCellText(*model, {deepest}, kColDuration, FormatDuration(90, false));
  expected.tasks[chain.back()].Duration = 90;
  SetTasksCompleted(*model, {deepest}, 100);
  expected.tasks[chain.back()].Completed = 100;
  ExpectSame("deepest done");
  EXPECT_EQ(model->NodeItem(top)->GetCompleted(), 100);
  model->SetHideCompleted(true);
  expected.HideCompleted = true;
  ExpectSame("all hidden");
  Reopen();
  ExpectSame("reopened");
  EXPECT_EQ(ListShape(), ExpectedShape());
}

// A hundred thousand tasks (a thousand with 99 subtasks each) load into the
// tree; moving one and completing one stay right in the tree and the file.
TEST_F(TaskTreeUserSequenceTest, AHundredThousandTasksLoadAndAMoveAndACompletionStayRight) {
  itemtest::ScopedSwitches switches(true, true);
  Unload();
  for (int i = 1; i <= 1000; ++i) {
    Exec("INSERT INTO TTask (IsATask, Description, TaskOrder) VALUES (True, 'P" + std::to_string(i) + "', " +
         std::to_string(i * 1000) + ")");
  }
  for (int c = 1; c < 100; ++c) {
    Exec("INSERT INTO TTask (IsATask, Description, ID_Parent, TaskOrder) SELECT True, 'C" +
         std::to_string(c) + "', ID, TaskOrder + " + std::to_string(c) + " FROM TTask WHERE ID_Parent = 0");
  }
  dm->RefreshAllDatasets();
  Load();
  ASSERT_EQ(list->Count(), 100000);
  ASSERT_EQ(model->NodeCount(), 100000);
  ASSERT_EQ(model->rowCount(), 1000);
  const TNodeId first = model->ChildNodes(kRootNode).front();
  const TNodeId last = model->ChildNodes(kRootNode).back();
  ASSERT_EQ(model->NodeItem(first)->Description, QStringLiteral("P1"));
  ASSERT_EQ(model->ChildNodes(first).size(), 99U);

  // P1's last subtask goes under P1000, above its first subtask.
  const TNodeId moving = model->ChildNodes(first).back();
  const std::int32_t movingID = IdOf(moving);
  const TNodeId above = model->ChildNodes(last).front();
  DropItems(*model, {movingID}, above, TDropMode::AboveNode);
  ASSERT_EQ(model->ChildNodes(last).size(), 100U);
  EXPECT_EQ(model->ChildNodes(last).front(), moving);
  EXPECT_EQ(model->ChildNodes(first).size(), 98U);
  // Every subtask of P2 done: P2 is done.
  const TNodeId second = model->ChildNodes(kRootNode)[1];
  SetTasksCompleted(*model, model->ChildNodes(second), 100);
  EXPECT_EQ(model->NodeItem(second)->GetCompleted(), 100);
  const std::int32_t secondID = IdOf(second);
  const std::int32_t lastID = IdOf(last);

  Reopen();
  ASSERT_EQ(model->NodeCount(), 100000);
  EXPECT_EQ(IdOf(model->ChildNodes(NodeOf(lastID)).front()), movingID);
  EXPECT_EQ(model->ChildNodes(model->ChildNodes(kRootNode).front()).size(), 98U);
  EXPECT_EQ(model->NodeItem(NodeOf(secondID))->GetCompleted(), 100);
}

}  // namespace
}  // namespace zelvane
