/*
 * Checks the rows and index of a temporary table: the order they read back in, the move to files
 * once the memory bound is passed, the operations the table refuses, and that its files vanish.
 * TempTableTest holds the database, session, cursor and one record buffer; Create comes first,
 * then Insert fills rows through the buffer and Walk reads them back for comparison with a model.
 * ScopedTempFolder and OpenFilesIn work together, one looking for names in the folder, the other
 * for open descriptors, because the table's files have no names.
 */
#include "engine/storage/temp/temp_table_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/temp/temp_database_data.h"
#include "tests/engine/storage/table/contract_cursor.h"
#include "tests/engine/storage/table/fake_table_kind.h"
#include "tests/platform/child_process.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

namespace fs = std::filesystem;
using contract::ContractCursor;
using contract::ContractSession;

constexpr const char* kTable = "RESULT";
constexpr const char* kByName = "BY_NAME";

// Points TMPDIR at a fresh folder for one test and puts the old value back.
class ScopedTempFolder {
 public:
  ScopedTempFolder() {
    // Copied into a string at once, because the pointer from getenv may become invalid when setenv
    // replaces the value. An empty optional records that the variable was not set at all.
    if (const char* old = std::getenv("TMPDIR")) m_old = old;
    ::setenv("TMPDIR", m_dir.File("").c_str(), 1);
  }
  ~ScopedTempFolder() {
    if (m_old) {
      ::setenv("TMPDIR", m_old->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  // parent_path drops a trailing slash, so that OpenFilesIn can add its own "/VSX" to the folder.
  fs::path Path() const { return fs::path(m_dir.File("")).parent_path(); }
  // Counts names only: a file that is unlinked but still open does not show here.
  bool Empty() const { return fs::is_empty(Path()); }

 private:
  testing_support::TempDir m_dir;
  std::optional<std::string> m_old;
};

// Descriptors of process pid that reach a file (unlinked or not) made in folder.
int OpenFilesIn(pid_t pid, const fs::path& folder) {
  int count = 0;
  std::error_code error;
  // With an error code instead of an exception, a process whose descriptors cannot be listed
  // counts as having none.
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code linkError;
    const std::string target = fs::read_symlink(entry.path(), linkError).string();
    // For an unlinked file Linux adds " (deleted)" to the link's target, so the beginning is
    // compared and not the whole path.
    if (!linkError && target.rfind(folder.string() + "/VSX", 0) == 0) ++count;
  }
  return count;
}

struct Row {
  std::int32_t id = 0;
  std::string name;
  friend bool operator==(const Row&, const Row&) = default;
};

class TempTableTest : public ::testing::Test {
 protected:
  TempTableTest() : session(database) { session.SetConnected(true); }
  ~TempTableTest() override {
    // Freed here because the cursor that allocated the buffer is still alive; the members go after
    // this body.
    if (cursor && buffer) cursor->FreeRecordBuffer(buffer);
  }

  // Creates the table (ID, NAME; an index on NAME) and opens a cursor on it.
  void Create(std::uint8_t tempStorageMode = 0) {
    ContractCursor creator(session, kTable);
    creator.TempStorageMode = tempStorageMode;
    TVSXFieldDefs fields;
    AddField(fields, "ID", atInteger, 0);
    AddField(fields, "NAME", atString, 20);
    TVSXIndexDefs indexes;
    TVSXIndexDef& byName = indexes.AddCreated();
    byName.SetName(kByName);
    // The three lists run in parallel, one entry for each indexed column.
    const std::vector<std::string> names{"NAME"}, directions{"ASC"}, cases{"CASE"};
    byName.SetColumnsFromLists(names, directions, cases);
    TVSXConstraintDefs constraints;
    creator.CreateTable(fields, indexes, constraints);
    creator.CloseTable();
    cursor = std::make_unique<ContractCursor>(session, kTable);
    cursor->Open();
    buffer = cursor->AllocRecordBuffer();
    cursor->CurrentRecord = buffer;
  }
  static void AddField(TVSXFieldDefs& fields, const char* name, std::uint8_t type, std::int32_t size) {
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(name);
    field.SetDataType(type, size);
  }
  TVSXTemporaryTableData& Table() { return static_cast<TVSXTemporaryTableData&>(cursor->Table()); }

  void Insert(const Row& row) {
    cursor->InitRecord(buffer, false);
    TVSXVariant id;
    id.SetAsInteger(row.id);
    cursor->SetFieldValue(id, 0, false, buffer);
    TVSXVariant name;
    name.SetAsString(row.name);
    cursor->SetFieldValue(name, 1, false, buffer);
    // True posts the buffer as a new row; false would post it as an update, which this kind of
    // table refuses.
    cursor->Post(true);
    ASSERT_EQ(cursor->LastResult, kCursorResultOK);
  }
  // Reads from the cursor's CurrentRecord, which Create set to buffer, so it shows the row last
  // fetched by GetRecord.
  Row Current() {
    TVSXVariant id;
    cursor->GetFieldValue(id, 0, false);
    TVSXVariant name;
    cursor->GetFieldValue(name, 1, false);
    return {id.GetAsInteger(), name.GetAsString()};
  }
  std::vector<Row> Walk(bool forward) {
    std::vector<Row> rows;
    if (forward) {
      cursor->First();
    } else {
      cursor->Last();
    }
    while (cursor->GetRecord(forward ? grmNext : grmPrior) == grrRecordRead) rows.push_back(Current());
    // Turned round so that both directions can be compared with the same model.
    if (!forward) std::reverse(rows.begin(), rows.end());
    return rows;
  }

  TVSXTemporaryDatabaseData database;
  ContractSession session;
  std::unique_ptr<ContractCursor> cursor;
  std::byte* buffer = nullptr;
};

TEST_F(TempTableTest, RowsAndIndexSpillPastTheBoundAndReadBackEqual) {
  // 12288 bytes. The 1500 rows carry a 4-byte number and 6 characters of name each, at least 15000
  // bytes, so they cannot stay in memory.
  database.SetMemoryBound(3 * 4096);
  Create();
  std::mt19937 random(424242u);
  std::vector<Row> model;
  std::vector<int> keys(1500);
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<int>(i);
  // Inserting the names in mixed order makes the index order differ from the row order, so the two
  // walks cannot be confused.
  std::shuffle(keys.begin(), keys.end(), random);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    char name[16];
    // Padding to five digits makes text order equal number order: N00009 sorts before N00010,
    // while N9 would sort after N10.
    std::snprintf(name, sizeof name, "N%05d", keys[i]);
    model.push_back({static_cast<std::int32_t>(i), name});
    Insert(model.back());
  }
  ASSERT_NE(Table().TemporaryRecords()->Stream(), nullptr) << "rows past the bound go to a file";
  ASSERT_NE(Table().TemporaryPages()->Stream(), nullptr) << "index pages past the bound go to a file";
  EXPECT_EQ(Table().GetPhysicalRecordCount(*cursor), 1500);

  EXPECT_EQ(Walk(true), model);
  EXPECT_EQ(Walk(false), model);
  // From here on the same walks follow the index instead of the order of insertion.
  cursor->SetIndexName(kByName);
  std::vector<Row> byName = model;
  std::sort(byName.begin(), byName.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  EXPECT_EQ(Walk(true), byName);
  EXPECT_EQ(Walk(false), byName);
}

TEST_F(TempTableTest, AMemoryOnlyTableNeverMakesAFile) {
  // This bound would send the rows of an ordinary table to a file, so the missing streams below
  // are due to the storage mode.
  database.SetMemoryBound(0);
  Create(/*tempStorageMode=*/1);
  for (int i = 0; i < 300; ++i) Insert({i, "M" + std::to_string(i)});
  EXPECT_TRUE(Table().MemoryOnly());
  EXPECT_EQ(Table().TemporaryRecords()->Stream(), nullptr);
  EXPECT_EQ(Table().TemporaryPages()->Stream(), nullptr);
  EXPECT_EQ(Walk(true).size(), 300u);
}

TEST_F(TempTableTest, UpdateAndDeleteReportFailureAndChangeNothing) {
  Create();
  Insert({1, "one"});
  Insert({2, "two"});
  cursor->First();
  ASSERT_EQ(cursor->GetRecord(grmNext), grrRecordRead);
  TVSXVariant name;
  name.SetAsString("changed");
  // Changes the buffer alone. Post then reports the refusal in LastResult without raising, and the
  // walk at the end reads the rows afresh.
  cursor->SetFieldValue(name, 1, false, buffer);
  cursor->Post(false);
  EXPECT_EQ(cursor->LastResult, kCursorErrorUpdating);
  cursor->Delete();
  EXPECT_EQ(cursor->LastResult, kCursorErrorDeleting);
  EXPECT_EQ(Walk(true), (std::vector<Row>{{1, "one"}, {2, "two"}}));
}

TEST_F(TempTableTest, PhysicalRecordNumbersCountFromOne) {
  Create();
  for (int i = 0; i < 5; ++i) Insert({i, "R" + std::to_string(i)});
  Table().SetPhysicalRecNo(*cursor, 4);
  // Record numbers start at 1 but RecordIDOf counts from 0, so number 4 is the record at index 3.
  EXPECT_EQ(cursor->CurrentPosition, TVSXTemporaryRecordManager::RecordIDOf(3));
  EXPECT_EQ(Table().GetPhysicalRecNo(*cursor), 4);
  Table().SetPhysicalRecNo(*cursor, 0);  // below 2: the first record
  EXPECT_EQ(Table().GetPhysicalRecNo(*cursor), 1);
  EXPECT_EQ(Table().GetBitmapSize(0), 5);
  TVSXRecordID id;
  // A number above 32 bits must survive the trip to a record ID and back; no such row has to exist
  // for that.
  Table().BitNoToRecordID(id, std::int64_t{1} << 33);
  EXPECT_EQ(Table().RecordIDToBitNo(id), std::int64_t{1} << 33);
}

TEST_F(TempTableTest, ATableWithoutFieldsIsRefused) {
  ContractCursor creator(session, kTable);
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  const testutil::Raised raised = testutil::RaisedBy([&] { creator.CreateTable(fields, indexes, constraints); });
  EXPECT_EQ(raised.code, 10132);
  EXPECT_EQ(raised.message, "Error creating table - no fields were specified - Native error: 10132");
}

TEST_F(TempTableTest, MissingManagersAndBuffersRaiseTheirCodes) {
  ContractCursor other(session, "EMPTY");
  // Table data made without CreateTable has no record manager yet. Each operation reports that
  // with its own code, which tells the failing call.
  TVSXTableData& bare = database.CreateTableData(other);
  EXPECT_EQ(testutil::NativeErrorOf([&] { bare.InsertRecord(other); }), 10134);
  EXPECT_EQ(testutil::NativeErrorOf([&] { bare.SetPhysicalRecNo(other, 1); }), 10136);
  EXPECT_EQ(testutil::NativeErrorOf([&] { bare.GetPhysicalRecNo(other); }), 10137);
  EXPECT_EQ(testutil::MessageOf([&] { bare.GetPhysicalRecordCount(other); }),
            "Nil pointer occured - Native error: 10133");
  Create();
  cursor->CurrentRecord = nullptr;
  // Here the manager exists and only the buffer is missing, hence 10135 and not the 10134 above.
  EXPECT_EQ(testutil::NativeErrorOf([&] { Table().InsertRecord(*cursor); }), 10135);
  cursor->CurrentRecord = buffer;
}

TEST_F(TempTableTest, ObjectIDsCountUpFromOne) {
  EXPECT_EQ(database.ObjectCounter(), 0);
  Create();  // the fields and the index took ids
  // Read before the next call, since GetNextObjectID raises the counter and returns the new value.
  const std::int32_t taken = database.ObjectCounter();
  EXPECT_GT(taken, 0);
  EXPECT_EQ(database.GetNextObjectID(), taken + 1);
  EXPECT_EQ(database.FileName(), "TEMP");
}

TEST_F(TempTableTest, EmptyingDropsTheRowsAndTheirFile) {
  // With a bound of 0 the rows go to a file at once, so there is a file for EmptyTable to drop.
  database.SetMemoryBound(0);
  Create();
  for (int i = 0; i < 50; ++i) Insert({i, "E" + std::to_string(i)});
  ASSERT_NE(Table().TemporaryRecords()->Stream(), nullptr);
  Table().EmptyTable(cursor.get());
  EXPECT_EQ(Table().TemporaryRecords()->Stream(), nullptr);
  EXPECT_EQ(Walk(true).size(), 0u);
  Insert({7, "again"});
  EXPECT_EQ(Walk(true), (std::vector<Row>{{7, "again"}}));
}

TEST_F(TempTableTest, NoTemporaryFileIsLeftAfterTheTableGoes) {
  // Must come before Create, so that the files are made in this folder. It is gone before the
  // fixture is destroyed, so the table is dropped within the test.
  ScopedTempFolder folder;
  database.SetMemoryBound(0);
  Create();
  for (int i = 0; i < 200; ++i) Insert({i, "F" + std::to_string(i)});
  EXPECT_TRUE(folder.Empty()) << "temporary files have no name from the start";
  // The folder looks empty although both files are in use; only the descriptors show them.
  EXPECT_EQ(OpenFilesIn(::getpid(), folder.Path()), 2) << "the rows' file and the pages' file";
  cursor->FreeRecordBuffer(buffer);
  // Keeps the fixture's destructor from freeing the buffer a second time.
  buffer = nullptr;
  cursor->CloseTable();
  cursor->DeleteTable();
  EXPECT_EQ(database.Tables().size(), 0u);
  EXPECT_EQ(OpenFilesIn(::getpid(), folder.Path()), 0);
  EXPECT_TRUE(folder.Empty());
}

TEST(TempDatabaseTest, NoTemporaryFileIsLeftWhenTheProcessIsKilled) {
  // Set before the child starts, so that the child takes over the changed TMPDIR.
  ScopedTempFolder folder;
  testing_support::ChildProcess child([](testing_support::ChildChannel& channel) {
    TVSXTemporaryDatabaseData database;
    database.SetMemoryBound(0);
    ContractSession session(database);
    session.SetConnected(true);
    ContractCursor cursor(session, kTable);
    fakes::CreateIdTable(cursor);
    cursor.Open();
    std::byte* row = cursor.AllocRecordBuffer();
    cursor.CurrentRecord = row;
    for (int i = 0; i < 5000; ++i) {
      cursor.InitRecord(row, false);
      TVSXVariant value;
      value.SetAsInteger(i);
      cursor.SetFieldValue(value, 0, false, row);
      cursor.Post(true);
    }
    // Tells the parent that the rows are written. The child then blocks in Receive with its table
    // still open, so no destructor can tidy up before the kill.
    channel.Send('R');
    channel.Receive();  // killed while waiting here
    return 0;
  });
  // Waits for the child's signal; looking at its descriptors earlier could miss the file.
  ASSERT_EQ(child.Receive(), 'R');
  EXPECT_EQ(OpenFilesIn(child.Pid(), folder.Path()), 1) << "the child holds its rows' file open";
  EXPECT_TRUE(folder.Empty());
  // The child gets no chance to clean up, so the folder stays empty only because the file never
  // kept a name there.
  child.KillHard();
  EXPECT_TRUE(folder.Empty()) << "nothing left behind after kill -9";
}

}  // namespace
}  // namespace vsx
