// A new data file made through the data module: the eight tables with their
// columns, types, sizes, defaults, NOT NULL and indexes as the engine reads
// them back; the one TSystem row; and creates that must fail leaving
// nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <filesystem>
#include <map>

#include "data/dm/schema_script.h"
#include "engine/sql/components/adv_field_def.h"
#include "engine/sql/components/adv_index_def.h"
#include "engine/sql/components/table.h"
#include "engine/storage/base/sql_types.h"
#include "platform/data_access/index_defs.h"
#include "platform/date_time.h"
#include "tests/data/dm/data_module_fixture.h"

namespace zelvane::dmtest {
namespace {

// The tables as the organiser's schema describes them, one column or index
// per line, in stored order.
const std::map<std::string, std::vector<std::string>> kExpectedTables = {
    {"TTask",
     {"ID AUTOINC", "UID VARCHAR(150)", "Deleted LOGICAL DEFAULT False NOT NULL",
      "IsATask LOGICAL DEFAULT False NOT NULL", "TaskOrder FLOAT", "DateCreated DATETIME",
      "Color INTEGER DEFAULT 16777215", "BeginDate DATE", "WholeDay LOGICAL DEFAULT False",
      "Description WIDESTRING(100)", "ID_Linked INTEGER DEFAULT 0", "ID_Parent INTEGER DEFAULT 0",
      "Completed INTEGER DEFAULT 0", "Duration INTEGER DEFAULT 30", "NextAlarm DATETIME",
      "Priority INTEGER DEFAULT 5", "Time TIME", "DateCompleted DATETIME", "Notes FORMATTEDMEMO",
      "Recurring LOGICAL DEFAULT False NOT NULL", "RecurringString MEMO", "MinTime DATETIME", "MaxTime DATETIME",
      "Remind LOGICAL DEFAULT False NOT NULL", "RemindTime DATETIME", "RemindMinBefore INTEGER",
      "LastChanged DATETIME", "AlwaysVisible LOGICAL DEFAULT False", "Status INTEGER DEFAULT 0",
      "NrAttachments INTEGER DEFAULT 0", "PRIMARY KEY PrimaryKey (ID)", "INDEX LinkedID (ID_Linked)",
      "INDEX UID (UID)", "INDEX Description (Description NOCASE)", "INDEX TaskOrder (TaskOrder)"}},
    {"TCategory",
     {"ID AUTOINC", "Name WIDESTRING(50)", "Color INTEGER DEFAULT 16777215", "PRIMARY KEY PrimaryKey (ID)",
      "INDEX Name (Name NOCASE)"}},
    {"TContact",
     {"ID AUTOINC",
      "UID VARCHAR(150)",
      "Deleted LOGICAL DEFAULT False NOT NULL",
      "Assignee LOGICAL DEFAULT False NOT NULL",
      "FirstName WIDESTRING(50)",
      "MiddleName WIDESTRING(50)",
      "LastName WIDESTRING(50)",
      "Initials WIDESTRING(3)",
      "DisplayAs WIDESTRING(100)",
      "Email VARCHAR(50)",
      "Web VARCHAR(50)",
      "PhoneHome VARCHAR(50)",
      "PhoneWork VARCHAR(50)",
      "PhoneMobile VARCHAR(50)",
      "Fax VARCHAR(50)",
      "PostAddr1 WIDESTRING(50)",
      "PostAddr2 WIDESTRING(50)",
      "City WIDESTRING(50)",
      "Zip VARCHAR(50)",
      "State WIDESTRING(30)",
      "Country WIDESTRING(50)",
      "Birthdate DATE",
      "RemindOnBirthday LOGICAL",
      "Company WIDESTRING(50)",
      "JobTitle WIDESTRING(50)",
      "User1 WIDESTRING(50)",
      "User2 WIDESTRING(50)",
      "User3 WIDESTRING(50)",
      "User4 WIDESTRING(50)",
      "Notes FORMATTEDMEMO",
      "LastChanged DATETIME",
      "PRIMARY KEY PrimaryKey (ID)",
      "INDEX LastName (LastName NOCASE)",
      "INDEX DisplayAs (DisplayAs NOCASE)"}},
    {"TNote",
     {"ID AUTOINC", "UID VARCHAR(150)", "Deleted LOGICAL DEFAULT False NOT NULL", "DateTime DATETIME",
      "Content FORMATTEDMEMO", "LastChanged DATETIME", "PRIMARY KEY PrimaryKey (ID)", "INDEX DateTime (DateTime)"}},
    {"TSystem",
     {"BackupPath VARCHAR(250)", "BackupDays INTEGER DEFAULT 1", "LastBackup DATETIME", "LockRequest WIDECHAR(40)",
      "LockTime DATETIME"}},
    {"TTaskCategory",
     {"ID_Task INTEGER", "ID_Category INTEGER", "PRIMARY KEY PrimaryKey (ID_Task, ID_Category)",
      "INDEX ID_Task (ID_Task)", "INDEX ID_Category (ID_Category)"}},
    {"TTaskContact",
     {"ID_Task INTEGER", "ID_Contact INTEGER", "PRIMARY KEY PrimaryKey (ID_Task, ID_Contact)",
      "INDEX ID_Contact (ID_Contact)", "INDEX ID_Task (ID_Task)"}},
    {"TAttachment",
     {"ID AUTOINC", "ItemType INTEGER", "ID_Item INTEGER", "Filename WIDESTRING(255)",
      "Embedded LOGICAL DEFAULT False",
      "FileContent BLOB BLOBBlockSize 102400 BLOBCompressionAlgorithm BZIP BLOBCompressionMode 9"}},
};

// Folds case one byte at a time, which is enough for the word ColumnText compares it with.
std::string Upper(std::string text) {
  // The cast to unsigned char matters: toupper is undefined for a negative char, which a byte
  // above 127 is wherever char is signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A line of the expected table with its type as the engine names it
// (VARCHAR is the engine's STRING).
std::string EngineSpelling(const std::string& line) {
  // Key and index lines hold no column type. Without this return the word after the first space,
  // such as KEY, would be looked up as one.
  if (line.rfind("PRIMARY KEY ", 0) == 0 || line.rfind("INDEX ", 0) == 0) return line;
  const std::size_t start = line.find(' ') + 1;
  // Cuts out the bare type word: in "Description WIDESTRING(100)" start is 12 and end is 22, so
  // "(100)" stays in the tail. A type that ends its line, as in "DateCreated DATETIME", gives npos
  // here; min turns that into the line's length, since the substr(end) below would throw on npos.
  const std::size_t end = std::min(line.find_first_of(" (", start), line.size());
  const vsx::TSQLFieldType* type = vsx::FindSQLType(line.substr(start, end - start));
  // A type the engine does not know leaves the line as written, so it turns up in the test's
  // comparison instead of a null pointer being read.
  if (!type) return line;
  return line.substr(0, start) + vsx::AdvancedTypeName(type->AdvancedType) + line.substr(end);
}

// A column as the schema writes it, from the engine's definition.
std::string ColumnText(const vsx::TVSXAdvFieldDef& column) {
  const std::string type = vsx::AdvancedTypeName(column.DataType);
  std::string text = column.Name + " " + type;
  // The pieces are appended in the order the expected lines use: name, type, size, default, NOT
  // NULL, BLOB options. The comparison is on whole strings, so a change of order or spacing here
  // must be made in kExpectedTables too.
  if (column.Size > 0) text += "(" + std::to_string(column.Size) + ")";
  if (!column.DefaultValue.IsNull()) {
    std::string value = column.DefaultValue.GetAsString();
    // The expected lines write the logical default as "False"; whatever case the engine returns is
    // brought to that spelling. Other defaults, such as 16777215, pass through unchanged.
    if (Upper(value) == "FALSE") value = "False";
    text += " DEFAULT " + value;
  }
  if (column.Required) text += " NOT NULL";
  // An exact match on the type name, so the memo columns, whose expected lines carry no such
  // options, get none here.
  if (type == "BLOB") {
    const char* algorithms[] = {"NONE", "ZLIB", "BZIP", "PPM"};
    // The position in the array is the engine's number for the algorithm: 2 gives the BZIP
    // expected for FileContent. The remainder keeps the index inside the four names.
    text += " BLOBBlockSize " + std::to_string(column.BLOBBlockSize) + " BLOBCompressionAlgorithm " +
            algorithms[column.BLOBCompressionAlgorithm % 4] + " BLOBCompressionMode " +
            std::to_string(column.BLOBCompressionMode);
  }
  return text;
}

std::vector<std::string> Split(const std::string& names) {
  std::vector<std::string> parts;
  std::string part;
  // The added separator flushes the last name, so the loop needs no extra step after it:
  // "ID_Task;ID_Category" gives two parts. Empty parts are dropped, so an empty string gives an
  // empty list.
  for (char c : names + ";") {
    if (c == ';' || c == ',') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else if (c != ' ') {
      part += c;
    }
  }
  return parts;
}

// Rebuilds an index line from the engine's definition. Fields "ID_Task;ID_Category" with the
// primary option become "PRIMARY KEY PrimaryKey (ID_Task, ID_Category)"; a field that is also in
// CaseInsFields gets its mark, as in "INDEX Name (Name NOCASE)".
std::string IndexText(const vsx::TVSXAdvIndexDef& index) {
  std::string text = (index.Options & platform::ixPrimary) ? "PRIMARY KEY " : "INDEX ";
  text += index.Name + " (";
  const std::vector<std::string> noCase = Split(index.CaseInsFields);
  bool first = true;
  for (const std::string& field : Split(index.Fields)) {
    text += (first ? "" : ", ") + field;
    // The names are compared with their case, so a field must be spelled alike in both lists to be
    // marked.
    if (std::find(noCase.begin(), noCase.end(), field) != noCase.end()) text += " NOCASE";
    first = false;
  }
  return text + ")";
}

class SchemaTest : public DataModuleTest {
 protected:
  // A database component of its own over a file of the folder, with no
  // password and no questions.
  std::unique_ptr<vsx::TVSXDatabase> Probe(const char* name) {
    // Returned unopened, so a test can check the outcome of Open itself. The name "probe" keeps it
    // apart from the module's own database, which the tables here reach as "db".
    auto probe = std::make_unique<vsx::TVSXDatabase>(nullptr);
    probe->SetDatabaseName("probe");
    probe->SetSilentMode(true);
    probe->SetDatabaseFileName(dir.File(name));
    return probe;
  }
};

TEST_F(SchemaTest, ANewFileHoldsTheEightTablesWithTheirColumnsDefaultsAndIndexes) {
  std::vector<std::string> names;
  dm->DB->GetTableNames(names);
  // Sorted so that the check does not depend on the order in which the engine lists its tables.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"TAttachment", "TCategory", "TContact", "TNote", "TSystem",
                                             "TTask", "TTaskCategory", "TTaskContact"}));
  for (const auto& [tableName, expected] : kExpectedTables) {
    SCOPED_TRACE(tableName);
    vsx::TVSXTable table(nullptr);
    table.SetDatabaseName("db");
    table.SetTableName(tableName);
    table.Open();
    std::vector<std::string> actual;
    // Columns first, then indexes, each in the engine's order: the vectors are compared element by
    // element, so a column or index in another place fails as a missing one does.
    for (int i = 0; i < table.AdvFieldDefs().Count(); ++i) actual.push_back(ColumnText(table.AdvFieldDefs()[i]));
    for (int i = 0; i < table.AdvIndexDefs().Count(); ++i) actual.push_back(IndexText(table.AdvIndexDefs()[i]));
    std::vector<std::string> wanted;
    // Both sides take their type names from AdvancedTypeName, so a VARCHAR in the schema and the
    // engine's own name for it compare equal.
    for (const std::string& line : expected) wanted.push_back(EngineSpelling(line));
    EXPECT_EQ(actual, wanted);
  }
}

TEST_F(SchemaTest, TheFirstOpenOfTheSystemTableAddsItsOneRowAndLaterOpensAddNone) {
  // Counted through SQL, before T_System is opened: the create itself adds no row, so the one
  // found below comes from the open.
  EXPECT_EQ(Column("SELECT COUNT(*) AS N FROM TSystem", "N"), std::vector<std::string>{"0"});
  const double before = platform::Now();
  dm->T_System->Open();
  const double after = platform::Now();
  ASSERT_EQ(dm->T_System->RecordCount(), 1);
  EXPECT_EQ(dm->T_System->FieldByName("BackupDays")->GetAsInteger(), 1);
  const double lastBackup = dm->T_System->FieldByName("LastBackup")->GetAsDateTime();
  // The times are in days, so 1.0 / 86400 is one second: room for a stored time rounded a little
  // differently from the clock readings on either side.
  EXPECT_GE(lastBackup, before - 1.0 / 86400);
  EXPECT_LE(lastBackup, after + 1.0 / 86400);
  EXPECT_TRUE(dm->T_System->FieldByName("LockRequest")->IsNull());

  dm->T_System->Close();
  dm->RefreshAllDatasets();
  // The database is closed as well as the table, so the second open meets a file that already
  // holds its row, as a later start would.
  dm->DB->Close();
  dm->DB->Open();
  dm->T_System->Open();
  EXPECT_EQ(Column("SELECT COUNT(*) AS N FROM TSystem", "N"), std::vector<std::string>{"1"});
}

TEST_F(SchemaTest, ANewFileHasNoPasswordAndCipherZeroWhateverTheOneBeforeHad) {
  dm->DB->Close();
  dm->CreateDataFile(FileName("locked.zlv"), QStringLiteral("secret"), 1);
  EXPECT_EQ(dm->DB->CryptoAlgorithm, 1);
  // The module lets go of the file first, so its own connection plays no part in the probe's
  // failure to open it without the password.
  dm->DB->Close();
  EXPECT_ANY_THROW(Probe("locked.zlv")->Open());
  // The module still holds the password of the protected file; the next new
  // file must not take it.
  dm->CreateDataFile(FileName("open.zlv"));
  EXPECT_EQ(dm->DB->CryptoAlgorithm, 0);
  dm->DB->Close();
  auto probe = Probe("open.zlv");
  // The probe has no password, so opening at all shows that "secret" was not carried over to this
  // file.
  probe->Open();
  EXPECT_TRUE(probe->TableExists("TTask"));
  EXPECT_EQ(probe->CryptoAlgorithm, 0);
}

TEST_F(SchemaTest, AnExistingFileIsNeverReplaced) {
  // A marker row: read back at the end, it shows that the content survived, which an unchanged
  // file size alone would not.
  dm->Q_Temp->SetSQLText("INSERT INTO TCategory (Name) VALUES ('kept')");
  dm->Q_Temp->ExecSQL();
  dm->DB->Close();
  const std::string other = dir.File("other.txt");
  {
    QFile file(QString::fromStdString(other));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a data file");
  }
  // Once a real data file and once a file of another kind: the refusal must rest on the file being
  // there, not on what it holds.
  for (const std::string& path : {dir.File("test.zlv"), other}) {
    SCOPED_TRACE(path);
    const auto size = std::filesystem::file_size(path);
    try {
      dm->CreateDataFile(QString::fromStdString(path));
      // Reached when the create returns normally. It records the failure and goes on, so the size
      // and connection checks still run.
      ADD_FAILURE() << "an existing file was replaced";
    } catch (const std::exception& e) {
      // The message must name the path and the reason; an error with some other cause would
      // otherwise pass for the refusal.
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("already exists"), std::string::npos) << e.what();
    }
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_FALSE(dm->DB->Connected());
  }
  // The name is set again, so the reopen does not depend on which file the refused creates left
  // the component pointing at.
  dm->DB->SetDatabaseFileName(dir.File("test.zlv"));
  dm->DB->Open();
  EXPECT_EQ(Column("SELECT Name FROM TCategory", "Name"), std::vector<std::string>{"kept"});
}

TEST_F(SchemaTest, AFailedCreateLeavesNoFileBehind) {
  // The whole content the folder may have at the end, kept in sorted order for the comparison.
  std::vector<std::string> expectedLeft{"test.zlv"};
  // Places no file can be made in: a missing folder, a "folder" that is a
  // file, and (unless the test runs as root, who writes anywhere) a folder
  // nobody may write to.
  std::vector<std::string> unwritable{dir.File("missing") + "/new.zlv", dir.File("test.zlv") + "/new.zlv"};
  if (::geteuid() != 0) {
    const std::string folder = dir.File("readonly");
    std::filesystem::create_directory(folder);
    // This replaces the folder's permissions: it can still be entered and listed, which the
    // is_empty check below needs, but not written to.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    unwritable.push_back(folder + "/new.zlv");
    // Put at the front because "readonly" sorts before "test.zlv".
    expectedLeft.insert(expectedLeft.begin(), "readonly");
  }
  for (const std::string& path : unwritable) {
    SCOPED_TRACE(path);
    EXPECT_ANY_THROW(dm->CreateDataFile(QString::fromStdString(path)));
    EXPECT_FALSE(dm->DB->Connected());
  }
  if (::geteuid() != 0) {
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("readonly")));
  }
  // A schema script that fails half-way: the file it began is removed.
  dm->Q_CreateTables->SetSQLText("CREATE TABLE A (X INTEGER);\nCREATE TABLE A (Y INTEGER)");
  // The script's first statement makes table A and the second fails on the same name, so the error
  // comes after work on the file has begun.
  EXPECT_ANY_THROW(dm->CreateDataFile(FileName("broken.zlv")));
  EXPECT_FALSE(dm->DB->Connected());
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("")))
    left.push_back(entry.path().filename().string());
  // A directory iterator gives entries in no fixed order. Since each entry is listed, a leftover
  // under another name would show up as well as broken.zlv itself.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, expectedLeft);
}

// An upgrade adds columns by restructuring a table through T_Temp: the table
// keeps its rows, its indexes and the uniqueness of its primary key.
TEST_F(SchemaTest, ARestructuredTableKeepsItsRowsAndPrimaryKey) {
  Exec("INSERT INTO TTaskCategory VALUES (1, 2)");
  vsx::TVSXTable& table = *dm->T_Temp;
  table.SetTableName("TTaskCategory");
  table.Open();
  table.Close();
  // A reference to the definition just added, so the name and type set through it are what
  // RestructureTable works from.
  vsx::TVSXAdvFieldDef& added = table.RestructureFieldDefs().AddFieldDef();
  added.Name = "Extra";
  added.DataType = vsx::FindSQLType("INTEGER")->AdvancedType;
  // ASSERT rather than EXPECT: the queries below name the new column and mean nothing without it.
  ASSERT_TRUE(table.RestructureTable());
  EXPECT_EQ(Column("SELECT ID_Category FROM TTaskCategory", "ID_Category"), std::vector<std::string>{"2"});
  // The row from before the restructure has no value in the new column, which Column gives as the
  // text "NULL".
  EXPECT_EQ(Column("SELECT Extra FROM TTaskCategory", "Extra"), std::vector<std::string>{"NULL"});
  // The pair (1, 2) is already stored, so the primary key must refuse it. The columns are named
  // because the table now has three: the insert then fails over the key and not over the number of
  // values.
  EXPECT_ANY_THROW(Exec("INSERT INTO TTaskCategory (ID_Task, ID_Category) VALUES (1, 2)"));
}

}  // namespace
}  // namespace zelvane::dmtest
