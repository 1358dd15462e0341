// A statement that reads a table from start to end (a grouping, the driving
// table of a join looked up by key, a projection copying its rows) keeps one
// read of the table open for the whole scan; on a shared file another process must be able to write the
// table as soon as the statement's rows are made, with the result still
// open, and after a statement that failed half way through its scan.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "engine/sql/components/query.h"
#include "engine/sql/exec/join.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/database_fixture.h"
#include "tests/platform/child_process.h"

namespace vsx::componenttest {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;

class StatementReadsTest : public ComponentLayerTest {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    file = dir.File("reads.zdb");
    Create(file);
    auto db = Shared(file, "creator");
    db->Open();
    TVSXQuery query(nullptr);
    query.SetDatabaseName("creator");
    for (const char* sql : {"CREATE TABLE T (ID INTEGER, G INTEGER, GU INTEGER, Name VARCHAR(8), INDEX ByG (G))",
                            "CREATE TABLE D (ID INTEGER, Name VARCHAR(8), PRIMARY KEY PK (ID))",
                            // A MEMO keeps a join from copying its rows.
                            "CREATE TABLE M (ID INTEGER, V INTEGER, Note MEMO, PRIMARY KEY PKM (ID))"}) {
      query.SetSQLText(sql);
      query.ExecSQL();
    }
    query.SetSQLText("INSERT INTO T (ID, G, GU, Name) VALUES (:ID, :G, :G, :Name)");
    for (int id = 1; id <= 300; ++id) {
      query.ParamByName("ID")->SetAsInteger(id);
      query.ParamByName("G")->SetAsInteger(id % 5);
      query.ParamByName("Name")->SetAsString(id == 200 ? "x" : std::to_string(id));
      query.ExecSQL();
    }
    query.SetSQLText("INSERT INTO D (ID, Name) VALUES (:ID, :Name)");
    for (int id = 0; id < 4; ++id) {
      query.ParamByName("ID")->SetAsInteger(id);
      query.ParamByName("Name")->SetAsString("d" + std::to_string(id));
      query.ExecSQL();
    }
    query.SetSQLText("INSERT INTO M (ID, V, Note) VALUES (:ID, :ID, :Note)");
    for (int id = 0; id < 4; ++id) {
      query.ParamByName("ID")->SetAsInteger(id);
      query.ParamByName("Note")->SetAsString("note " + std::to_string(id));
      query.ExecSQL();
    }
    query.Close();
    db->Close();
  }
  std::unique_ptr<TVSXDatabase> Shared(const std::string& path, const std::string& name) {
    auto db = Database(path, name);
    db->SetMultiUser(true);
    return db;
  }
  // Another process's UPDATE of T ('w'), of M ('m') or of D ('d') each
  // time it is asked: '1' done, '0' refused.
  static int Writer(const std::string& path, ChildChannel& ch) {
    auto db = std::make_unique<TVSXDatabase>(nullptr);
    db->SetDatabaseName("writer");
    db->SetDatabaseFileName(path);
    db->SetMultiUser(true);
    db->Open();
    TVSXQuery query(nullptr);
    query.SetDatabaseName("writer");
    for (char ask = ch.Receive(); ask == 'w' || ask == 'm' || ask == 'd'; ask = ch.Receive()) {
      try {
        query.SetSQLText(ask == 'w'   ? "UPDATE T SET GU = GU + 1 WHERE ID = 1"
                         : ask == 'm' ? "UPDATE M SET V = V + 1 WHERE ID = 1"
                                      : "UPDATE D SET Name = Name || 'x' WHERE ID = 1");
        query.ExecSQL();
        ch.Send('1');
      } catch (const std::exception&) {
        ch.Send('0');
      }
    }
    return 0;
  }
  static int RowsOf(TVSXQuery& query) {
    int rows = 0;
    for (query.First(); !query.Eof(); query.Next()) ++rows;
    return rows;
  }
  static long long LastColumnSum(TVSXQuery& query) {
    long long sum = 0;
    platform::TField* last = query.Fields()[query.Fields().Count() - 1];
    for (query.First(); !query.Eof(); query.Next()) sum += last->GetAsInteger();
    return sum;
  }

  // The other process writes each table named (writer's letters) at once.
  static void ExpectWritable(ChildProcess& writer, std::initializer_list<char> tables) {
    for (const char table : tables) {
      writer.Send(table);
      EXPECT_EQ(writer.Receive(), '1') << "the table " << table << " is left free for another process";
    }
  }

  // The writer process, and a query on this process's shared session.
  void StartReading() {
    const std::string path = file;
    writer = std::make_unique<ChildProcess>([path](ChildChannel& ch) { return Writer(path, ch); });
    db = Shared(file, "db");
    db->Open();
    query = std::make_unique<TVSXQuery>(nullptr);
    query->SetDatabaseName("db");
  }
  void TearDown() override {
    query.reset();
    db.reset();
    writer.reset();
    ComponentLayerTest::TearDown();
  }

  std::string file;
  std::unique_ptr<ChildProcess> writer;
  std::unique_ptr<TVSXDatabase> db;
  std::unique_ptr<TVSXQuery> query;
};

TEST_F(StatementReadsTest, AnotherProcessWritesOnceTheRowsAreMadeAndAfterAFailedScan) {
  StartReading();
  ChildProcess& writer = *this->writer;
  TVSXQuery& query = *this->query;
  struct Case {
    const char* sql;
    int rows;            // -1: the statement fails
    long long sum = -1;  // of the last column over the rows; -1: not checked
  };
  const Case cases[] = {
      {"SELECT G, COUNT(*) FROM T GROUP BY G", 5},
      {"SELECT GU, SUM(ID) FROM T GROUP BY GU", 5},
      {"SELECT T.ID, D.Name FROM T INNER JOIN D ON D.ID = T.G", 240},
      {"SELECT T.ID, D.Name FROM T LEFT JOIN D ON D.ID = T.G WHERE T.ID > 100", 200},
      {"SELECT G, SUM(CAST(Name AS INTEGER)) FROM T GROUP BY G", -1},
      {"SELECT * FROM T", 300},
      {"SELECT ID, Name FROM T WHERE G = 2", 60},
      {"SELECT ID * 2, Name FROM T WHERE ID <= 50", 50},
      {"SELECT TOP 7 ID FROM T WHERE GU = 1", 7},
      {"SELECT DISTINCT G FROM T", 5},
      {"SELECT ID, Name FROM T ORDER BY Name", 300},
      {"SELECT ID FROM T WHERE G IN (SELECT G FROM T WHERE ID < 3)", 120},
      // A subquery reading the table again for each row of a scan of it.
      {"SELECT ID, (SELECT MAX(T2.ID) FROM T AS T2 WHERE T2.G = T.G) FROM T WHERE ID <= 40", 40, 8 * 1490},
      {"SELECT ID * 2 FROM T WHERE EXISTS (SELECT ID FROM T AS T2 WHERE T2.ID = T.ID + 1)", 299, 299 * 300},
      {"SELECT ID, CAST(Name AS INTEGER) FROM T", -1},
      // Joins that do not look up by key: merged on text keys, a nested
      // loop, FULL, and one that fails half way through its copy.
      {"SELECT T.ID, D.ID FROM T INNER JOIN D ON D.Name = T.Name || 'd'", 0},
      {"SELECT T.ID, D.ID FROM T INNER JOIN D ON 'd' || T.Name = D.Name", 3, 6},
      {"SELECT T.ID, D.ID FROM T, D WHERE T.ID <= 2", 8, 12},
      {"SELECT D.Name, T.ID FROM D FULL JOIN T ON T.Name = D.Name WHERE T.ID IS NULL OR T.ID < 4", 7, 6},
      {"SELECT T.ID, CAST(T.Name AS INTEGER) FROM T INNER JOIN D ON D.Name < T.Name", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    query.SetSQLText(c.sql);
    if (c.rows < 0) {
      EXPECT_ANY_THROW(query.Open());
    } else {
      query.Open();
      EXPECT_EQ(RowsOf(query), c.rows);
      if (c.sum >= 0) { EXPECT_EQ(LastColumnSum(query), c.sum); }
    }
    writer.Send('w');
    EXPECT_EQ(writer.Receive(), '1') << "the table is left free for another process";
    query.Close();
  }
  writer.Send('q');
}

// A prepared join or grouping keeps its plan between runs with its tables
// closed: each run leaves the table free once its rows are made, and sees
// what the other process wrote before it.
TEST_F(StatementReadsTest, AKeptJoinOrGroupingLeavesTheTableFreeAfterEachRun) {
  StartReading();
  ChildProcess& writer = *this->writer;
  TVSXQuery& query = *this->query;
  for (const char* sql : {"SELECT T.ID, T.GU FROM T INNER JOIN D ON D.ID = T.G WHERE T.ID <= :N",
                          "SELECT T.ID, T.GU FROM T INNER JOIN D ON D.Name = 'd' || T.Name WHERE T.ID <= :N",
                          "SELECT G, SUM(GU) FROM T WHERE ID <= :N GROUP BY G"}) {
    SCOPED_TRACE(sql);
    query.SetSQLText(sql);
    long long before = -1;
    for (int run = 0; run < 3; ++run) {
      query.ParamByName("N")->SetAsInteger(2);
      query.Open();
      // Row 1's GU goes up by one with each write of the other process.
      const long long sum = LastColumnSum(query);
      if (before >= 0) { EXPECT_EQ(sum, before + 1); }
      before = sum;
      writer.Send('w');
      EXPECT_EQ(writer.Receive(), '1') << "the table is left free for another process";
      query.Close();
    }
  }
  writer.Send('q');
}

// A join whose inner rows are not copied (a MEMO) reads the inner's keys
// once into a key table, in one read of the inner table nested inside the
// driving table's, and each partner by its position: both tables are free
// for the other process once the rows are made, and each run of the kept
// plan sees the inner row the other process changed.
TEST_F(StatementReadsTest, AJoinThroughAKeyTableOfAnUncopiedTableLeavesBothTablesFree) {
  StartReading();
  ChildProcess& writer = *this->writer;
  TVSXQuery& query = *this->query;
  query.SetSQLText("SELECT T.ID, M.Note, M.V FROM T INNER JOIN M ON M.ID = T.G WHERE T.GU >= :Least");
  long long before = -1;
  for (int run = 0; run < 3; ++run) {
    query.ParamByName("Least")->SetAsInteger(0);
    query.Open();
    EXPECT_EQ(RowsOf(query), 240);
    int notes = 0;
    for (query.First(); !query.Eof(); query.Next())
      notes += query.FieldByName("Note")->GetAsString() == "note " + query.FieldByName("V")->GetAsString() ? 1 : 0;
    // From the second run on, M's row 1 has the V the other process raised.
    EXPECT_EQ(notes, run == 0 ? 240 : 180);
    // M's row 1 pairs with 60 rows of T; its V goes up by one per write.
    const long long sum = LastColumnSum(query);
    if (before >= 0) { EXPECT_EQ(sum, before + 60); }
    before = sum;
    ExpectWritable(writer, {'m', 'w'});
    query.Close();
  }
  writer.Send('q');
}

// A join whose partners are read by position in runs of a few driving rows
// (the inner's rows not copied whole: bounds set so), the driving side
// filtered (searches first, then the key table): each run of the kept plan
// sees what the other process committed to either table since the last,
// and both tables are free for it once the rows are made.
TEST_F(StatementReadsTest, AJoinReadingItsPartnersInRunsSeesEachCommitAndLeavesBothTablesFree) {
  struct Bounds {
    Bounds() { TVSXAOJoin::SetCopyBounds(1, 7); }
    ~Bounds() { TVSXAOJoin::SetCopyBounds(0, 0); }
  } bounds;
  StartReading();
  ChildProcess& writer = *this->writer;
  TVSXQuery& query = *this->query;
  query.SetSQLText("SELECT T.ID, D.Name, T.GU FROM T INNER JOIN D ON D.ID = T.G WHERE T.GU >= :Least");
  long long before = -1;
  for (int run = 0; run < 3; ++run) {
    query.ParamByName("Least")->SetAsInteger(0);
    query.Open();
    // T's rows with G 0 to 3 pair with D's row of that ID; row 1 of T pairs
    // with D's row 1, whose name gains an "x" per write.
    int rows = 0;
    int named = 0;
    for (query.First(); !query.Eof(); query.Next()) {
      ++rows;
      const int id = query.FieldByName("ID")->GetAsInteger();
      const std::string expected = "d" + std::to_string(id % 5) + (id % 5 == 1 ? std::string(run, 'x') : "");
      named += query.FieldByName("Name")->GetAsString() == expected ? 1 : 0;
    }
    EXPECT_EQ(rows, 240);
    EXPECT_EQ(named, 240);
    // Row 1's GU goes up by one with each write of the other process.
    const long long sum = LastColumnSum(query);
    if (before >= 0) { EXPECT_EQ(sum, before + 1); }
    before = sum;
    ExpectWritable(writer, {'d', 'w'});
    query.Close();
  }
  writer.Send('q');
}

}  // namespace
}  // namespace vsx::componenttest
