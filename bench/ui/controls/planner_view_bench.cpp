// Painting the schedule's planner as the pane shows it, over a diary of
// 20,000 scheduled items of which 2,000 recur without end (every six hours,
// daily, weekly): the month view, the week view and a seven-day planner, each
// laid out from the items the period gathers and painted into a
// 1,200 x 800 image. Reported: milliseconds per paint (layout included in
// "Show", paint only in "Paint") and the counter "shown" (pieces painted).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "bench/ui/controls/bench_application.h"
#include "bench/data/schedule/schedule_diary.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/schedule/schedule_items.h"
#include "platform/date_time.h"
#include "ui/controls/planner_view.h"

namespace zelvane {
namespace {

struct Shown {
  TScheduleView View;
  int Days;
};

TPlannerView& Planner(const Shown& shown) {
  bench::Application();
  static TPlannerView* planner = [] {
    auto* made = new TPlannerView;
    made->resize(1200, 800);
    made->SetDayBegin(7.0 / 24);
    made->SetBreak(13.0 / 24, 14.0 / 24);
    return made;
  }();
  const TSchedulePeriod period = SchedulePeriod(shown.View, QDate(2025, 3, 12), shown.Days, 1);
  planner->SetPeriod(shown.View, period);
  planner->SetItems(CollectScheduleItems(bench::ScheduleDiary(), period, shown.View));
  return *planner;
}

void Paint(TPlannerView& planner, QImage& image) {
  QPainter painter(&image);
  planner.render(&painter);
}

// Items gathered, laid out and painted, as a step of the view does.
void Show(benchmark::State& state, Shown shown) {
  QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
  std::size_t pieces = 0;
  for (auto _ : state) {
    TPlannerView& planner = Planner(shown);
    Paint(planner, image);
    pieces = planner.Items().size();
  }
  state.counters["shown"] = static_cast<double>(pieces);
}

// The same items painted again (a repaint after a hover or a scroll).
void Repaint(benchmark::State& state, Shown shown) {
  QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
  TPlannerView& planner = Planner(shown);
  for (auto _ : state) Paint(planner, image);
  state.counters["shown"] = static_cast<double>(planner.Items().size());
}

BENCHMARK_CAPTURE(Show, Month, Shown{TScheduleView::Month, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Show, Week, Shown{TScheduleView::Week, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Show, SevenDays, Shown{TScheduleView::CustomDays, 7})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Repaint, Month, Shown{TScheduleView::Month, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Repaint, Week, Shown{TScheduleView::Week, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Repaint, SevenDays, Shown{TScheduleView::CustomDays, 7})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
