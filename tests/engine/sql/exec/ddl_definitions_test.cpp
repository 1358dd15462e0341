// The data definition statements seen from the engine: the field, index and
// constraint definitions a CREATE TABLE leaves, what new rows get from them,
// ALTER TABLE keeping BLOB values, and structure changes refused inside a
// transaction.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/sql/exec/sql_processor.h"
#include "engine/sql/exec/sql_processor_install.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/stream_exact.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/local_blob_stream.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/table/navigation_info.h"
#include "tests/engine/sql/exec/new_database_session.h"
#include "tests/platform/child_process.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using Row = std::map<std::string, std::string>;

class DefinitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallExpressionLayer();
    InstallStatementLayer();
    m_session = exectest::NewDatabaseSession(m_dir.File("main.vsx"));
    m_processor = std::make_unique<TVSXLocalSQLProcessor>(*m_session);
  }
  void TearDown() override {
    m_cursor.reset();
    m_processor.reset();
    m_session.reset();
    RemoveStatementLayer();
    ShutDownEngineStorage();
  }

  void Exec(const std::string& sql) {
    m_processor->SetSQLText(sql);
    m_processor->ExecSQL();
  }
  testutil::Raised ErrorOf(const std::string& sql) {
    return testutil::RaisedBy([&] { Exec(sql); });
  }

  // The table opened with its lists made.
  TVSXLocalCursor& Open(const std::string& table) {
    m_cursor = std::make_unique<TVSXLocalCursor>();
    m_cursor->Session = m_session.get();
    m_cursor->TableName = table;
    TVSXFieldDefs fields;
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    m_cursor->OpenTable(fields, indexes, constraints);
    m_cursor->InitFieldDefs();
    return *m_cursor;
  }
  const TVSXFieldDef& Field(const std::string& name) {
    const TVSXFieldDef* field = m_cursor->TableFieldDefs->FindByName(name);
    EXPECT_NE(field, nullptr) << name;
    return *field;
  }
  const TVSXIndexDef* Index(const std::string& name) { return m_cursor->GetIndexDefs().FindByName(name); }
  bool HasConstraint(std::uint8_t type, const std::string& name) {
    for (std::int32_t i = 0; i < m_cursor->ConstraintDefs->GetCount(); ++i) {
      const TVSXConstraintDef& def = m_cursor->ConstraintDefs->GetConstraintDef(i);
      if (def.ConstraintType() == type &&
          (name.empty() || def.Name() == name || def.ObjectRef().Name == name))
        return true;
    }
    return false;
  }

  // A record buffer of the open cursor, given back at the end.
  struct Buffer {
    explicit Buffer(TVSXCursor& owner) : cursor(owner), record(owner.AllocRecordBuffer()) {}
    ~Buffer() {
      cursor.CurrentRecord = nullptr;
      cursor.FreeRecordBuffer(record);
    }
    TVSXCursor& cursor;
    std::byte* record;
  };

  // A new row through the open cursor, with defaults; the cursor's result.
  std::int32_t Insert(const Row& values) {
    TVSXLocalCursor& cursor = *m_cursor;
    Buffer buffer(cursor);
    cursor.CurrentRecord = buffer.record;
    cursor.InitRecord(buffer.record, true);
    for (const auto& [name, text] : values) {
      const std::int32_t fieldNo = cursor.TableFieldDefs->IndexOfName(name);
      if (IsBLOBBaseType(cursor.TableFieldDefs->GetFieldDef(fieldNo).BaseType())) {
        TVSXStream* stream = cursor.OpenBLOB(true, false, fieldNo, TVSXLocalBLOBStream::kModeWrite, false);
        WriteStreamExact(text.data(), static_cast<std::int32_t>(text.size()), *stream, 1);
        cursor.CloseBLOB(fieldNo);
        continue;
      }
      TVSXVariant value;
      value.SetAsString(text);
      cursor.SetFieldValue(value, fieldNo, true, buffer.record);
    }
    cursor.Post(true);
    return cursor.LastResult;
  }
  // Every row's value of one field as text, in table order.
  std::vector<std::string> Column(const std::string& name) {
    TVSXLocalCursor& cursor = *m_cursor;
    std::vector<std::string> values;
    Buffer buffer(cursor);
    cursor.First();
    TVSXVariant value;
    const std::int32_t fieldNo = cursor.TableFieldDefs->IndexOfName(name);
    for (;;) {
      cursor.CurrentRecord = buffer.record;
      if (cursor.GetRecord(grmNext) != grrRecordRead) break;
      if (IsBLOBBaseType(cursor.TableFieldDefs->GetFieldDef(fieldNo).BaseType())) {
        std::string blob;
        cursor.ReadBLOBValue(fieldNo, buffer.record, blob);
        values.push_back(blob);
        continue;
      }
      cursor.GetFieldValue(value, fieldNo, true);
      values.push_back(value.IsNull() ? "NULL" : value.GetAsString());
    }
    return values;
  }

  testing_support::TempDir m_dir;
  std::unique_ptr<TVSXLocalSession> m_session;
  std::unique_ptr<TVSXLocalSQLProcessor> m_processor;
  std::unique_ptr<TVSXLocalCursor> m_cursor;
};

TEST_F(DefinitionTest, TheAttachmentTableGetsItsCompressedBlobAndDefault) {
  Exec(
      "CREATE TABLE TAttachment (\n"
      "  ID AUTOINC,\n"
      "  ItemType INTEGER,\n"
      "  ID_Item INTEGER,\n"
      "  Filename WIDESTRING(255),\n"
      "  Embedded LOGICAL DEFAULT False,\n"
      "  FileContent BLOB BLOBBlockSize 102400 BLOBCompressionAlgorithm BZIP BLOBCompressionMode 9\n"
      ");");
  Open("TAttachment");
  const TVSXFieldDef& content = Field("FileContent");
  EXPECT_EQ(content.AdvancedType(), atBlob);
  EXPECT_EQ(content.BLOBBlockSize(), 102400);
  EXPECT_EQ(content.BLOBCompressionAlgorithm(), 2);
  EXPECT_EQ(content.BLOBCompressionMode(), 9);
  EXPECT_EQ(Field("ID").AdvancedType(), atAutoinc);
  EXPECT_EQ(Field("Filename").AdvancedType(), atWideString);
  EXPECT_EQ(Field("Filename").Size(), 255);
  const TVSXFieldDef& embedded = Field("Embedded");
  ASSERT_FALSE(embedded.DefaultValue().IsNull());
  EXPECT_EQ(embedded.DefaultValue().DataType(), btLogical);
  EXPECT_FALSE(embedded.DefaultValue().GetAsBoolean());
  EXPECT_EQ(m_cursor->GetIndexDefs().GetCount(), 0);

  // A row naming only some columns gets the default and keeps its BLOB.
  const std::string payload(300000, 'z');
  ASSERT_EQ(Insert({{"ItemType", "1"}, {"FileContent", payload}}), kCursorResultOK);
  EXPECT_EQ(Column("Embedded"), std::vector<std::string>{"False"});
  EXPECT_EQ(Column("ID"), std::vector<std::string>{"1"});
  EXPECT_EQ(Column("FileContent"), std::vector<std::string>{payload});

  // Restructuring keeps the compressed BLOB and its settings.
  m_cursor.reset();
  Exec("ALTER TABLE TAttachment ADD (Size INTEGER DEFAULT 7)");
  Open("TAttachment");
  EXPECT_EQ(Column("FileContent"), std::vector<std::string>{payload});
  EXPECT_EQ(Column("Size"), std::vector<std::string>{"7"});
  EXPECT_EQ(Field("FileContent").BLOBCompressionAlgorithm(), 2);
  EXPECT_EQ(Field("FileContent").BLOBCompressionMode(), 9);
  // The autoinc counter goes on after the copied values.
  ASSERT_EQ(Insert({{"ItemType", "2"}}), kCursorResultOK);
  EXPECT_EQ(Column("ID"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(DefinitionTest, PrimaryKeysAreNamedByTheClauseOrByTheirColumns) {
  Exec(
      "CREATE TABLE A (ID AUTOINC, PRIMARY KEY PrimaryKey (ID));"
      "CREATE TABLE B (ID INTEGER, PRIMARY KEY (ID));"
      "CREATE TABLE C (ID INTEGER PRIMARY KEY, N INTEGER)");
  Open("A");
  ASSERT_NE(Index("PrimaryKey"), nullptr);
  EXPECT_TRUE(Index("PrimaryKey")->Primary());
  EXPECT_TRUE(HasConstraint(ctPrimaryKey, "C_PK$ID"));
  for (const char* table : {"B", "C"}) {
    Open(table);
    const TVSXIndexDef* key = Index("C_PK$ID");
    ASSERT_NE(key, nullptr) << table;
    EXPECT_TRUE(key->Primary());
    EXPECT_EQ(key->GetColumn(0).FieldName, "ID");
    EXPECT_TRUE(HasConstraint(ctPrimaryKey, "C_PK$ID")) << table;
  }
  // The key refuses a second row with the same value.
  ASSERT_EQ(Insert({{"ID", "1"}}), kCursorResultOK);
  EXPECT_NE(Insert({{"ID", "1"}}), kCursorResultOK);
}

TEST_F(DefinitionTest, AlterTableKeepsTheKeysAndConstraintsOfTheTable) {
  Exec(
      "CREATE TABLE T (ID AUTOINC, Name WIDESTRING(20) NOT NULL, Rank INTEGER MINVALUE 0, "
      "PRIMARY KEY PrimaryKey (ID), INDEX Name (Name NOCASE))");
  Open("T");
  ASSERT_EQ(Insert({{"Name", "a"}, {"Rank", "1"}}), kCursorResultOK);
  m_cursor.reset();
  Exec("ALTER TABLE T ADD (Extra INTEGER, INDEX (Extra DESC))");
  Open("T");
  ASSERT_NE(Index("PrimaryKey"), nullptr);
  EXPECT_TRUE(Index("PrimaryKey")->Primary());
  ASSERT_NE(Index("Name"), nullptr);
  EXPECT_TRUE(Index("Name")->GetColumn(0).CaseInsensitive);
  ASSERT_NE(Index("i$Extra"), nullptr);
  EXPECT_TRUE(Index("i$Extra")->GetColumn(0).Descending);
  EXPECT_TRUE(HasConstraint(ctPrimaryKey, "C_PK$ID"));
  EXPECT_NE(Insert({{"Rank", "2"}}), kCursorResultOK);                  // Name stays NOT NULL
  EXPECT_NE(Insert({{"Name", "b"}, {"Rank", "-1"}}), kCursorResultOK);  // Rank keeps its range
  EXPECT_NE(Insert({{"ID", "1"}, {"Name", "c"}}), kCursorResultOK);     // and ID its key
  EXPECT_EQ(Column("Name"), std::vector<std::string>{"a"});
}

TEST_F(DefinitionTest, AFailedRestructureLeavesTheTableAsItWasAndNoTemporaryTable) {
  Exec("CREATE TABLE T (ID INTEGER, Name VARCHAR(10), PRIMARY KEY (ID))");
  Open("T");
  ASSERT_EQ(Insert({{"ID", "1"}, {"Name", "a"}}), kCursorResultOK);
  ASSERT_EQ(Insert({{"ID", "2"}}), kCursorResultOK);
  m_cursor.reset();
  const testutil::Raised raised = ErrorOf("ALTER TABLE T MODIFY (Name VARCHAR(10) NOT NULL)");
  EXPECT_EQ(raised.code, 30265);
  EXPECT_NE(raised.message.find("Restructure table error"), std::string::npos) << raised.message;
  EXPECT_NE(raised.message.find("Record #2 was not imported"), std::string::npos) << raised.message;
  std::vector<std::string> names;
  m_session->GetTableNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"T"});
  Open("T");
  EXPECT_EQ(Column("Name"), (std::vector<std::string>{"a", "NULL"}));
  EXPECT_FALSE(HasConstraint(ctNotNull, ""));
  EXPECT_NE(Index("C_PK$ID"), nullptr);
  m_cursor.reset();

  Exec("ALTER TABLE T ADD (Extra INTEGER)");
  m_session->GetTableNames(names);
  EXPECT_EQ(names, std::vector<std::string>{"T"});
}

TEST_F(DefinitionTest, IndexColumnsCarryTheirOptionsAndLengths) {
  Exec(
      "CREATE TABLE T (Description WIDESTRING(100), A INTEGER, B VARCHAR(40), "
      "INDEX Description (Description NOCASE), INDEX (A, B DESC), UNIQUE INDEX (B))");
  Open("T");
  const TVSXIndexDef* description = Index("Description");
  ASSERT_NE(description, nullptr);
  EXPECT_TRUE(description->GetColumn(0).CaseInsensitive);
  EXPECT_FALSE(description->GetColumn(0).Descending);
  EXPECT_FALSE(description->Unique());
  const TVSXIndexDef* pair = Index("i$A$B");
  ASSERT_NE(pair, nullptr);
  ASSERT_EQ(pair->GetColumnCount(), 2);
  EXPECT_FALSE(pair->GetColumn(0).Descending);
  EXPECT_TRUE(pair->GetColumn(1).Descending);
  EXPECT_EQ(pair->GetColumn(0).MaxIndexedSize, 20);
  EXPECT_EQ(pair->GetColumn(1).MaxIndexedSize, 20);
  const TVSXIndexDef* unique = Index("C_Unique$B");
  ASSERT_NE(unique, nullptr);
  EXPECT_TRUE(unique->Unique());
  EXPECT_TRUE(HasConstraint(ctUnique, "C_Unique$B"));
  ASSERT_EQ(Insert({{"B", "x"}}), kCursorResultOK);
  EXPECT_NE(Insert({{"B", "x"}}), kCursorResultOK);
}

TEST_F(DefinitionTest, DefaultsAreKeptInTheColumnsTypeOrAsPerRowExpressions) {
  Exec(
      "CREATE TABLE T (Deleted LOGICAL DEFAULT False NOT NULL, Color INTEGER DEFAULT 16777215, "
      "DateCreated DATETIME DEFAULT NOW, Label VARCHAR(20) DEFAULT 'x', Quote VARCHAR(20) DEFAULT 'say "
      "\"hi\"', "
      "Day DATE DEFAULT CURRENT_DATE, Neg FLOAT DEFAULT -1.5, Nothing INTEGER DEFAULT NULL)");
  Open("T");
  const TVSXFieldDef& deleted = Field("Deleted");
  EXPECT_EQ(deleted.DefaultValue().DataType(), btLogical);
  EXPECT_FALSE(deleted.DefaultValue().GetAsBoolean());
  EXPECT_TRUE(HasConstraint(ctNotNull, "Deleted"));
  EXPECT_EQ(Field("Color").DefaultValue().GetAsString(), "16777215");
  EXPECT_EQ(Field("Color").DefaultValue().DataType(), btInteger);
  EXPECT_EQ(Field("DateCreated").DefaultValue().GetAsString(), "NOW");
  EXPECT_NE(Field("DateCreated").DefaultExpression(), nullptr);
  EXPECT_TRUE(Field("Nothing").DefaultValue().IsNull());

  ASSERT_EQ(Insert({}), kCursorResultOK);
  EXPECT_EQ(Column("Label"), std::vector<std::string>{"x"});
  EXPECT_EQ(Column("Quote"), std::vector<std::string>{"say \"hi\""});
  EXPECT_EQ(Column("Neg"), std::vector<std::string>{"-1.5"});
  EXPECT_EQ(Column("Nothing"), std::vector<std::string>{"NULL"});
  EXPECT_NE(Column("DateCreated").front(), "NULL");
  EXPECT_NE(Column("Day").front(), "NULL");
}

TEST_F(DefinitionTest, AutoincOptionsChooseTheStorageAndTheSequence) {
  Exec(
      "CREATE TABLE T (N AUTOINC(LARGEINT, INCREMENT 5, STARTVALUE 100), "
      "S AUTOINC(SMALLINT MAXVALUE 3 CYCLED MINVALUE 1), V INTEGER)");
  Open("T");
  const TVSXFieldDef& n = Field("N");
  EXPECT_EQ(n.AdvancedType(), atAutoincLargeint);
  EXPECT_EQ(n.AutoincIncrement(), 5);
  EXPECT_EQ(n.AutoincInitialValue(), 100);
  const TVSXFieldDef& s = Field("S");
  EXPECT_EQ(s.AdvancedType(), atAutoincSmallint);
  EXPECT_EQ(s.AutoincMaxValue(), 3);
  EXPECT_EQ(s.AutoincMinValue(), 1);
  EXPECT_TRUE(s.AutoincCycled());
  ASSERT_EQ(Insert({{"V", "1"}}), kCursorResultOK);
  ASSERT_EQ(Insert({{"V", "2"}}), kCursorResultOK);
  EXPECT_EQ(Column("N"), (std::vector<std::string>{"105", "110"}));

  EXPECT_EQ(ErrorOf("CREATE TABLE U (N AUTOINC(DOUBLE))").code, 30295);
}

TEST_F(DefinitionTest, RangeBoundsBecomeACheckConstraint) {
  Exec("CREATE TABLE T (A INTEGER MINVALUE 1 MAXVALUE 10, B INTEGER MINVALUE -5 NOMAXVALUE)");
  Open("T");
  EXPECT_TRUE(HasConstraint(ctCheck, "A"));
  EXPECT_EQ(Insert({{"A", "10"}, {"B", "-5"}}), kCursorResultOK);
  EXPECT_NE(Insert({{"A", "11"}}), kCursorResultOK);
  EXPECT_NE(Insert({{"B", "-6"}}), kCursorResultOK);
}

TEST_F(DefinitionTest, IndexesAreAddedAndDroppedByName) {
  Exec("CREATE TABLE T (A INTEGER, B VARCHAR(10))");
  Exec("CREATE UNIQUE INDEX ByB ON T (B DESC NOCASE)");
  Exec("CREATE INDEX ByAB ON T (A ASC, B CASE)");
  Open("T");
  const TVSXIndexDef* byB = Index("ByB");
  ASSERT_NE(byB, nullptr);
  EXPECT_TRUE(byB->Unique());
  EXPECT_TRUE(byB->GetColumn(0).Descending);
  EXPECT_TRUE(byB->GetColumn(0).CaseInsensitive);
  ASSERT_NE(Index("ByAB"), nullptr);
  EXPECT_EQ(Index("ByAB")->GetColumnCount(), 2);
  m_cursor.reset();

  EXPECT_EQ(ErrorOf("CREATE INDEX ByB ON T (A)").code, 20022);
  EXPECT_EQ(ErrorOf("CREATE INDEX Other ON T (Missing)").code, 20050);
  Exec("DROP INDEX T.ByB");
  const testutil::Raised alone = ErrorOf("DROP INDEX ByAB");
  EXPECT_EQ(alone.code, 30498);
  EXPECT_NE(alone.message.find("'ByAB'"), std::string::npos);
  EXPECT_EQ(ErrorOf("DROP INDEX T.ByB").code, 20021);
  Open("T");
  EXPECT_EQ(Index("ByB"), nullptr);
  EXPECT_NE(Index("ByAB"), nullptr);
}

TEST_F(DefinitionTest, StructureChangesAreRefusedInsideATransaction) {
  Exec("CREATE TABLE T (A INTEGER, INDEX I (A))");
  m_session->StartTransaction();
  struct Case {
    const char* sql;
    int code;
    const char* operation;
  };
  const Case cases[] = {
      {"CREATE TABLE U (A INTEGER)", 30248, "CreateTable"},
      {"DROP TABLE T", 30250, "DeleteTable"},
      {"ALTER TABLE T ADD (B INTEGER)", 30265, "RestructureTable"},
      {"ALTER TABLE T RENAME TO V", 30265, "RenameTable"},
      {"ALTER TABLE T RENAME COLUMN A TO B", 30265, "RenameField"},
      {"RENAME TABLE T TO V", 30265, "RenameTable"},
      {"CREATE INDEX J ON T (A)", 20175, "AddIndex"},
      {"DROP INDEX T.I", 20177, "DeleteIndex"},
  };
  for (const Case& c : cases) {
    const testutil::Raised raised = ErrorOf(c.sql);
    EXPECT_EQ(raised.code, c.code) << c.sql;
    EXPECT_NE(raised.message.find(std::string("Cannot perform '") + c.operation +
                                  "' operation on a database in transaction"),
              std::string::npos)
        << c.sql << ": " << raised.message;
  }
  m_session->Rollback();
  Open("T");
  EXPECT_EQ(m_cursor->TableFieldDefs->GetCount(), 1);
  EXPECT_NE(Index("I"), nullptr);
  EXPECT_FALSE(m_session->TableExists("U"));
}

TEST_F(DefinitionTest, TablesOfMemoryAndOfAnotherFileAreReached) {
  Exec("CREATE TABLE MEMORY M (A INTEGER, INDEX (A))");
  const std::string other = m_dir.File("other.vsx");
  {
    TVSXLocalSession session;
    session.DatabaseName = "other";
    session.DatabaseFileName = other;
    session.MaxConnections = 16;
    session.CreateDatabase();
  }
  Exec("CREATE TABLE \"" + other + "\".X (A INTEGER)");
  Exec("ALTER TABLE \"" + other + "\".X ADD (B INTEGER DEFAULT 3)");
  EXPECT_FALSE(m_session->TableExists("X"));
  TVSXLocalSession session;
  session.DatabaseName = "other2";
  session.DatabaseFileName = other;
  session.SetConnected(true);
  EXPECT_TRUE(session.TableExists("X"));
  Exec("DROP TABLE \"" + other + "\".X");
  EXPECT_FALSE(session.TableExists("X"));
  Exec("DROP TABLE MEMORY M");
}

}  // namespace
}  // namespace vsx

namespace vsx {
namespace {

TEST(DefinitionLockTest, AnIndexWaitsForTheTableAndGivesUpWhileAnotherSessionHasItOpen) {
  InstallExpressionLayer();
  InstallStatementLayer();
  testing_support::TempDir dir;
  auto connect = [&](const char* name) {
    auto session = std::make_unique<TVSXLocalSession>();
    session->DatabaseName = name;
    session->DatabaseFileName = dir.File("shared.vsx");
    session->MaxConnections = 16;
    session->MultiUser = true;
    return session;
  };
  {
    auto first = connect("first");
    first->CreateDatabase();
    first->SetConnected(true);
    auto second = connect("second");
    second->SetConnected(true);
    {
      TVSXLocalSQLProcessor processor(*first);
      processor.SetSQLText("CREATE TABLE T (A INTEGER)");
      processor.ExecSQL();
    }
    TVSXLocalCursor reader;
    reader.Session = second.get();
    reader.TableName = "T";
    TVSXFieldDefs fields;
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    reader.OpenTable(fields, indexes, constraints);
    {
      TVSXLocalSQLProcessor processor(*first);
      processor.SetSQLText("CREATE INDEX I ON T (A)");
      const testutil::Raised raised = testutil::RaisedBy([&] { processor.ExecSQL(); });
      EXPECT_EQ(raised.code, 20228);
      EXPECT_NE(raised.message.find("Cannot access table 'T' in exclusive mode"), std::string::npos);
    }
    reader.CloseTable();
    TVSXLocalSQLProcessor processor(*first);
    processor.SetSQLText("CREATE INDEX I ON T (A)");
    EXPECT_NO_THROW(processor.ExecSQL());
  }
  RemoveStatementLayer();
  ShutDownEngineStorage();
}

}  // namespace
}  // namespace vsx
