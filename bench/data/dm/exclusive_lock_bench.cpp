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
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <string>

#include "data/dm/data_module.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/session_list.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// One dm_lock_peer, its stdin held open while it should run.
class TLockPeer {
 public:
  TLockPeer(const std::string& file, int pollMs, int retryMs) {
    int toPeer[2];
    int fromPeer[2];
    if (::pipe2(toPeer, O_CLOEXEC) != 0 || ::pipe2(fromPeer, O_CLOEXEC) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(toPeer[0], 0);
      ::dup2(fromPeer[1], 1);
      const std::string poll = std::to_string(pollMs);
      const std::string retry = std::to_string(retryMs);
      ::execl(ZELVANE_DM_LOCK_PEER, ZELVANE_DM_LOCK_PEER, file.c_str(), poll.c_str(), retry.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(toPeer[0]);
    ::close(fromPeer[1]);
    m_in = toPeer[1];
    m_out = fromPeer[0];
  }
  ~TLockPeer() {
    ::close(m_in);
    ::close(m_out);
    if (m_pid > 0) {
      int status = 0;
      for (int i = 0; i < 500 && ::waitpid(m_pid, &status, WNOHANG) == 0; ++i) ::usleep(10000);
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, &status, 0);
    }
  }
  // Reads lines until `word` (true) or 30 s pass.
  bool WaitFor(const std::string& word) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    for (;;) {
      const std::size_t end = m_buffer.find('\n');
      if (end != std::string::npos) {
        const std::string line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        if (line == word) return true;
        continue;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd fd{m_out, POLLIN, 0};
      if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) return false;
      char chunk[256];
      const ssize_t got = ::read(m_out, chunk, sizeof chunk);
      if (got <= 0) return false;
      m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_buffer;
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
