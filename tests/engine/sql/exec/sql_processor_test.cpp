// The processor and the command base where SQL test files cannot reach: the
// token operations and the table-name grammar on their own, the result
// cursor of a script, and tables in another (encrypted) database file whose
// password stays out of every message.
#include "engine/sql/exec/sql_processor.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/sql/exec/select_cursor_command.h"
#include "engine/sql/exec/sql_processor_install.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/file/table_locks_rules.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/table/navigation_info.h"
#include "tests/engine/sql/exec/filled_table.h"
#include "tests/engine/sql/exec/new_database_session.h"
#include "tests/platform/child_process.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

// A statement that only lends its grammar.
class GrammarCommand : public TVSXSQLCommand {
 public:
  using TVSXSQLCommand::TVSXSQLCommand;
  // Both stay empty because the tests drive the grammar themselves, calling ReadToken,
  // ParseTableName and ExpectNextToken directly.
  void Parse() override {}
  void Execute(TVSXStatementContext*, bool, bool, bool&, TVSXAO*, TVSXCursor*) override {}
};

// The parts ParseTableName fills in through its reference parameters; a string stays empty when
// the text has no such part.
struct TableName {
  std::string database, table, alias, password;
  bool inMemory = false;
};

// NextCommand and then ReadToken put the first token of the text in place before ParseTableName is
// called. A grammar error leaves as an exception, which the callers below catch to look at its
// code or message.
TableName ParseName(const std::string& text) {
  TVSXLexer lexer(text, nullptr);
  lexer.NextCommand();
  GrammarCommand command(lexer, nullptr);
  command.ReadToken();
  TableName name;
  command.ParseTableName(name.database, name.table, name.alias, name.password, name.inMemory);
  return name;
}

TEST(CommandGrammarTest, TableNamesWithMemoryDatabaseAliasAndPassword) {
  TableName name = ParseName("MEMORY T1 AS X PASSWORD 'p'");
  EXPECT_TRUE(name.inMemory);
  EXPECT_EQ(name.table, "T1");
  EXPECT_EQ(name.alias, "X");
  EXPECT_EQ(name.password, "p");
  // Here the alias follows without AS, and the database is a quoted file name before the dot.
  name = ParseName("'other.db'.T2 Y");
  EXPECT_FALSE(name.inMemory);
  EXPECT_EQ(name.database, "other.db");
  EXPECT_EQ(name.table, "T2");
  EXPECT_EQ(name.alias, "Y");
  EXPECT_EQ(name.password, "");
  // A bare word where the quoted password belongs may be the password: it
  // is not shown.
  const std::string message = testutil::MessageOf([] { ParseName("T PASSWORD hunter2"); });
  EXPECT_NE(message.find("30238"), std::string::npos) << message;
  EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;
  // The code tells where the name was missing: at the very start, or after the word MEMORY.
  EXPECT_EQ(testutil::NativeErrorOf([] { ParseName(","); }), 30230);
  EXPECT_EQ(testutil::NativeErrorOf([] { ParseName("MEMORY ,"); }), 30231);
}

TEST(CommandGrammarTest, ExpectNextTokenChecksKindsAndTheEnd) {
  TVSXLexer lexer("A . B", nullptr);
  lexer.NextCommand();
  GrammarCommand command(lexer, nullptr);
  command.ReadToken();
  // The current token is A, so the call moves on to the dot, which is not a string. In "A . B" the
  // dot is the third character, hence column 3.
  const std::string message = testutil::MessageOf(
      [&] { command.ExpectNextToken({tktString}, 12345, "Unexpected token '%s' found at line %d, column %d"); });
  EXPECT_NE(message.find("Unexpected token '.' found at line 1, column 3"), std::string::npos) << message;
  // An empty set of kinds accepts any token. That B is now current shows that the failed call
  // before had already moved onto the dot.
  command.ExpectNextToken({}, 1, "");
  EXPECT_EQ(command.Token().Text, "B");
  // Nothing follows B, and the end of the text raises its own code, not the 1 passed in.
  EXPECT_EQ(testutil::NativeErrorOf([&] { command.ExpectNextToken({}, 1, ""); }), 30161);
}

class ProcessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallExpressionLayer();
    InstallStatementLayer();
    m_session = Database(m_dir.File("main.vsx"), "");
    MakeTable(*m_session, "T", {"1", "2", "3"});
  }
  // Undoes SetUp in reverse: the session must go while the statement layer and the engine's
  // storage are still there. Resetting is harmless when a test has already released the session
  // itself.
  void TearDown() override {
    m_session.reset();
    RemoveStatementLayer();
    ShutDownEngineStorage();
  }

  static std::unique_ptr<TVSXLocalSession> Database(const std::string& file, const std::string& password) {
    return exectest::NewDatabaseSession(file, 16, password);
  }
  // Makes a table with one integer column ID and a row for each text in ids. ASSERT_TRUE needs a
  // void function and returns only from this one, so after a failure the calling test still goes
  // on.
  static void MakeTable(TVSXBaseSession& session, const std::string& name, const std::vector<std::string>& ids) {
    TVSXFieldDefs fields;
    TVSXFieldDef& id = fields.AddCreated();
    id.SetName("ID");
    id.SetDataType(atInteger, 0);
    std::vector<exectest::FilledRow> rows;
    for (const std::string& value : ids) rows.push_back({value});
    ASSERT_TRUE(exectest::MakeFilledTable(session, name, fields, rows));
  }
  // Reads the first field of each row from where the cursor stands to its end. It does not rewind,
  // so a cursor handed over past its first row would show up as missing values.
  static std::vector<std::string> Column(TVSXCursor& cursor) {
    std::vector<std::string> values;
    std::byte* saved = cursor.CurrentRecord;
    std::byte* record = cursor.AllocRecordBuffer();
    TVSXVariant value;
    for (;;) {
      cursor.CurrentRecord = record;
      // Whatever is not a read row ends the loop, the end of the rows as well as a failed read.
      if (cursor.GetRecord(grmNext) != grrRecordRead) break;
      cursor.GetFieldValue(value, 0, false);
      values.push_back(value.IsNull() ? "NULL" : value.GetAsString());
    }
    // The cursor gets its own record back before the buffer is freed, so it never points at freed
    // memory.
    cursor.CurrentRecord = saved;
    cursor.FreeRecordBuffer(record);
    return values;
  }

  testing_support::TempDir m_dir;
  std::unique_ptr<TVSXLocalSession> m_session;
};

TEST_F(ProcessorTest, AProcessorOfASessionGivesTheLastCursorOfItsScriptAtItsStart) {
  TVSXLocalSQLProcessor processor(*m_session);
  processor.SetSQLText("SELECT ID FROM T WHERE ID = 1; SELECT ID FROM T WHERE ID > 1 ORDER BY ID DESC");
  TVSXCursor* cursor = processor.ExecuteScript();
  ASSERT_NE(cursor, nullptr);
  // The rows are those of the second SELECT, in descending order; the row with ID 1 from the first
  // is not part of the result.
  EXPECT_EQ(Column(*cursor), (std::vector<std::string>{"3", "2"}));
  EXPECT_EQ(processor.RowsAffected, 0);
  EXPECT_TRUE(processor.ResultReadOnly);
  // A second run replaces the statements; a failing one keeps what ran.
  processor.SetSQLText("SELECT ID FROM T WHERE ID = 2");
  cursor = processor.ExecuteScript();
  EXPECT_EQ(Column(*cursor), (std::vector<std::string>{"2"}));
  // The first statement makes the table Kept and the second fails on a table that does not exist.
  // The script is not undone as a whole, so Kept is still there afterwards.
  processor.SetSQLText("SELECT ID INTO Kept FROM T; SELECT * FROM Missing");
  EXPECT_EQ(testutil::NativeErrorOf([&] { processor.ExecuteScript(); }), 10303);
  EXPECT_TRUE(m_session->TableExists("Kept"));
  processor.ClearCommands();
  EXPECT_EQ(processor.Command(), nullptr);
}

TEST_F(ProcessorTest, TablesOfAnotherEncryptedFileOpenWithTheirPasswordWhichNoMessageShows) {
  const std::string other = m_dir.File("other.vsx");
  {
    // The block ends this session before the processor needs the file, so the query has to open it
    // by the password in its own text.
    std::unique_ptr<TVSXLocalSession> session = Database(other, "s3cret-word");
    MakeTable(*session, "O", {"7", "8"});
  }
  TVSXLocalSQLProcessor processor(*m_session);
  // 2 + 5 and 3 + 5 meet the rows 7 and 8 of the other file, while 1 + 5 finds no partner, so IDs
  // 2 and 3 remain.
  processor.SetSQLText("SELECT T.ID FROM T, '" + other + "'.O X PASSWORD 's3cret-word' WHERE T.ID + 5 = X.ID");
  TVSXCursor* cursor = processor.ExecuteScript();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(Column(*cursor), (std::vector<std::string>{"2", "3"}));
  processor.SetSQLText("SELECT * FROM '" + other + "'.O PASSWORD 'wrong-word'");
  const std::string message = testutil::MessageOf([&] { processor.ExecuteScript(); });
  // An empty message would pass both searches below, so this first makes sure that there was an
  // error.
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(message.find("wrong-word"), std::string::npos) << message;
  EXPECT_EQ(message.find("s3cret-word"), std::string::npos) << message;
}

// Two multi-user sessions of the file, under different session names, meet
// only through its locks: one holds a writing lock on T, the other's SELECT
// waits for its reading lock no longer than the statement's cap.
TEST_F(ProcessorTest, ASelectWaitingForATableLockGivesUpAtTheCapWithTableIsLocked) {
  const std::string file = m_dir.File("main.vsx");
  // The fixture's session lets go of the file before the two sessions open it; the table T made in
  // SetUp stays in the file.
  m_session.reset();
  auto open = [&](const char* sessionName) {
    auto session = std::make_unique<TVSXLocalSession>();
    session->DatabaseName = "db";
    session->DatabaseFileName = file;
    session->SessionName = sessionName;
    session->MultiUser = true;
    session->SetConnected(true);
    return session;
  };
  std::unique_ptr<TVSXLocalSession> writer = open("WRITER");
  std::unique_ptr<TVSXLocalSession> reader = open("READER");
  // Declared after the writer, whose raw pointer it keeps, so it is destroyed first even when an
  // assertion ends the test early.
  TVSXLocalCursor holder;
  holder.Session = writer.get();
  holder.TableName = "T";
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  holder.OpenTable(fields, indexes, constraints);
  // Without the lock the SELECT would simply succeed, so the test stops here if it is not granted.
  ASSERT_TRUE(holder.LockTable(kTableLockWrite, 1, 0, true));

  // Restored however the test ends, so later tests wait as usual.
  struct WaitsRestore {
    TVSXSelectLockWaits saved = SelectLockWaits();
    ~WaitsRestore() { SelectLockWaits() = saved; }
  } restore;
  // The attempts alone would wait 9 s; the cap ends the wait after 150 ms.
  SelectLockWaits() = {900, std::chrono::milliseconds(10), std::chrono::milliseconds(150)};
  TVSXLocalSQLProcessor processor(*reader);
  processor.SetSQLText("SELECT ID FROM T");
  const auto start = std::chrono::steady_clock::now();
  const std::string message = testutil::MessageOf([&] { processor.ExecuteScript(); });
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_NE(message.find("Table is locked"), std::string::npos) << message;
  EXPECT_NE(message.find("20225"), std::string::npos) << message;
  // The bound lies well between the 150 ms cap and the 9 s of all attempts: a slow machine still
  // passes, and a wait without the cap does not.
  EXPECT_LT(waited, std::chrono::seconds(5));

  // Released, the same statement reads the table.
  ASSERT_TRUE(holder.UnlockTable(kTableLockWrite, true));
  // The text is not set again: the statement that failed on the lock can be run once more as it
  // is.
  TVSXCursor* cursor = processor.ExecuteScript();
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(Column(*cursor), (std::vector<std::string>{"1", "2", "3"}));
  // The statements are dropped while both sessions are still connected, and the result cursor is
  // not used after this.
  processor.ClearCommands();
  holder.CloseTable();
}

}  // namespace
}  // namespace vsx
