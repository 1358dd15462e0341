// The finished copy of a compact takes the data file's place safely: a
// failure while the copy is written, flushed or renamed leaves the original
// file whole, opening with its old content, and the copy removed.
#include <gtest/gtest.h>

#include <string>

#include "engine/sql/components/database_file_replace.h"
#include "platform/file_faults.h"
#include "platform/file_system.h"
#include "platform/win_error.h"
#include "tests/engine/sql/components/maintenance_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::componenttest {
namespace {

struct ReplaceFault {
  const char* step;
  platform::TFileOp op;
  std::uint32_t error;
};

class DatabaseFileReplaceTest : public MaintenanceTest, public ::testing::WithParamInterface<ReplaceFault> {
 protected:
  void TearDown() override {
    platform::FileFaults::Reset();
    MaintenanceTest::TearDown();
  }
};

TEST_P(DatabaseFileReplaceTest, AFailedStepLeavesTheOriginalFileWhole) {
  CreateSample();
  const DatabaseSnapshot before = SnapshotOfFile();
  const std::string copy = file + ".tmp";
  // Persistent: every later call of that operation on the copy fails too.
  platform::FileFaults::FailNext(copy, GetParam().op, GetParam().error, 1 << 30);
  auto db = Database(file);
  db->SetSilentMode(true);
  const int code = testutil::NativeErrorOf([&] { db->CompactDatabase(); });
  EXPECT_NE(code, 0) << "the failure is reported";
  EXPECT_GT(platform::FileFaults::Calls(copy, GetParam().op), 0) << "the step was reached";
  platform::FileFaults::Reset();
  EXPECT_FALSE(db->Connected());
  EXPECT_FALSE(platform::FileExists(copy));
  EXPECT_EQ(SnapshotOfFile(), before);
}

INSTANTIATE_TEST_SUITE_P(EachStep, DatabaseFileReplaceTest,
                         ::testing::Values(ReplaceFault{"write", platform::TFileOp::Write, platform::kErrorDiskFull},
                                           ReplaceFault{"flush", platform::TFileOp::Flush, platform::kErrorGenFailure},
                                           ReplaceFault{"rename", platform::TFileOp::Rename,
                                                        platform::kErrorAccessDenied}),
                         [](const auto& info) { return std::string(info.param.step); });

TEST_F(MaintenanceTest, AFailedRenameNamesTheOperationAndTheFiles) {
  const std::string copy = dir.File("copy.tmp");
  const std::string target = dir.File("target.zdb");
  ComponentLayerTest::Create(copy);
  ComponentLayerTest::Create(target);
  const std::int64_t targetSize = SizeOf(target);
  platform::FileFaults::FailNext(copy, platform::TFileOp::Rename, platform::kErrorAccessDenied);
  try {
    ReplaceDatabaseFile(copy, target, "RepairDatabase");
    ADD_FAILURE() << "no error";
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30456);
    const std::string text = e.what();
    EXPECT_NE(text.find("Operation RepairDatabase failed: Cannot rename '" + copy + "'"), std::string::npos) << text;
    EXPECT_NE(text.find(target), std::string::npos) << text;
  }
  platform::FileFaults::Reset();
  EXPECT_FALSE(platform::FileExists(copy));
  EXPECT_EQ(SizeOf(target), targetSize);
}

TEST_F(MaintenanceTest, AMissingCopyReplacesNothing) {
  const std::string target = dir.File("target.zdb");
  ComponentLayerTest::Create(target);
  EXPECT_EQ(testutil::NativeErrorOf([&] { ReplaceDatabaseFile(dir.File("gone.tmp"), target, "CompactDatabase"); }),
            30456);
  EXPECT_TRUE(platform::FileExists(target));
}

}  // namespace
}  // namespace vsx::componenttest
