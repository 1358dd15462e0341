// What the organiser relies on of the engine's components, through the data
// module's own datasets and database: the ID of an appended row, filters
// and multi-field Locate, BLOB streams, transactions that undo both posted
// rows and SQL, and the refusals the organiser's code expects.
#include <gtest/gtest.h>

#include "engine/sql/components/table.h"
#include "platform/data_access/params.h"
#include "platform/stream.h"
#include "tests/data/dm/data_module_fixture.h"

namespace zelvane::dmtest {
namespace {

// Uses the engine through the module's own datasets and its DB component, checking results by
// reopening, refreshing or querying again so that stored data is seen. Exec and Column run
// statements beside the datasets, which shows that a transaction covers the whole database and not
// just one query. Expected refusals are checked as exceptions, and after them the tests go on
// using the same connection.
class EngineServicesTest : public DataModuleTest {};

TEST_F(EngineServicesTest, AnAppendedRowShowsItsNewIdAfterThePost) {
  dm->Q_Task->Open();
  for (int expected = 1; expected <= 3; ++expected) {
    dm->Q_Task->Append();
    dm->Q_Task->FieldByName("IsATask")->SetAsBoolean(true);
    // The values 9, 8 and 7 run against the IDs 1, 2 and 3, so an order by TaskOrder would be the
    // reverse of the order of posting. The cursor must still be on the row just posted.
    dm->Q_Task->FieldByName("TaskOrder")->SetAsFloat(10 - expected);
    dm->Q_Task->Post();
    EXPECT_EQ(dm->Q_Task->FieldByName("ID")->GetAsInteger(), expected);
  }
}

TEST_F(EngineServicesTest, FiltersLocateAndBlobStreamsOfTheModulesDatasets) {
  Exec("INSERT INTO TTaskCategory VALUES (4, 1);\nINSERT INTO TTaskCategory VALUES (5, 1);\n"
       "INSERT INTO TTaskCategory VALUES (5, 2)");
  vsx::TVSXQuery& links = *dm->Q_TaskCategory;
  links.Open();
  links.SetFilter("ID_Task = 5");
  links.SetFiltered(true);
  EXPECT_EQ(links.RecordCount(), 2);
  links.SetFiltered(false);
  // The values are matched to the field names by position: task 5, then category 2.
  EXPECT_TRUE(links.Locate("ID_Task;ID_Category",
                           platform::VarArrayOf({platform::VarFromInteger(5), platform::VarFromInteger(2)}), 0));
  EXPECT_FALSE(links.Locate("ID_Task;ID_Category",
                            platform::VarArrayOf({platform::VarFromInteger(4), platform::VarFromInteger(2)}), 0));
  // The failed search for task 4 with category 2 must not move the cursor, so the row found before
  // it is still current.
  EXPECT_EQ(links.FieldByName("ID_Category")->GetAsInteger(), 2);

  const std::string rtf = "{\\rtf1\\ansi " + std::string(300000, 'n') + "}";
  vsx::TVSXQuery& notes = *dm->Q_Note;
  notes.Open();
  notes.Append();
  {
    // The inner block ends the stream's life before the post, so that the written content belongs
    // to the row when it is stored.
    auto stream = notes.CreateBlobStream(notes.FieldByName("Content"), platform::bmWrite);
    stream->Write(rtf.data(), static_cast<std::int32_t>(rtf.size()));
  }
  notes.Post();
  notes.Close();
  notes.Open();
  auto stream = notes.CreateBlobStream(notes.FieldByName("Content"), platform::bmRead);
  // An assertion that stops the test, because the read below fills a buffer sized from the
  // original text.
  ASSERT_EQ(stream->Size(), static_cast<std::int64_t>(rtf.size()));
  std::string back(rtf.size(), '\0');
  stream->Read(back.data(), static_cast<std::int32_t>(back.size()));
  EXPECT_EQ(back, rtf);
}

TEST_F(EngineServicesTest, ARollbackUndoesPostedRowsAndStatementsOfOtherQueries) {
  // Opens the datasets before the transaction starts, so the rollback has to deal with datasets
  // that are already in use.
  dm->RefreshAllDatasets();
  dm->DB->StartTransaction();
  EXPECT_TRUE(dm->DB->InTransaction());
  // Transactions do not nest: a second start throws and leaves the first one running.
  EXPECT_ANY_THROW(dm->DB->StartTransaction());
  dm->Q_Contact->Append();
  dm->Q_Contact->FieldByName("DisplayAs")->SetAsString("Temporary");
  dm->Q_Contact->Post();
  Exec("INSERT INTO TCategory (Name) VALUES ('Temporary')");
  // A table cannot be rebuilt inside a transaction.
  dm->T_Temp->SetTableName("TCategory");
  try {
    dm->T_Temp->RestructureTable();
    ADD_FAILURE() << "restructured inside a transaction";
  } catch (const std::exception& e) {
    // The message has to name the refused operation, so an unrelated failure does not pass for the
    // expected one.
    EXPECT_NE(std::string(e.what()).find("RestructureTable"), std::string::npos) << e.what();
  }
  dm->DB->Rollback();
  EXPECT_FALSE(dm->DB->InTransaction());
  // The rollback restores the tables; the refresh makes the open datasets read them again.
  dm->RefreshAllDatasets();
  EXPECT_TRUE(dm->Q_Contact->IsEmpty());
  EXPECT_TRUE(dm->Q_Category->IsEmpty());
  EXPECT_ANY_THROW(dm->DB->Commit(true));
  EXPECT_ANY_THROW(dm->DB->Rollback());
}

TEST_F(EngineServicesTest, TheDatabaseComponentAsTheDataFileCommandsUseIt) {
  EXPECT_TRUE(dm->DB->TableExists("TTask"));
  EXPECT_FALSE(dm->DB->TableExists("TNothing"));
  EXPECT_EQ(dm->DB->GetActiveSessionCount(), 1);
  dm->DB->FlushBuffers();
  // Rows affected by a script; none known before a run.
  vsx::TVSXQuery& temp = *dm->Q_Temp;
  temp.SetSQLText("INSERT INTO TCategory (Name) VALUES ('a');\nINSERT INTO TCategory (Name) VALUES ('b')");
  // -1 means that nothing has run yet, which differs from 0 rows. After the run the count is the
  // sum over both statements of the script.
  EXPECT_EQ(temp.RowsAffected(), -1);
  temp.ExecSQL();
  EXPECT_EQ(temp.RowsAffected(), 2);
  EXPECT_ANY_THROW(temp.ParamByName("NoSuchParam"));
  // A new file name disconnects; the old file stays as it was.
  const std::string old = dm->DB->DatabaseFileName();
  dm->DB->SetDatabaseFileName(dir.File("other.zlv"));
  EXPECT_FALSE(dm->DB->Connected());
  EXPECT_FALSE(dm->DB->InTransaction());
  try {
    // Opening does not create a file: a missing one raises an error that says so.
    dm->DB->Open();
    ADD_FAILURE() << "opened a missing file";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("does not exist"), std::string::npos) << e.what();
  }
  dm->DB->SetDatabaseFileName(old);
  dm->DB->Open();
  // Creating over an existing file is refused. The two categories counted below show that its
  // contents survived the attempt.
  EXPECT_ANY_THROW(dm->DB->CreateDatabase());
  EXPECT_EQ(Column("SELECT COUNT(*) AS N FROM TCategory", "N"), std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace zelvane::dmtest
