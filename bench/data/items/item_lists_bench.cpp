// The item lists on a large data file made through the data module: 100 000
// tasks in trees five deep, 20 000 scheduled items (a tenth of them
// recurring) and 10 000 notes.
//   ItemsReload/N             the item list reloaded from the first N rows of
//                             the task query (in the program's order); the
//                             counters show the time per row, which stays
//                             flat when the reload grows linearly, and SQLite
//                             reading every column of the same rows
//   ItemsReloadNotes          the quick-notes list reloaded from its query
//   ItemsRecurringRulesLoaded/N  N items given open hourly and daily rules as
//                             a load gives them (no file), with the
//                             occurrences they keep
//   ItemsRolledUpCompletion   the rolled-up completion of every task, caches
//                             cold
//   ItemsScheduledOnDays42    HasScheduledOnDay for the 42 days a month shows,
//                             in a busy month and in one before any item
//   ItemsMoveTaskAndSave      one task moved in the manual order and saved
//   ItemsDeleteTaskWith1000Subtasks  a task with 1 000 subtasks soft-deleted:
//                             every row marked, the subtree freed
// The file is built once per run in a scratch folder, removed at exit.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/storage/sqlite_yardstick.h"
#include "data/dm/data_module.h"
#include "data/items/appointment_list.h"
#include "data/items/note_list.h"
#include "data/recurrence/recurrence_handler.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "platform/data_access/field.h"
#include "platform/date_time.h"

namespace {

using zelvane::TAppointment;
using zelvane::TAppointmentList;

constexpr int kTasks = 100000;
constexpr int kScheduled = 20000;
constexpr int kNotes = 10000;
constexpr int kTreeDepth = 5;

struct TaskRow {
  int id;
  int parent;
  bool task;
  double order;
  double begin;
  double time;
  int duration;
  int completed;
  int priority;
  std::string rule;
  std::string description;
};

// Roots with children five levels deep, each parent a few subtasks; then
// the scheduled items, a tenth of them recurring and half of them linked to
// a task.
std::vector<TaskRow> MakeRows() {
  std::mt19937 random(2024);
  std::vector<TaskRow> rows;
  rows.reserve(kTasks + kScheduled);
  std::vector<std::vector<int>> levels(kTreeDepth);
  const double base = platform::EncodeDate(2024, 1, 1);
  for (int id = 1; id <= kTasks; ++id) {
    int level = 0;
    if (id > 100) level = 1 + static_cast<int>(random() % (kTreeDepth - 1));
    while (level > 0 && levels[static_cast<std::size_t>(level - 1)].empty()) --level;
    int parent = 0;
    if (level > 0) {
      const auto& above = levels[static_cast<std::size_t>(level - 1)];
      parent = above[random() % above.size()];
    }
    levels[static_cast<std::size_t>(level)].push_back(id);
    rows.push_back({id, parent, true, id * 100.0, base + random() % 400, 0.375, static_cast<int>(random() % 240),
                    static_cast<int>(random() % 3 == 0 ? 100 : random() % 100), static_cast<int>(random() % 9), "",
                    "task " + std::to_string(id)});
  }
  for (int i = 0; i < kScheduled; ++i) {
    const int id = kTasks + 1 + i;
    TaskRow row{id, 0, false, 0, base + random() % 400, (8 + random() % 10) / 24.0, 30 + static_cast<int>(random() % 90),
                0, 4, "", "meeting " + std::to_string(id)};
    if (i % 10 == 0) row.rule = i % 20 == 0 ? "RRULE:FREQ=WEEKLY;BYDAY=MO,WE" : "RRULE:FREQ=DAILY";
    if (i % 2 == 0) row.parent = -(1 + static_cast<int>(random() % kTasks));  // linked task, noted as negative
    rows.push_back(row);
  }
  return rows;
}

// The data file, the lists loaded from it, and SQLite holding the same rows.
class World {
 public:
  static World& Get() {
    static World* world = new World();
    return *world;
  }

  std::unique_ptr<zelvane::TDM> dm;
  TAppointmentList appointments;
  zelvane::TNoteList notes;
  std::unique_ptr<bench::SqliteDatabase> sqlite;

 private:
  World() {
    vsx::StartUpComponentLayer();
    dm = std::make_unique<zelvane::TDM>();
    zelvane::DM = dm.get();
    dm->CreateDataFile(QString::fromStdString(m_dir.File("bench.zlv")));
    sqlite = std::make_unique<bench::SqliteDatabase>(m_dir.File("bench.sqlite"), false);
    sqlite->Exec(
        "CREATE TABLE TTask (ID INTEGER PRIMARY KEY, UID TEXT, Deleted INTEGER, IsATask INTEGER, TaskOrder REAL, "
        "DateCreated REAL, Color INTEGER, BeginDate REAL, WholeDay INTEGER, Description TEXT, ID_Linked INTEGER, "
        "ID_Parent INTEGER, Completed INTEGER, Duration INTEGER, NextAlarm REAL, Priority INTEGER, Time REAL, "
        "DateCompleted REAL, Notes BLOB, Recurring INTEGER, RecurringString TEXT, MinTime REAL, MaxTime REAL, "
        "Remind INTEGER, RemindTime REAL, RemindMinBefore INTEGER, LastChanged REAL, AlwaysVisible INTEGER, "
        "Status INTEGER, NrAttachments INTEGER)");
    sqlite->Exec("CREATE INDEX TaskOrder ON TTask (TaskOrder)");
    Fill(MakeRows());
    dm->RefreshAllDatasets();
    appointments.LoadFromDataset(*dm->Q_Task);
    notes.LoadFromDataset(*dm->Q_Note);
    std::atexit([] {
      World& w = Get();
      w.appointments.Clear();
      w.notes.Clear();
      zelvane::DM = nullptr;
      w.dm.reset();
      w.sqlite.reset();
      w.m_dir.Remove();
    });
  }

  void Fill(const std::vector<TaskRow>& rows) {
    vsx::TVSXQuery tasks(nullptr);
    tasks.SetDatabaseName("db");
    tasks.SetRequestLive(true);
    tasks.SetSQLText("SELECT * FROM TTask");
    dm->DB->StartTransaction();
    tasks.Open();
    sqlite3_stmt* insert = sqlite->Prepare(
        "INSERT INTO TTask (ID, UID, Deleted, IsATask, TaskOrder, BeginDate, WholeDay, Description, ID_Linked, "
        "ID_Parent, Completed, Duration, Priority, Time, Recurring, RecurringString, Remind, Status, NrAttachments, "
        "Color) VALUES (?, ?, 0, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, 0, 0, 16777215)");
    sqlite->Exec("BEGIN");
    for (const TaskRow& row : rows) {
      const int linked = row.parent < 0 ? -row.parent : 0;
      const int parent = row.parent > 0 ? row.parent : 0;
      std::string uid = std::to_string(row.id);
      uid.insert(uid.begin(), 'u');
      tasks.Append();
      tasks.FieldByName("UID")->SetAsString(uid);
      tasks.FieldByName("IsATask")->SetAsBoolean(row.task);
      tasks.FieldByName("TaskOrder")->SetAsFloat(row.order);
      tasks.FieldByName("BeginDate")->SetAsDateTime(row.begin);
      tasks.FieldByName("Time")->SetAsDateTime(row.time);
      tasks.FieldByName("Description")->SetAsWideString(std::u16string(row.description.begin(), row.description.end()));
      tasks.FieldByName("ID_Linked")->SetAsInteger(linked);
      tasks.FieldByName("ID_Parent")->SetAsInteger(parent);
      tasks.FieldByName("Completed")->SetAsInteger(row.completed);
      tasks.FieldByName("Duration")->SetAsInteger(row.duration);
      tasks.FieldByName("Priority")->SetAsInteger(row.priority);
      tasks.FieldByName("RecurringString")->SetAsString(row.rule);
      tasks.Post();
      sqlite3_bind_int(insert, 1, row.id);
      sqlite3_bind_text(insert, 2, uid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 3, row.task ? 1 : 0);
      sqlite3_bind_double(insert, 4, row.order);
      sqlite3_bind_double(insert, 5, row.begin);
      sqlite3_bind_text(insert, 6, row.description.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 7, linked);
      sqlite3_bind_int(insert, 8, parent);
      sqlite3_bind_int(insert, 9, row.completed);
      sqlite3_bind_int(insert, 10, row.duration);
      sqlite3_bind_int(insert, 11, row.priority);
      sqlite3_bind_double(insert, 12, row.time);
      sqlite3_bind_text(insert, 13, row.rule.c_str(), -1, SQLITE_TRANSIENT);
      sqlite->Run(insert);
    }
    sqlite3_finalize(insert);
    tasks.Close();
    vsx::TVSXQuery noteRows(nullptr);
    noteRows.SetDatabaseName("db");
    noteRows.SetRequestLive(true);
    noteRows.SetSQLText("SELECT * FROM TNote");
    noteRows.Open();
    for (int i = 0; i < kNotes; ++i) {
      noteRows.Append();
      noteRows.FieldByName("DateTime")->SetAsFloat(45000.0 + i / 10.0);
      noteRows.FieldByName("Content")->SetAsString("{\\rtf1\\ansi note " + std::to_string(i) + "}");
      noteRows.Post();
    }
    noteRows.Close();
    dm->DB->Commit(true);
    sqlite->Exec("COMMIT");
  }

  bench::ScratchDir m_dir;
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void ItemsReload(benchmark::State& state) {
  World& world = World::Get();
  const int rows = static_cast<int>(state.range(0));
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName("db");
  query.SetRequestLive(true);
  query.SetSQLText("SELECT * FROM TTask WHERE NOT Deleted AND ID <= " + std::to_string(rows) +
                   " ORDER BY TaskOrder, ID");
  query.Open();
  const std::string sqliteSql = "SELECT * FROM TTask WHERE NOT Deleted AND ID <= " + std::to_string(rows) +
                                " ORDER BY TaskOrder, ID";
  double engine = 0;
  double sqliteTime = 0;
  TAppointmentList list;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    list.LoadFromDataset(query);
    const auto t1 = std::chrono::steady_clock::now();
    const std::int64_t sqliteRows = world.sqlite->ReadAll(world.sqlite->Prepare(sqliteSql.c_str()));
    const auto t2 = std::chrono::steady_clock::now();
    state.SetIterationTime(Seconds(t1 - t0));
    engine += Seconds(t1 - t0);
    sqliteTime += Seconds(t2 - t1);
    if (sqliteRows != list.Count()) state.SkipWithError("row counts differ");
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["rows"] = list.Count();
  state.counters["us_per_row"] = 1e6 * engine / n / list.Count();
  state.counters["sqlite_ms"] = 1000 * sqliteTime / n;
  state.counters["ratio"] = sqliteTime > 0 ? engine / sqliteTime : 0;
  state.SetComplexityN(list.Count());
}

void ItemsReloadNotes(benchmark::State& state) {
  World& world = World::Get();
  for (auto _ : state) {
    world.notes.LoadFromDataset(*world.dm->Q_Note);
    benchmark::DoNotOptimize(world.notes.Count());
  }
  state.counters["notes"] = world.notes.Count();
}

void ItemsRolledUpCompletion(benchmark::State& state) {
  World& world = World::Get();
  for (auto _ : state) {
    state.PauseTiming();
    for (TAppointment* item : world.appointments) TAppointment::ResetCompletedCache(item);
    state.ResumeTiming();
    std::int64_t sum = 0;
    for (TAppointment* item : world.appointments) {
      if (item->IsATask) sum += item->GetCompleted();
    }
    benchmark::DoNotOptimize(sum);
  }
}

// Days full of items (found at once) and days before any (every item asked).
void ItemsScheduledOnDays42(benchmark::State& state) {
  World& world = World::Get();
  const double first = state.range(0) == 0 ? platform::EncodeDate(2024, 6, 3) : platform::EncodeDate(2022, 6, 3);
  for (auto _ : state) {
    int bold = 0;
    for (int day = 0; day < 42; ++day) bold += world.appointments.HasScheduledOnDay(first + day) ? 1 : 0;
    benchmark::DoNotOptimize(bold);
  }
}

void ItemsMoveTaskAndSave(benchmark::State& state) {
  World& world = World::Get();
  TAppointmentList& list = world.appointments;
  int step = 0;
  for (auto _ : state) {
    const int from = 1000 + (step * 7919) % 50000;
    const int to = 60000 + (step * 104729) % 30000;
    list.MoveTask(from, to);
    ++step;
  }
}

void ItemsDeleteTaskWith1000Subtasks(benchmark::State& state) {
  World& world = World::Get();
  TAppointmentList& list = world.appointments;
  for (auto _ : state) {
    state.PauseTiming();
    auto* root = new TAppointment(&list);
    root->IsATask = true;
    root->SaveToDataset(*world.dm->Q_Task);
    list.Add(root);
    for (int i = 0; i < 1000; ++i) {
      auto* sub = new TAppointment(&list);
      sub->IsATask = true;
      sub->SetParent(root);
      sub->SaveToDataset(*world.dm->Q_Task);
      list.Add(sub);
    }
    state.ResumeTiming();
    list.DeleteItem(root);
  }
}

// What loading gives each recurring item: its rule read and its start checked
// against the first occurrences. Open hourly and daily rules, which a full
// expansion would run for 100 years.
void ItemsRecurringRulesLoaded(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::int64_t kept = 0;
  for (auto _ : state) {
    TAppointmentList list;
    kept = 0;
    for (int i = 0; i < count; ++i) {
      auto* item = new TAppointment(&list);
      item->BeginDate = platform::EncodeDate(2024, 1, 1) + i % 300;
      item->Time = 0.375;
      item->Duration = 30;
      item->SetRecurringString(i % 2 == 0 ? QStringLiteral("RRULE:FREQ=HOURLY") : QStringLiteral("RRULE:FREQ=DAILY"));
      kept += item->GetRecurrencyHandler()->Dates.Count();
      list.Add(item);
    }
  }
  state.counters["occurrences_kept"] = static_cast<double>(kept);
  state.SetComplexityN(count);
}

BENCHMARK(ItemsRecurringRulesLoaded)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(ItemsReload)
    ->RangeMultiplier(2)
    ->Range(15000, kTasks + kScheduled)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(ItemsReloadNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(ItemsRolledUpCompletion)->Unit(benchmark::kMillisecond);
BENCHMARK(ItemsScheduledOnDays42)->Arg(0)->Arg(1)->ArgName("empty")->Unit(benchmark::kMillisecond);
BENCHMARK(ItemsMoveTaskAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(ItemsDeleteTaskWith1000Subtasks)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
