// TDM::UpgradeDataFile on data files of older schemas made through SQL: what
// each kind of file gets, what it keeps, and what the user is told.
#include <gtest/gtest.h>

#include <set>

#include "data/dm/restructure_recovery.h"
#include "engine/sql/components/blob_stream.h"
#include "engine/sql/components/table.h"
#include "platform/stream.h"
#include "tests/data/dm/data_module_fixture.h"
#include "tests/data/dm/old_data_file.h"
#include "tests/data/dm/recording_prompts.h"

namespace zelvane::dmtest {
namespace {

// Makes data files that lack chosen parts of the current schema, lets the data module upgrade
// them, and reads the result back through SQL and table components. The recording prompts catch
// what the user would see, message boxes in Boxes and overlays in Overlays, so a silent change can
// be told from an announced one. The database is closed before its file name is switched, and
// again before a second upgrade of the same file. Such a second run shows either that no work is
// left or that a failed step is taken up again.
const QString kUpgraded = QStringLiteral("Information File successfully upgraded.\rPlease use Tools | Compact and "
                                         "Repair to optimize file");

class UpgradeDataFileTest : public DataModuleTest {
 protected:
  // Upgrades a file of the old schema with rows in it, as the program opens it.
  void Upgrade(const TOldSchema& old, int rows = 3) {
    // The fixture's own file has to be let go first, because the name is switched below to a file
    // made without the data module.
    dm->DB->Close();
    const std::string path = dir.File("old.zlv");
    MakeOldDataFile(path, old, rows);
    dm->DB->SetDatabaseFileName(path);
    // No Open is needed before it: the upgrade opens the file itself and leaves it connected, as
    // the first test checks.
    dm->UpgradeDataFile();
  }
  std::set<std::string> Columns(const char* table) {
    vsx::TVSXTable t(nullptr);
    t.SetDatabaseName("DB");
    t.SetTableName(table);
    t.Open();
    std::set<std::string> names;
    // Names come from the opened table's field list, so a column counts even when each row holds
    // NULL in it. The set drops their order.
    for (int i = 0; i < t.FieldCount(); ++i) names.insert(t.Fields().Items(i)->FieldName());
    return names;
  }
  int Width(const char* table, const char* column) {
    vsx::TVSXTable t(nullptr);
    t.SetDatabaseName("DB");
    t.SetTableName(table);
    t.Open();
    // Size is the width the column was declared with, not the length of a value: a UID of 32
    // characters still sits in a column of 150.
    return t.FieldByName(column)->Size();
  }
  // Keeps the lock requests alone, in the order they were shown, so that an exact comparison is
  // not upset by other overlays of the upgrade.
  QStringList Requests() const {
    QStringList requests;
    for (const QString& overlay : prompts.Overlays)
      if (overlay.startsWith(QLatin1String("Locking database..."))) requests << overlay;
    return requests;
  }

  TRecordingPrompts prompts;
};

TEST_F(UpgradeDataFileTest, ACurrentFileIsOnlyOpened) {
  Upgrade(TOldSchema{});
  EXPECT_TRUE(dm->DB->Connected());
  EXPECT_TRUE(prompts.Boxes.isEmpty()) << prompts.Boxes.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(prompts.OverlaysShown, 0) << "no lock was requested";
  // TSystem has a single row, and its NULL shows that no request was left behind in the file
  // either.
  EXPECT_EQ(Column("SELECT LockRequest FROM TSystem", "LockRequest"), std::vector<std::string>{"NULL"});
}

TEST_F(UpgradeDataFileTest, AContactTableWithoutFaxAndStateIsRestructuredOnceUnderTheLock) {
  TOldSchema old;
  old.ContactFaxAndState = false;
  Upgrade(old);
  EXPECT_EQ(Requests(), QStringList{QStringLiteral("Locking database...\rReason: Upgrade table TContact...")});
  EXPECT_EQ(prompts.Boxes, QStringList{kUpgraded});
  const auto columns = Columns("TContact");
  EXPECT_TRUE(columns.contains("Fax") && columns.contains("State"));
  EXPECT_EQ(Column("SELECT DisplayAs FROM TContact ORDER BY DisplayAs", "DisplayAs"),
            (std::vector<std::string>{"Contact 0", "Contact 1", "Contact 2"}));
  // Rows that were there before the column have no value to put in it, so the three contacts made
  // by default read NULL rather than an empty text.
  EXPECT_EQ(Column("SELECT Fax FROM TContact", "Fax"), (std::vector<std::string>{"NULL", "NULL", "NULL"}));
  // Restructuring needs the file for itself. Afterwards both the data module's lock and the
  // database's exclusive mode must be gone, or other instances would stay shut out.
  EXPECT_FALSE(dm->HoldsExclusiveLock());
  EXPECT_FALSE(dm->DB->Exclusive());
}

TEST_F(UpgradeDataFileTest, NotesWithoutUIDsGetTheColumnAndDistinctUIDs) {
  TOldSchema old;
  old.NoteUID = false;
  Upgrade(old, 20);
  const std::vector<std::string> uids = Column("SELECT UID FROM TNote", "UID");
  ASSERT_EQ(uids.size(), 20u);
  // A set drops duplicates, so 20 entries from 20 rows mean that no two notes share a UID.
  std::set<std::string> distinct(uids.begin(), uids.end());
  EXPECT_EQ(distinct.size(), 20u);
  for (const std::string& uid : uids) EXPECT_EQ(uid.find_first_not_of("0123456789abcdef"), std::string::npos) << uid;
  for (const std::string& uid : uids) EXPECT_EQ(uid.size(), 32u);
  EXPECT_EQ(Width("TNote", "UID"), 150);
  EXPECT_EQ(prompts.Boxes, QStringList{kUpgraded});
}

TEST_F(UpgradeDataFileTest, ANoteWithAnEmptyUIDInACurrentFileGetsOne) {
  dm->DB->Close();
  const std::string path = dir.File("old.zlv");
  MakeOldDataFile(path, TOldSchema{}, 2);
  dm->DB->SetDatabaseFileName(path);
  dm->DB->Open();
  // The column is there and only its values are blank, so a check of the schema alone would find
  // nothing to do; the upgrade has to look at the rows.
  Exec("UPDATE TNote SET UID = ''");
  dm->DB->Close();
  dm->UpgradeDataFile();
  for (const std::string& uid : Column("SELECT UID FROM TNote", "UID")) EXPECT_EQ(uid.size(), 32u);
}

// Pages of 3072 bytes: a contact row of the current width needs more than
// 2048 in this engine, so a file otherwise current has no smaller ones.
TEST_F(UpgradeDataFileTest, SmallerPagesBecome4096WithoutAMessage) {
  TOldSchema old;
  old.PageSize = 3072;
  Upgrade(old, 50);
  EXPECT_EQ(dm->DB->PageSize, 4096);
  EXPECT_TRUE(prompts.Boxes.isEmpty()) << prompts.Boxes.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(Column("SELECT COUNT(*) AS N FROM TTask", "N"), std::vector<std::string>{"50"});
  // Opened again: nothing left to do.
  dm->DB->Close();
  // Boxes needs no clearing here, since the first run was just shown to have left it empty.
  dm->UpgradeDataFile();
  EXPECT_TRUE(prompts.Boxes.isEmpty());
}

TEST_F(UpgradeDataFileTest, AFileWithoutAttachmentsGetsTheTableWhichKeepsA300KilobyteFile) {
  TOldSchema old;
  old.Attachments = false;
  Upgrade(old);
  EXPECT_EQ(prompts.Boxes, QStringList{kUpgraded});
  ASSERT_TRUE(dm->DB->TableExists("TAttachment"));
  // 307200 bytes are 75 times the page size of 4096, so the content has to be spread over many
  // pages.
  std::string content(300 * 1024, '\0');
  // Each byte is 138 more than the last, modulo 251: 0, 138, 25, 163 and so on. The pattern
  // repeats after 251 bytes, which does not divide 4096, so pages put back in the wrong order
  // would show up in the comparison.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7919) % 251);
  dm->OpenAttachments(1, 5);
  dm->Q_Attachment->Append();
  dm->Q_Attachment->FieldByName("ItemType")->SetAsInteger(1);
  dm->Q_Attachment->FieldByName("ID_Item")->SetAsInteger(5);
  dm->Q_Attachment->FieldByName("Embedded")->SetAsBoolean(true);
  {
    // The inner block ends the stream's life before Post stores the row.
    auto stream = dm->Q_Attachment->CreateBlobStream(dm->Q_Attachment->FieldByName("FileContent"), platform::bmWrite);
    stream->Write(content.data(), static_cast<std::int32_t>(content.size()));
  }
  dm->Q_Attachment->Post();
  dm->OpenAttachments(1, 5);
  // The test never sets Size, so the value has to be worked out from the content. The query was
  // opened again just before, so it is not read from the edit buffer.
  EXPECT_EQ(dm->Q_Attachment->FieldByName("Size")->GetAsInteger(), 300 * 1024);
  auto stream = dm->Q_Attachment->CreateBlobStream(dm->Q_Attachment->FieldByName("FileContent"), platform::bmRead);
  std::string back(content.size(), '\0');
  ASSERT_EQ(stream->Read(back.data(), static_cast<std::int32_t>(back.size())), static_cast<std::int32_t>(back.size()));
  EXPECT_EQ(back, content);
}

TEST_F(UpgradeDataFileTest, AnAttachmentTableThatCannotBeMadeIsReportedNotCountedAndTriedAgain) {
  TOldSchema old;
  old.Attachments = false;
  dm->DB->Close();
  const std::string path = dir.File("old.zlv");
  MakeOldDataFile(path, old, 1);
  dm->DB->SetDatabaseFileName(path);
  // A read-only database can be opened and read, but the missing table cannot be created in it.
  dm->DB->SetReadOnly(true);
  dm->UpgradeDataFile();
  // The error is the only box: a step that failed must not lead to the message of success.
  EXPECT_EQ(prompts.Boxes, QStringList{QStringLiteral("Error Error while creating table")});
  EXPECT_FALSE(dm->DB->TableExists("TAttachment"));
  dm->DB->Close();
  dm->DB->SetReadOnly(false);
  // Without clearing, the error of the first try would still stand before the message expected
  // below.
  prompts.Boxes.clear();
  dm->UpgradeDataFile();
  EXPECT_TRUE(dm->DB->TableExists("TAttachment"));
  EXPECT_EQ(prompts.Boxes, QStringList{kUpgraded});
}

TEST_F(UpgradeDataFileTest, TheOldestFileGetsEverythingAndKeepsEveryRow) {
  Upgrade(TOldSchema::Oldest(), 30);
  EXPECT_EQ(dm->DB->PageSize, 4096);
  // Several steps ran, yet the user is told once, at the end.
  EXPECT_EQ(prompts.Boxes, QStringList{kUpgraded});
  // One request is made for each of these three tables, in this order. TSystem gains columns and
  // TAttachment is created without a request of their own.
  EXPECT_EQ(Requests(), (QStringList{QStringLiteral("Locking database...\rReason: Upgrade table TContact..."),
                                     QStringLiteral("Locking database...\rReason: Upgrade table TTask..."),
                                     QStringLiteral("Locking database...\rReason: Upgrade table TNote...")}));
  EXPECT_TRUE(Columns("TSystem").contains("LockRequest"));
  EXPECT_TRUE(Columns("TSystem").contains("LockTime"));
  EXPECT_TRUE(Columns("TTask").contains("NrAttachments"));
  EXPECT_EQ(Width("TTask", "UID"), 150);
  EXPECT_EQ(Width("TContact", "UID"), 150);
  EXPECT_TRUE(dm->DB->TableExists("TAttachment"));
  for (const char* table : {"TTask", "TContact", "TNote"})
    EXPECT_EQ(Column(std::string("SELECT COUNT(*) AS N FROM ") + table, "N"), std::vector<std::string>{"30"}) << table;
  // The column was widened, but the old value stays with its own row; only missing UIDs are to be
  // filled.
  EXPECT_EQ(Column("SELECT UID FROM TTask WHERE Description = 'Task 7'", "UID"), std::vector<std::string>{"uid7"});
  // A second open finds nothing to do.
  prompts.Boxes.clear();
  prompts.Overlays.clear();
  dm->DB->Close();
  dm->UpgradeDataFile();
  EXPECT_TRUE(prompts.Boxes.isEmpty());
  EXPECT_TRUE(Requests().isEmpty());
}

TEST_F(UpgradeDataFileTest, AContactTableWithoutUIDGetsOne) {
  TOldSchema old;
  old.ContactUID = false;
  Upgrade(old);
  EXPECT_EQ(Width("TContact", "UID"), 150);
  EXPECT_EQ(prompts.Boxes, QStringList{kUpgraded});
}

// A restructure a killed process left half done: the old rows under the
// engine's temporary name, a new table with some of them under the name.
TEST_F(UpgradeDataFileTest, ARestructureLeftHalfDoneIsUndoneBeforeTheStepRunsAgain) {
  TOldSchema old;
  old.ContactFaxAndState = false;
  dm->DB->Close();
  const std::string path = dir.File("old.zlv");
  MakeOldDataFile(path, old, 10);
  dm->DB->SetDatabaseFileName(path);
  dm->DB->Open();
  {
    vsx::TVSXTable contacts(nullptr);
    contacts.SetDatabaseName("DB");
    contacts.SetTableName("TContact");
    // The rename leaves the old rows under the prefix, table name and braced identifier by which
    // the recovery code finds them.
    contacts.RenameTable("OLD_TContact_{0B9F3C52-7D1E-4E57-9E39-1B5C0C5B2A11}");
  }
  // The half-made table holds one of the ten contacts and has no LastName, which lets the checks
  // below tell it from the old one.
  Exec("CREATE TABLE TContact (ID AUTOINC, UID VARCHAR(150), DisplayAs WIDESTRING(100), Fax VARCHAR(50), "
       "State WIDESTRING(30));\nINSERT INTO TContact (DisplayAs) VALUES ('Contact 0')");
  // Stops the test if the staged state is not recognised, since the checks after it would then
  // prove nothing about recovery.
  ASSERT_TRUE(FindInterruptedRestructure(*dm->DB, "TContact").has_value());
  dm->DB->Close();
  dm->UpgradeDataFile();
  EXPECT_EQ(Column("SELECT COUNT(*) AS N FROM TContact", "N"), std::vector<std::string>{"10"});
  // LastName can only come from the old table and Fax only from the step run again, so both
  // together show that the old rows were put back first and then upgraded.
  EXPECT_TRUE(Columns("TContact").contains("LastName"));
  EXPECT_TRUE(Columns("TContact").contains("Fax"));
  EXPECT_FALSE(FindInterruptedRestructure(*dm->DB, "TContact").has_value());
}

}  // namespace
}  // namespace zelvane::dmtest
