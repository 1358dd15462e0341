// New tasks saved into a data file by one organiser instance, and by two at
// once into the same file, each a dm_save_peer process
// (save_peer/save_peer.cpp) that adds 1 000 tasks through the item's save:
//   ItemsSaveNewTasks/peers:P/batch:B  wall time from the start signal until
//                       every peer has saved; cpu_s is the CPU time of the
//                       peers together. batch:1 saves in one save batch (the
//                       task query refreshed once), batch:0 refreshes it
//                       before every append, as single saves do.
// Two peers at once cost about twice one peer when neither keeps the other
// waiting on the table's locks. Each round starts on a new file made through
// the data module.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/data/dm/bench_peer.h"
#include "data/dm/data_module.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/session_list.h"

namespace {

constexpr int kTasksPerPeer = 1000;

void ItemsSaveNewTasks(benchmark::State& state) {
  const int peers = static_cast<int>(state.range(0));
  const std::string batch = state.range(1) != 0 ? "1" : "0";
  QTemporaryDir dir;
  vsx::StartUpComponentLayer();
  double cpuSeconds = 0;
  int round = 0;
  for (auto _ : state) {
    const QString file = QDir(dir.path()).filePath(QStringLiteral("save%1.zlv").arg(round++));
    {
      zelvane::TDM dm;
      zelvane::DM = &dm;
      dm.CreateDataFile(file);
      dm.DB->Close();
      zelvane::DM = nullptr;
    }
    std::vector<std::unique_ptr<zelvane::bench::TBenchPeer>> started;
    for (int p = 0; p < peers; ++p) {
      started.push_back(std::make_unique<zelvane::bench::TBenchPeer>(std::vector<std::string>{
          ZELVANE_DM_SAVE_PEER, file.toStdString(), std::to_string(kTasksPerPeer), batch}));
    }
    for (auto& peer : started) {
      if (!peer->WaitFor("ready")) {
        state.SkipWithError("a saving instance did not start");
        return;
      }
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto& peer : started) peer->Send('s');
    for (auto& peer : started) {
      if (!peer->WaitFor("done", 600)) {
        state.SkipWithError("a saving instance did not finish");
        return;
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    for (auto& peer : started) cpuSeconds += peer->Finish();
  }
  state.counters["cpu_s"] = benchmark::Counter(cpuSeconds, benchmark::Counter::kAvgIterations);
}

BENCHMARK(ItemsSaveNewTasks)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"peers", "batch"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
