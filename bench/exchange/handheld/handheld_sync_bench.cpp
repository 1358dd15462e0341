// The handheld list against a large organiser: a scan of 5,000 device
// records (the fake device's bridge, bench/CMakeLists.txt) paired with
// 100,000 to-do tasks, a fifth of them paired by UID. The UID look-ups go
// through an index built once; a search per record would make this
// quadratic. Reports the time per scan and the process's peak memory.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "exchange/handheld/ce_prop_buffer.h"
#include "exchange/handheld/ce_tasks.h"
#include "exchange/handheld/handheld_sync.h"
#include "exchange/handheld/rapi_library.h"

namespace zelvane {
namespace {

constexpr int kRecords = 5000;
constexpr int kTasks = 100000;

long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

void HandheldScan(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string device = QDir(dir.path()).filePath(QStringLiteral("device.txt")).toStdString();
  {
    std::ofstream out(device);
    out << "zelvane-fake-device 1\nnext " << (1001 + kRecords) << "\ndb 0 Tasks Database\n";
    for (int i = 0; i < kRecords; ++i) {
      TCETaskRecord record;
      record.Subject = QStringLiteral("Device task %1").arg(i);
      record.StartDate = 46000;
      record.DueDate = 46000 + i % 30;
      const QByteArray bytes = EncodePropValues(TCETasks::EncodeTask(record));
      out << "rec " << (1001 + i) << " 16 " << bytes.toHex().toStdString() << '\n';
    }
  }
  setenv("ZELVANE_FAKE_DEVICE", device.c_str(), 1);
  if (!LoadRapiLibrariesFrom(QStringLiteral(ZELVANE_FAKE_RAPI))) {
    state.SkipWithError("the fake device library is missing");
    return;
  }
  TAppointmentList list;
  for (int i = 0; i < kTasks; ++i) {
    auto* task = new TAppointment(&list);
    task->SetIsATask(true);
    task->Description = QStringLiteral("Task %1").arg(i);
    task->BeginDate = 46000 + i % 30;
    if (i % 20 == 0 && i / 20 < kRecords) task->UID = HandheldTaskUID(static_cast<std::uint32_t>(1001 + i / 20));
    list.Add(task);
  }
  THandheldSync sync(list, list, QDir(dir.path()).filePath(QStringLiteral("HandheldSync.ini")));
  for (auto _ : state) {
    TCETasks tasks;
    if (!sync.Scan(tasks)) {
      state.SkipWithError("the scan could not open the fake device");
      return;
    }
    benchmark::DoNotOptimize(sync.Pairs().data());
  }
  state.counters["pairs"] = static_cast<double>(sync.Pairs().size());
  state.counters["peak_rss_mb"] = static_cast<double>(PeakRssKb()) / 1024.0;
  list.Clear();
}
BENCHMARK(HandheldScan)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace zelvane
