// The local session: which database data a session attaches to, connecting
// and disconnecting, creating database files, passwords and transactions.
#include "engine/storage/table/local_session.h"

#include <gtest/gtest.h>

#include "engine/storage/disk/disk_database_data.h"
#include "engine/storage/memory/memory_database_data.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/open_database_list.h"
#include "tests/engine/storage/table/fake_table_kind.h"
#include "tests/platform/child_process.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

// Works on real database files in a directory of its own. Tests create a file with Create, then
// make sessions with Session and connect them themselves, so that each test controls who is
// attached and when.
class LocalSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterBuiltInDatabaseMaker(kMemoryDatabaseName, MakeMemoryDatabaseData);
  }
  void TearDown() override {
    ShutDownEngineStorage();
  }

  // Returns a session that is set up but not connected. Cipher, page size and extent size are left
  // alone, so a test can see which of them come from the file.
  std::unique_ptr<TVSXLocalSession> Session(const std::string& file, const std::string& password = "",
                                            const std::string& sessionName = "", bool multiUser = false) {
    auto session = std::make_unique<TVSXLocalSession>();
    session->DatabaseName = "db";
    session->DatabaseFileName = file;
    session->Password.Password = password;
    session->SessionName = sessionName;
    session->MultiUser = multiUser;
    session->MaxConnections = 20;
    return session;
  }
  // Uses a session of its own, which CreateDatabase leaves unconnected, so the file is closed when
  // the test starts using it. An error from CreateDatabase passes through to the caller.
  void Create(const std::string& file, const std::string& password = "", std::uint8_t cipher = 0) {
    auto creator = Session(file, password);
    creator->Password.CryptoAlgorithm = cipher;
    creator->CreateDatabase();
    ASSERT_FALSE(creator->GetConnected());
  }

  // As a member it is destroyed after TearDown, so the storage is shut down before the directory
  // goes.
  testing_support::TempDir dir;
};

TEST_F(LocalSessionTest, SessionsOfOneFileShareItsDatabaseData) {
  const std::string file = dir.File("Shared.zdb");
  Create(file);
  auto first = Session(file);
  first->SetConnected(true);
  auto second = Session(file);
  second->SetConnected(true);
  EXPECT_EQ(first->DatabaseData(), second->DatabaseData());
  EXPECT_NE(first->SessionID, second->SessionID);
  // Kept so that the list can be asked about this address after the sessions have let go. The data
  // stays listed while one session remains and leaves with the last; from then on the pointer may
  // only be compared.
  TVSXDatabaseData* shared = first->DatabaseData();
  first->SetConnected(false);
  EXPECT_FALSE(first->GetConnected());
  EXPECT_TRUE(OpenDatabaseDataList().Contains(shared));
  second->SetConnected(false);
  EXPECT_FALSE(OpenDatabaseDataList().Contains(shared));
}

// Two names in different letter case are two files to the file system; one
// database data for both would show the one file's rows as the other's.
TEST_F(LocalSessionTest, FileNamesThatDifferInCaseAreDifferentDatabases) {
  const std::string lower = dir.File("case.zdb");
  const std::string upper = dir.File("CASE.zdb");
  Create(lower);
  Create(upper);
  auto a = Session(lower);
  auto b = Session(upper);
  a->SetConnected(true);
  b->SetConnected(true);
  EXPECT_NE(a->DatabaseData(), b->DatabaseData());
}

TEST_F(LocalSessionTest, SessionNamesKeepSeparateDatabaseDataForOneFile) {
  const std::string file = dir.File("named.zdb");
  Create(file);
  auto s1 = Session(file, "", "S1", /*multiUser=*/true);
  auto s2 = Session(file, "", "S2", /*multiUser=*/true);
  // "s1" joins the database data of "S1", because session names match ignoring case, while "S2"
  // gets its own for the same file.
  auto s1again = Session(file, "", "s1", /*multiUser=*/true);
  s1->SetConnected(true);
  s2->SetConnected(true);
  s1again->SetConnected(true);
  EXPECT_NE(s1->DatabaseData(), s2->DatabaseData());
  EXPECT_EQ(s1->DatabaseData(), s1again->DatabaseData());
  // The count covers the file and not just one database data: two sessions on S1 and one on S2
  // make 3.
  EXPECT_EQ(s1->GetActiveSessionCount(), 3);
}

TEST_F(LocalSessionTest, MemoryIsTheBuiltInDatabaseOnlyByItsExactName) {
  auto memory = std::make_unique<TVSXLocalSession>();
  memory->DatabaseName = "MEMORY";
  memory->SetConnected(true);
  TVSXDatabaseData* builtIn = BuiltInDatabase(kMemoryDatabaseName);
  EXPECT_EQ(memory->DatabaseData(), builtIn);
  // A session of the built-in database is not counted, even though one is connected here.
  EXPECT_EQ(memory->GetActiveSessionCount(), 0);
  memory->SetConnected(false);
  // Unlike a file's data, the built-in data stays listed after its last session disconnects.
  EXPECT_TRUE(OpenDatabaseDataList().Contains(builtIn));

  // Both the file and the database name are "memory" in small letters; the session must end up
  // with disk data, not with the built-in database.
  const std::string file = dir.File("memory");
  Create(file);
  auto lower = Session(file);
  lower->DatabaseName = "memory";
  lower->SetConnected(true);
  EXPECT_NE(dynamic_cast<TVSXDiskDatabaseData*>(lower->DatabaseData()), nullptr);
}

TEST_F(LocalSessionTest, CreatingADatabaseThatIsOpenIsRefused) {
  const std::string file = dir.File("open.zdb");
  Create(file);
  auto user = Session(file);
  user->SetConnected(true);
  // The refusal comes as an exception out of CreateDatabase, and the session that has the file
  // open keeps its connection.
  EXPECT_EQ(testutil::NativeErrorOf([&] { Create(file); }), 20092);
  EXPECT_TRUE(user->GetConnected());
}

TEST_F(LocalSessionTest, ConnectingTakesTheFileSettings) {
  const std::string file = dir.File("settings.zdb");
  auto creator = Session(file, "pw");
  creator->Password.CryptoAlgorithm = 3;
  creator->PageSize = 8192;
  creator->PagesPerExtent = 4;
  creator->CreateDatabase();
  // Only the password is given here. Cipher 3, page size 8192 and 4 pages per extent were set on
  // the creator alone, so this session can have them only from the file.
  auto user = Session(file, "pw");
  user->SetConnected(true);
  EXPECT_EQ(user->GetPasswordRec()->CryptoAlgorithm, 3);
  EXPECT_EQ(user->PageSize, 8192);
  EXPECT_EQ(user->PagesPerExtent, 4);
  EXPECT_EQ(user->MaxConnections, 20);
}

TEST_F(LocalSessionTest, AProtectedFileOpensOnlyWithItsPassword) {
  const std::string file = dir.File("secret.zdb");
  Create(file, "Secret", 1);
  // Passwords are case-sensitive: "secret" fails against "Secret" with the same code as no
  // password at all.
  auto wrong = Session(file, "secret");
  EXPECT_EQ(testutil::NativeErrorOf([&] { wrong->SetConnected(true); }), 30445);
  EXPECT_FALSE(wrong->GetConnected());
  auto none = Session(file);
  EXPECT_EQ(testutil::NativeErrorOf([&] { none->SetConnected(true); }), 30445);
  // Nothing of the failed attempts is left to spoil the next one.
  auto right = Session(file, "Secret");
  right->SetConnected(true);
  ASSERT_TRUE(right->GetConnected());
  // A second session of the open file must offer the same password.
  auto second = Session(file, "SECRET");
  // While the file is open the refusal has a different code, 20298 instead of the 30445 given when
  // the file was closed.
  EXPECT_EQ(testutil::NativeErrorOf([&] { second->SetConnected(true); }), 20298);
  EXPECT_FALSE(second->GetConnected());
  // The refused session must not stay in the shared data's session list; only right is in it.
  EXPECT_EQ(right->DatabaseData()->Sessions().size(), 1u);
  auto third = Session(file, "Secret");
  third->SetConnected(true);
  EXPECT_EQ(third->DatabaseData(), right->DatabaseData());
}

TEST_F(LocalSessionTest, CommitAndRollbackNeedATransaction) {
  auto memory = std::make_unique<TVSXLocalSession>();
  memory->DatabaseName = "MEMORY";
  memory->SetConnected(true);
  EXPECT_EQ(testutil::NativeErrorOf([&] { memory->Commit(false); }), 20229);
  memory->StartTransaction();
  memory->StartTransaction();  // no nesting
  // One Rollback ends the transaction although StartTransaction was called twice, so the Commit
  // and Rollback that follow find none.
  memory->Rollback();
  EXPECT_FALSE(memory->InTransaction);
  EXPECT_EQ(testutil::NativeErrorOf([&] { memory->Commit(true); }), 20229);
  EXPECT_EQ(testutil::NativeErrorOf([&] { memory->Rollback(); }), 20229);
}

TEST_F(LocalSessionTest, DisconnectingInsideATransactionRollsItBack) {
  const std::string file = dir.File("tx.zdb");
  Create(file);
  auto user = Session(file);
  user->SetConnected(true);
  user->StartTransaction();
  // Disconnecting does not throw over the open transaction. It clears the flag and sets the
  // session ID back to -1, and the same object can connect again.
  user->SetConnected(false);
  EXPECT_FALSE(user->InTransaction);
  EXPECT_EQ(user->SessionID, -1);
  user->SetConnected(true);  // connects again
  EXPECT_TRUE(user->GetConnected());
}

TEST_F(LocalSessionTest, TableNamesOfAFileNobodyHasOpenLeaveNothingBehind) {
  const std::string file = dir.File("closed.zdb");
  Create(file);
  auto asker = Session(file);
  const std::size_t before = OpenDatabaseDataList().Items().size();
  std::vector<std::string> names;
  // Any error will do here. What matters is that the failed question adds no entry to the list of
  // open databases and does not leave the asker connected.
  EXPECT_NE(testutil::NativeErrorOf([&] { asker->GetTableNames(names); }), 0);
  EXPECT_EQ(OpenDatabaseDataList().Items().size(), before);
  EXPECT_FALSE(asker->GetConnected());
  asker->SetConnected(true);
  asker->GetTableNames(names);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(asker->TableExists("T"));
}

}  // namespace
}  // namespace vsx
