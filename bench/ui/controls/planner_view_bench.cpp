// Painting the schedule's planner as the pane shows it, over a diary of
// 20,000 scheduled items of which 2,000 recur without end (every six hours,
// daily, weekly): the month view, the week view and a seven-day planner, each
// laid out from the items the period gathers and painted into a
// 1,200 x 800 image. Reported: milliseconds per paint (layout included in
// "Show", paint only in "Paint") and the counter "shown" (pieces painted).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <random>

#include "bench/ui/controls/bench_application.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/schedule/schedule_items.h"
#include "platform/date_time.h"
#include "ui/controls/planner_view.h"

namespace zelvane {
namespace {

constexpr int kItems = 20'000;
constexpr int kRecurring = 2'000;

// Items over 2024 to 2026 (fixed seed); the recurring ones start in the
// first weeks of 2025, so the shown March of 2025 is crowded with them.
TAppointmentList& Diary() {
  static TAppointmentList* list = [] {
    auto* made = new TAppointmentList;
    std::mt19937 random(46);
    std::uniform_int_distribution<int> day(0, 3 * 365);
    std::uniform_int_distribution<int> hour(7, 19);
    std::uniform_int_distribution<int> minutes(15, 180);
    const double base = platform::EncodeDate(2024, 1, 1);
    const char* rules[] = {"RRULE:FREQ=HOURLY;INTERVAL=6", "RRULE:FREQ=DAILY", "RRULE:FREQ=WEEKLY"};
    for (int i = 0; i < kItems; ++i) {
      auto* item = new TAppointment(made);
      item->IsATask = false;
      item->SetID(i + 1);
      item->Description = QStringLiteral("Item %1 with a caption of some length").arg(i);
      item->Color = static_cast<std::int32_t>(random() & 0xFFFFFF);
      item->Time = hour(random) / 24.0;
      item->Duration = minutes(random);
      item->WholeDay = i % 50 == 0;
      if (i < kRecurring) {
        item->BeginDate = platform::EncodeDate(2025, 1, 1) + i % 28;
        item->SetRecurringString(QString::fromLatin1(rules[i % 3]));
      } else {
        item->BeginDate = base + day(random);
      }
      made->Add(item);
    }
    return made;
  }();
  return *list;
}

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
  planner->SetItems(CollectScheduleItems(Diary(), period, shown.View));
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
