// The deleted items of a data file the program made: the listing by kind,
// restoring and purging by kind and ID, the statements for one, two and
// 5,000 IDs, and a purge that fails half-way changing nothing.
#include <gtest/gtest.h>

#include "data/deleted/deleted_items.h"
#include "tests/data/dm/data_module_fixture.h"

namespace zelvane {
namespace {

// Exercises restoring and purging of deleted items at two levels. The statement tests look only at
// the SQL text built from a set of IDs, without a database. The fixture tests insert rows, run the
// operations on a real data file and count what is left. IDs are kept apart by kind, since each
// table numbers its own rows and the same number can mean a task, a note or a contact. The tests
// name rows by literal IDs, which relies on the new file numbering them from 1.
class DeletedItemsTest : public dmtest::DataModuleTest {
 protected:
  std::size_t Rows(const std::string& sql) { return Column(sql, "ID").size(); }
};

TEST(DeletedStatementsTest, OneAndTwoIDsInTheListedForm) {
  TDeletedIDs ids;
  ids.Tasks = {7, 9};
  const std::vector<QStringList> purge = PurgeStatements(ids);
  ASSERT_EQ(purge.size(), 4u);
  EXPECT_EQ(purge[0], (QStringList{"DELETE FROM TTask", "WHERE", "    (ID = 7)", " OR (ID = 9)"}));
  EXPECT_EQ(purge[1], (QStringList{"DELETE FROM TTaskCategory", "WHERE", "    (ID_Task = 7)", " OR (ID_Task = 9)"}));
  // Attachments of all kinds share one table, so the ID alone is not enough: ItemType 1 limits the
  // delete to tasks, and 2 below to contacts. The parentheses keep the OR list inside that
  // condition, as AND binds more tightly than OR.
  EXPECT_EQ(purge[3], (QStringList{"DELETE FROM TAttachment", "WHERE (ItemType = 1) AND (", "    (ID_Item = 7)",
                                   " OR (ID_Item = 9)", ")"}));
  TDeletedIDs one;
  one.Contacts = {3};
  const std::vector<QStringList> contact = PurgeStatements(one);
  ASSERT_EQ(contact.size(), 3u);
  EXPECT_EQ(contact[1], (QStringList{"DELETE FROM TTaskContact", "WHERE", "    (ID_Contact = 3)"}));
  EXPECT_EQ(contact[2].at(1), QString("WHERE (ItemType = 2) AND ("));
  // The set now holds a note and a contact; the note's statement comes first although the contact
  // was added earlier.
  one.Notes = {4};
  const std::vector<QStringList> restore = RestoreStatements(one);
  ASSERT_EQ(restore.size(), 2u);
  EXPECT_EQ(restore[0], (QStringList{"UPDATE TNote", "SET Deleted = False", "WHERE", "    (ID = 4)"}));
  EXPECT_EQ(restore[1], (QStringList{"UPDATE TContact", "SET Deleted = False", "WHERE", "    (ID = 3)"}));
}

TEST(DeletedStatementsTest, ManyIDsGoInBatches) {
  TDeletedIDs ids;
  for (int id = 1; id <= 5000; ++id) ids.Tasks.push_back(id);
  const std::vector<QStringList> restore = RestoreStatements(ids);
  ASSERT_EQ(restore.size(), 5000u / kIDsPerStatement);
  // Three lines come before the IDs (UPDATE, SET and WHERE), then one line for each ID. Every
  // batch is expected to be full, so the test needs kIDsPerStatement to divide 5000 evenly.
  for (const QStringList& lines : restore) EXPECT_EQ(lines.size(), 3 + kIDsPerStatement);
  EXPECT_EQ(restore.back().last(), QString(" OR (ID = 5000)"));
  // Each batch of tasks takes four purge statements, one for the tasks and three for rows that
  // refer to them.
  EXPECT_EQ(PurgeStatements(ids).size(), 4 * 5000u / kIDsPerStatement);
}

TEST_F(DeletedItemsTest, ATaskAndANoteWithTheSameIDAreRestoredApart) {
  // Five rows in each table give tasks and notes the same IDs, 1 to 5. With the meeting and the
  // contact that makes 12 rows, listed by kind: to-dos at 0 to 4, the meeting at 5, notes from 6
  // and the contact last.
  for (int i = 0; i < 5; ++i) {
    Exec("INSERT INTO TTask (IsATask, Description, Deleted) VALUES (True, 'Task', True)");
    Exec("INSERT INTO TNote (Content, Deleted) VALUES ('Note text', True)");
  }
  Exec("INSERT INTO TTask (IsATask, Description, Deleted) VALUES (False, 'Meeting', True)");
  Exec("INSERT INTO TContact (DisplayAs, Deleted) VALUES ('Ann Lee', True)");
  const std::vector<TDeletedRow> rows = LoadDeletedItems();
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows.front().Kind, TDeletedKind::Todo);
  EXPECT_EQ(rows[5].Kind, TDeletedKind::Scheduled);
  EXPECT_EQ(rows[6].Kind, TDeletedKind::Note);
  EXPECT_EQ(rows[6].Text, QString("Note text"));
  EXPECT_EQ(rows.back().Kind, TDeletedKind::Contact);

  TDeletedIDs note;
  note.Add(TDeletedKind::Note, 5);
  RestoreItems(note);
  EXPECT_EQ(Column("SELECT ID FROM TNote WHERE NOT Deleted", "ID"), std::vector<std::string>{"5"});
  // Task 5 has the same number as the restored note and must stay deleted.
  EXPECT_EQ(Rows("SELECT ID FROM TTask WHERE NOT Deleted"), 0u);
}

TEST_F(DeletedItemsTest, APurgedContactLeavesNoLinksOrAttachments) {
  Exec("INSERT INTO TContact (DisplayAs, Deleted) VALUES ('Ann Lee', True)");
  Exec("INSERT INTO TContact (DisplayAs) VALUES ('Bob Stays')");
  Exec("INSERT INTO TTask (IsATask, Description) VALUES (True, 'Call')");
  Exec("INSERT INTO TTaskContact (ID_Task, ID_Contact) VALUES (1, 1)");
  Exec("INSERT INTO TTaskContact (ID_Task, ID_Contact) VALUES (1, 2)");
  Exec("INSERT INTO TAttachment (ItemType, ID_Item, FileName) VALUES (2, 1, 'card.txt')");
  // Belongs to task 1, which shares its number with the purged contact; it must survive, as must
  // the link to contact 2.
  Exec("INSERT INTO TAttachment (ItemType, ID_Item, FileName) VALUES (1, 1, 'task.txt')");
  TDeletedIDs ids;
  ids.Add(TDeletedKind::Contact, 1);
  PurgeItems(ids);
  EXPECT_EQ(Column("SELECT ID FROM TContact", "ID"), std::vector<std::string>{"2"});
  EXPECT_EQ(Column("SELECT ID_Contact FROM TTaskContact", "ID_Contact"), std::vector<std::string>{"2"});
  EXPECT_EQ(Column("SELECT ItemType FROM TAttachment", "ItemType"), std::vector<std::string>{"1"});
}

TEST_F(DeletedItemsTest, EmptyingThousandsOfRowsPurgesEveryKind) {
  // One transaction spans the 900 inserts, so they are not committed one by one.
  dm->DB->StartTransaction();
  for (int i = 0; i < 450; ++i) {
    Exec("INSERT INTO TTask (IsATask, Description, Deleted) VALUES (True, 'T', True)");
    Exec("INSERT INTO TNote (Content, Deleted) VALUES ('N', True)");
  }
  dm->DB->Commit(true);
  // This row is not marked deleted, so it must be neither listed nor purged.
  Exec("INSERT INTO TTask (IsATask, Description) VALUES (True, 'Kept')");
  TDeletedIDs ids;
  for (const TDeletedRow& row : LoadDeletedItems()) ids.Add(row.Kind, row.ID);
  EXPECT_EQ(ids.Tasks.size() + ids.Notes.size(), 900u);
  PurgeItems(ids);
  EXPECT_TRUE(LoadDeletedItems().empty());
  EXPECT_EQ(Rows("SELECT ID FROM TTask"), 1u);
}

TEST_F(DeletedItemsTest, AFailedPurgeChangesNothing) {
  Exec("INSERT INTO TTask (IsATask, Description, Deleted) VALUES (True, 'Gone', True)");
  Exec("INSERT INTO TTaskCategory (ID_Task, ID_Category) VALUES (1, 1)");
  // A statement fails half-way: the table of the last ones is missing.
  Exec("DROP TABLE TAttachment");
  TDeletedIDs ids;
  ids.Add(TDeletedKind::Todo, 1);
  EXPECT_ANY_THROW(PurgeItems(ids));
  EXPECT_EQ(Rows("SELECT ID FROM TTask"), 1u);
  EXPECT_EQ(Column("SELECT ID_Task FROM TTaskCategory", "ID_Task"), std::vector<std::string>{"1"});
  // The failed purge must also end its transaction, or later work on the database would run inside
  // it.
  EXPECT_FALSE(dm->DB->InTransaction());
}

TEST_F(DeletedItemsTest, ARichTextNoteIsListedByItsPlainText) {
  const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red0\\green0\\blue0;}"
                         "\\viewkind4\\uc1\\pard\\lang1033\\f0\\fs20 Buy paint for the hall\\par}";
  Exec("INSERT INTO TNote (Content, Deleted) VALUES ('" + rtf.toStdString() + "', True)");
  const std::vector<TDeletedRow> rows = LoadDeletedItems();
  ASSERT_EQ(rows.size(), 1u);
  // The font name and control words must not show up in the text. Trimming allows for white space
  // at the ends, such as a line break from the closing \par.
  EXPECT_EQ(rows[0].Text.trimmed(), QString("Buy paint for the hall"));
}

}  // namespace
}  // namespace zelvane
