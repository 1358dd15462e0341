// The SQL test files (sql_test_file.h) run against a fresh database file
// through the SQL processor: the rows of its result cursor, the columns it
// shows, and the errors. Each file runs as one test.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace vsx::sqltest
