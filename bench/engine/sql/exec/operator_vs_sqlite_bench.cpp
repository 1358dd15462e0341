// Single-source operators over the 100 000-row table T against the same
// query in SQLite (operator_bench_world.h): a scan with a filter the
// operator tests row by row and one the table's cursor tests, ORDER BY in
// memory, spilled to temporary files under a 1 MiB bound and served by a
// permanent index, DISTINCT over few and over many values, and TOP 10 over
// an ORDER BY. Each engine run builds its tree, executes it and reads
// every value of the result.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/engine/sql/exec/operator_bench_world.h"
#include "engine/sql/exec/table_expr.h"

namespace {

using vsx::TVSXAOSQLTopRowCount;
using vsx::TVSXAOTableExpr;
using vsx::TVSXSelectListItem;
using vsx::bench::BenchConditions;
using vsx::bench::EngineVsSqlite;
using vsx::bench::OperatorBenchWorld;
using vsx::bench::ReadAll;

std::int64_t Run(vsx::TVSXAOBase& root) {
  root.Execute(true, nullptr, nullptr);
  return ReadAll(root);
}

std::vector<TVSXSelectListItem> Fields(std::initializer_list<const char*> names) {
  std::vector<TVSXSelectListItem> items;
  for (const char* name : names) {
    TVSXSelectListItem item;
    item.FieldName = name;
    items.push_back(std::move(item));
  }
  return items;
}

// range(0): 1 the filter is the operator's, 0 the leaf's (its cursor's).
void BM_ScanWithFilter(benchmark::State& state) {
  OperatorBenchWorld& world = OperatorBenchWorld::Get();
  const bool onOperator = state.range(0) != 0;
  EngineVsSqlite run(state);
  for (auto _ : state) {
    run.Iteration(
        [&] {
          BenchConditions conditions;
          auto leaf = world.Leaf("T");
          if (!onOperator) leaf->AddFilter(conditions.Condition("AMOUNT < 100"));
          TVSXAOTableExpr expr(std::move(leaf));
          if (onOperator) expr.AddFilter(conditions.Condition("AMOUNT < 100"));
          expr.SetSelectList({}, false);
          return Run(expr);
        },
        "SELECT ID, K, NAME, AMOUNT FROM T WHERE AMOUNT < 100");
  }
}
BENCHMARK(BM_ScanWithFilter)->Arg(1)->Arg(0)->ArgName("on_operator")->UseManualTime()->Unit(benchmark::kMillisecond);

// range(0): 1 TEMP keeps 1 MiB per table in memory (the result and its
// index spill to files), SQLite a 1 MiB cache with temporary files.
void BM_OrderBy(benchmark::State& state) {
  OperatorBenchWorld& world = OperatorBenchWorld::Get();
  const bool spill = state.range(0) != 0;
  if (spill) {
    world.SetTempMemoryBound(1 << 20);
    world.Sqlite().Exec("PRAGMA temp_store=FILE");
    world.Sqlite().Exec("PRAGMA cache_size=-1024");
  }
  {
    EngineVsSqlite run(state);
    for (auto _ : state) {
      run.Iteration(
          [&] {
            TVSXAOTableExpr expr(world.Leaf("T"));
            expr.SetSelectList({}, false);
            expr.SetOrderBy("NAME", "", "");
            return Run(expr);
          },
          "SELECT ID, K, NAME, AMOUNT FROM T ORDER BY NAME");
    }
  }
  world.SetTempMemoryBound(std::nullopt);
  world.Sqlite().Exec("PRAGMA temp_store=DEFAULT");
  world.Sqlite().Exec("PRAGMA cache_size=-2000");
}
BENCHMARK(BM_OrderBy)->Arg(0)->Arg(1)->ArgName("spill")->UseManualTime()->Unit(benchmark::kMillisecond);

// TI has a permanent index on NAME in both engines.
void BM_OrderByServedByIndex(benchmark::State& state) {
  OperatorBenchWorld& world = OperatorBenchWorld::Get();
  EngineVsSqlite run(state);
  for (auto _ : state) {
    run.Iteration(
        [&] {
          auto leaf = world.Leaf("TI");
          leaf->SetOrderBy("NAME", "", "");
          TVSXAOTableExpr expr(std::move(leaf));
          expr.SetSelectList({}, false);
          return Run(expr);
        },
        "SELECT ID, K, NAME, AMOUNT FROM TI ORDER BY NAME");
  }
}
BENCHMARK(BM_OrderByServedByIndex)->UseManualTime()->Unit(benchmark::kMillisecond);

// range(0): 0 DISTINCT K (about 10 000 values), 1 DISTINCT NAME (almost
// every row its own).
void BM_Distinct(benchmark::State& state) {
  OperatorBenchWorld& world = OperatorBenchWorld::Get();
  const bool names = state.range(0) != 0;
  EngineVsSqlite run(state);
  for (auto _ : state) {
    run.Iteration(
        [&] {
          TVSXAOTableExpr expr(world.Leaf("T"));
          std::vector<TVSXSelectListItem> items = Fields({names ? "NAME" : "K"});
          expr.SetSelectList(items, true);
          return Run(expr);
        },
        names ? "SELECT DISTINCT NAME FROM T" : "SELECT DISTINCT K FROM T");
  }
}
BENCHMARK(BM_Distinct)->Arg(0)->Arg(1)->ArgName("name")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TopOverOrderBy(benchmark::State& state) {
  OperatorBenchWorld& world = OperatorBenchWorld::Get();
  EngineVsSqlite run(state);
  for (auto _ : state) {
    run.Iteration(
        [&] {
          auto expr = std::make_unique<TVSXAOTableExpr>(world.Leaf("T"));
          expr->SetSelectList({}, false);
          expr->SetOrderBy("AMOUNT", "", "");
          TVSXAOSQLTopRowCount top(std::move(expr));
          top.SetTopRowCount(-1, 10);
          top.SetSelectList({}, false);
          return Run(top);
        },
        "SELECT ID, K, NAME, AMOUNT FROM T ORDER BY AMOUNT LIMIT 10");
  }
}
BENCHMARK(BM_TopOverOrderBy)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
