// A prepared point lookup on a shared file, with another process writing the
// table between two runs: the next run shows what it committed (rows, and a
// table dropped and made again with other columns), whether the statement's
// open met a load of the table kept from the run before or not; and once a
// run's rows are made (or the run failed) the other process can write again
// at once, a live result still open included.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/shared_file_fixture.h"
#include "tests/platform/child_process.h"

namespace vsx::componenttest {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;

class PointLookupProcessTest : public SharedFileTest {
 protected:
  void SetUp() override {
    SharedFileTest::SetUp();
    file = dir.File("lookup.zdb");
    Create(file);
    auto db = Shared("creator");
    db->Open();
    Run("creator", "CREATE TABLE T (ID INTEGER, V VARCHAR(20), PRIMARY KEY PK (ID))");
    for (int id = 1; id <= 50; ++id) Run("creator", "INSERT INTO T (ID, V) VALUES (" + std::to_string(id) + ", 'a')");
    db->Close();
  }
  // Another process: 'u' appends '+' to row 1's V; 'a' adds a column W in
  // front of nothing the lookup names; 'r' drops T and makes it again with
  // its columns in another order and row 1's V "new"; answers '1' done, '0'
  // refused.
  static int Writer(const std::string& path, ChildChannel& ch) {
    auto db = OpenShared(path, "writer");
    return AnswerCommands(ch, [&](char c) {
      if (c == 'u') {
        Run("writer", "UPDATE T SET V = V || '+' WHERE ID = 1");
      } else if (c == 'a') {
        Run("writer", "ALTER TABLE T ADD (W INTEGER DEFAULT 3)");
      } else {
        Run("writer", "DROP TABLE T");
        Run("writer", "CREATE TABLE T (V VARCHAR(30), N INTEGER, ID INTEGER, PRIMARY KEY PK (ID))");
        Run("writer", "INSERT INTO T (ID, V, N) VALUES (1, 'new', 7)");
      }
      return true;
    });
  }
};

TEST_F(PointLookupProcessTest, EachRunSeesAnotherProcesssCommitAndLeavesTheTableFreeForIt) {
  const std::string path = file;
  ChildProcess writer([path](ChildChannel& ch) { return Writer(path, ch); });
  auto db = Shared("db");
  db->Open();
  TVSXQuery lookup(nullptr);
  lookup.SetDatabaseName("db");
  lookup.SetSQLText("SELECT ID, V FROM T WHERE ID = :ID");
  lookup.Prepare();
  auto valueOf = [&](int id) {
    lookup.ParamByName("ID")->SetAsInteger(id);
    lookup.Open();
    const std::string value = lookup.Eof() ? "(none)" : lookup.FieldByName("V")->GetAsString();
    return value;
  };
  auto write = [&](char what) {
    writer.Send(what);
    return writer.Receive();
  };

  // Runs back to back: the table's load is kept between them.
  EXPECT_EQ(valueOf(1), "a");
  EXPECT_EQ(write('u'), '1') << "the open result holds no lock against a writer";
  lookup.Close();
  EXPECT_EQ(valueOf(1), "a+");
  lookup.Close();
  EXPECT_EQ(valueOf(2), "a");
  lookup.Close();
  EXPECT_EQ(write('u'), '1');
  EXPECT_EQ(write('u'), '1');
  EXPECT_EQ(valueOf(1), "a+++");
  lookup.Close();
  // A column added while the lookup's table was closed between runs.
  EXPECT_EQ(write('a'), '1');
  EXPECT_EQ(write('u'), '1');
  EXPECT_EQ(valueOf(1), "a++++");
  EXPECT_EQ(lookup.FieldCount(), 2);
  lookup.Close();

  // The table replaced by the other process: the kept load is stale.
  EXPECT_EQ(write('r'), '1') << "a closed lookup leaves the table free to be dropped";
  EXPECT_EQ(valueOf(1), "new");
  EXPECT_EQ(lookup.FieldByName("ID")->GetAsInteger(), 1);
  lookup.Close();
  EXPECT_EQ(valueOf(2), "(none)");
  lookup.Close();
  EXPECT_EQ(write('u'), '1');
  EXPECT_EQ(valueOf(1), "new+");
  lookup.Close();

  // A live result is the table's own cursor: open, it still lets writers in.
  lookup.UnPrepare();
  lookup.SetRequestLive(true);
  lookup.Prepare();
  EXPECT_EQ(valueOf(1), "new+");
  EXPECT_EQ(write('u'), '1') << "a live result holds no read lock between its reads";
  lookup.Close();
  EXPECT_EQ(valueOf(1), "new++");
  lookup.Close();

  lookup.UnPrepare();  // the prepared live result keeps its table open

  // A run that fails after the open gives back what the open took.
  TVSXQuery failing(nullptr);
  failing.SetDatabaseName("db");
  failing.SetSQLText("SELECT ID FROM T WHERE ID = :ID AND CAST(V AS INTEGER) = 1");
  failing.Prepare();
  failing.ParamByName("ID")->SetAsInteger(1);
  EXPECT_ANY_THROW(failing.Open());
  EXPECT_EQ(write('u'), '1') << "a failed run leaves the table free";
  EXPECT_EQ(write('r'), '1');
  lookup.Prepare();
  EXPECT_EQ(valueOf(1), "new");
  lookup.Close();
  writer.Send('q');
}

}  // namespace
}  // namespace vsx::componenttest
