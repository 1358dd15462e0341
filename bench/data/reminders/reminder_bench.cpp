// The reminders' work on a large organiser, in memory (no data file): 100 000
// tasks and 20 000 scheduled items (every tenth scheduled item recurring),
// half of them with a reminder:
//   RebuildAlarmQueue  the queue made again, as after every edit;
//   TrayHintFill       the pop-up's lines of today and the reminders due today;
//   StartNewDay        recurring tasks reopened at the day change (the walk
//                      over every item; the few reopened are put back).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "data/items/appointment_list.h"
#include "data/reminders/day_change.h"
#include "data/reminders/reminder_queue.h"
#include "data/reminders/tray_hint_entries.h"
#include "data/shared/clock.h"
#include "platform/date_time.h"

namespace {

using zelvane::TAppointment;
using zelvane::TAppointmentList;

constexpr int kTasks = 100000;
constexpr int kScheduled = 20000;

struct TWorld {
  double now = platform::EncodeDate(2025, 3, 10) + platform::EncodeTime(9, 0, 0, 0);
  zelvane::TScopedClock clock{now};
  TAppointmentList items;
  std::unique_ptr<TAppointmentList> queue = TAppointmentList::CreateView();

  TWorld() {
    std::mt19937 random(49);
    std::uniform_int_distribution<int> minutes(-60 * 24 * 30, 60 * 24 * 60);
    for (int id = 1; id <= kTasks + kScheduled; ++id) {
      auto* item = new TAppointment(&items);
      item->IsATask = id <= kTasks;
      item->SetID(id);
      item->BeginDate = std::trunc(now) + minutes(random) / 1440;
      item->Time = 10.0 / 24;
      item->Duration = 30;
      item->Completed = id % 5 == 0 ? 100 : 0;
      if (id % 2 == 0) {
        item->RemindInfo.Remind = true;
        item->NextAlarm = now + minutes(random) / 1440.0;
      }
      if (!item->IsATask && id % 10 == 0) item->SetRecurringString(QStringLiteral("RRULE:FREQ=WEEKLY"));
      items.Add(item);
    }
    zelvane::RebuildAlarmQueue(items, *queue);
  }
  ~TWorld() { queue->Clear(); }
};

TWorld& World() {
  static TWorld world;
  return world;
}

void RebuildAlarmQueue(benchmark::State& state) {
  TWorld& world = World();
  for (auto _ : state) {
    zelvane::RebuildAlarmQueue(world.items, *world.queue);
    benchmark::DoNotOptimize(world.queue->Count());
  }
  state.counters["queued"] = world.queue->Count();
}
BENCHMARK(RebuildAlarmQueue)->Unit(benchmark::kMillisecond);

void TrayHintFill(benchmark::State& state) {
  TWorld& world = World();
  std::size_t lines = 0;
  for (auto _ : state) {
    const zelvane::TTrayHintContent content = zelvane::FillTrayHint(world.items, *world.queue);
    lines = content.Today.size() + content.Alarms.size();
    benchmark::DoNotOptimize(lines);
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(TrayHintFill)->Unit(benchmark::kMillisecond);

void StartNewDay(benchmark::State& state) {
  TWorld& world = World();
  for (auto _ : state) {
    benchmark::DoNotOptimize(zelvane::ReopenRecurringTasks(world.items, std::trunc(world.now)).size());
  }
}
BENCHMARK(StartNewDay)->Unit(benchmark::kMillisecond);

}  // namespace
