// The task filter over a large item list in memory: 100 000 tasks in trees
// five deep, each with a note in RTF, and 20 000 scheduled items (a tenth of
// them recurring weekly). The named filters have three rules under Match
// all: notes contain a word, a category, and By / Begin Date "This Week"
// (or "This Month").
//   BuildTaskNodes        the tree's nodes in list order
//   ApplyThreeRuleFilter  the tree and the planner items filtered
//   SwitchTabs            a tab change back and forth between two named
//                         filters: load, filter the tree and the planners
//   NotesRuleCold         a filter of one notes rule with an empty cache:
//                         every note read from its RTF (what a filter change
//                         would cost without the cache)
//   NotesRuleWarm         the same with the cache filled
// "conversions" counts notes read from RTF while measuring: 0 after a filter
// change.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <random>
#include <vector>

#include "data/filters/filter_state.h"
#include "data/filters/schedule_filter.h"
#include "data/filters/task_filter.h"
#include "data/items/appointment_list.h"
#include "data/shared/clock.h"
#include "platform/date_time.h"

namespace {

using namespace zelvane;

constexpr int kTasks = 100000;
constexpr int kScheduled = 20000;
constexpr int kTreeDepth = 5;

struct World {
  World() : clock(platform::EncodeDate(2024, 6, 12) + 0.5) {
    std::mt19937 random(2024);
    const double base = platform::EncodeDate(2024, 1, 1);
    std::vector<std::vector<std::int32_t>> levels(kTreeDepth);
    for (std::int32_t id = 1; id <= kTasks; ++id) {
      auto* task = new TAppointment(&items);
      task->IsATask = true;
      task->SetID(id);
      int level = id > 100 ? 1 + static_cast<int>(random() % (kTreeDepth - 1)) : 0;
      while (level > 0 && levels[static_cast<std::size_t>(level - 1)].empty()) --level;
      if (level > 0) {
        const auto& above = levels[static_cast<std::size_t>(level - 1)];
        task->SetID_Parent(above[random() % above.size()]);
      }
      levels[static_cast<std::size_t>(level)].push_back(id);
      task->Description = QStringLiteral("task %1").arg(id);
      task->BeginDate = base + static_cast<double>(random() % 400);
      task->Completed = random() % 3 == 0 ? 100 : static_cast<int>(random() % 100);
      task->SetCategoryIDs({static_cast<int>(1 + random() % 8)});
      const bool invoice = random() % 4 == 0;
      task->Notes = {QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                                    "Call the supplier about order %1 and check the %2 before Friday.\\par "
                                    "{\\b Remember} the receipts.\\par}")
                         .arg(id)
                         .arg(invoice ? QStringLiteral("invoice") : QStringLiteral("delivery"))};
      items.Add(task);
    }
    for (std::int32_t n = 0; n < kScheduled; ++n) {
      auto* item = new TAppointment(&items);
      item->IsATask = false;
      item->SetID(kTasks + 1 + n);
      item->Description = QStringLiteral("meeting %1").arg(n);
      item->BeginDate = base + static_cast<double>(random() % 400);
      item->Time = 0.375;
      item->Duration = 60;
      item->SetCategoryIDs({static_cast<int>(1 + random() % 8)});
      items.Add(item);
      if (n % 10 == 0) item->SetRecurringString(QStringLiteral("RRULE:FREQ=WEEKLY"));
    }
    auto work = std::make_unique<TFilter>(QStringLiteral("Invoices this week"));
    work->Rules = {"16;0;\"invoice\"", "10;0;\"Errands\"", "6;12"};
    state.Filters().Add(std::move(work));
    auto other = std::make_unique<TFilter>(QStringLiteral("Deliveries this month"));
    other->Rules = {"16;0;\"delivery\"", "10;1;\"Errands\"", "6;15"};
    state.Filters().Add(std::move(other));
    state.SetValueListsSource([] {
      TFilterValueLists lists;
      lists.Categories = {{QStringLiteral("Errands"), 3}};
      return lists;
    });
    nodes = BuildTaskNodes(items, false);
  }

  // The tree and the planners filtered as after a filter change; returns the
  // visible tasks and planner items.
  int Filter() {
    const TFilterVerdict& verdict = state.Verdict();
    const TTaskVisibility visibility = ApplyTaskFilter(nodes, verdict, false);
    int shown = visibility.VisibleTaskCount;
    for (TAppointment* item : items) {
      if (!item->IsATask && PlannerItemVisible(items, item->ID(), true, verdict)) ++shown;
    }
    return shown;
  }

  TScopedClock clock;
  TAppointmentList items;
  TFilterState state;
  std::vector<TTaskNode> nodes;
};

World& TheWorld() {
  static World world;
  return world;
}

void BuildTaskNodes(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildTaskNodes(world.items, false).size());
  }
  state.counters["nodes"] = static_cast<double>(world.nodes.size());
}

void ApplyThreeRuleFilter(benchmark::State& state) {
  World& world = TheWorld();
  world.state.SelectFilter(0);
  world.Filter();
  const std::int64_t before = world.state.NotesCache().Conversions();
  int shown = 0;
  for (auto _ : state) shown = world.Filter();
  state.counters["shown"] = shown;
  state.counters["conversions"] = static_cast<double>(world.state.NotesCache().Conversions() - before);
}

void SwitchTabs(benchmark::State& state) {
  World& world = TheWorld();
  world.state.SelectFilter(1);
  world.Filter();
  world.state.SelectFilter(0);
  world.Filter();
  const std::int64_t before = world.state.NotesCache().Conversions();
  int next = 1;
  for (auto _ : state) {
    world.state.SelectFilter(next);
    benchmark::DoNotOptimize(world.Filter());
    next = 1 - next;
  }
  state.counters["conversions"] = static_cast<double>(world.state.NotesCache().Conversions() - before);
}

void NotesRule(benchmark::State& state, bool cold) {
  World& world = TheWorld();
  world.state.SelectFilter(-1);
  world.state.SetRow(0, TFilterRule{kFieldNotes, kRelContains, QStringLiteral("invoice")});
  world.Filter();
  const std::int64_t before = world.state.NotesCache().Conversions();
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      world.state.NotesCache().Clear();
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(world.Filter());
  }
  state.counters["conversions"] = static_cast<double>(world.state.NotesCache().Conversions() - before) /
                                  static_cast<double>(state.iterations());
  world.state.ClearRows();
}

void NotesRuleCold(benchmark::State& state) {
  NotesRule(state, true);
}

void NotesRuleWarm(benchmark::State& state) {
  NotesRule(state, false);
}

}  // namespace

BENCHMARK(BuildTaskNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyThreeRuleFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(SwitchTabs)->Unit(benchmark::kMillisecond);
BENCHMARK(NotesRuleCold)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(NotesRuleWarm)->Unit(benchmark::kMillisecond);
