// What the organiser benchmarks share: the organiser's own tables (TTask
// with its thirty-one columns and five indexes, a rich-text note in a
// FORMATTEDMEMO BLOB on every second task; TCategory; the link table
// TTaskCategory) in a Vorsalix database file and in an SQLite database file
// (WAL, 4096-byte pages), rows generated once from a fixed seed; and one
// measured run of each side that reads every column of every result row,
// BLOBs included (a result nobody reads would flatter the side that defers
// work).
//
// Vorsalix builds its tables through the local cursor (field and index
// definitions, Post), the way the organiser's table datasets insert; the
// queries run as the organiser runs them: through a TVSXQuery over a
// database component opened shared and multi-user, with named parameters,
// prepared once (component_yardstick.h). SQLite gets the same rows and
// statements, each prepared once; its dates are REAL day numbers (whole
// days since 1899-12-30), its logicals 0 and 1, its ID an INTEGER PRIMARY
// KEY.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/engine/sql/components/component_yardstick.h"
#include "bench/engine/storage/sqlite_yardstick.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/engine_startup.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/local_blob_stream.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/table/navigation_info.h"
#include "platform/date_time.h"

namespace vsx::bench::organiser {

// The IDs run from 1 to this number on both sides, and Delete10Percent walks them down in steps of
// kTasks / 10. Because it divides by 10, each status value falls on exactly 10 000 rows.
inline constexpr std::int32_t kTasks = 100000;
// MakeLinks draws category IDs from 1 to this number, and the name list in the constructor has
// this size. Raise it without adding names and the spare entries are null pointers, from which no
// std::string can be made.
inline constexpr std::int32_t kCategories = 12;
// Scheduled items begin on a day of these five years.
inline constexpr std::int32_t kScheduleDays = 1826;

// One TTask row as generated; nullopt: NULL.
struct TaskRow {
  std::string uid;
  bool deleted = false;
  bool isATask = false;
  double taskOrder = 0;
  double dateCreated = 0;
  std::int32_t color = 0;
  // A whole day number; the time of day is kept apart in time, as a fraction of a day.
  double beginDate = 0;
  bool wholeDay = false;
  // UTF-16, so the same buffer serves SetAsWideString and sqlite3_bind_text16.
  std::u16string description;
  // 0 stands for no link here and in idParent. It is stored as a plain 0, not NULL, so
  // GroupByLinkedCount gets one large group for 0 beside many small ones.
  std::int32_t idLinked = 0;
  std::int32_t idParent = 0;
  std::int32_t completed = 0;
  std::int32_t duration = 0;
  // Filled only together with remindTime, and with the same value.
  std::optional<double> nextAlarm;
  std::int32_t priority = 0;
  double time = 0;
  std::optional<double> dateCompleted;
  std::optional<std::string> notes;
  bool recurring = false;
  std::optional<std::string> recurringString;
  bool remind = false;
  std::optional<double> remindTime;
  std::int32_t remindMinBefore = 0;
  double lastChanged = 0;
  bool alwaysVisible = false;
  std::int32_t status = 0;
};

// A Monday. ScheduleWeek adds 700 days, exactly 100 weeks, so the week it asks for also begins on
// a Monday.
inline platform::TDateTime FirstScheduleDay() {
  return platform::EncodeDate(2021, 1, 4);
}

// Rows for IDs 1..count (the IDs both engines hand out in insert order).
// Status is ID mod 10: a tenth of the rows has each value.
inline std::vector<TaskRow> MakeTasks(std::int32_t count, std::uint32_t seed) {
  // All values come from this one generator in sequence, so adding, dropping or moving a draw
  // changes nearly everything generated after it, not just the field concerned.
  std::mt19937 random(seed);
  // Gives 0 to n - 1. n must not be 0, as the remainder would then be undefined; the idParent line
  // below guards against that.
  auto below = [&](std::uint32_t n) { return static_cast<std::int32_t>(random() % n); };
  const double firstDay = FirstScheduleDay();
  std::vector<TaskRow> rows(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    TaskRow& r = rows[static_cast<std::size_t>(i)];
    const std::int32_t id = i + 1;
    // Four numbers of eight hex digits make 32 characters, plus the terminating zero.
    char uid[40];
    std::snprintf(uid, sizeof uid, "%08x%08x%08x%08x", static_cast<unsigned>(random()), static_cast<unsigned>(random()),
                  static_cast<unsigned>(random()), static_cast<unsigned>(random()));
    r.uid = uid;
    r.deleted = below(20) == 0;
    r.isATask = below(3) == 0;
    // Equal to the ID, so NotDeleted's ORDER BY TaskOrder, ID gives the rows back in insert order.
    r.taskOrder = id;
    r.beginDate = firstDay + below(kScheduleDays);
    // Up to 59 days before the begin date, plus a time of day in whole seconds: with begin date
    // 44200 and draws of 10 and 43200 the result is 44190.5, noon ten days earlier.
    r.dateCreated = r.beginDate - below(60) + below(86400) / 86400.0;
    r.color = below(4) == 0 ? 0x80FF80 : 0xFFFFFF;
    r.wholeDay = below(8) == 0;
    const std::string text = "Item " + std::to_string(id) + (below(2) ? " call the office about the plan" : " review");
    // Copies char by char into UTF-16 units, which is right only because the text is plain ASCII.
    r.description.assign(text.begin(), text.end());
    r.idLinked = below(5) == 0 ? 1 + below(static_cast<std::uint32_t>(count)) : 0;
    // A parent has a smaller ID than its child, so parent chains cannot loop: ID 7 gets one of 1
    // to 6. The test id > 1 comes before the last draw because ID 1 would call below(0). The short
    // circuit also means that rows use differing numbers of draws.
    r.idParent = r.isATask && below(3) == 0 && id > 1 ? 1 + below(static_cast<std::uint32_t>(id - 1)) : 0;
    // Tasks get 0 to 100 in steps of 10, so about one task in eleven is complete and gets a
    // completion date below; items that are not tasks stay at 0.
    r.completed = r.isATask ? 10 * below(11) : 0;
    // Minutes, 15 to 240 in quarter hours; ScheduleWeek divides by 1440 to turn them into days.
    r.duration = 15 * (1 + below(16));
    r.priority = below(9);
    r.time = below(96) / 96.0;
    if (r.completed == 100) r.dateCompleted = r.beginDate + 1;
    // An even i is an odd ID, so tasks 1, 3, 5 and so on carry a note and the others keep NULL.
    if (i % 2 == 0) {
      std::string note = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
      const std::int32_t words = 20 + below(80);
      // Every seventh word, beginning with the first, is bold: a note of 20 words has bold ones at
      // w = 0, 7 and 14. The length varies from 20 to 99 words, so the BLOBs differ in size.
      for (std::int32_t w = 0; w < words; ++w) note += w % 7 ? "word " : "\\b bold\\b0  ";
      r.notes = note + "\\par}";
    }
    r.recurring = below(50) == 0;
    if (r.recurring) r.recurringString = "RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO,WE";
    r.remind = below(4) == 0;
    if (r.remind) {
      r.remindMinBefore = 15;
      // Fifteen minutes as a fraction of a day, matching remindMinBefore. With time 0 the reminder
      // falls on the day before: begin date 44200 gives about 44199.9896.
      r.remindTime = r.beginDate + r.time - 15.0 / 1440;
      r.nextAlarm = r.remindTime;
    }
    r.lastChanged = r.dateCreated + below(10);
    r.alwaysVisible = false;
    r.status = id % 10;
  }
  return rows;
}

// The link rows (task, category): six tasks in ten have one category, one
// more in ten has two.
inline std::vector<std::pair<std::int32_t, std::int32_t>> MakeLinks(std::int32_t tasks, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::pair<std::int32_t, std::int32_t>> links;
  for (std::int32_t id = 1; id <= tasks; ++id) {
    // One roll settles both questions: 0 to 5 give one category, 6 gives two, 7 to 9 give none.
    const std::uint32_t roll = random() % 10;
    if (roll >= 7) continue;
    const std::int32_t first = 1 + static_cast<std::int32_t>(random() % kCategories);
    links.emplace_back(id, first);
    // The second category is the next one, wrapping at the end: 5 is followed by 6, and 12 by 1 +
    // 12 % 12 = 1. It never equals the first, so the pair cannot break the two-column primary key.
    if (roll == 6) links.emplace_back(id, 1 + first % kCategories);
  }
  return links;
}

// --- Vorsalix ------------------------------------------------------------

namespace detail {

// Appends one definition. The order of these calls matters, since the insert code addresses fields
// by position, counted from 0.
inline void Field(TVSXFieldDefs& fields, const char* name, std::uint8_t type, std::int32_t size = 0) {
  TVSXFieldDef& field = fields.AddCreated();
  field.SetName(name);
  field.SetDataType(type, size);
}

inline void Index(TVSXIndexDefs& indexes, const char* name, std::vector<std::string> columns, bool primary,
                  const char* caseOption = "") {
  TVSXIndexDef& index = indexes.AddCreated();
  index.SetName(name);
  // One entry per column, so the three lists stay parallel; a case option therefore applies to
  // every column of the index.
  const std::vector<std::string> directions(columns.size(), ""), cases(columns.size(), caseOption);
  index.SetColumnsFromLists(columns, directions, cases);
  index.SetPrimary(primary);
  // Only the primary key is unique. The other indexes must accept repeats, such as the many rows
  // whose ID_Linked is 0.
  index.SetUnique(primary);
}

inline void CreateEngineTable(TVSXLocalSession& session, const std::string& name, TVSXFieldDefs& fields,
                              TVSXIndexDefs& indexes) {
  TVSXConstraintDefs constraints;
  // The constraints are derived from the index definitions, so this step has to come after the
  // caller has added all of them.
  for (std::int32_t i = 0; i < indexes.GetCount(); ++i) CreateConstraintFromIndexDef(indexes.Get(i), constraints);
  TVSXLocalCursor maker;
  maker.Session = &session;
  maker.TableName = name;
  maker.CreateTable(fields, indexes, constraints);
}

}  // namespace detail

// The organiser's three tables, empty.
inline void CreateEngineSchema(TVSXLocalSession& session) {
  using detail::Field;
  using detail::Index;
  {
    // Positions here are the field numbers in InsertEngineTask, from ID at 0 to NrAttachments at
    // 29. A field added in the middle shifts all later numbers there, and CreateSqliteSchema must
    // keep the same column order for SELECT * to match.
    TVSXFieldDefs f;
    Field(f, "ID", atAutoinc);
    Field(f, "UID", atString, 150);
    Field(f, "Deleted", atLogical);
    Field(f, "IsATask", atLogical);
    Field(f, "TaskOrder", atFloat);
    Field(f, "DateCreated", atDateTime);
    Field(f, "Color", atInteger);
    Field(f, "BeginDate", atDate);
    Field(f, "WholeDay", atLogical);
    Field(f, "Description", atWideString, 100);
    Field(f, "ID_Linked", atInteger);
    Field(f, "ID_Parent", atInteger);
    Field(f, "Completed", atInteger);
    Field(f, "Duration", atInteger);
    Field(f, "NextAlarm", atDateTime);
    Field(f, "Priority", atInteger);
    Field(f, "Time", atTime);
    Field(f, "DateCompleted", atDateTime);
    Field(f, "Notes", atFormattedMemo);
    Field(f, "Recurring", atLogical);
    Field(f, "RecurringString", atMemo);
    // Neither insert path gives MinTime or MaxTime a value: InsertEngineTask jumps from field 20
    // to 23, and the SQLite statement leaves both out of its column list.
    Field(f, "MinTime", atDateTime);
    Field(f, "MaxTime", atDateTime);
    Field(f, "Remind", atLogical);
    Field(f, "RemindTime", atDateTime);
    Field(f, "RemindMinBefore", atInteger);
    Field(f, "LastChanged", atDateTime);
    Field(f, "AlwaysVisible", atLogical);
    Field(f, "Status", atInteger);
    Field(f, "NrAttachments", atInteger);
    TVSXIndexDefs i;
    Index(i, "PrimaryKey", {"ID"}, true);
    Index(i, "LinkedID", {"ID_Linked"}, false);
    Index(i, "UID", {"UID"}, false);
    // The counterpart of COLLATE NOCASE on the SQLite index, so both sides maintain a
    // case-insensitive index.
    Index(i, "Description", {"Description"}, false, "NOCASE");
    Index(i, "TaskOrder", {"TaskOrder"}, false);
    detail::CreateEngineTable(session, "TTask", f, i);
  }
  {
    TVSXFieldDefs f;
    Field(f, "ID", atAutoinc);
    Field(f, "Name", atWideString, 50);
    Field(f, "Color", atInteger);
    TVSXIndexDefs i;
    Index(i, "PrimaryKey", {"ID"}, true);
    Index(i, "Name", {"Name"}, false, "NOCASE");
    detail::CreateEngineTable(session, "TCategory", f, i);
  }
  {
    TVSXFieldDefs f;
    Field(f, "ID_Task", atInteger);
    Field(f, "ID_Category", atInteger);
    TVSXIndexDefs i;
    Index(i, "PrimaryKey", {"ID_Task", "ID_Category"}, true);
    // The primary key already begins with ID_Task; the SQLite schema has this extra index too, so
    // both sides carry the same upkeep.
    Index(i, "ID_Task", {"ID_Task"}, false);
    Index(i, "ID_Category", {"ID_Category"}, false);
    detail::CreateEngineTable(session, "TTaskCategory", f, i);
  }
}

// A cursor open on one table with a record buffer, posting new rows.
class EngineInserter {
 public:
  EngineInserter(TVSXLocalSession& session, const std::string& table) {
    // The cursor keeps a pointer to the session, so the session must outlive the inserter.
    m_cursor.Session = &session;
    m_cursor.TableName = table;
    TVSXFieldDefs f;
    TVSXIndexDefs i;
    TVSXConstraintDefs c;
    m_cursor.OpenTable(f, i, c);
    m_cursor.InitFieldDefs();
    // One buffer serves all rows of this inserter; Begin prepares it anew before each of them.
    m_record = m_cursor.AllocRecordBuffer();
    m_cursor.CurrentRecord = m_record;
  }
  ~EngineInserter() {
    // The cursor lets go of the buffer before it is freed, so it never points at freed memory, and
    // the table is closed last.
    m_cursor.CurrentRecord = nullptr;
    m_cursor.FreeRecordBuffer(m_record);
    m_cursor.CloseTable();
  }
  // A copy would hold the same m_record, and two destructors would free it.
  EngineInserter(const EngineInserter&) = delete;
  EngineInserter& operator=(const EngineInserter&) = delete;

  void Begin() { m_cursor.InitRecord(m_record, true); }
  template <typename Set>
  void Value(std::int32_t field, Set set) {
    TVSXVariant value;
    set(value);
    m_cursor.SetFieldValue(value, field, true);
  }
  void Blob(std::int32_t field, const std::string& bytes) {
    // Opens, writes and closes within one call, so the stream pointer is not kept beyond
    // CloseBLOB. It has to run between Begin and Post, as the BLOB belongs to the row being built.
    TVSXStream* stream = m_cursor.OpenBLOB(true, false, field, TVSXLocalBLOBStream::kModeWrite, false);
    stream->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    m_cursor.CloseBLOB(field);
  }
  void Post() {
    m_cursor.Post(true);
    // The outcome is read from LastResult. Throwing here stops the fill at once instead of going
    // on with tables that differ between the two engines.
    if (m_cursor.LastResult != kCursorResultOK) throw std::runtime_error("Vorsalix refused a row of " + m_cursor.TableName);
  }

 private:
  TVSXLocalCursor m_cursor;
  // Obtained from the cursor and given back through its FreeRecordBuffer, hence a raw pointer and
  // not a smart one.
  std::byte* m_record = nullptr;
};

// One TTask row; the ID is the table's autoinc.
inline void InsertEngineTask(EngineInserter& tasks, const TaskRow& r) {
  tasks.Begin();
  auto text = [&](std::int32_t n, const std::string& v) { tasks.Value(n, [&](TVSXVariant& x) { x.SetAsString(v); }); };
  auto logical = [&](std::int32_t n, bool v) { tasks.Value(n, [&](TVSXVariant& x) { x.SetAsBoolean(v); }); };
  auto integer = [&](std::int32_t n, std::int32_t v) { tasks.Value(n, [&](TVSXVariant& x) { x.SetAsInteger(v); }); };
  // A missing value is simply not set, which leaves the field as Begin prepared it.
  auto stamp = [&](std::int32_t n, std::optional<double> v) {
    if (v) tasks.Value(n, [&](TVSXVariant& x) { x.SetAsDateTime(*v); });
  };
  // Numbering begins at 1 because field 0 is the autoinc ID.
  text(1, r.uid);
  logical(2, r.deleted);
  logical(3, r.isATask);
  tasks.Value(4, [&](TVSXVariant& x) { x.SetAsDouble(r.taskOrder); });
  stamp(5, r.dateCreated);
  integer(6, r.color);
  tasks.Value(7, [&](TVSXVariant& x) { x.SetAsDate(r.beginDate); });
  logical(8, r.wholeDay);
  tasks.Value(9, [&](TVSXVariant& x) { x.SetAsWideString(r.description); });
  integer(10, r.idLinked);
  integer(11, r.idParent);
  integer(12, r.completed);
  integer(13, r.duration);
  stamp(14, r.nextAlarm);
  integer(15, r.priority);
  tasks.Value(16, [&](TVSXVariant& x) { x.SetAsTime(r.time); });
  stamp(17, r.dateCompleted);
  if (r.notes) tasks.Blob(18, *r.notes);
  logical(19, r.recurring);
  if (r.recurringString) tasks.Blob(20, *r.recurringString);
  logical(23, r.remind);
  stamp(24, r.remindTime);
  integer(25, r.remindMinBefore);
  stamp(26, r.lastChanged);
  logical(27, r.alwaysVisible);
  integer(28, r.status);
  integer(29, 0);
  tasks.Post();
}

inline std::unique_ptr<TVSXLocalSession> NewEngineDatabase(const std::string& name, const std::string& fileName) {
  auto session = std::make_unique<TVSXLocalSession>();
  session->DatabaseName = name;
  session->DatabaseFileName = fileName;
  session->MaxConnections = 20;
  // The names must be set before this call, and the session connects only once the database
  // exists. The caller owns the connected session.
  session->CreateDatabase();
  session->SetConnected(true);
  return session;
}

// --- SQLite --------------------------------------------------------------

inline void CreateSqliteSchema(::bench::SqliteDatabase& db) {
  // ID is an alias of SQLite's rowid, so inserts that omit it get 1, 2, 3 and so on in an empty
  // table, the IDs that the link rows refer to.
  db.Exec(
      "CREATE TABLE TTask(ID INTEGER PRIMARY KEY, UID TEXT, Deleted INTEGER NOT NULL, IsATask INTEGER NOT NULL, "
      "TaskOrder REAL, DateCreated REAL, Color INTEGER, BeginDate REAL, WholeDay INTEGER, Description TEXT, "
      "ID_Linked INTEGER, ID_Parent INTEGER, Completed INTEGER, Duration INTEGER, NextAlarm REAL, Priority INTEGER, "
      "Time REAL, DateCompleted REAL, Notes BLOB, Recurring INTEGER NOT NULL, RecurringString TEXT, MinTime REAL, "
      "MaxTime REAL, Remind INTEGER NOT NULL, RemindTime REAL, RemindMinBefore INTEGER, LastChanged REAL, "
      "AlwaysVisible INTEGER, Status INTEGER, NrAttachments INTEGER)");
  db.Exec("CREATE INDEX LinkedID ON TTask(ID_Linked)");
  db.Exec("CREATE INDEX UID ON TTask(UID)");
  db.Exec("CREATE INDEX Description ON TTask(Description COLLATE NOCASE)");
  db.Exec("CREATE INDEX TaskOrder ON TTask(TaskOrder)");
  db.Exec("CREATE TABLE TCategory(ID INTEGER PRIMARY KEY, Name TEXT, Color INTEGER)");
  db.Exec("CREATE INDEX Name ON TCategory(Name COLLATE NOCASE)");
  db.Exec("CREATE TABLE TTaskCategory(ID_Task INTEGER, ID_Category INTEGER, PRIMARY KEY(ID_Task, ID_Category))");
  db.Exec("CREATE INDEX ID_Task ON TTaskCategory(ID_Task)");
  db.Exec("CREATE INDEX ID_Category ON TTaskCategory(ID_Category)");
}

// The column list, the placeholders and the bind calls in InsertSqliteTask must agree in number
// and order: 27 values, without ID, MinTime and MaxTime.
inline const char* kSqliteInsertTask =
    "INSERT INTO TTask(UID, Deleted, IsATask, TaskOrder, DateCreated, Color, BeginDate, WholeDay, Description, "
    "ID_Linked, ID_Parent, Completed, Duration, NextAlarm, Priority, Time, DateCompleted, Notes, Recurring, "
    "RecurringString, Remind, RemindTime, RemindMinBefore, LastChanged, AlwaysVisible, Status, NrAttachments) "
    "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

inline void InsertSqliteTask(::bench::SqliteDatabase& db, sqlite3_stmt* insert, const TaskRow& r) {
  // SQLite numbers parameters from 1, so each bind raises n first. A NULL must use up its position
  // as well, or all later values would land one column too early.
  int n = 0;
  auto integer = [&](std::int64_t v) { sqlite3_bind_int64(insert, ++n, v); };
  auto real = [&](std::optional<double> v) {
    // NULL is bound explicitly because bindings survive a reset of the statement; a skipped one
    // would repeat the value of the row before.
    if (v) sqlite3_bind_double(insert, ++n, *v);
    else sqlite3_bind_null(insert, ++n);
  };
  // SQLITE_STATIC makes SQLite keep the pointer without a copy. The row must therefore stay alive
  // and unchanged until Run below has executed the statement.
  sqlite3_bind_text(insert, ++n, r.uid.c_str(), static_cast<int>(r.uid.size()), SQLITE_STATIC);
  integer(r.deleted);
  integer(r.isATask);
  real(r.taskOrder);
  real(r.dateCreated);
  integer(r.color);
  real(r.beginDate);
  integer(r.wholeDay);
  // The length is in bytes, two per UTF-16 unit: "Item 5 review" has 13 units and passes 26.
  sqlite3_bind_text16(insert, ++n, r.description.data(), static_cast<int>(2 * r.description.size()), SQLITE_STATIC);
  integer(r.idLinked);
  integer(r.idParent);
  integer(r.completed);
  integer(r.duration);
  real(r.nextAlarm);
  integer(r.priority);
  real(r.time);
  real(r.dateCompleted);
  if (r.notes) sqlite3_bind_blob(insert, ++n, r.notes->data(), static_cast<int>(r.notes->size()), SQLITE_STATIC);
  else sqlite3_bind_null(insert, ++n);
  integer(r.recurring);
  // With -1 SQLite reads up to the terminating zero, which c_str guarantees.
  if (r.recurringString) sqlite3_bind_text(insert, ++n, r.recurringString->c_str(), -1, SQLITE_STATIC);
  else sqlite3_bind_null(insert, ++n);
  integer(r.remind);
  real(r.remindTime);
  integer(r.remindMinBefore);
  real(r.lastChanged);
  integer(r.alwaysVisible);
  integer(r.status);
  integer(0);
  db.Run(insert);
}

// --- the world the queries read ------------------------------------------

using vsx::bench::Param;

class OrganiserWorld {
 public:
  // Built on first use and kept for the process: the engine's storage is
  // not shut down under benchmarks that may still run.
  // Its scratch files (about 200 MB) are removed at exit all the same.
  static OrganiserWorld& Get() {
    // Runs once, even with several threads calling. If the constructor throws, the pointer stays
    // unset and the next call tries again. The exit handler is registered only after a successful
    // build, so its own call to Get finds the finished world.
    static OrganiserWorld* world = [] {
      auto* made = new OrganiserWorld;
      std::atexit([] { Get().m_dir.Remove(); });
      return made;
    }();
    return *world;
  }

  vsx::TVSXDatabase& Engine() { return *m_engine; }
  ::bench::SqliteDatabase& Sqlite() { return *m_sqlite; }
  const std::vector<TaskRow>& Tasks() const { return m_tasks; }
  vsx::bench::PreparedSides& Sides() { return *m_sides; }

  // The statement through a TVSXQuery prepared once (component_yardstick.h);
  // every value of the result read; the row count (rows changed for a
  // statement without a result).
  std::int64_t RunEngine(const std::string& sql, const std::vector<Param>& params, bool live = false) {
    return m_sides->RunEngine(sql, params, live);
  }
  std::int64_t RunSqlite(const std::string& sql, const std::vector<Param>& params) {
    return m_sides->RunSqlite(sql, params);
  }

 private:
  OrganiserWorld();

  ::bench::ScratchDir m_dir;
  std::vector<TaskRow> m_tasks;
  // Both databases are declared after m_dir, so if the constructor throws midway they are
  // destroyed before the directory object that their files belong to.
  std::unique_ptr<vsx::TVSXDatabase> m_engine;
  std::unique_ptr<::bench::SqliteDatabase> m_sqlite;
  std::unique_ptr<vsx::bench::PreparedSides> m_sides;
};

// The engine's file is filled through a local cursor, then closed and
// opened again through a database component as the organiser opens it.
inline OrganiserWorld::OrganiserWorld() {
  EngineStartup();
  m_tasks = MakeTasks(kTasks, 32);
  // Generated once and inserted into both engines, so the joins meet identical link rows; the seed
  // differs from that of the tasks, so the two sequences are not the same.
  const auto links = MakeLinks(kTasks, 33);
  // Insert order gives these names the IDs 1 to 12, which MakeLinks uses as category numbers.
  const char* categoryNames[kCategories] = {"Business", "Personal", "Holiday", "Phone calls", "Meetings", "Travel",
                                            "Family", "Health", "Finance", "Home", "Garden", "Hobby"};

  const std::string fileName = m_dir.File("organiser.vsx");
  {
    // This session lives only in this block, so it is closed and gone before OpenAsOrganiser opens
    // the same file.
    std::unique_ptr<TVSXLocalSession> filler = NewEngineDatabase("organiserfill", fileName);
    CreateEngineSchema(*filler);
    filler->StartTransaction();
    {
      // The inner block destroys the three inserters, and so closes their cursors, before the
      // commit and the disconnect.
      EngineInserter tasks(*filler, "TTask");
      for (const TaskRow& r : m_tasks) InsertEngineTask(tasks, r);
      EngineInserter categories(*filler, "TCategory");
      for (const char* name : categoryNames) {
        categories.Begin();
        const std::string text = name;
        categories.Value(1, [&](TVSXVariant& x) { x.SetAsWideString(std::u16string(text.begin(), text.end())); });
        // The same value as the 16777215 written into the SQLite statement below.
        categories.Value(2, [&](TVSXVariant& x) { x.SetAsInteger(0xFFFFFF); });
        categories.Post();
      }
      EngineInserter linkRows(*filler, "TTaskCategory");
      for (const auto& [task, category] : links) {
        linkRows.Begin();
        // This table has no autoinc column, so its fields count from 0, unlike the two tables
        // above.
        linkRows.Value(0, [&](TVSXVariant& x) { x.SetAsInteger(task); });
        linkRows.Value(1, [&](TVSXVariant& x) { x.SetAsInteger(category); });
        linkRows.Post();
      }
    }
    filler->Commit(false);
    filler->SetConnected(false);
  }
  m_engine = vsx::bench::OpenAsOrganiser("organiser", fileName);

  m_sqlite = std::make_unique<::bench::SqliteDatabase>(m_dir.File("organiser.sqlite"), false);
  CreateSqliteSchema(*m_sqlite);
  // Without an explicit transaction SQLite would commit each INSERT on its own, which would make
  // the fill far slower.
  m_sqlite->Exec("BEGIN");
  sqlite3_stmt* insert = m_sqlite->Prepare(kSqliteInsertTask);
  for (const TaskRow& r : m_tasks) InsertSqliteTask(*m_sqlite, insert, r);
  // Each statement is finalized before the pointer is reused; one left over would be leaked and
  // keep the connection from closing properly.
  sqlite3_finalize(insert);
  insert = m_sqlite->Prepare("INSERT INTO TCategory(Name, Color) VALUES(?, 16777215)");
  for (const char* name : categoryNames) {
    sqlite3_bind_text(insert, 1, name, -1, SQLITE_STATIC);
    m_sqlite->Run(insert);
  }
  sqlite3_finalize(insert);
  insert = m_sqlite->Prepare("INSERT INTO TTaskCategory VALUES(?, ?)");
  for (const auto& [task, category] : links) {
    sqlite3_bind_int(insert, 1, task);
    sqlite3_bind_int(insert, 2, category);
    m_sqlite->Run(insert);
  }
  sqlite3_finalize(insert);
  m_sqlite->Exec("COMMIT");
  // Built last, when both databases are open and their rows committed, because it works on
  // references to the two.
  m_sides = std::make_unique<vsx::bench::PreparedSides>(*m_engine, *m_sqlite);
}

using ::bench::Pairing;

}  // namespace vsx::bench::organiser
