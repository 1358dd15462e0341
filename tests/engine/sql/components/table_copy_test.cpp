// One table copied from one database file into another at the cursor level.
#include "engine/sql/components/table_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/sql/components/maintenance_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::componenttest {
namespace {

// Source and dest are two databases opened on separate files, and the job refers to the session of
// each, so both must stay open for as long as a test runs the job.
class TableCopyTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    CreateSample();
    destFile = dir.File("dest.zdb");
    ComponentLayerTest::Create(destFile);
    source = Opened();
    dest = Database(destFile, "dest");
    dest->Open();
    job.Source = source->LocalSession();
    job.Dest = dest->LocalSession();
    job.TableName = "CONTACTS";
  }
  void TearDown() override {
    source.reset();
    dest.reset();
    MaintenanceTest::TearDown();
  }

  std::string destFile;
  std::unique_ptr<TVSXDatabase> source;
  std::unique_ptr<TVSXDatabase> dest;
  TVSXTableCopyJob job;
  std::string log;
  bool continueWork = true;
};

TEST_F(TableCopyTest, RowsDefinitionsAndIndexOrderArriveWhole) {
  std::vector<int> percents;
  job.Progress = [&](platform::TObject* sender, int percent, bool&) {
    EXPECT_EQ(sender, source.get());
    percents.push_back(percent);
  };
  job.Sender = source.get();
  job.ProgressMin = 40;
  job.ProgressMax = 60;
  ASSERT_TRUE(CopyTableToSession(job, log, continueWork)) << log;
  EXPECT_EQ(log, "");
  EXPECT_EQ(Snapshot(*dest).at("CONTACTS"), Snapshot(*source).at("CONTACTS"));
  // 120 rows over 20 points: after row 1 and then every 7 rows.
  ASSERT_EQ(percents.size(), 18u);
  // Reports fall on rows 1, 8, 15 and so on up to 1 + 17 * 7 = 120, which makes the eighteen, and
  // the first one still stands at ProgressMin.
  EXPECT_EQ(percents.front(), 40);
  for (int p : percents) EXPECT_TRUE(p >= 40 && p <= 60) << p;
}

TEST_F(TableCopyTest, AnExistingTableIsRaisedOrLoggedWhenErrorsAreIgnored) {
  ASSERT_TRUE(CopyTableToSession(job, log, continueWork));
  // The copy above made the table, so the same job now collides with it; without IgnoreErrors the
  // collision is raised as an engine error instead of being returned as false.
  EXPECT_EQ(testutil::NativeErrorOf([&] { CopyTableToSession(job, log, continueWork); }), 30448);
  log.clear();
  job.IgnoreErrors = true;
  EXPECT_FALSE(CopyTableToSession(job, log, continueWork));
  EXPECT_EQ(log, "Table '" + destFile + ".CONTACTS' already exists\r\n");
}

TEST_F(TableCopyTest, AHandlerThatStopsEndsTheCopyWithTheUsersLine) {
  int calls = 0;
  // The first report lets the copy go on and the second sets go to false; the copy then returns
  // false and hands the stop back through continueWork.
  job.Progress = [&](platform::TObject*, int, bool& go) { go = ++calls < 2; };
  EXPECT_FALSE(CopyTableToSession(job, log, continueWork));
  EXPECT_FALSE(continueWork);
  EXPECT_EQ(log, "Terminated by User.\r\n");
}

}  // namespace
}  // namespace vsx::componenttest
