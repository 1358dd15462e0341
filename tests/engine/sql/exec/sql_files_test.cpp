// The SQL test files (sql_test_file.h) run against a fresh database file
// through the SQL processor: the rows of its result cursor, the columns it
// shows, and the errors. Each file runs as one test, and again under tight
// memory: a page cache of a few pages (reading runs of pages ahead within
// it), and results whose rows go to their
// temporary file at once (brought back to memory when read out of order,
// or, with TEMP's memory bound tiny as well, read from the file row by row
// with the temporary indexes' pages on file too), and with every keyed
// join reading its partners in runs; they must give the same answers.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "engine/storage/file/page_manager.h"
#include "engine/storage/temp/temp_memory_bound.h"

#include "engine/sql/exec/join.h"
#include "engine/sql/exec/select_cursor_command.h"
#include "tests/engine/sql/exec/processor_file_runner.h"
#include "tests/engine/sql/exec/sql_test_file.h"

namespace vsx::sqltest {
namespace {

class SqlFileTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    m_waits = SelectLockWaits();
    SelectLockWaits().Sleep = std::chrono::milliseconds(5);
    SelectLockWaits().TotalWait = std::chrono::milliseconds(200);
  }
  void TearDown() override { SelectLockWaits() = m_waits; }

 private:
  TVSXSelectLockWaits m_waits;
};

TEST_P(SqlFileTest, GivesTheExpectedRowsAndErrors) {
  TProcessorFileRunner runner(GetParam());
  for (const std::string& failure : runner.Run()) ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Files, SqlFileTest, ::testing::ValuesIn(SqlTestFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return TestNameOf(info.param); });

struct TightMemory {
  const char* name;
  std::int64_t cacheBytes;
  std::int64_t tempBytes;  // 0: TEMP's default bound
};

class SqlFileTightMemoryTest : public ::testing::TestWithParam<std::tuple<std::string, TightMemory>> {
 protected:
  void SetUp() override {
    m_waits = SelectLockWaits();
    SelectLockWaits().Sleep = std::chrono::milliseconds(5);
    SelectLockWaits().TotalWait = std::chrono::milliseconds(200);
    const TightMemory& memory = std::get<1>(GetParam());
    TVSXPageManager::SetCacheBytesLimit(memory.cacheBytes);
    SetTemporaryRowsKeptLimit(1);
    SetTemporaryMemoryLimit(memory.tempBytes);
  }
  void TearDown() override {
    SelectLockWaits() = m_waits;
    TVSXPageManager::SetCacheBytesLimit(0);
    SetTemporaryRowsKeptLimit(0);
    SetTemporaryMemoryLimit(0);
  }

 private:
  TVSXSelectLockWaits m_waits;
};

TEST_P(SqlFileTightMemoryTest, GivesTheSameRowsAndErrors) {
  TProcessorFileRunner runner(std::get<0>(GetParam()));
  for (const std::string& failure : runner.Run()) ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqlFileTightMemoryTest,
    ::testing::Combine(::testing::ValuesIn(SqlTestFiles()),
                       ::testing::Values(TightMemory{"RowsOnFile", 8 * 4096, 0},
                                         TightMemory{"RowsAndPagesOnFile", 8 * 4096, 4096},
                                         TightMemory{"RunsReadAhead", 32 * 4096, 0})),
    [](const ::testing::TestParamInfo<std::tuple<std::string, TightMemory>>& info) {
      return TestNameOf(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

// Every keyed lookup whose partners are read by position, in runs of two
// driving rows (no inner rows copied whole): the same answers.
class SqlFileJoinRunsTest : public SqlFileTest {
 protected:
  void SetUp() override {
    SqlFileTest::SetUp();
    TVSXAOJoin::SetCopyBounds(1, 2);
  }
  void TearDown() override {
    TVSXAOJoin::SetCopyBounds(0, 0);
    SqlFileTest::TearDown();
  }
};

TEST_P(SqlFileJoinRunsTest, GivesTheSameRowsAndErrors) {
  TProcessorFileRunner runner(GetParam());
  for (const std::string& failure : runner.Run()) ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Files, SqlFileJoinRunsTest, ::testing::ValuesIn(SqlTestFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return TestNameOf(info.param); });

}  // namespace
}  // namespace vsx::sqltest
