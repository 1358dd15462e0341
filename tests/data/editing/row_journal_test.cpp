// The row journal on a data file made through the data module: each kind of
// note puts its rows back, steps undo only what came after them, and a row
// that cannot be brought back is reported while the rest is restored.
#include "data/editing/row_journal.h"

#include <gtest/gtest.h>

#include "tests/data/editing/file_rows.h"
#include "tests/data/items/item_file_fixture.h"

namespace zelvane {
namespace {

class RowJournalTest : public itemtest::ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    Exec("INSERT INTO TCategory (Name, Color) VALUES ('Home', 255)");
    Exec("INSERT INTO TCategory (Name) VALUES ('Garden')");
    Exec("INSERT INTO TTask (UID, IsATask, Description, Duration, Notes, RemindTime, Time) VALUES "
         "('aaa', True, 'Write the report', 90, '{\\rtf1 notes}', '2024-03-04 16:45:00', '09:30:00')");
    Exec("INSERT INTO TTaskCategory (ID_Task, ID_Category) VALUES (1, 1)");
    Exec("INSERT INTO TTaskCategory (ID_Task, ID_Category) VALUES (1, 2)");
    Exec("INSERT INTO TTaskCategory (ID_Task, ID_Category) VALUES (2, 2)");
    // The journal is made after the rows above, so none of them counts as new. It takes the
    // session name of dm->DB, the database whose transaction the first test opens.
    journal = std::make_unique<TRowJournal>("db", dm->DB->SessionName());
  }

  std::unique_ptr<TRowJournal> journal;
};

// Each note is taken before the change it covers, since an image or a mark taken afterwards would
// already include that change.
TEST_F(RowJournalTest, EveryKindOfNotePutsItsRowsBack) {
  const test::TFileRows before = test::FileRows();
  dm->DB->StartTransaction();
  journal->NoteRow("TTask", 1);
  Exec("UPDATE TTask SET Description = 'Changed', Duration = 5, Notes = NULL, RemindTime = NULL WHERE ID = 1");
  // Task 1 is linked to categories 1 and 2 at this point. The note covers its links as a set, so
  // Restore brings back the deleted link to 1 and also removes the link to 3 added below.
  journal->NoteRowsWhere("TTaskCategory", "ID_Task", 1);
  Exec("DELETE FROM TTaskCategory WHERE ID_Task = 1 AND ID_Category = 1");
  Exec("INSERT INTO TTaskCategory (ID_Task, ID_Category) VALUES (1, 3)");
  journal->NoteNewRowsAbove("TCategory");
  Exec("INSERT INTO TCategory (Name) VALUES ('Added')");
  // A row still to be inserted has no ID to go by, so it is noted by its UID.
  journal->NoteNewRow("TTask", QStringLiteral("bbb"));
  Exec("INSERT INTO TTask (UID, IsATask, Description) VALUES ('bbb', False, 'New')");
  journal->NoteNewRowsWhere("TTaskCategory", "ID_Task", 2);
  Exec("INSERT INTO TTaskCategory (ID_Task, ID_Category) VALUES (2, 1)");
  EXPECT_NE(test::FileRows(), before);
  // TTask and TTaskCategory were both noted twice, yet each appears once, in the order of the
  // first note.
  EXPECT_EQ(journal->Tables(), (std::vector<std::string>{"TTask", "TTaskCategory", "TCategory"}));

  journal->Restore();
  EXPECT_TRUE(journal->Empty());
  // The links noted as new go; so would any other rows of task 2.
  test::TFileRows expected = before;
  std::erase(expected["TTaskCategory"], std::string("ID_Task=2|ID_Category=2|"));
  EXPECT_EQ(test::FileRows(), expected);
  // Restore changes the rows inside the open transaction and does not roll it back, so the commit
  // must leave the same rows.
  dm->DB->Commit(true);
  EXPECT_EQ(test::FileRows(), expected);
}

TEST_F(RowJournalTest, ARowNotedTwiceKeepsItsFirstImage) {
  const test::TFileRows before = test::FileRows();
  journal->NoteRow("TTask", 1);
  Exec("UPDATE TTask SET Description = 'First' WHERE ID = 1");
  // This second note must not replace the first image, or Restore would stop at 'First' instead of
  // 'Write the report'.
  journal->NoteRow("TTask", 1);
  Exec("UPDATE TTask SET Description = 'Second' WHERE ID = 1");
  journal->NoteNewRowsAbove("TCategory");
  Exec("INSERT INTO TCategory (Name) VALUES ('One')");
  // The mark has to stay below 'One'; if this note moved it up, only 'Two' would be removed.
  journal->NoteNewRowsAbove("TCategory");
  Exec("INSERT INTO TCategory (Name) VALUES ('Two')");
  journal->Restore();
  EXPECT_EQ(test::FileRows(), before);
}

TEST_F(RowJournalTest, AStepUndoesOnlyWhatCameAfterIt) {
  journal->NoteNewRowsAbove("TCategory");
  Exec("INSERT INTO TCategory (Name) VALUES ('Kept until the end')");
  const test::TFileRows afterFirst = test::FileRows();
  // The position is taken after the category note and before the task note, so Restore(step)
  // undoes the task's change and leaves the added category alone.
  const std::size_t step = journal->Position();
  journal->NoteRow("TTask", 1);
  Exec("UPDATE TTask SET Description = 'In the step' WHERE ID = 1");
  journal->Restore(step);
  EXPECT_EQ(test::FileRows(), afterFirst);
  EXPECT_EQ(journal->Position(), step);
  journal->Restore();
  EXPECT_EQ(Count("TCategory"), 2);
}

TEST_F(RowJournalTest, ARowThatHasGoneIsReportedAndTheRestStillRestored) {
  journal->NoteNewRowsAbove("TCategory");
  Exec("INSERT INTO TCategory (Name) VALUES ('Added')");
  journal->NoteRow("TTask", 1);
  Exec("DELETE FROM TTask WHERE ID = 1");
  // The noted row was deleted, not changed, and its image cannot be put back. The exception must
  // not keep the category entry from being undone: 'Added' is gone afterwards.
  EXPECT_THROW(journal->Restore(), EJournalError);
  EXPECT_EQ(Count("TCategory"), 2);
  // The entry that failed stays for another try.
  EXPECT_EQ(journal->Position(), 1u);
}

}  // namespace
}  // namespace zelvane
