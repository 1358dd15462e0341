// The CSV and calendar exchange on large data files made through the data
// module, in a scratch folder removed at exit.
//   ExchangeCsvImportTodo100k   100 000 to-do records with two-line notes,
//                               every tenth a subtask, imported in one
//                               transaction into a new data file; the
//                               counters give records per second and the
//                               time beside SQLite inserting the same rows in
//                               one transaction (sqlite_ratio)
//   ExchangeCsvExportTodo100k   the to-do export of 100 000 tasks
//   ExchangeCalendarImport20k   20 000 events, half of them updating
//                               scheduled items, into a file of 100 000
//                               items (UIDs found through an index)
// Each runs once: one run changes the file it measures. For a quick look (a
// profile), ZELVANE_EXCHANGE_BENCH_SCALE=10 makes every count ten times
// smaller.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/engine/storage/sqlite_yardstick.h"
#include "data/dm/data_module.h"
#include "data/items/appointment_list.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "exchange/calendar/calendar_import.h"
#include "exchange/csv/csv_export.h"
#include "exchange/csv/csv_import.h"
#include "platform/data_access/field.h"
#include "platform/date_time.h"

namespace {

using zelvane::TAppointmentList;

// Divides a row count by the scale from the environment. An unset variable gives 1, and so does
// text that atoi reads as 0 or a negative number, so the division is never by zero. The result is
// truncated: 20000 at scale 3 gives 6666.
int Scaled(int count) {
  const char* scale = std::getenv("ZELVANE_EXCHANGE_BENCH_SCALE");
  const int divisor = scale != nullptr ? std::max(1, std::atoi(scale)) : 1;
  return count / divisor;
}

const int kRecords = Scaled(100000);
const int kItems = Scaled(100000);
const int kEvents = Scaled(20000);
const double kBase = platform::EncodeDate(2024, 1, 1);

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A data module over a new data file of the scratch folder.
class Files {
 public:
  Files() {
    // The component layer has to be up before the data module is created. The global DM is then
    // pointed at this instance for code that reaches the module through it.
    vsx::StartUpComponentLayer();
    dm = std::make_unique<zelvane::TDM>();
    zelvane::DM = dm.get();
  }
  ~Files() {
    // The reverse of the constructor: the global is cleared before its object goes, and the
    // component layer stops after the module. The member dir is destroyed after this body, so the
    // folder outlives the module that has a file open in it.
    zelvane::DM = nullptr;
    dm.reset();
    vsx::ShutDownComponentLayer();
  }
  void NewFile(const char* name) {
    dm->CreateDataFile(QString::fromStdString(dir.File(name)));
    dm->RefreshAllDatasets();
  }
  std::string File(const char* name) const { return dir.File(name); }

  bench::ScratchDir dir;
  std::unique_ptr<zelvane::TDM> dm;
};

// Rows written straight through a live query in one transaction: tasks
// first, then scheduled items with the UIDs "s<n>".
void FillItems(zelvane::TDM& dm, int tasks, int scheduled) {
  vsx::TVSXQuery rows(nullptr);
  rows.SetDatabaseName("db");
  rows.SetRequestLive(true);
  rows.SetSQLText("SELECT * FROM TTask");
  dm.DB->StartTransaction();
  rows.Open();
  for (int i = 0; i < tasks + scheduled; ++i) {
    const bool task = i < tasks;
    rows.Append();
    // The scheduled items restart their numbering at 0: with 80000 tasks, row 80000 becomes "s0"
    // and row 99999 becomes "s19999". The calendar benchmark relies on these names to find its
    // matches.
    rows.FieldByName("UID")->SetAsString(task ? "t" + std::to_string(i) : "s" + std::to_string(i - tasks));
    rows.FieldByName("IsATask")->SetAsBoolean(task);
    rows.FieldByName("TaskOrder")->SetAsFloat(i);
    // Days are whole numbers and times are fractions of a day: the dates cover 400 days from 1
    // January 2024, and 0.375 below is 09:00.
    rows.FieldByName("BeginDate")->SetAsDateTime(kBase + i % 400);
    rows.FieldByName("Time")->SetAsDateTime(0.375);
    rows.FieldByName("Duration")->SetAsInteger(30 + i % 90);
    const std::string description = (task ? "task " : "meeting ") + std::to_string(i);
    rows.FieldByName("Description")->SetAsWideString(std::u16string(description.begin(), description.end()));
    rows.FieldByName("Notes")->SetAsString("first line\r\nsecond line\r\n");
    rows.Post();
  }
  rows.Close();
  dm.DB->Commit(true);
  // Runs after the commit so that the module's own datasets, such as the Q_Task that callers load
  // next, show the rows written through this separate query.
  dm.RefreshAllDatasets();
}

QString TodoCsv() {
  QString text = "Description,Priority,Completed,Duration,By day,Subtask Of,Notes\r\n";
  text.reserve(kRecords * 80);
  for (int i = 1; i <= kRecords; ++i) {
    // A subtask names the record just before it: record 10 has parent 9, record 11 has none. A
    // parent is never itself a subtask, since its number ends in 9.
    const int parent = i % 10 == 0 ? i - 1 : 0;
    // The description is quoted for its comma and the notes for their line break. The remainders
    // keep the values in range: priority 0 to 8, completion 0 to 100 percent, day 1 to 28. Record
    // 10 gets priority 1, 10%, 3/11/2024 and parent 9. The first arg call fills both places marked
    // %1.
    text += QStringLiteral("\"Task %1, imported\",%2,%3%,1:30,3/%4/2024,%5,\"note of %1\r\nsecond line\"\r\n")
                .arg(i)
                .arg(i % 9)
                .arg(i % 101)
                .arg(1 + i % 28)
                .arg(parent == 0 ? QString() : QString::number(parent));
  }
  return text;
}

// SQLite inserting the same rows in one transaction: its seconds.
double SqliteInsert(const std::string& name) {
  bench::SqliteDatabase sqlite(name, true);
  sqlite.Exec(
      "CREATE TABLE TTask (ID INTEGER PRIMARY KEY, UID TEXT, IsATask INTEGER, Description TEXT, Priority INTEGER, "
      "Completed INTEGER, Duration INTEGER, BeginDate REAL, ID_Parent INTEGER, Notes BLOB, DateCreated REAL)");
  sqlite.Exec("CREATE INDEX UID ON TTask (UID)");
  // The clock starts after the table and its index exist, so the time covers preparing the
  // statement, the inserts with their index upkeep, and the commit.
  const auto start = std::chrono::steady_clock::now();
  // The 90 is the 1:30 duration of the CSV text in minutes. ID is left out, so SQLite assigns it.
  sqlite3_stmt* insert = sqlite.Prepare(
      "INSERT INTO TTask (UID, IsATask, Description, Priority, Completed, Duration, BeginDate, ID_Parent, Notes, "
      "DateCreated) VALUES (?, 1, ?, ?, ?, 90, ?, ?, ?, ?)");
  sqlite.Exec("BEGIN");
  for (int i = 1; i <= kRecords; ++i) {
    const std::string uid = "u" + std::to_string(i);
    const std::string description = "Task " + std::to_string(i) + ", imported";
    const std::string notes = "note of " + std::to_string(i) + "\r\nsecond line\r\n";
    // SQLITE_TRANSIENT makes SQLite take its own copy, as these strings last only for one pass of
    // the loop.
    sqlite3_bind_text(insert, 1, uid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, description.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 3, i % 9);
    sqlite3_bind_int(insert, 4, i % 101);
    sqlite3_bind_double(insert, 5, kBase + i % 28);
    sqlite3_bind_int(insert, 6, i % 10 == 0 ? i - 1 : 0);
    sqlite3_bind_blob(insert, 7, notes.data(), static_cast<int>(notes.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 8, kBase);
    sqlite.Run(insert);
  }
  sqlite3_finalize(insert);
  sqlite.Exec("COMMIT");
  return Seconds(start);
}

void ExchangeCsvImportTodo100k(benchmark::State& state) {
  Files files;
  const QString csv = TodoCsv();
  for (auto _ : state) {
    files.NewFile("import.zlv");
    TAppointmentList appointments;
    zelvane::TCsvImport import(zelvane::TCsvImportMode::Todo);
    import.SetText(csv);
    // The links are matched against the column names of the text, so the text has to be set first.
    // This matching stays outside the measured time.
    zelvane::TCsvFieldLinks links(zelvane::TCsvImportMode::Todo, import.ExternalFieldNames());
    links.AutoConnect();
    const auto start = std::chrono::steady_clock::now();
    const zelvane::TCsvImportResult result = import.Run(links.Links(), appointments);
    const double ours = Seconds(start);
    // With UseManualTime the reported time is this value alone, so creating the data file and the
    // SQLite run that follows do not count towards it.
    state.SetIterationTime(ours);
    const double sqlite = SqliteInsert(files.File("yardstick.sqlite"));
    state.counters["records"] = result.Records;
    state.counters["records_per_s"] = result.Records / ours;
    // Above 1 the import is slower than SQLite: 6 seconds against 2 gives 3.
    state.counters["sqlite_ratio"] = ours / sqlite;
    appointments.Clear();
  }
}
BENCHMARK(ExchangeCsvImportTodo100k)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void ExchangeCsvExportTodo100k(benchmark::State& state) {
  Files files;
  files.NewFile("export.zlv");
  FillItems(*files.dm, kRecords, 0);
  TAppointmentList appointments;
  // The list is filled before the loop, so the measured time is that of writing the CSV file from
  // items already in memory.
  appointments.LoadFromDataset(*files.dm->Q_Task);
  const QString target = QString::fromStdString(files.File("tasks.csv"));
  for (auto _ : state) {
    benchmark::DoNotOptimize(zelvane::ExportCsvFile(zelvane::TCsvExportKind::Todo, target, appointments));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  appointments.Clear();
}
BENCHMARK(ExchangeCsvExportTodo100k)->Iterations(1)->Unit(benchmark::kSecond);

void ExchangeCalendarImport20k(benchmark::State& state) {
  Files files;
  files.NewFile("calendar.zlv");
  // At full scale this makes 80000 tasks and 20000 scheduled items, the latter as many as there
  // are events.
  FillItems(*files.dm, kItems - kEvents, kEvents);
  TAppointmentList appointments;
  appointments.LoadFromDataset(*files.dm->Q_Task);
  // Even events update scheduled items "s<n>", odd ones are new.
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
  for (int i = 0; i < kEvents; ++i) {
    // Event 4 carries "s4", which FillItems has written, and event 5 carries "new5", which matches
    // nothing. At full scale that means 10000 updates and 10000 new items, and the scheduled items
    // with odd numbers stay untouched.
    const std::string uid = i % 2 == 0 ? "s" + std::to_string(i) : "new" + std::to_string(i);
    text += "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:event " + std::to_string(i) +
            "\r\nDTSTART:20240305T100000\r\nDTEND:20240305T113000\r\nEND:VEVENT\r\n";
  }
  text += "END:VCALENDAR\r\n";
  const std::string name = files.File("events.ics");
  // Binary mode writes the CR LF line ends exactly as they were built.
  FILE* file = std::fopen(name.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  // A second pass would find the "new" UIDs already imported by the first and so measure a
  // different mix, which is why the registration below fixes one iteration.
  for (auto _ : state) {
    const zelvane::TCalendarImportResult result =
        zelvane::ImportCalendarFile(QString::fromStdString(name), appointments);
    state.counters["created"] = result.Created;
    state.counters["updated"] = result.Updated;
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
  appointments.Clear();
}
BENCHMARK(ExchangeCalendarImport20k)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
