// INSERT, UPDATE and DELETE between processes and inside transactions: two
// processes on one multi-user database file (forked after the file is made
// and closed, so no descriptor or lock is shared), the statement's table
// lock wait with its bounds, what a failed statement leaves inside a user
// transaction, and the statements' registration.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/sql/exec/dml_locks.h"
#include "engine/sql/exec/engine_row_error.h"
#include "engine/sql/exec/sql_processor.h"
#include "engine/sql/exec/sql_processor_install.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/file/table_locks_rules.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/cursor_result.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/table/navigation_info.h"
#include "tests/engine/sql/exec/filled_table.h"
#include "tests/engine/sql/exec/new_database_session.h"
#include "tests/platform/child_process.h"

namespace vsx {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;

// One process's connection to the shared file, with an SQL processor.
struct Connection {
  explicit Connection(const std::string& file) {
    session = std::make_unique<TVSXLocalSession>();
    session->DatabaseName = "db";
    session->DatabaseFileName = file;
    session->MultiUser = true;
    session->SetConnected(true);
    processor = std::make_unique<TVSXLocalSQLProcessor>(*session);
  }
  ~Connection() {
    processor.reset();
    session.reset();
  }
  std::int64_t Run(const std::string& sql) {
    processor->SetSQLText(sql);
    processor->ExecSQL();
    return processor->RowsAffected;
  }
  // The first column of every row, as text.
  std::string Column(const std::string& sql) {
    processor->SetSQLText(sql);
    TVSXCursor* cursor = processor->ExecuteScript();
    std::string text;
    std::byte* saved = cursor->CurrentRecord;
    std::byte* record = cursor->AllocRecordBuffer();
    TVSXVariant value;
    for (cursor->First();;) {
      cursor->CurrentRecord = record;
      if (cursor->GetRecord(grmNext) != grrRecordRead) break;
      cursor->GetFieldValue(value, 0, false);
      text += (text.empty() ? "" : ",") + (value.IsNull() ? std::string("NULL") : value.GetAsString());
    }
    cursor->CurrentRecord = saved;
    cursor->FreeRecordBuffer(record);
    return text;
  }

  std::unique_ptr<TVSXLocalSession> session;
  std::unique_ptr<TVSXLocalSQLProcessor> processor;
};

// The number of the error a statement raises, 0 for none.
int ErrorOf(Connection& connection, const std::string& sql) {
  try {
    connection.Run(sql);
  } catch (const EVSXException& e) {
    return e.NativeError();
  }
  return 0;
}

// A cursor of the connection's session on table T, opened.
void OpenTableT(TVSXLocalCursor& cursor, Connection& connection) {
  cursor.Session = connection.session.get();
  cursor.TableName = "T";
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  cursor.OpenTable(fields, indexes, constraints);
}

// The cursor result a statement's refused row raises, 0 for none.
int RowErrorOf(Connection& connection, const std::string& sql) {
  try {
    connection.Run(sql);
  } catch (const EVSXEngineError& e) {
    return e.ErrorCode();
  }
  return 0;
}

class DataChangeProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallExpressionLayer();
    InstallStatementLayer();
    m_waits = DataChangeWaits();
    DataChangeWaits().TableLockSleep = std::chrono::milliseconds(5);
    DataChangeWaits().AttemptPause = std::chrono::milliseconds(5);
    file = dir.File("shared.zdb");
    auto creator = exectest::NewDatabaseSession(file, 10);
    TVSXFieldDefs fields;
    for (const char* name : {"ID", "N"}) {
      TVSXFieldDef& field = fields.AddCreated();
      field.SetName(name);
      field.SetDataType(atInteger, 0);
    }
    TVSXIndexDefs indexes;
    TVSXIndexDef& unique = indexes.AddCreated();
    unique.SetName("T_N");
    unique.SetUnique(true);
    const std::vector<std::string> names{"N"}, directions{"ASC"}, cases{"CASE"};
    unique.SetColumnsFromLists(names, directions, cases);
    std::vector<exectest::FilledRow> rows;
    for (int id = 1; id <= 5; ++id) rows.push_back({std::to_string(id), std::to_string(id * 10)});
    ASSERT_TRUE(exectest::MakeFilledTable(*creator, "T", fields, rows, &indexes));
    creator->SetConnected(false);
  }
  void TearDown() override {
    DataChangeWaits() = m_waits;
    RemoveStatementLayer();
    ShutDownEngineStorage();
  }

  testing_support::TempDir dir;
  std::string file;

 private:
  TVSXDataChangeWaits m_waits;
};

TEST_F(DataChangeProcessTest, ConcurrentIncrementsFromTwoProcessesLoseNoUpdate) {
  constexpr int kRounds = 25;
  ChildProcess a([this](ChildChannel& ch) {
    Connection connection(file);
    ch.Send('r');
    ch.Receive();
    for (int i = 0; i < kRounds; ++i)
      if (connection.Run("UPDATE T SET N = N + 1000") != 5) return 1;
    return 0;
  });
  ASSERT_EQ(a.Receive(), 'r');
  Connection b(file);
  a.Send('g');
  for (int i = 0; i < kRounds; ++i) ASSERT_EQ(b.Run("UPDATE T SET N = N + 1000"), 5);
  ASSERT_EQ(a.Wait(), 0);
  EXPECT_EQ(b.Column("SELECT N - 50000 FROM T ORDER BY ID"), "10,20,30,40,50");
}

// A change trusts the table's counters in memory while the session that
// last read or wrote them holds the table against other writers; another
// session's read in between, a rollback and another process's inserts
// between statements must each make it read them again (autoinc values and
// the row count).
TEST_F(DataChangeProcessTest, InsertsOfTwoProcessesAndTwoSessionsDrawOneAutoincSequence) {
  {
    Connection creator(file);
    creator.Run("CREATE TABLE C (ID AUTOINC, P INTEGER, N INTEGER)");
  }
  constexpr int kRounds = 4;
  ChildProcess child([this](ChildChannel& ch) {
    Connection connection(file);
    int n = 0;
    for (int round = 0; round < kRounds; ++round) {
      if (ch.Receive() != 'g') return 1;
      for (int i = 0; i < 2; ++i) connection.Run("INSERT INTO C (P, N) VALUES (2, " + std::to_string(++n) + ")");
      connection.session->StartTransaction();
      for (int i = 0; i < 3; ++i) connection.Run("INSERT INTO C (P, N) VALUES (2, " + std::to_string(++n) + ")");
      connection.session->Commit(false);
      ch.Send('k');
    }
    return 0;
  });
  Connection writer(file);
  Connection reader(file);
  int n = 0;
  int rows = 0;
  const auto insert = [&] {
    writer.Run("INSERT INTO C (P, N) VALUES (1, " + std::to_string(++n) + ")");
  };
  for (int round = 0; round < kRounds; ++round) {
    insert();
    writer.Run("INSERT INTO C (P, N) VALUES (1, -1)");
    // The other process inserts between two statements of this one; the
    // delete after it counts from the rows as they are now.
    child.Send('g');
    ASSERT_EQ(child.Receive(), 'k');
    ASSERT_EQ(writer.Run("DELETE FROM C WHERE N = -1"), 1);
    insert();
    writer.session->StartTransaction();
    insert();
    insert();
    // The other session sees the table as committed, its counters with it.
    EXPECT_EQ(reader.Column("SELECT COUNT(*) FROM C"), std::to_string(rows + 2 + 5 * (round + 1)));
    insert();
    writer.session->Commit(false);
    rows += 5;
    // Rows taken back give their numbers up; the next insert reads again.
    writer.session->StartTransaction();
    writer.Run("INSERT INTO C (P, N) VALUES (1, 0)");
    writer.session->Rollback();
    insert();
    rows += 1;
  }
  ASSERT_EQ(child.Wait(), 0);
  const int total = rows + 5 * kRounds;
  // The stored row count (a plain COUNT) and the rows a scan finds agree.
  EXPECT_EQ(writer.Column("SELECT COUNT(*) FROM C"), std::to_string(total));
  EXPECT_EQ(writer.Column("SELECT COUNT(*) FROM C WHERE ID > 0"), std::to_string(total));
  EXPECT_EQ(writer.Column("SELECT COUNT(DISTINCT ID) FROM C"), std::to_string(total));
  EXPECT_EQ(writer.Column("SELECT COUNT(*) FROM C WHERE N = 0"), "0");
  // Each side's rows got ascending numbers in the order it inserted them.
  for (const char* side : {"1", "2"}) {
    const std::string ns = writer.Column(std::string("SELECT N FROM C WHERE P = ") + side + " ORDER BY ID");
    std::string expected;
    const int count = std::string(side) == "1" ? rows : 5 * kRounds;
    for (int i = 1; i <= count; ++i) expected += (i > 1 ? "," : "") + std::to_string(i);
    EXPECT_EQ(ns, expected) << "side " << side;
  }
}

TEST_F(DataChangeProcessTest, AProcessKilledInsideItsTransactionLeavesNothingBehind) {
  ChildProcess a([this](ChildChannel& ch) {
    Connection connection(file);
    connection.session->StartTransaction();
    const bool done = connection.Run("UPDATE T SET N = N + 1 WHERE ID <= 3") == 3 &&
                      connection.Run("INSERT INTO T VALUES (6, 60), (7, 70)") == 2 &&
                      connection.Run("DELETE FROM T WHERE ID = 5") == 1;
    ch.Send(done ? 'u' : 'x');
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(a.Receive(), 'u');
  a.KillHard();
  Connection b(file);
  EXPECT_EQ(b.Column("SELECT N FROM T ORDER BY ID"), "10,20,30,40,50");
  // Its locks went with it.
  EXPECT_EQ(b.Run("UPDATE T SET N = N + 1"), 5);
  EXPECT_EQ(b.Column("SELECT N FROM T ORDER BY ID"), "11,21,31,41,51");
}

TEST_F(DataChangeProcessTest, AStatementWaitsForTheTableLockOnlySoLong) {
  ChildProcess a([this](ChildChannel& ch) {
    Connection connection(file);
    TVSXLocalCursor cursor;
    OpenTableT(cursor, connection);
    // A reader's lock: no writer may have kind 4 meanwhile.
    ch.Send(cursor.LockTable(kTableLockRead, 1, 0, true) ? 'l' : 'x');
    ch.Receive();
    cursor.UnlockTable(kTableLockRead, true);
    ch.Send('f');
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(a.Receive(), 'l');
  Connection b(file);
  // The count of tries ends the wait...
  DataChangeWaits().TableLockTries = 3;
  EXPECT_EQ(ErrorOf(b, "DELETE FROM T"), 20223);
  EXPECT_EQ(ErrorOf(b, "UPDATE T SET N = N + 1"), 20223);
  EXPECT_EQ(ErrorOf(b, "INSERT INTO T VALUES (8, 80), (9, 90)"), 20224);
  EXPECT_EQ(ErrorOf(b, "INSERT INTO T SELECT ID + 10, N + 1 FROM T"), 20224);
  // ...and so does the statement's total wait, whatever the count.
  DataChangeWaits().TableLockTries = 1125;
  DataChangeWaits().TotalWait = std::chrono::milliseconds(100);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf(b, "UPDATE T SET N = N + 1"), 20223);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  a.Send('u');
  ASSERT_EQ(a.Receive(), 'f');
  EXPECT_EQ(b.Column("SELECT N FROM T ORDER BY ID"), "10,20,30,40,50");
  EXPECT_EQ(b.Run("DELETE FROM T WHERE ID > 3"), 2);
  a.Send('q');
  EXPECT_EQ(a.Wait(), 0);
}

// Inside a user transaction a statement takes the transaction's editing
// lock before it reads its rows, and trusts each row as it read it. Another
// process's edit outside a transaction begun before still holds its row
// (the statement reaching that row fails as an edit would), no new edit
// comes in until the transaction ends, and once the other edit is gone the
// statement changes the row.
TEST_F(DataChangeProcessTest, AStatementInsideATransactionRespectsAnotherProcesssRowBeingEdited) {
  ChildProcess a([this](ChildChannel& ch) {
    Connection connection(file);
    TVSXLocalCursor cursor;
    OpenTableT(cursor, connection);
    cursor.InitFieldDefs();
    std::byte* record = cursor.AllocRecordBuffer();
    cursor.CurrentRecord = record;
    cursor.First();
    if (cursor.GetRecord(grmNext) != grrRecordRead) return 1;  // ID 1
    cursor.Edit();
    ch.Send(cursor.LastResult == kCursorResultOK ? 'e' : 'x');
    ch.Receive();
    cursor.Cancel(false);
    ch.Send('c');
    ch.Receive();
    if (cursor.GetRecord(grmNext) != grrRecordRead) return 2;  // ID 2
    cursor.LockWaits.EditTableAttempts = 2;
    cursor.LockWaits.EditTableDelay = 10;
    cursor.Edit();
    ch.Send(cursor.LastResult == kCursorTableLocked ? 'l' : 'x');
    ch.Receive();
    cursor.LockWaits = TVSXCursorLockWaits{};
    // The row as the other process's commit left it.
    if (cursor.GetRecord(grmCurrent) != grrRecordRead) return 3;
    cursor.Edit();
    const bool edited = cursor.LastResult == kCursorResultOK;
    if (edited) cursor.Cancel(false);
    cursor.CurrentRecord = nullptr;
    cursor.FreeRecordBuffer(record);
    cursor.CloseTable();
    ch.Send(edited ? 'f' : 'x');
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(a.Receive(), 'e');
  Connection b(file);
  b.session->StartTransaction();
  EXPECT_EQ(RowErrorOf(b, "UPDATE T SET N = N + 1 WHERE ID = 1"), kCursorRecordLocked);
  EXPECT_EQ(b.Run("UPDATE T SET N = N + 1 WHERE ID >= 2"), 4);
  EXPECT_EQ(RowErrorOf(b, "DELETE FROM T WHERE ID <= 2"), kCursorRecordLocked);
  a.Send('c');
  ASSERT_EQ(a.Receive(), 'c');
  EXPECT_EQ(b.Run("UPDATE T SET N = N + 1 WHERE ID = 1"), 1);
  a.Send('n');
  ASSERT_EQ(a.Receive(), 'l');
  EXPECT_EQ(b.Run("DELETE FROM T WHERE ID = 5"), 1);
  b.session->Commit(true);
  a.Send('g');
  ASSERT_EQ(a.Receive(), 'f');
  EXPECT_EQ(b.Column("SELECT N FROM T ORDER BY ID"), "11,21,31,41");
  a.Send('q');
  EXPECT_EQ(a.Wait(), 0);
}

// Rows 1 and 2 change; row 3 takes row 5's key.
constexpr const char* kThirdRowFails = "UPDATE T SET N = CASE WHEN ID = 3 THEN 50 ELSE N + 1 END";

// Inside a user transaction a failing statement keeps the rows it changed
// before the failure (the transaction decides), and the failing row itself
// changes nothing.
TEST_F(DataChangeProcessTest, AFailingStatementInsideAUserTransactionLeavesItsEarlierRowsToTheTransaction) {
  Connection b(file);
  b.session->StartTransaction();
  EXPECT_EQ(b.Run("UPDATE T SET N = N + 1 WHERE ID = 4"), 1);
  // The third row's new key is the fifth row's.
  EXPECT_EQ(ErrorOf(b, kThirdRowFails), 30320);
  EXPECT_EQ(b.Column("SELECT N FROM T ORDER BY ID"), "11,21,30,41,50");
  b.session->Rollback();
  EXPECT_EQ(b.Column("SELECT N FROM T ORDER BY ID"), "10,20,30,40,50");
}

// Outside one, the same failure leaves the table exactly as it was, and
// the statement after it works on the table as it was.
TEST_F(DataChangeProcessTest, AFailingStatementOutsideATransactionLeavesNoPartOfItsChanges) {
  Connection b(file);
  EXPECT_EQ(ErrorOf(b, kThirdRowFails), 30320);
  EXPECT_EQ(b.Column("SELECT N FROM T ORDER BY ID"), "10,20,30,40,50");
  EXPECT_EQ(ErrorOf(b, "INSERT INTO T VALUES (6, 60), (7, 10)"), 30320);
  EXPECT_EQ(ErrorOf(b, "INSERT INTO T SELECT ID + 5, 70 - N FROM T"), 30320);
  EXPECT_EQ(b.Column("SELECT COUNT(*) FROM T"), "5");
  EXPECT_EQ(b.Run("INSERT INTO T VALUES (6, 60), (7, 70)"), 2);
  EXPECT_EQ(b.Column("SELECT ID FROM T WHERE N >= 60 ORDER BY ID"), "6,7");
}

}  // namespace
}  // namespace vsx
