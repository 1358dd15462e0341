// Joins against the same query in SQLite (operator_bench_world.h): merges
// on key pairs over the 100 000-row table T (T with U, where half of T's
// rows find a partner, inner and left; T with itself one to one on ID), and
// nested loops testing an ON condition for each of a million pairs of A and
// B (inner and left). Each engine run builds its tree, executes it and
// reads every value of the result.
// A merge orders each leaf through an index of its table; the index it
// makes for that is the session's and is found again by the session's next
// query. fresh:0 runs every query in one session (from the second run on
// the indexes are there), fresh:1 in a new session each time (each run
// builds them, as SQLite builds its automatic index for every statement).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/engine/sql/exec/operator_bench_world.h"
#include "engine/sql/exec/join.h"
#include "engine/storage/table/local_session.h"

namespace {

using vsx::TVSXAOJoin;
using vsx::TVSXFields;
using vsx::bench::BenchConditions;
using vsx::bench::EngineVsSqlite;
using vsx::bench::OperatorBenchWorld;
using vsx::bench::ReadAll;

TVSXFields Key(const char* table, const char* field) {
  TVSXFields fields(1);
  fields[0].TableName = table;
  fields[0].FieldName = field;
  return fields;
}

std::int64_t Run(vsx::TVSXAOBase& root) {
  root.SetSelectList({}, false);
  root.Execute(true, nullptr, nullptr);
  return ReadAll(root);
}

// Two leaves (table and alias each) joined on one key column.
struct MergeInputs {
  const char* leftTable;
  const char* leftAlias;
  const char* rightTable;
  const char* rightAlias;
  const char* key;
};

void MergeJoinVsSqlite(benchmark::State& state, const MergeInputs& inputs, std::uint8_t kind, bool fresh,
                       const char* sql) {
  OperatorBenchWorld& world = OperatorBenchWorld::Get();
  auto side = [](const char* table, const char* alias) { return *alias ? alias : table; };
  const TVSXFields left = Key(side(inputs.leftTable, inputs.leftAlias), inputs.key);
  const TVSXFields right = Key(side(inputs.rightTable, inputs.rightAlias), inputs.key);
  EngineVsSqlite run(state);
  for (auto _ : state) {
    run.Iteration(
        [&] {
          auto session = fresh ? OperatorBenchWorld::NewMemorySession() : nullptr;
          TVSXAOJoin join(world.Leaf(inputs.leftTable, inputs.leftAlias, session.get()),
                          world.Leaf(inputs.rightTable, inputs.rightAlias, session.get()), kind, false, &left, &right,
                          nullptr);
          return Run(join);
        },
        sql);
  }
}

// range(0): the join kind (1 inner, 2 left); range(1): fresh.
void BM_MergeJoinOnKey(benchmark::State& state) {
  const auto kind = static_cast<std::uint8_t>(state.range(0));
  MergeJoinVsSqlite(state, {"T", "", "U", "", "K"}, kind, state.range(1) != 0,
                    kind == vsx::jkLeft ? "SELECT * FROM T LEFT JOIN U ON T.K = U.K"
                                        : "SELECT * FROM T JOIN U ON T.K = U.K");
}
BENCHMARK(BM_MergeJoinOnKey)
    ->ArgsProduct({{vsx::jkInner, vsx::jkLeft}, {0, 1}})
    ->ArgNames({"kind", "fresh"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// range(0): fresh.
void BM_MergeJoinOneToOne(benchmark::State& state) {
  MergeJoinVsSqlite(state, {"T", "X", "T", "Y", "ID"}, vsx::jkInner, state.range(0) != 0,
                    "SELECT * FROM T AS X JOIN T AS Y ON X.ID = Y.ID");
}
BENCHMARK(BM_MergeJoinOneToOne)->Arg(0)->Arg(1)->ArgName("fresh")->UseManualTime()->Unit(benchmark::kMillisecond);

// range(0): the join kind (1 inner, 2 left). About 1 % of the pairs pass.
void BM_NestedLoopJoin(benchmark::State& state) {
  OperatorBenchWorld& world = OperatorBenchWorld::Get();
  const auto kind = static_cast<std::uint8_t>(state.range(0));
  const TVSXFields none;
  EngineVsSqlite run(state);
  for (auto _ : state) {
    run.Iteration(
        [&] {
          BenchConditions conditions;
          TVSXAOJoin join(world.Leaf("A"), world.Leaf("B"), kind, false, &none, &none,
                          conditions.Condition("A.V < B.V AND B.V < A.V + 1000"));
          return Run(join);
        },
        kind == vsx::jkLeft ? "SELECT * FROM A LEFT JOIN B ON A.V < B.V AND B.V < A.V + 1000"
                            : "SELECT * FROM A JOIN B ON A.V < B.V AND B.V < A.V + 1000");
  }
}
BENCHMARK(BM_NestedLoopJoin)
    ->Arg(vsx::jkInner)
    ->Arg(vsx::jkLeft)
    ->ArgName("kind")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
