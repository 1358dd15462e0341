// Repairing a database file through the database component.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "platform/file_system.h"
#include "tests/engine/sql/components/maintenance_fixture.h"

namespace vsx::componenttest {
namespace {

using RepairTest = MaintenanceTest;

TEST_F(RepairTest, ASoundFileComesBackWithEverything) {
  CreateSample("pw", 4);
  // The snapshot is taken before the repair and compared after it, so rows lost or altered on the
  // way show up.
  const DatabaseSnapshot before = SnapshotOfFile("pw");
  auto db = Database(file);
  db->SetSilentMode(true);
  db->SetPassword("pw");
  // Password and algorithm repeat what CreateSample was given.
  db->CryptoAlgorithm = 4;
  std::vector<int> percents;
  db->OnRepairProgress = [&](platform::TObject*, int percent, bool&) { percents.push_back(percent); };
  // The log starts filled, so the check for an empty one also proves that the repair clears what
  // the caller passed in.
  std::string log = "stale";
  ASSERT_TRUE(db->RepairDatabase(log)) << log;
  EXPECT_EQ(log, "");
  EXPECT_FALSE(platform::FileExists(file + ".tmp"));
  EXPECT_EQ(SnapshotOfFile("pw"), before);
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
}

TEST_F(RepairTest, AFileNotClosedProperlyIsRepairedInsideOpenWhenTheUserAgrees) {
  CreateSample();
  const DatabaseSnapshot before = SnapshotOfFile();
  {
    // Opening for both reading and writing keeps the existing bytes; opening for writing alone
    // would empty the file.
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(42);
    bytes.put(1);  // a commit being written
  }
  auto db = Database(file);
  int asked = 0;
  db->OnNeedRepair = [&](platform::TObject*, bool& doRepair) {
    ++asked;
    // The answer goes back through the reference, and Open then repairs before it returns. The
    // handlers must be set before Open for that reason.
    doRepair = true;
  };
  int repairs = 0;
  db->BeforeRepair = [&](platform::TObject*) { ++repairs; };
  db->Open();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(repairs, 1);
  EXPECT_TRUE(db->Connected());
  EXPECT_FALSE(db->LocalSession()->NeedsRepair) << "the file was replaced by a clean copy";
  db->Close();
  EXPECT_EQ(SnapshotOfFile(), before);
}

TEST_F(RepairTest, TheDefaultWaitFormShowsAtOnce) {
  CreateSample();
  std::vector<std::string> log;
  std::string message;
  // The maker stands in for the default form and keeps the text it was asked to show. Silent mode
  // is not set in this test, unlike in the others that call RepairDatabase themselves.
  InstallWaitFormMaker([&](const std::string& text) {
    message = text;
    return std::make_unique<RecordingWaitForm>(log, -1);
  });
  auto db = Database(file);
  std::string repairLog;
  ASSERT_TRUE(db->RepairDatabase(repairLog)) << repairLog;
  EXPECT_EQ(message, "Repairing Database...");
  ASSERT_GE(log.size(), 3u);
  // Progress is set to 0 before the form is shown.
  EXPECT_EQ(log[0], "progress 0");
  EXPECT_EQ(log[1], "show");
  EXPECT_EQ(log.back(), "finish");
}

TEST_F(RepairTest, AFailedRepairReturnsFalseWithTheReasonAndKeepsTheFile) {
  CreateSample();
  const DatabaseSnapshot before = SnapshotOfFile();
  // A directory now holds the name that the repair wants for its temporary file.
  ASSERT_EQ(::mkdir((file + ".tmp").c_str(), 0700), 0);  // the copy cannot be created
  auto db = Database(file);
  db->SetSilentMode(true);
  std::string log;
  EXPECT_FALSE(db->RepairDatabase(log));
  // A search backwards from position 0 can match only at the start, so this asks whether the log
  // begins with the message.
  EXPECT_EQ(log.rfind("Create database error: '", 0), 0u) << log;
  ::rmdir((file + ".tmp").c_str());
  // The snapshot is equal to the one from before, so a failed repair must leave the original file
  // in place.
  EXPECT_EQ(SnapshotOfFile(), before);
}

}  // namespace
}  // namespace vsx::componenttest
