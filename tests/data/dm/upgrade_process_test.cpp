// The upgrade of an older data file with other processes about: an instance
// that has the file open while a table is restructured, and an upgrade
// killed in each of its steps and in the middle of each rewrite, which the
// next open finishes with every row kept.
#include <gtest/gtest.h>

#include <set>

#include "data/dm/restructure_recovery.h"
#include "tests/data/dm/data_module_fixture.h"
#include "tests/data/dm/old_data_file.h"
#include "tests/data/dm/peer_process.h"

namespace zelvane::dmtest {
namespace {

constexpr int kRows = 40;

class UpgradeProcessTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    dm->DB->Close();
    path = dir.File("old.zlv");
  }
  // The file as a finished upgrade leaves it, every row there.
  void ExpectUpgradedWithEveryRow() {
    dm->DB->SetDatabaseFileName(path);
    dm->DB->Open();
    EXPECT_EQ(dm->DB->PageSize, 4096);
    for (const char* table : {"TTask", "TContact", "TNote"}) {
      EXPECT_EQ(Column(std::string("SELECT COUNT(*) AS N FROM ") + table, "N"),
                std::vector<std::string>{std::to_string(kRows)})
          << table;
      EXPECT_FALSE(FindInterruptedRestructure(*dm->DB, table).has_value()) << table;
    }
    EXPECT_FALSE(FindInterruptedRestructure(*dm->DB, "TSystem").has_value());
    EXPECT_TRUE(dm->DB->TableExists("TAttachment"));
    const std::vector<std::string> uids = Column("SELECT UID FROM TNote", "UID");
    EXPECT_EQ(std::set<std::string>(uids.begin(), uids.end()).size(), static_cast<std::size_t>(kRows));
    for (const std::string& uid : uids) EXPECT_EQ(uid.size(), 32u);
    EXPECT_EQ(Column("SELECT Description FROM TTask WHERE UID = 'uid17'", "Description"),
              std::vector<std::string>{"Task 17"});
    EXPECT_EQ(Column("SELECT COUNT(*) AS N FROM TContact WHERE Fax IS NULL AND NOT (LastName IS NULL)", "N"),
              std::vector<std::string>{std::to_string(kRows)});
    EXPECT_EQ(Column("SELECT COUNT(*) AS N FROM TTask WHERE NrAttachments IS NULL", "N"),
              std::vector<std::string>{std::to_string(kRows)});
  }

  std::string path;
};

TEST_F(UpgradeProcessTest, AnInstanceWithTheFileOpenLetsGoForTheRestructureAndComesBack) {
  TOldSchema old;
  old.ContactFaxAndState = false;
  MakeOldDataFile(path, old, kRows);
  TPeerProcess other, upgrading;
  other.Ok("timings 200 100 20 3 1");
  EXPECT_EQ(other.Ok("open " + path), std::to_string(kRows));
  upgrading.Ok("timings 200 100 20 3 1");
  upgrading.Ok("autoanswer ok");
  EXPECT_EQ(upgrading.Ok("upgrade " + path), std::to_string(kRows));
  EXPECT_TRUE(upgrading.WaitFor("box Information Ok File successfully upgraded.", 0));
  EXPECT_TRUE(other.WaitFor("overlay Database temporary locked...|Reason: Upgrade table TContact...", 5000));
  EXPECT_TRUE(other.WaitFor("overlay-hidden", 20000));
  EXPECT_EQ(other.Ok("count"), std::to_string(kRows));
  EXPECT_NE(other.Ok("state").find("state=normal connected=1"), std::string::npos);
  EXPECT_EQ(upgrading.Quit(), 0);
  EXPECT_EQ(other.Quit(), 0);
  dm->DB->SetDatabaseFileName(path);
  dm->DB->Open();
  EXPECT_EQ(Column("SELECT COUNT(*) AS N FROM TContact WHERE State IS NULL", "N"),
            std::vector<std::string>{std::to_string(kRows)});
}

// Where the first upgrade dies: before a step ("step <n>"), or in the middle
// of a rewrite ("progress <table or pages>").
class KilledUpgradeTest : public UpgradeProcessTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KilledUpgradeTest, TheNextOpenFinishesTheUpgradeWithEveryRow) {
  MakeOldDataFile(path, TOldSchema::Oldest(), kRows);
  const std::string where = GetParam();
  {
    TPeerProcess doomed;
    doomed.Ok("autoanswer ok");
    if (where.rfind("step ", 0) == 0) doomed.Ok("pausestep " + where.substr(5));
    else doomed.Ok("pauseprogress " + where.substr(9));
    doomed.Send("upgrade " + path);
    ASSERT_TRUE(doomed.WaitFor("paused", 20000)) << where;
    EXPECT_EQ(doomed.KillHard(), 128 + SIGKILL);
  }
  TPeerProcess next;
  next.Ok("autoanswer ok");
  EXPECT_EQ(next.Ok("upgrade " + path), std::to_string(kRows));
  EXPECT_EQ(next.Quit(), 0);
  ExpectUpgradedWithEveryRow();
}

INSTANTIATE_TEST_SUITE_P(EachStepAndRewrite, KilledUpgradeTest,
                         ::testing::Values("step 1", "step 2", "step 3", "step 4", "step 5", "step 6",
                                           "progress pages", "progress TSystem", "progress TContact",
                                           "progress TTask", "progress TNote"));

}  // namespace
}  // namespace zelvane::dmtest
