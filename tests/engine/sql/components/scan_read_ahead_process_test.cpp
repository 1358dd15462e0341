// Scans of a shared file read the table's next pages ahead (page_manager.h);
// another process then changes rows on those pages and on the pages of
// another table lying between them. A live result stepping on, and every
// statement started after the commit, show the change: a page read ahead is
// handed out as read only under the scope and stamp it was read in.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/components/query.h"
#include "engine/storage/disk/disk_database_data.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/shared_file_fixture.h"
#include "tests/platform/child_process.h"

namespace vsx::componenttest {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;

constexpr int kRows = 900;  // per table, about 75 pages each
constexpr int kBatch = 30;  // rows of one table before the other's: pages interleave

class ScanReadAheadProcessTest : public SharedFileTest {
 protected:
  void SetUp() override {
    SharedFileTest::SetUp();
    // Small enough that the tables do not stay cached, large enough for runs.
    TVSXPageManager::SetCacheBytesLimit(64 * 4096);
    file = dir.File("ahead.zdb");
    Create(file);
    auto db = Shared("creator");
    db->Open();
    Run("creator", "CREATE TABLE T (ID INTEGER, V VARCHAR(300))");
    Run("creator", "CREATE TABLE U (ID INTEGER, V VARCHAR(300))");
    TVSXQuery intoT(nullptr);
    TVSXQuery intoU(nullptr);
    for (auto [query, table] : {std::pair{&intoT, "T"}, std::pair{&intoU, "U"}}) {
      query->SetDatabaseName("creator");
      query->SetSQLText(std::string("INSERT INTO ") + table + " (ID, V) VALUES (:ID, :V)");
      query->Prepare();
    }
    const std::string filler(280, 'x');
    for (int first = 1; first <= kRows; first += kBatch) {
      for (TVSXQuery* query : {&intoT, &intoU}) {
        for (int id = first; id < first + kBatch; ++id) {
          query->ParamByName("ID")->SetAsInteger(id);
          query->ParamByName("V")->SetAsString("a" + filler);
          query->ExecSQL();
        }
      }
    }
    db->Close();
  }
  void TearDown() override { TVSXPageManager::SetCacheBytesLimit(0); }

  // Another process: 't' marks T's rows from ID 400 on, 'u' every U row,
  // each in one commit; answers '1' done, '0' refused.
  static int Writer(const std::string& path, ChildChannel& ch) {
    auto db = OpenShared(path, "writer");
    return AnswerCommands(ch, [&](char c) {
      if (c == 't')
        Run("writer", "UPDATE T SET V = 'changed' WHERE ID >= 400");
      else
        Run("writer", "UPDATE U SET V = 'changed'");
      return true;
    });
  }

  static const TVSXPageManager::TReadAheadCounts& Counts(TVSXDatabase& db) {
    auto* disk = dynamic_cast<TVSXDiskDatabaseData*>(db.LocalSession()->DatabaseData());
    return disk->DiskPageManager()->ReadAheadCounts();
  }
  // How many rows of table have V = 'changed', counted by a full scan.
  static int ChangedRows(const std::string& database, const std::string& table) {
    TVSXQuery query(nullptr);
    query.SetDatabaseName(database);
    query.SetSQLText("SELECT ID, V FROM " + table);
    query.Open();
    int changed = 0;
    for (; !query.Eof(); query.Next()) changed += query.FieldByName("V")->GetAsString() == "changed";
    return changed;
  }
};

TEST_F(ScanReadAheadProcessTest, ALiveScanAndLaterStatementsSeeChangesToPagesReadAhead) {
  const std::string path = file;
  ChildProcess writer([path](ChildChannel& ch) { return Writer(path, ch); });
  auto db = Shared("db");
  db->Open();

  TVSXQuery live(nullptr);
  live.SetDatabaseName("db");
  live.SetRequestLive(true);
  live.SetSQLText("SELECT ID, V FROM T");
  live.Open();
  std::vector<int> ids;
  for (; !live.Eof() && live.FieldByName("ID")->GetAsInteger() < 300; live.Next()) {
    ids.push_back(live.FieldByName("ID")->GetAsInteger());
    ASSERT_EQ(live.FieldByName("V")->GetAsString()[0], 'a');
  }
  ASSERT_GT(Counts(*db).PagesRead, 0u) << "the scan read pages ahead";
  writer.Send('t');
  ASSERT_EQ(writer.Receive(), '1');
  writer.Send('u');
  ASSERT_EQ(writer.Receive(), '1');
  for (; !live.Eof(); live.Next()) {
    const int id = live.FieldByName("ID")->GetAsInteger();
    ids.push_back(id);
    EXPECT_EQ(live.FieldByName("V")->GetAsString() == "changed", id >= 400) << "row " << id;
  }
  live.Close();
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(kRows));

  // A statement started after the commits: T's and U's pages read ahead
  // before them are read again.
  EXPECT_EQ(ChangedRows("db", "T"), kRows - 399);
  EXPECT_EQ(ChangedRows("db", "U"), kRows);
  EXPECT_GT(Counts(*db).ReadAgain, 0u);
  writer.Send('q');
  EXPECT_EQ(writer.Wait(), 0);
}

TEST_F(ScanReadAheadProcessTest, ACopiedScanAfterAnotherProcesssCommitSeesIt) {
  const std::string path = file;
  ChildProcess writer([path](ChildChannel& ch) { return Writer(path, ch); });
  auto db = Shared("db");
  db->Open();
  // Each scan of T also reads U's pages between T's ahead, and the other way.
  EXPECT_EQ(ChangedRows("db", "T"), 0);
  EXPECT_EQ(ChangedRows("db", "U"), 0);
  EXPECT_EQ(ChangedRows("db", "T"), 0);
  const TVSXPageManager::TReadAheadCounts before = Counts(*db);
  ASSERT_GT(before.PagesRead, 0u);
  writer.Send('u');
  ASSERT_EQ(writer.Receive(), '1');
  EXPECT_EQ(ChangedRows("db", "U"), kRows);
  EXPECT_EQ(ChangedRows("db", "T"), 0);
  writer.Send('t');
  ASSERT_EQ(writer.Receive(), '1');
  EXPECT_EQ(ChangedRows("db", "T"), kRows - 399);
  EXPECT_EQ(ChangedRows("db", "U"), kRows);
  writer.Send('q');
  EXPECT_EQ(writer.Wait(), 0);
}

}  // namespace
}  // namespace vsx::componenttest
