// The finished copy of a compact takes the data file's place safely: a
// failure while the copy is written, flushed or renamed leaves the original
// file whole, opening with its old content, and the copy removed.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/sql/components/database_file_replace.h"
#include "platform/file_faults.h"
#include "platform/file_system.h"
#include "platform/win_error.h"
#include "tests/engine/sql/components/maintenance_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::componenttest {
namespace {

// Checks the last stage of a compact or repair, where the finished ".tmp" copy takes over the data
// file's name. One parameterised suite makes a single file operation on the copy fail and then
// compares the original with a snapshot taken beforehand; a second hooks BeforeFileReplace, first
// to observe and then to throw. The closing tests call ReplaceDatabaseFile directly to pin down
// its error. Injected faults are shared static state, so they must be reset before the files are
// examined and before the next test.
struct ReplaceFault {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores, as
  // GoogleTest requires.
  const char* step;
  platform::TFileOp op;
  std::uint32_t error;
};

class DatabaseFileReplaceTest : public MaintenanceTest, public ::testing::WithParamInterface<ReplaceFault> {
 protected:
  void TearDown() override {
    // Comes before the base class cleans up, and also runs when a test stops early, so no fault
    // outlives its test.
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
  // Only a non-zero code is required, because the three steps need not report the same one.
  EXPECT_NE(code, 0) << "the failure is reported";
  // Shows that the compact got as far as the chosen operation; an unrelated earlier error would
  // satisfy the check above as well.
  EXPECT_GT(platform::FileFaults::Calls(copy, GetParam().op), 0) << "the step was reached";
  // The count has been read by now, and the checks that follow should see ordinary file behaviour.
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

// BeforeFileReplace sees the finished copy while the old file still has the
// name (what it marks on the copy holds from the new file's first moment);
// throwing from it keeps the old file.
struct ReplacingWork {
  const char* name;
  // A plain function pointer is enough because the lambdas below capture nothing.
  void (*run)(TVSXDatabase& db);
};

class BeforeFileReplaceTest : public MaintenanceTest, public ::testing::WithParamInterface<ReplacingWork> {};

// Runs the rewrite twice on one component: first with a handler that watches, then with one that
// throws.
TEST_P(BeforeFileReplaceTest, SeesTheCopyBeforeItTakesTheName) {
  CreateSample();
  const DatabaseSnapshot before = SnapshotOfFile();
  const std::string copy = file + ".tmp";
  auto db = Database(file);
  db->SetSilentMode(true);
  std::vector<std::string> seen;
  db->BeforeFileReplace = [&](platform::TObject* sender, const std::string& name) {
    EXPECT_EQ(sender, db.get());
    EXPECT_TRUE(platform::FileExists(name));
    // Reading the whole file from inside the handler shows that the original is still complete and
    // readable at that moment.
    EXPECT_EQ(SnapshotOfFile(), before) << "the old file still has the name";
    seen.push_back(name);
  };
  GetParam().run(*db);
  // Comparing the whole vector checks two things at once: the handler ran exactly once, and it was
  // given the path of the copy.
  EXPECT_EQ(seen, std::vector<std::string>{copy});
  EXPECT_FALSE(platform::FileExists(copy));

  // The first run has replaced the file, so the second gets its own baseline.
  const DatabaseSnapshot again = SnapshotOfFile();
  db->BeforeFileReplace = [](platform::TObject*, const std::string&) { throw std::runtime_error("no mark"); };
  // The handler's exception arrives with its own type, not wrapped in an engine error, and the
  // component can be used again after the first run.
  EXPECT_THROW(GetParam().run(*db), std::runtime_error);
  EXPECT_FALSE(platform::FileExists(copy));
  EXPECT_EQ(SnapshotOfFile(), again);
}

INSTANTIATE_TEST_SUITE_P(
    EachRewrite, BeforeFileReplaceTest,
    ::testing::Values(ReplacingWork{"Compact", [](TVSXDatabase& db) { db.CompactDatabase(); }},
                      ReplacingWork{"Repair",
                                    [](TVSXDatabase& db) {
                                      // A handler that throws makes the repair return false with
                                      // the exception's text in the log. That text is how this
                                      // lambda recognises the case and raises it again, so it must
                                      // match the one thrown in the test.
                                      std::string log;
                                      // The repair reports failures in its log; the test wants them raised.
                                      if (!db.RepairDatabase(log) && log.find("no mark") != std::string::npos)
                                        throw std::runtime_error(log);
                                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MaintenanceTest, AFailedRenameNamesTheOperationAndTheFiles) {
  const std::string copy = dir.File("copy.tmp");
  const std::string target = dir.File("target.zdb");
  ComponentLayerTest::Create(copy);
  ComponentLayerTest::Create(target);
  const std::int64_t targetSize = SizeOf(target);
  platform::FileFaults::FailNext(copy, platform::TFileOp::Rename, platform::kErrorAccessDenied);
  try {
    // The third argument is used only as the operation's name in the message, which is why
    // "RepairDatabase" is expected below though no repair runs.
    ReplaceDatabaseFile(copy, target, "RepairDatabase");
    ADD_FAILURE() << "no error";
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30456);
    const std::string text = e.what();
    EXPECT_NE(text.find("Operation RepairDatabase failed: Cannot rename '" + copy + "'"), std::string::npos) << text;
    EXPECT_NE(text.find(target), std::string::npos) << text;
  }
  platform::FileFaults::Reset();
  // The failed replacement removes the copy itself; the caller has nothing to clean up.
  EXPECT_FALSE(platform::FileExists(copy));
  EXPECT_EQ(SizeOf(target), targetSize);
}

// A copy that does not exist gives the same code as a failed rename, and the target must not have
// been removed on the way.
TEST_F(MaintenanceTest, AMissingCopyReplacesNothing) {
  const std::string target = dir.File("target.zdb");
  ComponentLayerTest::Create(target);
  EXPECT_EQ(testutil::NativeErrorOf([&] { ReplaceDatabaseFile(dir.File("gone.tmp"), target, "CompactDatabase"); }),
            30456);
  EXPECT_TRUE(platform::FileExists(target));
}

}  // namespace
}  // namespace vsx::componenttest
