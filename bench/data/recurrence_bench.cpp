// Expansion cost of recurring items: the planner expands every recurring row
// for its window, and a rule without an end expands 100 years.
#include <benchmark/benchmark.h>

#include "data/recurrence/recurrence_handler.h"

namespace {

void Expand(benchmark::State& state, const char* rule, bool window) {
  for (auto _ : state) {
    // A new handler each round keeps dates from an earlier expansion out of the count; its setup
    // is timed too.
    zelvane::TRecurrencyHandler handler;
    handler.Rule = rule;
    handler.StartTime = QDateTime(QDate(2000, 1, 3), QTime(9, 0));
    handler.EndTime = handler.StartTime.addSecs(3600);
    // Without this limit an endless rule runs on for its 100 years; with it, about 24 years from
    // the start.
    if (window) handler.SpanLimit = QDateTime(QDate(2024, 3, 18), QTime(0, 0));
    handler.Generate();
    benchmark::DoNotOptimize(handler.Dates.Count());
  }
}

void BM_DailyHundredYears(benchmark::State& state) {
  Expand(state, "RRULE:FREQ=DAILY", false);
}
// 24 times the daily case's dates: roughly 877 000 against 36 500.
void BM_HourlyHundredYears(benchmark::State& state) {
  Expand(state, "RRULE:FREQ=HOURLY", false);
}
void BM_WeekdaysToWindow(benchmark::State& state) {
  Expand(state, "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", true);
}
// Few dates over many months: 291 second Mondays before the limit, against 6315 weekdays in the
// case above.
void BM_SecondMondayToWindow(benchmark::State& state) {
  Expand(state, "RRULE:FREQ=MONTHLY;BYDAY=2MO", true);
}

BENCHMARK(BM_DailyHundredYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HourlyHundredYears)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeekdaysToWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondMondayToWindow)->Unit(benchmark::kMillisecond);

}  // namespace
