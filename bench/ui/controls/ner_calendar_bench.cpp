// Painting twelve months of the month calendar with bold days, as the
// schedule pane paints it: each of the 504 day cells asks the date-draw
// call-back whether the day has items. The answer comes from a TDaySet built
// from 20,000 dated items (a binary search per day); the same paint with a
// scan of the items per day, and with no call-back, are the yardsticks.
// Reported: milliseconds per paint (and per index build).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "bench/ui/controls/bench_application.h"
#include "data/shared/day_set.h"
#include "ui/controls/ner_calendar.h"

namespace zelvane {
namespace {

constexpr int kItems = 20'000;

// The one application of ui_bench, shared with its other benchmarks.
void EnsureApplication() {
  bench::Application();
}

// 20,000 scheduled items on working days of 2000 to 2030 (fixed seed), each
// lasting one to three days within its week: weekends stay free, so some
// shown days have no item, as in a real diary.
std::vector<std::pair<QDate, QDate>> DatedItems() {
  std::mt19937 random(45);
  const QDate base(2000, 1, 3);  // a Monday
  std::uniform_int_distribution<int> week(0, 30 * 52);
  std::uniform_int_distribution<int> weekday(0, 4);
  std::uniform_int_distribution<int> length(0, 2);
  std::vector<std::pair<QDate, QDate>> items;
  items.reserve(kItems);
  for (int i = 0; i < kItems; ++i) {
    const int first = weekday(random);
    const QDate start = base.addDays(7 * week(random) + first);
    items.emplace_back(start, start.addDays(std::min(length(random), 4 - first)));
  }
  return items;
}

// A calendar of 4 x 3 months from January 2024.
bool ArrangeTwelveMonths(TNerCalendar& calendar) {
  const QFontMetrics metrics(calendar.font());
  const int cellWidth = metrics.horizontalAdvance(QStringLiteral("XXXI")) + 1;
  const int cellHeight = metrics.height() + 1;
  calendar.resize(4 * 8 * cellWidth + 3, 3 * (36 + 7 * cellHeight) + TNerCalendarLayout::kFooterHeight + 3);
  calendar.SetStartMonth(QDate(2024, 1, 1));
  calendar.SetDateRange(QDate(2024, 5, 6), QDate(2024, 5, 12));
  return calendar.Layout().PanelCount() == 12;
}

void Bold(QPainter& painter) {
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
}

void RunPaints(benchmark::State& state, TNerCalendar& calendar) {
  if (!ArrangeTwelveMonths(calendar)) {
    state.SkipWithError("the calendar does not show 4 x 3 months");
    return;
  }
  QImage image(calendar.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    calendar.Paint(painter);
  }
  state.counters["cells"] = 12 * 42;
}

void BM_CalendarTwelveMonthsBoldFromDaySet(benchmark::State& state) {
  EnsureApplication();
  TDaySet busy;
  for (const auto& [first, last] : DatedItems()) busy.Add(first, last);
  TNerCalendar calendar;
  calendar.SetOnCalDateDraw([&](TNerCalendar&, QPainter& painter, const QRect&, int, int, const QDate& date, bool,
                                bool&) {
    if (busy.Contains(date)) Bold(painter);
  });
  RunPaints(state, calendar);
}
BENCHMARK(BM_CalendarTwelveMonthsBoldFromDaySet)->Unit(benchmark::kMillisecond);

void BM_CalendarTwelveMonthsBoldByScanPerDay(benchmark::State& state) {
  EnsureApplication();
  const std::vector<std::pair<QDate, QDate>> items = DatedItems();
  TNerCalendar calendar;
  calendar.SetOnCalDateDraw([&](TNerCalendar&, QPainter& painter, const QRect&, int, int, const QDate& date, bool,
                                bool&) {
    for (const auto& [first, last] : items) {
      if (first <= date && date <= last) {
        Bold(painter);
        return;
      }
    }
  });
  RunPaints(state, calendar);
}
BENCHMARK(BM_CalendarTwelveMonthsBoldByScanPerDay)->Unit(benchmark::kMillisecond);

void BM_CalendarTwelveMonthsPlain(benchmark::State& state) {
  EnsureApplication();
  TNerCalendar calendar;
  RunPaints(state, calendar);
}
BENCHMARK(BM_CalendarTwelveMonthsPlain)->Unit(benchmark::kMillisecond);

void BM_DaySetFromTwentyThousandItems(benchmark::State& state) {
  const std::vector<std::pair<QDate, QDate>> items = DatedItems();
  for (auto _ : state) {
    TDaySet busy;
    for (const auto& [first, last] : items) busy.Add(first, last);
    benchmark::DoNotOptimize(busy.Contains(QDate(2024, 5, 6)));
  }
}
BENCHMARK(BM_DaySetFromTwentyThousandItems)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
