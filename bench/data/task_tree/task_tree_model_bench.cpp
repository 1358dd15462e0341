// The task tree's model over 100 000 tasks five levels deep (and 20 000
// scheduled items in the same list):
//   Build                 the nodes from the list, filtered and sorted
//   SortByColumn/<col>    the whole tree sorted by each column
//   ResortAfterOneEdit    one task's completion changed: its group and its
//                         ancestors' groups sorted again, rows renewed
//   ExpandAll             every parent expanded, rows renewed
//   RestoreNodeStates     10 000 expanded IDs and a focused one (an ID index)
//   CopyAllRows           select all and copy: the own format and the rows
//                         as text, CSV, HTML and RTF
// "bytes_per_task" is the heap the model holds per task after a build.
#include <benchmark/benchmark.h>

#include <QMimeData>
#include <memory>

#include "bench/data/task_tree/task_tree_world.h"
#include "data/task_tree/task_columns.h"
#include "data/task_tree/task_tree_model.h"

namespace {

using namespace zelvane;
using zelvane::bench::TTaskWorld;

TTaskWorld& World() {
  static TTaskWorld world;
  return world;
}

void Build(benchmark::State& state) {
  TTaskWorld& world = World();
  double bytes = 0;
  for (auto _ : state) {
    const std::size_t before = bench::HeapInUse();
    auto model = std::make_unique<TTaskTreeModel>();
    model->SetList(&world.items);
    bytes = static_cast<double>(bench::HeapInUse() - before) / bench::kTasks;
    benchmark::DoNotOptimize(model->VisibleTaskCount());
    state.PauseTiming();
    model.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_task"] = bytes;
}
BENCHMARK(Build)->Unit(benchmark::kMillisecond);

void SortByColumn(benchmark::State& state) {
  TTaskWorld& world = World();
  TTaskTreeModel model;
  model.SetList(&world.items);
  TTaskSortSettings settings;
  settings.SortCol = static_cast<int>(state.range(0));
  bool descending = false;
  for (auto _ : state) {
    settings.SortDesc = descending;
    descending = !descending;
    model.SetSortSettings(settings);
  }
  model.SetList(nullptr);
}
BENCHMARK(SortByColumn)->DenseRange(1, kTaskColumnCount - 1)->Unit(benchmark::kMillisecond);

void ResortAfterOneEdit(benchmark::State& state) {
  TTaskWorld& world = World();
  TTaskTreeModel model;
  model.SetList(&world.items);
  TTaskSortSettings settings;
  settings.SortCol = kColCompletion;
  model.SetSortSettings(settings);
  const std::vector<TNodeId> nodes = model.PreOrder(false);
  std::size_t next = 0;
  for (auto _ : state) {
    const TNodeId node = nodes[(next += 7919) % nodes.size()];
    TTaskTreeModel::TChange change(model);
    TAppointment* item = model.NodeItem(node);
    item->SetCompleted((item->Completed + 37) % 100);
    model.Touch(node);
  }
  model.SetList(nullptr);
}
BENCHMARK(ResortAfterOneEdit)->Unit(benchmark::kMicrosecond);

void ExpandAll(benchmark::State& state) {
  TTaskWorld& world = World();
  TTaskTreeModel model;
  model.SetList(&world.items);
  bool expand = true;
  for (auto _ : state) {
    model.SetAllExpanded(expand);
    expand = !expand;
    benchmark::DoNotOptimize(model.IsExpanded(1));
  }
  model.SetList(nullptr);
}
BENCHMARK(ExpandAll)->Unit(benchmark::kMillisecond);

void RestoreNodeStates(benchmark::State& state) {
  TTaskWorld& world = World();
  TTaskTreeModel model;
  model.SetList(&world.items);
  std::vector<std::int32_t> ids{4711};
  for (std::int32_t id = 1; ids.size() <= 10000; id += 9) ids.push_back(id);
  for (auto _ : state) {
    model.SetAllExpanded(false);
    benchmark::DoNotOptimize(model.RestoreNodeStates(ids));
  }
  model.SetList(nullptr);
}
BENCHMARK(RestoreNodeStates)->Unit(benchmark::kMillisecond);

void CopyAllRows(benchmark::State& state) {
  TTaskWorld& world = World();
  TTaskTreeModel model;
  model.SetList(&world.items);
  const std::vector<TNodeId> all = model.PreOrder(false);
  for (auto _ : state) {
    std::unique_ptr<QMimeData> data(model.MimeDataOfNodes(all, false));
    benchmark::DoNotOptimize(data->formats().size());
  }
  model.SetList(nullptr);
}
BENCHMARK(CopyAllRows)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
