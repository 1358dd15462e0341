// The exclusive-access protocol with two idle instances on the data file,
// each a dm_lock_peer process (lock_peer/lock_peer.cpp):
//   RequestToExclusive  from the request until this instance holds the file
//                       alone (the others leave at their next poll);
//   return_ms           from the release until both others have the file
//                       again with their datasets (their next retry).
// At the program's intervals (poll 2000 ms, retries 1000 ms) and at short
// ones (200 ms, 100 ms), which leave the protocol's own cost. The file is
// made through the data module; three rounds each.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <string>

#include "bench/data/dm/bench_peer.h"
#include "data/dm/data_module.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/session_list.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// One dm_lock_peer, its stdin held open while it should run.
class TLockPeer : public zelvane::bench::TBenchPeer {
 public:
  TLockPeer(const std::string& file, int pollMs, int retryMs)
      : TBenchPeer({ZELVANE_DM_LOCK_PEER, file, std::to_string(pollMs), std::to_string(retryMs)}) {}
};

void RequestToExclusive(benchmark::State& state) {
  const int pollMs = static_cast<int>(state.range(0));
  const int retryMs = static_cast<int>(state.range(1));
  QTemporaryDir dir;
  const QString file = QDir(dir.path()).filePath(QStringLiteral("shared.zlv"));
  vsx::StartUpComponentLayer();
  {
    zelvane::TDM dm;
    zelvane::DM = &dm;
    dm.CreateDataFile(file);
    dm.DB->Close();
    zelvane::TLockTimings timings;
    timings.PollMs = pollMs;
    timings.WaitRetryMs = retryMs;
    dm.SetLockTimings(timings);
    TLockPeer first(file.toStdString(), pollMs, retryMs);
    TLockPeer second(file.toStdString(), pollMs, retryMs);
    if (!first.WaitFor("ready") || !second.WaitFor("ready")) {
      state.SkipWithError("the idle instances did not start");
      return;
    }
    dm.DB->Open();
    dm.RefreshAllDatasets();
    double returnMs = 0;
    for (auto _ : state) {
      const auto asked = Clock::now();
      const bool granted = dm.RequestExclusiveLock(QStringLiteral("Benchmark"), 10);
      const auto holding = Clock::now();
      if (!granted) {
        state.SkipWithError("the lock was refused");
        break;
      }
      dm.ReleaseExclusiveLock(true);
      const auto released = Clock::now();
      if (!first.WaitFor("back") || !second.WaitFor("back")) {
        state.SkipWithError("an idle instance did not come back");
        break;
      }
      returnMs += MsBetween(released, Clock::now());
      state.SetIterationTime(MsBetween(asked, holding) / 1000.0);
    }
    state.counters["return_ms"] = benchmark::Counter(returnMs / static_cast<double>(state.iterations()));
    dm.DB->Close();
    zelvane::DM = nullptr;
  }
  vsx::ShutDownComponentLayer();
}

BENCHMARK(RequestToExclusive)
    ->Name("ExclusiveLock/RequestToExclusive")
    ->ArgNames({"poll_ms", "retry_ms"})
    ->Args({2000, 1000})
    ->Args({200, 100})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
