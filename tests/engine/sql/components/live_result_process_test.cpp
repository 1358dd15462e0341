// A live result on a shared file, stepped through while another process and
// this process's own statements change the table between two steps: each
// step shows the rows, values and memos as they are stored when it runs
// (changed, deleted, inserted), exactly as a copied result run at the end
// shows them; the open result never keeps the other process from writing.
// The steps read rows ahead under one read lock (row_read_ahead.h); these
// are the changes that must not be missed in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/shared_file_fixture.h"
#include "tests/platform/child_process.h"

namespace vsx::componenttest {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;

// Rows ID 2, 4, ..., 600; N = ID mod 3; V 'a'; M a memo for every fourth ID
// ("memo ID").
constexpr int kLastID = 600;

class LiveResultProcessTest : public SharedFileTest {
 protected:
  void SetUp() override {
    SharedFileTest::SetUp();
    file = dir.File("live.zdb");
    Create(file);
    auto db = Shared("creator");
    db->Open();
    Run("creator", "CREATE TABLE T (ID INTEGER, N INTEGER, V VARCHAR(20), M MEMO, PRIMARY KEY PK (ID))");
    TVSXQuery insert(nullptr);
    insert.SetDatabaseName("creator");
    insert.SetSQLText("INSERT INTO T (ID, N, V, M) VALUES (:ID, :N, 'a', :M)");
    insert.Prepare();
    for (int id = 2; id <= kLastID; id += 2) {
      insert.ParamByName("ID")->SetAsInteger(id);
      insert.ParamByName("N")->SetAsInteger(id % 3);
      if (id % 4 == 0) {
        insert.ParamByName("M")->SetAsString("memo " + std::to_string(id));
      } else {
        insert.ParamByName("M")->Clear();
      }
      insert.ExecSQL();
    }
    db->Close();
  }
  // One change per command, each committed on its own; answers '1' done,
  // '0' refused.
  static const char* ChangeOf(char command) {
    switch (command) {
      case 'u': return "UPDATE T SET V = 'changed' WHERE ID = 104";
      case 'm': return "UPDATE T SET M = 'new memo' WHERE ID = 112";
      case 'n': return "UPDATE T SET M = NULL WHERE ID = 116";
      case 'd': return "DELETE FROM T WHERE ID = 106";
      case 'i': return "INSERT INTO T (ID, N, V, M) VALUES (111, 1, 'new', 'inserted memo')";
      case 'f': return "UPDATE T SET N = 0 WHERE ID = 118";
      default: return nullptr;
    }
  }
  static int Writer(const std::string& path, ChildChannel& ch) {
    auto db = OpenShared(path, "writer");
    return AnswerCommands(ch, [&](char c) {
      const char* sql = ChangeOf(c);
      if (!sql) return false;
      Run("writer", sql);
      return true;
    });
  }

  // The current row as text: ID, V and the memo (or "-").
  static std::string RowText(TVSXQuery& query) {
    platform::TField* memo = query.FieldByName("M");
    return std::to_string(query.FieldByName("ID")->GetAsInteger()) + " " + query.FieldByName("V")->GetAsString() +
           " " + (memo->IsNull() ? std::string("-") : memo->GetAsString());
  }
  // Every row of a copied result of sql, as RowText gives them.
  static std::vector<std::string> CopiedRows(const std::string& database, const std::string& sql) {
    TVSXQuery query(nullptr);
    query.SetDatabaseName(database);
    query.SetSQLText(sql);
    query.Open();
    std::vector<std::string> rows;
    for (; !query.Eof(); query.Next()) rows.push_back(RowText(query));
    return rows;
  }
};

constexpr const char* kLiveSql = "SELECT * FROM T WHERE N <> 0 ORDER BY ID";

TEST_F(LiveResultProcessTest, EachStepShowsWhatTheOtherProcessCommittedBeforeIt) {
  const std::string path = file;
  ChildProcess writer([path](ChildChannel& ch) { return Writer(path, ch); });
  auto db = Shared("db");
  db->Open();
  TVSXQuery live(nullptr);
  live.SetDatabaseName("db");
  live.SetRequestLive(true);
  live.SetSQLText(kLiveSql);
  live.Open();
  std::vector<std::string> seen;
  for (; !live.Eof() && live.FieldByName("ID")->GetAsInteger() < 100; live.Next()) seen.push_back(RowText(live));
  // Rows 104 to 116 lie ahead of the live result's row now.
  for (char change : {'u', 'm', 'n', 'd', 'i', 'f'}) {
    writer.Send(change);
    EXPECT_EQ(writer.Receive(), '1') << "the open live result keeps no lock against change " << change;
  }
  for (; !live.Eof(); live.Next()) seen.push_back(RowText(live));
  live.Close();
  writer.Send('q');
  EXPECT_EQ(writer.Wait(), 0);

  const std::vector<std::string> expected = CopiedRows("db", kLiveSql);
  EXPECT_EQ(seen, expected);
  auto has = [&](const std::string& row) { return std::find(seen.begin(), seen.end(), row) != seen.end(); };
  EXPECT_TRUE(has("104 changed memo 104"));
  EXPECT_TRUE(has("112 a new memo"));
  EXPECT_TRUE(has("116 a -"));
  EXPECT_TRUE(has("111 new inserted memo"));
  EXPECT_FALSE(has("106 a -"));
  EXPECT_FALSE(has("118 a -")) << "a row that no longer passes the filter";
}

// The rows of a live result stepped through one by one, with each of this
// process's changes (another statement of the same session, inside a
// transaction and not, and a post through the live result itself) made
// between two steps, equal a copied result run afterwards.
TEST_F(LiveResultProcessTest, ChangesOfThisProcessBetweenStepsAreSeenByTheNextStep) {
  auto db = Shared("db");
  db->Open();
  struct Case {
    const char* name;
    const char* sql;
  };
  const std::vector<Case> cases = {
      {"filter and order by key", kLiveSql},
      {"no filter", "SELECT * FROM T"},
      {"order by a column without an index", "SELECT * FROM T WHERE N = 1 ORDER BY V, ID"},
  };
  // A row ahead of step 60 in each case.
  const int kDeleted[] = {304, 308, 460};
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++round;
    TVSXQuery live(nullptr);
    live.SetDatabaseName("db");
    live.SetRequestLive(true);
    live.SetSQLText(c.sql);
    live.Open();
    std::vector<std::string> seen;
    int step = 0;
    for (; !live.Eof(); live.Next(), ++step) {
      seen.push_back(RowText(live));
      const std::string tag = std::to_string(round) + "-" + std::to_string(step);
      if (step == 20) Run("db", "UPDATE T SET V = 'other " + tag + "' WHERE ID = 280 OR ID = 140");
      if (step == 30) {
        db->StartTransaction();
        Run("db", "UPDATE T SET M = 'in transaction " + tag + "' WHERE ID = 400 OR ID = 200");
      }
      if (step == 40) db->Commit(false);
      if (step == 50) {
        live.Edit();
        live.FieldByName("M")->SetAsString("posted " + tag);
        live.Post();
        seen.back() = RowText(live);
      }
      if (step == 60) Run("db", "DELETE FROM T WHERE ID = " + std::to_string(kDeleted[round - 1]));
    }
    live.Close();
    const std::vector<std::string> copied = CopiedRows("db", c.sql);
    EXPECT_EQ(seen.size(), copied.size());
    for (std::size_t i = 0; i < std::min(seen.size(), copied.size()); ++i)
      if (seen[i] != copied[i]) {
        ADD_FAILURE() << "step " << i << ": live " << seen[i] << ", copied " << copied[i];
        break;
      }
  }
}

}  // namespace
}  // namespace vsx::componenttest
