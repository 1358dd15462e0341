// The plug-in host on large lists, through the C routines a plug-in calls.
//   PluginGetAllTasks/100000   one command listing 100 000 tasks: the list's
//                              nodes made and handed out, and freed when the
//                              command ends (in the time)
//   PluginReadProperty/100000  a command reading "PRIORITY" of every task
//   PluginChange10000AndSave   a command changing "PRIORITY" of 10 000 tasks
//                              of a data file (100 000 rows; made through the
//                              data module), then saving all of them in one
//                              transaction when start returns; the counters
//                              split the time between the calls and the save
// The file is built once per run in a scratch folder, removed at exit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/engine/storage/sqlite_yardstick.h"
#include "data/dm/data_module.h"
#include "data/items/appointment_list.h"
#include "data/items/note_list.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "exchange/plugins/plugin_host.h"
#include "exchange/plugins/plugin_window.h"
#include "platform/data_access/field.h"

namespace {

using zelvane::TAppointment;
using zelvane::TAppointmentList;

constexpr int kTasks = 100000;
constexpr int kChanged = 10000;

class Window : public zelvane::TPluginWindow {
 public:
  TAppointmentList* PluginAppointments() override { return &appointments; }
  zelvane::TNoteList* PluginQuickNotes() override { return &notes; }
  TAppointmentList appointments;
  zelvane::TNoteList notes;
};

// A data file of kTasks tasks, loaded into the window's list.
class World {
 public:
  static World& Get() {
    static World* world = new World();
    return *world;
  }
  std::unique_ptr<zelvane::TDM> dm;
  Window window;

 private:
  World() {
    vsx::StartUpComponentLayer();
    dm = std::make_unique<zelvane::TDM>();
    zelvane::DM = dm.get();
    dm->CreateDataFile(QString::fromStdString(m_dir.File("plugins.zlv")));
    vsx::TVSXQuery tasks(nullptr);
    tasks.SetDatabaseName("db");
    tasks.SetRequestLive(true);
    tasks.SetSQLText("SELECT * FROM TTask");
    dm->DB->StartTransaction();
    tasks.Open();
    for (int i = 0; i < kTasks; ++i) {
      tasks.Append();
      tasks.FieldByName("IsATask")->SetAsBoolean(true);
      tasks.FieldByName("TaskOrder")->SetAsFloat(100.0 * (i + 1));
      tasks.FieldByName("Description")->SetAsWideString(u"Task " + std::u16string(1, char16_t(u'A' + i % 26)));
      tasks.FieldByName("Priority")->SetAsInteger(4);
      tasks.Post();
    }
    tasks.Close();
    dm->DB->Commit(true);
    dm->RefreshAllDatasets();
    window.appointments.LoadFromDataset(*dm->Q_Task);
    zelvane::SetPluginWindow(&window);
    std::atexit([] {
      World& w = Get();
      zelvane::SetPluginWindow(nullptr);
      w.window.appointments.Clear();
      zelvane::DM = nullptr;
      w.dm.reset();
      w.m_dir.Remove();
    });
  }
  bench::ScratchDir m_dir;
};

template <typename TFunction>
TFunction Routine(ZelvaneCallbackId id) {
  return reinterpret_cast<TFunction>(GetCallbackFunction(id));
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void PluginGetAllTasks(benchmark::State& state) {
  World::Get();
  const auto all = Routine<ZelvaneGetListFn>(ZELVANE_GET_ALL_TASKS);
  std::int32_t count = 0;
  for (auto _ : state) {
    zelvane::PluginHost().RunCommand([&] {
      ZelvaneListNode* list = nullptr;
      count = all(&list);
      benchmark::DoNotOptimize(list);
    });
  }
  state.counters["tasks"] = count;
  state.counters["blocks_left"] = static_cast<double>(zelvane::PluginHost().BlockCount());
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(PluginGetAllTasks)->Arg(kTasks)->Unit(benchmark::kMillisecond);

void PluginReadProperty(benchmark::State& state) {
  World::Get();
  const auto all = Routine<ZelvaneGetListFn>(ZELVANE_GET_ALL_TASKS);
  const auto get = Routine<ZelvaneGetPropertyFn>(ZELVANE_GET_TASK_PROPERTY);
  std::int64_t sum = 0;
  for (auto _ : state) {
    zelvane::PluginHost().RunCommand([&] {
      ZelvaneListNode* list = nullptr;
      all(&list);
      for (; list != nullptr; list = list->Next) sum += *static_cast<std::int64_t*>(get(list->Item, "PRIORITY", 0));
    });
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(PluginReadProperty)->Arg(kTasks)->Unit(benchmark::kMillisecond);

void PluginChange10000AndSave(benchmark::State& state) {
  World::Get();
  const auto all = Routine<ZelvaneGetListFn>(ZELVANE_GET_ALL_TASKS);
  const auto set = Routine<ZelvaneSetPropertyFn>(ZELVANE_SET_TASK_PROPERTY);
  double callSeconds = 0, totalSeconds = 0;
  std::int64_t priority = 0;
  for (auto _ : state) {
    priority = (priority + 1) % 9;
    const auto begin = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point calls;
    zelvane::PluginHost().RunCommand([&] {
      ZelvaneListNode* list = nullptr;
      all(&list);
      for (int i = 0; i < kChanged && list != nullptr; ++i, list = list->Next) {
        set(list->Item, "PRIORITY", &priority, 0);
      }
      calls = std::chrono::steady_clock::now();
    });
    const auto end = std::chrono::steady_clock::now();
    callSeconds += Seconds(calls - begin);
    totalSeconds += Seconds(end - begin);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["calls_ms"] = 1000 * callSeconds / n;
  state.counters["save_ms"] = 1000 * (totalSeconds - callSeconds) / n;
  state.counters["blocks_left"] = static_cast<double>(zelvane::PluginHost().BlockCount());
  state.SetItemsProcessed(state.iterations() * kChanged);
}
BENCHMARK(PluginChange10000AndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
