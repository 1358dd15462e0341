/*
 * Checks the life of the engine's two built-in databases: registering their makers, starting up,
 * and shutting down. Makers are registered by name, start-up calls them and puts the results in
 * the list of open databases, and shut-down takes them out again. The makers and the list are
 * shared by the whole process, so the fixture clears the makers before each test and puts the real
 * ones back after it.
 */
#include "engine/storage/table/built_in_databases.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/storage/memory/memory_database_data.h"
#include "engine/storage/table/open_database_list.h"
#include "engine/storage/temp/temp_database_data.h"
#include "tests/engine/storage/table/contract_cursor.h"
#include "tests/engine/storage/table/fake_table_kind.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

// Counts the calls of MakeStandIn, which shows whether start-up made databases anew or left the
// existing ones in place.
int g_made = 0;

std::unique_ptr<TVSXDatabaseData> MakeStandIn() {
  ++g_made;
  return std::make_unique<fakes::FakeDatabaseData>();
}

// A maker that is registered but gives no object; start-up must treat it like a missing one.
std::unique_ptr<TVSXDatabaseData> MakeNothing() {
  return nullptr;
}

class BuiltInDatabasesTest : public ::testing::Test {
 protected:
  // Each test starts with no maker registered and ends with the engine's own.
  void SetUp() override {
    g_made = 0;
    RegisterBuiltInDatabaseMaker(kMemoryDatabaseName, nullptr);
    RegisterBuiltInDatabaseMaker(kTempDatabaseName, nullptr);
  }
  void TearDown() override {
    // Takes out databases the test started before the real makers return. It fails while a session
    // is connected, so tests must end their sessions first.
    ShutDownEngineStorage();
    RegisterBuiltInDatabaseMaker(kMemoryDatabaseName, MakeMemoryDatabaseData);
    RegisterBuiltInDatabaseMaker(kTempDatabaseName, TVSXTemporaryDatabaseData::Make);
  }
  static void RegisterBoth() {
    RegisterBuiltInDatabaseMaker(kMemoryDatabaseName, MakeStandIn);
    RegisterBuiltInDatabaseMaker(kTempDatabaseName, MakeStandIn);
  }
};

// MEMORY is asked for before TEMP, so the message names the first one that is missing. Each later
// attempt gets one step further and must still leave nothing started.
TEST_F(BuiltInDatabasesTest, TheEngineDoesNotStartWithoutBothBuiltIns) {
  const auto before = OpenDatabaseDataList().Items().size();
  EXPECT_EQ(testutil::MessageOf(StartUpEngineStorage),
            "Built-in database 'MEMORY' is not available - Native error: 20331");
  RegisterBuiltInDatabaseMaker(kMemoryDatabaseName, MakeStandIn);
  EXPECT_EQ(testutil::MessageOf(StartUpEngineStorage),
            "Built-in database 'TEMP' is not available - Native error: 20331");
  RegisterBuiltInDatabaseMaker(kTempDatabaseName, MakeNothing);
  EXPECT_EQ(testutil::NativeErrorOf(StartUpEngineStorage), 20331);
  EXPECT_FALSE(EngineStorageStarted());
  EXPECT_EQ(BuiltInDatabase(kMemoryDatabaseName), nullptr);
  EXPECT_EQ(OpenDatabaseDataList().Items().size(), before);  // the MEMORY object made was freed again
  // Names are matched exactly, so "memory" is not a built-in database and cannot be given a maker.
  EXPECT_EQ(testutil::NativeErrorOf([] { RegisterBuiltInDatabaseMaker("memory", MakeStandIn); }), 20331);
}

TEST_F(BuiltInDatabasesTest, StartUpPutsBothInTheListOnceUnderTheirNames) {
  RegisterBoth();
  StartUpEngineStorage();
  // The second call finds the engine started and makes nothing, so the count stays at 2, one for
  // each database.
  StartUpEngineStorage();
  EXPECT_EQ(g_made, 2);
  EXPECT_TRUE(EngineStorageStarted());
  for (const std::string_view name : {kMemoryDatabaseName, kTempDatabaseName}) {
    TVSXDatabaseData* database = BuiltInDatabase(name);
    ASSERT_NE(database, nullptr) << name;
    EXPECT_EQ(database->FileName(), name);
    EXPECT_TRUE(OpenDatabaseDataList().Contains(database));
  }
  EXPECT_NE(BuiltInDatabase(kMemoryDatabaseName), BuiltInDatabase(kTempDatabaseName));
  EXPECT_EQ(BuiltInDatabase("Temp"), nullptr);  // exact names only
}

TEST_F(BuiltInDatabasesTest, ShutDownWaitsForTheLastSessionAndStartUpMakesThemAnew) {
  RegisterBoth();
  StartUpEngineStorage();
  TVSXDatabaseData* temp = BuiltInDatabase(kTempDatabaseName);
  {
    // The block ends the session before the next shut-down, which would otherwise be refused as
    // well.
    contract::ContractSession session(*temp);
    session.SetConnected(true);
    EXPECT_EQ(testutil::MessageOf(ShutDownEngineStorage),
              "Cannot shut down database 'TEMP'. Sessions are still connected - Native error: 20332");
    EXPECT_TRUE(EngineStorageStarted());
    // A refused shut-down is not half done: MEMORY has no session of its own and still stays in
    // the list.
    EXPECT_TRUE(OpenDatabaseDataList().Contains(BuiltInDatabase(kMemoryDatabaseName)));
    // Disconnecting keeps a built-in database: it is not freed with its last
    // session.
  }
  EXPECT_EQ(BuiltInDatabase(kTempDatabaseName), temp);
  ShutDownEngineStorage();
  EXPECT_FALSE(EngineStorageStarted());
  EXPECT_EQ(BuiltInDatabase(kTempDatabaseName), nullptr);
  EXPECT_FALSE(OpenDatabaseDataList().Contains(temp));
  ShutDownEngineStorage();  // nothing to do
  StartUpEngineStorage();
  // Two made by the first start-up and two by the second; the shut-down with nothing to do adds
  // none.
  EXPECT_EQ(g_made, 4);
  EXPECT_TRUE(OpenDatabaseDataList().Contains(BuiltInDatabase(kTempDatabaseName)));
}

}  // namespace
}  // namespace vsx
