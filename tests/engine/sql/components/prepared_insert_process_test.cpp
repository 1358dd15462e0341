// A prepared INSERT on a shared file run again and again while another
// process changes the table between runs: each run writes into the table as
// it is then (a column added, the table made again with its columns
// elsewhere), and between runs, after a refused run too, the other process
// can write, alter and drop the table at once; inside a transaction the
// table stays the transaction's until it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/components/query.h"
#include "engine/sql/exec/dml_locks.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/shared_file_fixture.h"
#include "tests/platform/child_process.h"

namespace vsx::componenttest {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;

class PreparedInsertProcessTest : public SharedFileTest {
 protected:
  void SetUp() override {
    SharedFileTest::SetUp();
    file = dir.File("insert.zdb");
    Create(file);
    auto db = Shared("creator");
    db->Open();
    Run("creator", "CREATE TABLE T (ID INTEGER, V VARCHAR(20), PRIMARY KEY PK (ID))");
    db->Close();
  }
  // Another process: 'i' inserts row 1000 + n (n counting its inserts);
  // 'a' adds a column W with a default; 'r' drops T and makes it again with
  // its columns in another order and one row; 'd' deletes row 1000 + n.
  // A row change waits at most a moment for a lock: answers '1' done, '0'
  // refused.
  static int Writer(const std::string& path, ChildChannel& ch) {
    DataChangeWaits().TableLockSleep = std::chrono::milliseconds(10);
    DataChangeWaits().TotalWait = std::chrono::milliseconds(300);
    auto db = OpenShared(path, "writer");
    int inserted = 0;
    return AnswerCommands(ch, [&](char c) {
      if (c == 'i') {
        ++inserted;
        Run("writer", "INSERT INTO T (ID, V) VALUES (" + std::to_string(1000 + inserted) + ", 'w')");
      } else if (c == 'a') {
        Run("writer", "ALTER TABLE T ADD (W INTEGER DEFAULT 3)");
      } else if (c == 'd') {
        Run("writer", "DELETE FROM T WHERE ID = " + std::to_string(1000 + inserted));
      } else {
        Run("writer", "DROP TABLE T");
        Run("writer", "CREATE TABLE T (N INTEGER, V VARCHAR(30), ID INTEGER, PRIMARY KEY PK (ID))");
        Run("writer", "INSERT INTO T (ID, V, N) VALUES (1, 'new', 7)");
      }
      return true;
    });
  }
  // Every row of T in ID order, as "column=value" pairs.
  static std::vector<std::string> Rows(const std::string& database) {
    TVSXQuery reader(nullptr);
    reader.SetDatabaseName(database);
    reader.SetSQLText("SELECT * FROM T ORDER BY ID");
    reader.Open();
    std::vector<std::string> rows;
    for (reader.First(); !reader.Eof(); reader.Next()) {
      std::string row;
      for (int i = 0; i < reader.Fields().Count(); ++i) {
        platform::TField* field = reader.Fields()[i];
        row += field->FieldName() + "=" + (field->IsNull() ? "NULL" : field->GetAsString()) + " ";
      }
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(PreparedInsertProcessTest, EachRunWritesIntoTheTableAsItIsAndLeavesItFreeForAnotherProcess) {
  const std::string path = file;
  ChildProcess writer([path](ChildChannel& ch) { return Writer(path, ch); });
  auto db = Shared("db");
  db->Open();
  TVSXQuery insert(nullptr);
  insert.SetDatabaseName("db");
  insert.SetSQLText("INSERT INTO T (V, ID) VALUES (:V, :ID)");
  insert.Prepare();
  auto run = [&](int id, const char* value) {
    insert.ParamByName("ID")->SetAsInteger(id);
    insert.ParamByName("V")->SetAsString(value);
    insert.ExecSQL();
    EXPECT_EQ(insert.RowsAffected(), 1);
  };
  auto write = [&](char what) {
    writer.Send(what);
    return writer.Receive();
  };

  run(1, "a");
  EXPECT_EQ(write('i'), '1') << "a run holds nothing against a writer once it is done";
  run(2, "b");
  EXPECT_EQ(write('a'), '1') << "nor against a change of the table's columns";
  run(3, "c");
  // The rows before the column came take its default; the run after it too.
  EXPECT_EQ(Rows("db"),
            (std::vector<std::string>{"ID=1 V=a W=3 ", "ID=2 V=b W=3 ", "ID=3 V=c W=3 ", "ID=1001 V=w W=3 "}));

  // A refused run (the key is taken) gives back what its open took.
  EXPECT_ANY_THROW(run(3, "again"));
  EXPECT_EQ(write('r'), '1') << "a refused run leaves the table free to be dropped";
  run(2, "b2");
  EXPECT_EQ(Rows("db"), (std::vector<std::string>{"N=7 V=new ID=1 ", "N=NULL V=b2 ID=2 "}));

  // In a transaction the table is the transaction's until it ends; what it
  // wrote goes with a rollback, and the next run writes as before.
  db->StartTransaction();
  run(10, "t");
  EXPECT_EQ(write('i'), '0') << "the transaction keeps other writers out";
  run(11, "t");
  db->Rollback();
  EXPECT_EQ(write('d'), '1');
  EXPECT_EQ(write('i'), '1') << "the rollback gave the table back";
  db->StartTransaction();
  run(12, "t");
  run(13, "t");
  db->Commit(false);
  EXPECT_EQ(write('r'), '1') << "the commit gave the table back";
  run(14, "after");
  EXPECT_EQ(Rows("db"), (std::vector<std::string>{"N=7 V=new ID=1 ", "N=NULL V=after ID=14 "}));

  // Unprepared, the statement holds nothing either.
  insert.UnPrepare();
  EXPECT_EQ(write('a'), '1');
  writer.Send('q');
}

}  // namespace
}  // namespace vsx::componenttest
