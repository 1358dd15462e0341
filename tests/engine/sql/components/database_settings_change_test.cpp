// Changing a database file's settings: re-keying to every cipher and back,
// page size, and the refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

#include "engine/storage/base/engine_error.h"
#include "platform/file_system.h"
#include "tests/engine/sql/components/maintenance_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::componenttest {
namespace {

// Rewrites a database file with other settings through ChangeDatabaseSettings and compares its
// content before and after. The parameterised suite gives the file a new password and cipher, then
// removes both; the remaining tests change the page size, pass values that are refused, abort the
// work or block the new file. Success is a true result with the new settings in force, and
// failures must leave the old file readable with its old password.
class RekeyTest : public MaintenanceTest, public ::testing::WithParamInterface<int> {};

// Takes a function instead of a component so that the opening itself happens inside the try block;
// any standard exception counts as not opened.
bool Opens(const std::function<std::unique_ptr<TVSXDatabase>()>& open) {
  try {
    open()->Close();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TEST_P(RekeyTest, EveryCipherKeepsTheContentAndOnlyTheNewPasswordOpens) {
  const auto cipher = static_cast<std::uint8_t>(GetParam());
  // The file always starts with cipher 1, so for parameter 1 only the password changes.
  CreateSample("old secret", 1);
  const DatabaseSnapshot before = SnapshotOfFile("old secret");

  auto db = Database(file);
  db->SetSilentMode(true);
  db->SetPassword("old secret");
  db->CryptoAlgorithm = 1;
  // Filled beforehand to show that a successful change clears the log.
  std::string log = "stale";
  const std::string password = "new secret " + std::to_string(cipher);
  ASSERT_TRUE(db->ChangeDatabaseSettings(log, false, password, cipher, 4096, 8, 500)) << log;
  EXPECT_EQ(log, "");
  // The component takes over the new password, so the second change below can read the file
  // without being told it again.
  EXPECT_EQ(db->Password(), password);
  EXPECT_EQ(db->CryptoAlgorithm, cipher);
  EXPECT_FALSE(platform::FileExists(file + ".tmp"));
  EXPECT_FALSE(Opens([&] { return Opened("old secret"); })) << "the old password no longer opens the file";
  EXPECT_EQ(SnapshotOfFile(password), before);
  {
    auto check = Opened(password);
    EXPECT_EQ(check->CryptoAlgorithm, cipher);
  }

  // And back to no protection at all.
  ASSERT_TRUE(db->ChangeDatabaseSettings(log, false, "", 0, 4096, 8, 500)) << log;
  EXPECT_EQ(SnapshotOfFile(""), before);
  EXPECT_EQ(Opened("")->CryptoAlgorithm, 0) << "no cipher is left on the file";
}

// Range leaves out its upper end, so the ciphers run from 1 to 7; 0, no cipher, is covered by the
// way back.
INSTANTIATE_TEST_SUITE_P(CipherIndexes, RekeyTest, ::testing::Range(1, 8));

TEST_F(MaintenanceTest, APageSizeUpgradeKeepsTheContentAndRepairsOnTheWay) {
  // Builds the sample by hand because the file must start with pages of 1024 bytes.
  ComponentLayerTest::Create(file, "", 0, 1024);
  {
    auto db = Opened();
    db->StartTransaction();
    FillSample(*db);
    db->Commit(true);
  }
  const DatabaseSnapshot before = SnapshotOfFile();
  auto db = Database(file);
  db->SetSilentMode(true);
  std::vector<int> percents;
  db->OnChangeDatabaseSettingsProgress = [&](platform::TObject*, int percent, bool&) { percents.push_back(percent); };
  std::string log;
  // The second argument asks for a repair during the change.
  ASSERT_TRUE(db->ChangeDatabaseSettings(log, true, "", 0, 4096, 8, 500)) << log;
  EXPECT_FALSE(percents.empty());
  db->Open();
  // Checked after opening the file anew, like the two settings below.
  EXPECT_EQ(db->PageSize, 4096);
  EXPECT_EQ(db->PagesPerExtent, 8);
  EXPECT_EQ(db->MaxConnections(), 500);
  db->Close();
  EXPECT_EQ(SnapshotOfFile(), before);
}

TEST_F(MaintenanceTest, MaxConnectionsBelowOneIsRefusedBeforeAnyFileIsMade) {
  CreateSample();
  auto db = Database(file);
  db->SetSilentMode(true);
  // Zero is the nearest refused value and -5 stands for the negative ones; the call after the loop
  // accepts 1, the lowest allowed.
  for (int connections : {0, -5}) {
    std::string log;
    try {
      db->ChangeDatabaseSettings(log, false, "", 0, 4096, 8, connections);
      ADD_FAILURE() << "accepted " << connections;
    } catch (const EVSXException& e) {
      EXPECT_EQ(e.NativeError(), 20274);
      // The text states the rule applied: 0 is refused too.
      EXPECT_NE(std::string(e.what()).find("MaxConnections value must be positive ( > 0)"), std::string::npos)
          << e.what();
    }
    EXPECT_FALSE(platform::FileExists(file + ".tmp"));
  }
  std::string log;
  EXPECT_TRUE(db->ChangeDatabaseSettings(log, false, "", 0, 4096, 8, 1)) << log;
}

TEST_F(MaintenanceTest, AnAbortedChangeReturnsFalseAndKeepsTheOldFile) {
  CreateSample("kept", 2);
  const DatabaseSnapshot before = SnapshotOfFile("kept");
  auto db = Database(file);
  db->SetSilentMode(true);
  db->SetPassword("kept");
  db->CryptoAlgorithm = 2;
  db->OnChangeDatabaseSettingsProgress = [](platform::TObject*, int, bool& continueWork) { continueWork = false; };
  std::string log;
  // An aborted change returns false, whereas an aborted CompactDatabase raises an error.
  EXPECT_FALSE(db->ChangeDatabaseSettings(log, false, "other", 3, 4096, 8, 500));
  EXPECT_EQ(db->Password(), "kept");
  EXPECT_FALSE(platform::FileExists(file + ".tmp"));
  EXPECT_EQ(SnapshotOfFile("kept"), before);
}

TEST_F(MaintenanceTest, ANewFileThatCannotBeMadeIs30449WithoutRepairAndALogLineWithIt) {
  CreateSample();
  // A directory under the copy's name keeps the new file from being created.
  ASSERT_EQ(::mkdir((file + ".tmp").c_str(), 0700), 0);
  auto db = Database(file);
  db->SetSilentMode(true);
  std::string log;
  EXPECT_EQ(testutil::NativeErrorOf([&] { db->ChangeDatabaseSettings(log, false, "", 0, 4096, 8, 500); }), 30449);
  // With repair on, the same obstacle gives a false result and a line in the log instead of an
  // exception.
  EXPECT_FALSE(db->ChangeDatabaseSettings(log, true, "", 0, 4096, 8, 500));
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(log.rfind("Create database error: '", 0), 0u) << log;
  ::rmdir((file + ".tmp").c_str());
  EXPECT_EQ(SnapshotOfFile().size(), 3u);
}

}  // namespace
}  // namespace vsx::componenttest
