// What the schedule views gather from a diary of 20,000 scheduled items, of
// which 2,000 recur without end (hourly, daily and weekly): each view shown
// once, the week view stepped 52 times and the month view 12 times, and one
// item moved (its series reset and the week gathered again). Reported:
// time per step and the counter "shown" (occurrences gathered per step,
// bounded by the period, not by the rule).
#include <benchmark/benchmark.h>


#include "bench/data/schedule/schedule_diary.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/schedule/schedule_items.h"
#include "platform/date_time.h"

namespace zelvane {
namespace {

void Step(benchmark::State& state, TScheduleView view, int steps) {
  TAppointmentList& diary = bench::ScheduleDiary();
  std::size_t shown = 0;
  std::int64_t rounds = 0;
  for (auto _ : state) {
    QDate date(2025, 3, 3);
    for (int i = 0; i < steps; ++i) {
      const auto items = CollectScheduleItems(diary, SchedulePeriod(view, date, 5, 1), view);
      shown += items.size();
      date = StepSchedulePeriod(view, date, 5, 1);
    }
    ++rounds;
  }
  state.counters["shown"] = benchmark::Counter(static_cast<double>(shown) / (rounds * steps));
  state.counters["s_per_step"] =
      benchmark::Counter(static_cast<double>(steps) * rounds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ShowOneDay(benchmark::State& state) { Step(state, TScheduleView::OneDay, 1); }
void BM_ShowCustomFiveDays(benchmark::State& state) { Step(state, TScheduleView::CustomDays, 1); }
void BM_ShowWeek(benchmark::State& state) { Step(state, TScheduleView::Week, 1); }
void BM_ShowMonth(benchmark::State& state) { Step(state, TScheduleView::Month, 1); }
void BM_StepWeek52(benchmark::State& state) { Step(state, TScheduleView::Week, 52); }
void BM_StepMonth12(benchmark::State& state) { Step(state, TScheduleView::Month, 12); }

// One item moved by the mouse: its start changes, its series is reset and
// the week is gathered again.
void BM_MoveOneItem(benchmark::State& state) {
  TAppointmentList& diary = bench::ScheduleDiary();
  TAppointment* daily = diary[1];
  int shift = 0;
  for (auto _ : state) {
    daily->Time = (8 + (++shift % 8)) / 24.0;
    daily->SetRecurringString(daily->RecurringString());
    const auto items =
        CollectScheduleItems(diary, SchedulePeriod(TScheduleView::Week, QDate(2025, 6, 4), 5, 1), TScheduleView::Week);
    benchmark::DoNotOptimize(items.size());
  }
}

BENCHMARK(BM_ShowOneDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowCustomFiveDays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepWeek52)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepMonth12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveOneItem)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
