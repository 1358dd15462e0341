// The to-do pane's tree over 100 000 tasks five levels deep, on Qt's
// offscreen platform, against a QTreeWidget holding the same rows as widget
// items (18 texts each), the yardstick the tree is built to avoid:
//   PaintScreen/<expanded>   one screen of the tree painted (collapsed and
//                            with every parent expanded)
//   SelectAllAndCopy         Ctrl+A and the copy's data for the clipboard
//   TreeWidgetFill           the QTreeWidget filled with the same rows
//   TreeWidgetPaintScreen    one screen of it painted
// "bytes_per_task": heap per task of the model (the tree) or of the widget
// items (the yardstick).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTreeWidget>
#include <memory>
#include <unordered_map>

#include "bench/data/task_tree/task_tree_world.h"
#include "bench/ui/controls/bench_application.h"
#include "data/task_tree/task_cells.h"
#include "data/task_tree/task_columns.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {
namespace {

void EnsureApplication() {
  bench::Application();
}

bench::TTaskWorld& World() {
  static bench::TTaskWorld world;
  return world;
}

void PaintScreen(benchmark::State& state) {
  EnsureApplication();
  TTaskTreeModel model;
  const std::size_t before = bench::HeapInUse();
  model.SetList(&World().items);
  state.counters["bytes_per_task"] = static_cast<double>(bench::HeapInUse() - before) / bench::kTasks;
  TTaskTreeView view(model);
  view.resize(1200, 700);
  if (state.range(0) != 0) {
    model.SetAllExpanded(true);
    view.SyncExpansion();
  }
  QImage screen(view.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    view.render(&screen);
    benchmark::DoNotOptimize(screen.bits());
  }
}
BENCHMARK(PaintScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void SelectAllAndCopy(benchmark::State& state) {
  EnsureApplication();
  TTaskTreeModel model;
  model.SetList(&World().items);
  TTaskTreeView view(model);
  for (auto _ : state) {
    view.selectAll();
    const std::vector<TNodeId> selected = view.SelectedNodes();
    std::unique_ptr<QMimeData> data(model.MimeDataOfNodes(selected, false));
    benchmark::DoNotOptimize(data->formats().size());
  }
}
BENCHMARK(SelectAllAndCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

// The yardstick: every row a widget item with its texts copied.
std::unique_ptr<QTreeWidget> FillTreeWidget(double* bytesPerTask) {
  const std::size_t before = bench::HeapInUse();
  auto widget = std::make_unique<QTreeWidget>();
  widget->setColumnCount(kTaskColumnCount);
  widget->setUniformRowHeights(true);
  std::unordered_map<std::int32_t, QTreeWidgetItem*> byID;
  QList<QTreeWidgetItem*> top;
  for (TAppointment* item : World().items) {
    if (!item->IsATask) continue;
    QTreeWidgetItem* parent = item->ID_Parent() == 0 ? nullptr : byID[item->ID_Parent()];
    auto* row = parent == nullptr ? new QTreeWidgetItem() : new QTreeWidgetItem(parent);
    for (int column = 0; column < kTaskColumnCount; ++column) row->setText(column, TaskCellText(*item, column, false));
    byID[item->ID()] = row;
    if (parent == nullptr) top << row;
  }
  widget->addTopLevelItems(top);
  if (bytesPerTask != nullptr) *bytesPerTask = static_cast<double>(bench::HeapInUse() - before) / bench::kTasks;
  return widget;
}

void TreeWidgetFill(benchmark::State& state) {
  EnsureApplication();
  double bytes = 0;
  for (auto _ : state) {
    std::unique_ptr<QTreeWidget> widget = FillTreeWidget(&bytes);
    state.PauseTiming();
    widget.reset();
    state.ResumeTiming();
  }
  state.counters["bytes_per_task"] = bytes;
}
BENCHMARK(TreeWidgetFill)->Unit(benchmark::kMillisecond)->Iterations(2);

void TreeWidgetPaintScreen(benchmark::State& state) {
  EnsureApplication();
  std::unique_ptr<QTreeWidget> widget = FillTreeWidget(nullptr);
  widget->resize(1200, 700);
  QImage screen(widget->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    widget->render(&screen);
    benchmark::DoNotOptimize(screen.bits());
  }
}
BENCHMARK(TreeWidgetPaintScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
