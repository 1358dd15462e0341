// The organiser's own work on Vorsalix and on SQLite, in one run
// (organiser_bench_world.h), through the components the organiser uses.
// Each case times both engines in every iteration, the one that runs first
// alternating; the counters give each side's median milliseconds per
// iteration, the median ratio Vorsalix / SQLite and its spread, and each
// side's CPU time. A query's two results are compared value by value before
// it is timed. (Peak memory is measured per side in processes of their own
// for the standard set: Mem/ in standard_vs_sqlite_bench.cpp.)
//   Insert100kTasks        a new database: the three tables made, 100 000
//                          tasks inserted in one transaction (Vorsalix
//                          through the cursor, as the organiser's table
//                          datasets insert; SQLite by a prepared INSERT)
//   Insert1000FlushedTasks a new database: 1 000 tasks, each committed
//                          with a flush (SQLite WAL, synchronous=FULL)
//   LookupById             1 000 queries for one task by its ID
//   ScheduleWeek           the schedule's query for a week: undeleted
//                          scheduled items that end on or after the first
//                          day (BeginDate + Duration/1440) and begin on or
//                          before the last, plus recurring ones
//   NotDeleted             the task list's query: undeleted tasks in their
//                          manual order
//   (live:1 asks Vorsalix for a live result, as the organiser's datasets
//   of these two queries do; live:0 for a copied one)
//   TasksJoinCategories    undeleted tasks with their categories' names
//   GroupByLinkedCount     the count of rows per ID_Linked
//   Update10Percent        an UPDATE of a tenth of the tasks
//   Delete10Percent        a DELETE of a tenth of the tasks (a new tenth in
//                          each iteration; the last case, as it shrinks the
//                          table the others read)
// SQL statements run with named parameters; no value is written into the
// SQL text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/engine/sql/components/organiser_bench_world.h"

namespace {

using vsx::bench::organiser::OrganiserWorld;
using vsx::bench::organiser::Pairing;
using vsx::bench::organiser::Param;
using vsx::bench::organiser::TaskRow;

// The same statement on both sides; sqliteSql when SQLite needs other
// words for it. live: Vorsalix is asked for a live result.
void Query(benchmark::State& state, const std::string& sql, const std::vector<Param>& params,
           const std::string& sqliteSql = "", bool live = false) {
  OrganiserWorld& world = OrganiserWorld::Get();
  const std::string& other = sqliteSql.empty() ? sql : sqliteSql;
  Pairing pairing(state);
  if (sql.rfind("SELECT", 0) == 0) {
    try {
      world.Sides().Verify(sql, params, other, live);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  for (auto _ : state) {
    if (!pairing.Iteration([&] { return world.RunEngine(sql, params, live); },
                           [&] { return world.RunSqlite(other, params); }))
      break;
  }
}

// --- inserts into a new database -----------------------------------------

// A new database of both engines in a scratch folder, tables made; the
// engine's under a name of its own for every run.
struct NewDatabases {
  explicit NewDatabases(bool flush) {
    static int run = 0;
    engine = vsx::bench::organiser::NewEngineDatabase("insert" + std::to_string(run++), dir.File("new.vsx"));
    sqlite = std::make_unique<bench::SqliteDatabase>(dir.File("new.sqlite"), flush);
  }
  bench::ScratchDir dir;
  std::unique_ptr<vsx::TVSXLocalSession> engine;
  std::unique_ptr<bench::SqliteDatabase> sqlite;
};

// Every task in one transaction (count: 0) or each in its own, committed
// with a flush.
void InsertTasks(benchmark::State& state, std::int32_t count, bool flushEach) {
  const std::vector<TaskRow> rows = vsx::bench::organiser::MakeTasks(count, 41);
  Pairing pairing(state);
  for (auto _ : state) {
    NewDatabases db(flushEach);
    auto engine = [&]() -> std::int64_t {
      vsx::bench::organiser::CreateEngineSchema(*db.engine);
      vsx::bench::organiser::EngineInserter tasks(*db.engine, "TTask");
      if (!flushEach) db.engine->StartTransaction();
      for (const TaskRow& r : rows) {
        if (flushEach) db.engine->StartTransaction();
        vsx::bench::organiser::InsertEngineTask(tasks, r);
        if (flushEach) db.engine->Commit(true);
      }
      if (!flushEach) db.engine->Commit(false);
      return count;
    };
    auto sqlite = [&]() -> std::int64_t {
      vsx::bench::organiser::CreateSqliteSchema(*db.sqlite);
      sqlite3_stmt* insert = db.sqlite->Prepare(vsx::bench::organiser::kSqliteInsertTask);
      if (!flushEach) db.sqlite->Exec("BEGIN");
      for (const TaskRow& r : rows) {
        if (flushEach) db.sqlite->Exec("BEGIN");
        vsx::bench::organiser::InsertSqliteTask(*db.sqlite, insert, r);
        if (flushEach) db.sqlite->Exec("COMMIT");
      }
      if (!flushEach) db.sqlite->Exec("COMMIT");
      sqlite3_finalize(insert);
      return count;
    };
    if (!pairing.Iteration(engine, sqlite)) break;
  }
}

void Insert100kTasks(benchmark::State& state) {
  InsertTasks(state, vsx::bench::organiser::kTasks, false);
}
BENCHMARK(Insert100kTasks)->Name("Organiser/Insert100kTasks/cursor")->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void Insert1000FlushedTasks(benchmark::State& state) {
  InsertTasks(state, 1000, true);
}
BENCHMARK(Insert1000FlushedTasks)
    ->Name("Organiser/Insert1000FlushedTasks/cursor")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// --- queries of the organiser's tables -----------------------------------

void LookupById(benchmark::State& state) {
  OrganiserWorld& world = OrganiserWorld::Get();
  const std::string sql = "SELECT * FROM TTask WHERE ID = :ID";
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 0; i < 1000; ++i) ids.push_back(1 + (i * 7919) % vsx::bench::organiser::kTasks);
  auto run = [&](auto&& one) {
    std::int64_t rows = 0;
    for (std::int32_t id : ids) rows += one(sql, std::vector<Param>{{"ID", Param::kInteger, double(id)}});
    return rows;
  };
  Pairing pairing(state);
  for (auto _ : state) {
    if (!pairing.Iteration(
            [&] { return run([&](const std::string& s, const std::vector<Param>& p) { return world.RunEngine(s, p); }); },
            [&] { return run([&](const std::string& s, const std::vector<Param>& p) { return world.RunSqlite(s, p); }); }))
      break;
  }
}
BENCHMARK(LookupById)->Name("Organiser/LookupById/x1000")->UseManualTime()->Unit(benchmark::kMillisecond);

void ScheduleWeek(benchmark::State& state) {
  const char* condition =
      " WHERE NOT Deleted AND NOT IsATask"
      " AND ((NOT (((BeginDate+Duration/%s) < :FromDate) OR (BeginDate > :ToDate)))"
      " OR ((RecurringString <> '') AND (BeginDate <= :FromDate)))";
  auto sql = [&](const char* minutesPerDay) {
    char text[400];
    std::snprintf(text, sizeof text, condition, minutesPerDay);
    return std::string("SELECT * FROM TTask") + text;
  };
  const double from = vsx::bench::organiser::FirstScheduleDay() + 700;
  // SQLite divides integers as integers.
  Query(state, sql("1440"), {{"FromDate", Param::kDate, from}, {"ToDate", Param::kDate, from + 6}}, sql("1440.0"),
        state.range(0) != 0);
}
BENCHMARK(ScheduleWeek)
    ->Name("Organiser/ScheduleWeek")
    ->Arg(0)
    ->Arg(1)
    ->ArgName("live")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void NotDeleted(benchmark::State& state) {
  Query(state, "SELECT * FROM TTask WHERE NOT Deleted ORDER BY TaskOrder, ID", {}, "", state.range(0) != 0);
}
BENCHMARK(NotDeleted)->Name("Organiser/NotDeleted")->Arg(0)->Arg(1)->ArgName("live")->UseManualTime()->Unit(benchmark::kMillisecond);

void TasksJoinCategories(benchmark::State& state) {
  Query(state,
        "SELECT TTask.ID, TTask.Description, TCategory.Name FROM TTask"
        " INNER JOIN TTaskCategory ON TTaskCategory.ID_Task = TTask.ID"
        " INNER JOIN TCategory ON TCategory.ID = TTaskCategory.ID_Category"
        " WHERE NOT TTask.Deleted",
        {});
}
BENCHMARK(TasksJoinCategories)->Name("Organiser/TasksJoinCategories")->UseManualTime()->Unit(benchmark::kMillisecond);

void GroupByLinkedCount(benchmark::State& state) {
  Query(state, "SELECT ID_Linked, COUNT(*) FROM TTask AS TTask2 GROUP BY ID_Linked ORDER BY ID_Linked", {});
}
BENCHMARK(GroupByLinkedCount)->Name("Organiser/GroupByLinkedCount")->UseManualTime()->Unit(benchmark::kMillisecond);

// --- changes ---------------------------------------------------------------

void Update10Percent(benchmark::State& state) {
  const double now = vsx::bench::organiser::FirstScheduleDay() + 900.5;
  Query(state, "UPDATE TTask SET Completed = Completed + 1, LastChanged = :Now WHERE Status = 3",
        {{"Now", Param::kDateTime, now}});
}
BENCHMARK(Update10Percent)->Name("Organiser/Update10Percent")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void Delete10Percent(benchmark::State& state) {
  OrganiserWorld& world = OrganiserWorld::Get();
  const std::string sql = "DELETE FROM TTask WHERE ID > :Low AND ID <= :High";
  constexpr std::int32_t kTenth = vsx::bench::organiser::kTasks / 10;
  static std::int32_t high = vsx::bench::organiser::kTasks;
  Pairing pairing(state);
  for (auto _ : state) {
    if (high < kTenth) {
      state.SkipWithError("no tenth of the tasks left to delete");
      break;
    }
    const std::vector<Param> params = {{"Low", Param::kInteger, double(high - kTenth)},
                                       {"High", Param::kInteger, double(high)}};
    high -= kTenth;
    if (!pairing.Iteration([&] { return world.RunEngine(sql, params); }, [&] { return world.RunSqlite(sql, params); }))
      break;
  }
}
BENCHMARK(Delete10Percent)->Name("Organiser/Delete10Percent")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
