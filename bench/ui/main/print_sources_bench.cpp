// What the print command takes from the to-do pane before its dialog opens,
// over 100 000 tasks five levels deep, on Qt's offscreen platform:
//   PrintTaskNodes/<selection>   every node in tree order with its level and
//                                selection (0 nothing selected, 1 every task
//                                selected with Ctrl+A, 2 every tenth row
//                                selected on its own: 10 000 ranges)
//   PrintTreeAsShown/<expanded>  the tree as the screen shows it, for report
//                                type 3 (0 collapsed, 1 every parent expanded)
#include <benchmark/benchmark.h>

#include <QItemSelection>
#include <QItemSelectionModel>

#include "bench/data/task_tree/task_tree_world.h"
#include "bench/ui/controls/bench_application.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_print.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {
namespace {

bench::TTaskWorld& World() {
  static bench::TTaskWorld world;
  return world;
}

void PrintTaskNodes(benchmark::State& state) {
  bench::Application();
  TTaskTreePane pane;
  pane.DataFileLoaded(World().items, QStringLiteral("bench.zlv"));
  TTaskTreeView& view = pane.View();
  if (state.range(0) == 1) view.selectAll();
  if (state.range(0) == 2) {
    TTaskTreeModel& model = pane.Model();
    model.SetAllExpanded(true);
    view.SyncExpansion();
    QItemSelection rows;
    int row = 0;
    for (const TNodeId node : model.PreOrder(true)) {
      if (row++ % 10 != 0) continue;
      const QModelIndex index = model.IndexOfNode(node);
      rows.select(index, index);
    }
    view.selectionModel()->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  std::size_t selected = 0;
  for (auto _ : state) {
    const std::vector<TTaskNode> nodes = TaskNodesOf(pane);
    selected = 0;
    for (const TTaskNode& node : nodes) selected += node.Selected ? 1 : 0;
    benchmark::DoNotOptimize(nodes.data());
  }
  state.counters["selected"] = static_cast<double>(selected);
}
BENCHMARK(PrintTaskNodes)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void PrintTreeAsShown(benchmark::State& state) {
  bench::Application();
  TTaskTreePane pane;
  pane.DataFileLoaded(World().items, QStringLiteral("bench.zlv"));
  if (state.range(0) != 0) {
    pane.Model().SetAllExpanded(true);
    pane.View().SyncExpansion();
  }
  std::size_t rows = 0;
  for (auto _ : state) {
    const TTreeAsShown tree = TreeAsShownOf(pane);
    rows = tree.Rows.size();
    benchmark::DoNotOptimize(tree.Rows.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(PrintTreeAsShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
