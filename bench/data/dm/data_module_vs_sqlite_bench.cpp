// The data module's own work on a large data file, beside SQLite doing the
// same SELECTs on the same rows in one run. Each case times both sides in
// every iteration, the module first; the counters give each side's mean
// milliseconds and the ratio module / SQLite.
//   OpenWithEveryDataset  the data file opened and every shared dataset
//                         opened (RefreshAllDatasets), then every field of
//                         every row of each read, as the main window loads
//                         its lists; SQLite runs the nine SELECTs and reads
//                         every column of every row
//   MonthWindow           the schedule moved to a month
//                         (SetAppDateWindow, the open Q_App rebuilt and
//                         reopened) and every row read; SQLite runs the
//                         window's SELECT with the month's day numbers
//   PostOneTask           one task edited and posted through Q_Task (stamp
//                         included) with no transaction; SQLite updates the
//                         same row with synchronous=OFF
//   PostOneTaskFlushed    the same inside a transaction committed with a
//                         flush, as the properties dialog saves; SQLite
//                         commits with synchronous=FULL
// The world: a data file made through the module holding 100 000 tasks,
// 20 000 scheduled items (2 000 recurring), 5 000 contacts and 10 000 notes
// (every row appended and posted through the module's datasets), and an
// SQLite database (WAL, 4096-byte pages) with the same rows: dates as REAL
// day numbers, logicals as 0 and 1. Fixed seeds; built once per process and
// removed at exit.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/engine/sql/components/organiser_bench_world.h"
#include "bench/engine/storage/sqlite_yardstick.h"
#include "data/dm/data_module.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/table.h"
#include "platform/data_access/blob_fields.h"
#include "platform/data_access/field.h"

namespace {

using vsx::bench::organiser::Pairing;
using vsx::bench::organiser::TaskRow;

constexpr std::int32_t kTasks = 100000;
constexpr std::int32_t kScheduled = 20000;
constexpr std::int32_t kRecurringEvery = 10;  // 2 000 of the scheduled items
constexpr std::int32_t kContacts = 5000;
constexpr std::int32_t kNotes = 10000;

const char* const kRule = "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE";
const char* const kNote = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Call \\b back\\b0  about the plan\\par}";

// The generator's rows, each one's kind fixed here: tasks first.
std::vector<TaskRow> MakeItems() {
  std::vector<TaskRow> rows = vsx::bench::organiser::MakeTasks(kTasks + kScheduled, 52);
  for (std::int32_t i = 0; i < kTasks + kScheduled; ++i) {
    TaskRow& r = rows[static_cast<std::size_t>(i)];
    r.isATask = i < kTasks;
    const bool recurring = !r.isATask && (i - kTasks) % kRecurringEvery == 0;
    r.recurring = recurring;
    r.recurringString = recurring ? std::optional<std::string>(kRule) : std::nullopt;
    if (!r.isATask) r.idParent = 0;
  }
  return rows;
}

std::string ContactName(std::int32_t i) { return "Contact " + std::to_string(i); }

class World {
 public:
  static World& Get() {
    static World* world = [] {
      auto* made = new World;
      std::atexit([] { Get().m_dir.Remove(); });
      return made;
    }();
    return *world;
  }

  zelvane::TDM& Module() { return *m_dm; }
  bench::SqliteDatabase& Sqlite() { return *m_sqlite; }
  std::string FileName() const { return m_dir.File("organiser.zlv"); }

 private:
  World() {
    const std::vector<TaskRow> items = MakeItems();
    m_dm = std::make_unique<zelvane::TDM>();
    m_dm->CreateDataFile(QString::fromStdString(FileName()));
    FillModule(items);
    m_sqlite = std::make_unique<bench::SqliteDatabase>(m_dir.File("organiser.sqlite"), false);
    FillSqlite(items);
  }

  void FillModule(const std::vector<TaskRow>& items) {
    zelvane::TDM& dm = *m_dm;
    dm.DB->StartTransaction();
    vsx::TVSXQuery& tasks = *dm.Q_Task;
    tasks.Open();
    for (const TaskRow& r : items) {
      tasks.Append();
      auto field = [&](const char* name) { return tasks.FieldByName(name); };
      field("UID")->SetAsString(r.uid);
      field("Deleted")->SetAsBoolean(r.deleted);
      field("IsATask")->SetAsBoolean(r.isATask);
      field("TaskOrder")->SetAsFloat(r.taskOrder);
      field("DateCreated")->SetAsDateTime(r.dateCreated);
      field("Color")->SetAsInteger(r.color);
      field("BeginDate")->SetAsDateTime(r.beginDate);
      field("WholeDay")->SetAsBoolean(r.wholeDay);
      field("Description")->SetAsWideString(r.description);
      field("ID_Linked")->SetAsInteger(r.idLinked);
      field("ID_Parent")->SetAsInteger(r.idParent);
      field("Completed")->SetAsInteger(r.completed);
      field("Duration")->SetAsInteger(r.duration);
      if (r.nextAlarm) field("NextAlarm")->SetAsDateTime(*r.nextAlarm);
      field("Priority")->SetAsInteger(r.priority);
      field("Time")->SetAsDateTime(r.time);
      if (r.dateCompleted) field("DateCompleted")->SetAsDateTime(*r.dateCompleted);
      if (r.notes) field("Notes")->SetAsString(*r.notes);
      field("Recurring")->SetAsBoolean(r.recurring);
      if (r.recurringString) field("RecurringString")->SetAsString(*r.recurringString);
      field("Remind")->SetAsBoolean(r.remind);
      if (r.remindTime) field("RemindTime")->SetAsDateTime(*r.remindTime);
      field("RemindMinBefore")->SetAsInteger(r.remindMinBefore);
      field("AlwaysVisible")->SetAsBoolean(r.alwaysVisible);
      field("Status")->SetAsInteger(r.status);
      tasks.Post();  // stamps LastChanged
    }
    vsx::TVSXQuery& contacts = *dm.Q_Contact;
    contacts.Open();
    for (std::int32_t i = 0; i < kContacts; ++i) {
      contacts.Append();
      const std::string name = ContactName(i);
      contacts.FieldByName("Assignee")->SetAsBoolean(i % 10 == 0);
      contacts.FieldByName("FirstName")->SetAsString("First " + std::to_string(i));
      contacts.FieldByName("LastName")->SetAsString("Last " + std::to_string(i));
      contacts.FieldByName("DisplayAs")->SetAsString(name);
      contacts.FieldByName("Email")->SetAsString("contact" + std::to_string(i) + "@example.org");
      contacts.FieldByName("City")->SetAsString(i % 2 ? "Oslo" : "Bergen");
      contacts.Post();
    }
    vsx::TVSXQuery& notes = *dm.Q_Note;
    notes.Open();
    for (std::int32_t i = 0; i < kNotes; ++i) {
      notes.Append();
      notes.FieldByName("DateTime")->SetAsDateTime(vsx::bench::organiser::FirstScheduleDay() + i * 0.1);
      notes.FieldByName("Content")->SetAsString(kNote);
      notes.Post();
    }
    dm.DB->Commit(true);
    dm.RefreshAllDatasets();
  }

  void FillSqlite(const std::vector<TaskRow>& items) {
    bench::SqliteDatabase& db = *m_sqlite;
    vsx::bench::organiser::CreateSqliteSchema(db);
    db.Exec("CREATE TABLE TContact(ID INTEGER PRIMARY KEY, UID TEXT, Deleted INTEGER NOT NULL, Assignee INTEGER "
            "NOT NULL, FirstName TEXT, MiddleName TEXT, LastName TEXT, Initials TEXT, DisplayAs TEXT, Email TEXT, "
            "Web TEXT, PhoneHome TEXT, PhoneWork TEXT, PhoneMobile TEXT, Fax TEXT, PostAddr1 TEXT, PostAddr2 TEXT, "
            "City TEXT, Zip TEXT, State TEXT, Country TEXT, Birthdate REAL, RemindOnBirthday INTEGER, Company TEXT, "
            "JobTitle TEXT, User1 TEXT, User2 TEXT, User3 TEXT, User4 TEXT, Notes BLOB, LastChanged REAL)");
    db.Exec("CREATE INDEX LastName ON TContact(LastName COLLATE NOCASE)");
    db.Exec("CREATE INDEX DisplayAs ON TContact(DisplayAs COLLATE NOCASE)");
    db.Exec("CREATE TABLE TNote(ID INTEGER PRIMARY KEY, UID TEXT, Deleted INTEGER NOT NULL, DateTime REAL, "
            "Content BLOB, LastChanged REAL)");
    db.Exec("CREATE INDEX NoteDateTime ON TNote(DateTime)");
    db.Exec("CREATE TABLE TSystem(BackupPath TEXT, BackupDays INTEGER, LastBackup REAL, LockRequest TEXT, "
            "LockTime REAL)");
    db.Exec("CREATE TABLE TTaskContact(ID_Task INTEGER, ID_Contact INTEGER, PRIMARY KEY(ID_Task, ID_Contact))");
    db.Exec("CREATE INDEX TC_Contact ON TTaskContact(ID_Contact)");
    db.Exec("BEGIN");
    sqlite3_stmt* insert = db.Prepare(vsx::bench::organiser::kSqliteInsertTask);
    for (const TaskRow& r : items) vsx::bench::organiser::InsertSqliteTask(db, insert, r);
    sqlite3_finalize(insert);
    insert = db.Prepare(
        "INSERT INTO TContact(UID, Deleted, Assignee, FirstName, LastName, DisplayAs, Email, City, LastChanged) "
        "VALUES(lower(hex(randomblob(16))), 0, ?, ?, ?, ?, ?, ?, 45000)");
    for (std::int32_t i = 0; i < kContacts; ++i) {
      const std::string first = "First " + std::to_string(i), last = "Last " + std::to_string(i);
      const std::string name = ContactName(i), email = "contact" + std::to_string(i) + "@example.org";
      sqlite3_bind_int(insert, 1, i % 10 == 0);
      sqlite3_bind_text(insert, 2, first.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, last.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 5, email.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 6, i % 2 ? "Oslo" : "Bergen", -1, SQLITE_STATIC);
      db.Run(insert);
    }
    sqlite3_finalize(insert);
    insert = db.Prepare("INSERT INTO TNote(UID, Deleted, DateTime, Content, LastChanged) "
                        "VALUES(lower(hex(randomblob(16))), 0, ?, ?, 45000)");
    for (std::int32_t i = 0; i < kNotes; ++i) {
      sqlite3_bind_double(insert, 1, vsx::bench::organiser::FirstScheduleDay() + i * 0.1);
      sqlite3_bind_blob(insert, 2, kNote, static_cast<int>(std::char_traits<char>::length(kNote)), SQLITE_STATIC);
      db.Run(insert);
    }
    sqlite3_finalize(insert);
    db.Exec("INSERT INTO TSystem(BackupDays, LastBackup) VALUES(1, 45000)");
    db.Exec("COMMIT");
  }

  bench::ScratchDir m_dir;
  std::unique_ptr<zelvane::TDM> m_dm;
  std::unique_ptr<bench::SqliteDatabase> m_sqlite;
};

// Every field of every row, BLOBs included; the row count.
std::int64_t ReadAllRows(platform::TDataSet& dataSet) {
  std::int64_t rows = 0;
  const int fields = dataSet.FieldCount();
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
    for (int i = 0; i < fields; ++i) {
      platform::TField* field = dataSet.Fields()[i];
      if (field->IsBlobField()) benchmark::DoNotOptimize(field->GetAsString());
      else benchmark::DoNotOptimize(field->GetAsVariant());
    }
    ++rows;
  }
  return rows;
}

std::int64_t SqliteRows(bench::SqliteDatabase& db, const std::string& sql, const std::vector<double>& params = {}) {
  sqlite3_stmt* statement = db.Prepare(sql.c_str());
  for (std::size_t i = 0; i < params.size(); ++i) sqlite3_bind_double(statement, static_cast<int>(i + 1), params[i]);
  return db.ReadAll(statement);
}

void OpenWithEveryDataset(benchmark::State& state) {
  World& world = World::Get();
  zelvane::TDM& dm = world.Module();
  dm.RemoveAppDateWindow();
  Pairing pairing(state);
  for (auto _ : state) {
    dm.DB->Close();
    auto engine = [&] {
      dm.DB->Open();
      dm.RefreshAllDatasets();
      std::int64_t rows = ReadAllRows(*dm.T_System);
      for (platform::TDataSet* dataSet : std::initializer_list<platform::TDataSet*>{
               dm.Q_TaskContact, dm.Q_TaskCategory, dm.Q_Task, dm.Q_App, dm.Q_Contact, dm.Q_Category, dm.Q_Note,
               dm.Q_LinkedNumber})
        rows += ReadAllRows(*dataSet);
      return rows;
    };
    auto sqlite = [&] {
      bench::SqliteDatabase& db = world.Sqlite();
      std::int64_t rows = SqliteRows(db, "SELECT * FROM TSystem");
      for (const char* sql : {"SELECT * FROM TTaskContact ORDER BY ID_Task",
                              "SELECT * FROM TTaskCategory ORDER BY ID_Task",
                              "SELECT * FROM TTask WHERE NOT Deleted ORDER BY TaskOrder, ID",
                              "SELECT * FROM TTask WHERE NOT Deleted AND NOT IsATask",
                              "SELECT * FROM TContact WHERE NOT Deleted ORDER BY DisplayAs",
                              "SELECT * FROM TCategory ORDER BY Name", "SELECT * FROM TNote WHERE NOT Deleted",
                              "SELECT ID_Linked, COUNT (*) FROM TTask AS TTask2 GROUP BY ID_Linked ORDER BY ID_Linked"})
        rows += SqliteRows(db, sql);
      return rows;
    };
    if (!pairing.Iteration(engine, sqlite)) break;
  }
}
BENCHMARK(OpenWithEveryDataset)
    ->Name("DataModule/OpenWithEveryDataset")
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void MonthWindow(benchmark::State& state) {
  World& world = World::Get();
  zelvane::TDM& dm = world.Module();
  if (!dm.DB->Connected()) dm.DB->Open();
  dm.Q_App->Open();
  // A month in the middle of the items' five years.
  const double from = vsx::bench::organiser::FirstScheduleDay() + 700;
  Pairing pairing(state);
  for (auto _ : state) {
    auto engine = [&] {
      dm.InvalidateAppDateWindow();
      dm.SetAppDateWindow(from, from + 30);
      return ReadAllRows(*dm.Q_App);
    };
    // The same window: an item that overlaps the month, or a recurring one
    // begun before it; Time is a fraction of a day here.
    auto sqlite = [&] {
      return SqliteRows(world.Sqlite(),
                        "SELECT * FROM TTask WHERE NOT Deleted AND NOT IsATask AND (((BeginDate <= ?2) AND "
                        "((BeginDate >= ?1) OR (BeginDate + Duration/1440 >= ?1) OR "
                        "(BeginDate + Time + Duration/1440.0 >= ?1))) OR ((RecurringString <> '') AND (BeginDate <= ?1)))",
                        {from, from + 30});
    };
    if (!pairing.Iteration(engine, sqlite)) break;
  }
}
BENCHMARK(MonthWindow)->Name("DataModule/MonthWindow")->UseManualTime()->Unit(benchmark::kMillisecond);

// One task edited and posted through the module (which stamps LastChanged),
// and the same row updated in SQLite; flushed: inside a transaction
// committed with a flush, SQLite with synchronous=FULL.
void PostOneTask(benchmark::State& state, bool flushed) {
  World& world = World::Get();
  zelvane::TDM& dm = world.Module();
  if (!dm.DB->Connected()) dm.DB->Open();
  vsx::TVSXQuery& tasks = *dm.Q_Task;
  if (!tasks.Active()) tasks.Open();
  tasks.First();
  tasks.MoveBy(kTasks / 2);
  const std::int32_t id = tasks.FieldByName("ID")->GetAsInteger();
  bench::SqliteDatabase& db = world.Sqlite();
  db.Exec(flushed ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
  sqlite3_stmt* update = db.Prepare("UPDATE TTask SET Description = ?, LastChanged = ? WHERE ID = ?");
  int run = 0;
  Pairing pairing(state);
  for (auto _ : state) {
    const std::string text = "Edited " + std::to_string(++run);
    auto engine = [&]() -> std::int64_t {
      if (flushed) dm.DB->StartTransaction();
      tasks.Edit();
      tasks.FieldByName("Description")->SetAsString(text);
      tasks.Post();
      if (flushed) dm.DB->Commit(true);
      return 1;
    };
    auto sqlite = [&]() -> std::int64_t {
      if (flushed) db.Exec("BEGIN");
      sqlite3_bind_text(update, 1, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(update, 2, 45000.5);
      sqlite3_bind_int(update, 3, id);
      db.Run(update);
      if (flushed) db.Exec("COMMIT");
      return sqlite3_changes(db.Handle());
    };
    if (!pairing.Iteration(engine, sqlite)) break;
  }
  sqlite3_finalize(update);
  db.Exec("PRAGMA synchronous=OFF");
}
BENCHMARK_CAPTURE(PostOneTask, unflushed, false)
    ->Name("DataModule/PostOneTask")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(PostOneTask, flushed, true)
    ->Name("DataModule/PostOneTaskFlushed")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
