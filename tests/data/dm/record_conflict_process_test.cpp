// Two instances changing the same rows of one data file at once, each a
// dm_peer process: the data module's answers to a locked row (-12), a row
// the other changed (-4) or deleted (-6, -7), and many rows added by both
// at the same time.
#include <gtest/gtest.h>

#include <string>

#include "tests/data/dm/data_module_fixture.h"
#include "tests/data/dm/peer_process.h"

namespace zelvane::dmtest {
namespace {

class RecordConflictProcessTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    dm->DB->Close();
    file = FileName().toStdString();
    a.Ok("timings 200 100 20 3 1");
    a.Ok("open " + file);
    b.Ok("timings 200 100 20 3 1");
    b.Ok("open " + file);
  }
  void TearDown() override {
    EXPECT_EQ(a.Quit(), 0);
    EXPECT_EQ(b.Quit(), 0);
    DataModuleTest::TearDown();
  }
  // A task both instances show.
  std::string SharedTask(const std::string& description) {
    const std::string id = a.Ok("addtask " + description);
    b.Ok("refresh");
    EXPECT_EQ(b.Ok("description " + id), description);
    return id;
  }

  // b's answer to `saveCommand` while a edits row `id`: b is asked whether
  // to try again, a posts, b answers Yes.
  std::string AnswerToSaveOverARowTheOtherEdits(const std::string& id, const std::string& saveCommand) {
    a.Ok("edittask " + id);
    b.Send(saveCommand);
    std::string box;
    EXPECT_TRUE(b.WaitFor("box ", 10000, &box));
    EXPECT_EQ(box,
              "box Warning YesNo The item you are trying to edit is locked by another user. Do you want to try "
              "again?");
    a.Ok("post Posted by a");
    b.Send("answer yes");
    return b.Answer();
  }

  std::string file;
  TPeerProcess a;
  TPeerProcess b;
};

TEST_F(RecordConflictProcessTest, ALockedRowAsksAndYesRetriesOnceTheOtherHasPosted) {
  const std::string id = SharedTask("Shared");
  // The retry finds the row changed by a: read again and saved over it.
  EXPECT_EQ(AnswerToSaveOverARowTheOtherEdits(id, "save " + id + " Saved by b"), "ok " + id);
  a.Ok("refresh");
  EXPECT_EQ(a.Ok("description " + id), "Saved by b");
}

TEST_F(RecordConflictProcessTest, ALockedRowAnsweredNoLeavesItUnedited) {
  const std::string id = SharedTask("Shared");
  a.Ok("edittask " + id);
  b.Send("save " + id + " Never saved");
  ASSERT_TRUE(b.WaitFor("box Warning YesNo", 10000));
  b.Send("answer no");
  EXPECT_EQ(b.Answer(), "err aborted");
  a.Ok("cancel");
  EXPECT_EQ(a.Ok("description " + id), "Shared");
}

TEST_F(RecordConflictProcessTest, ARowTheOtherChangedIsReadAgainAndTheEditRetriedTheListsReloadedAfterwards) {
  const std::string id = SharedTask("Shared");
  b.Ok("goto " + id);
  a.Ok("save " + id + " Changed by a");
  b.ClearEvents();
  // b's buffer still holds the row as it was: -4, read again, retried, no box.
  b.Ok("editcurrent");
  EXPECT_FALSE(b.Saw("box"));
  // Nothing is reloaded while the row is being edited...
  ::usleep(300000);
  EXPECT_FALSE(b.Saw("refreshed"));
  EXPECT_FALSE(b.Saw("reloaded"));
  b.Ok("post Changed by b");
  // ...the main window's refresh follows once the edit is over.
  EXPECT_TRUE(b.WaitFor("reloaded", 5000));
  EXPECT_TRUE(b.WaitFor("refreshed", 5000));
  EXPECT_EQ(b.Ok("description " + id), "Changed by b");
  a.Ok("refresh");
  EXPECT_EQ(a.Ok("description " + id), "Changed by b");
  EXPECT_EQ(a.Ok("rows"), "1");
}

// The item saves through the data module's handlers too: the same object
// stays in the list however the save ends (ASan watches the peer).
TEST_F(RecordConflictProcessTest, SavingAnItemOverTheOthersChangeKeepsTheItemObject) {
  const std::string id = SharedTask("Shared");
  a.Ok("save " + id + " Changed by a");
  EXPECT_EQ(b.Ok("save " + id + " Changed by b"), id);
  a.Ok("refresh");
  EXPECT_EQ(a.Ok("description " + id), "Changed by b");
}

TEST_F(RecordConflictProcessTest, EditingARowTheOtherPurgedReportsItAndRefreshes) {
  const std::string id = SharedTask("Purged");
  b.Ok("goto " + id);
  a.Ok("sql DELETE FROM TTask WHERE ID = " + id);
  b.Ok("autoanswer ok");
  EXPECT_EQ(b.Command("editcurrent"), "err aborted");
  EXPECT_TRUE(b.WaitFor("box Warning Ok The item you are trying to edit has been deleted by another user.The data "
                        "will now be refreshed",
                        0));
  EXPECT_TRUE(b.WaitFor("refreshed", 5000));
  EXPECT_EQ(b.Ok("count"), "0");
}

TEST_F(RecordConflictProcessTest, DeletingARowTheOtherDeletedReportsItAndRefreshes) {
  a.Ok("addcat Work");
  a.Ok("addcat Home");
  b.Ok("refresh");
  EXPECT_EQ(b.Ok("categories"), "Home|Work");
  b.Ok("gotocat Work");
  a.Ok("delcat Work");
  b.Ok("autoanswer ok");
  EXPECT_EQ(b.Command("delcurrentcat"), "err aborted");
  EXPECT_TRUE(b.WaitFor("box Warning Ok The item you are trying to delete has been deleted by another user The "
                        "data will now be refreshed",
                        0));
  EXPECT_TRUE(b.WaitFor("refreshed", 5000));
  EXPECT_EQ(b.Ok("categories"), "Home");
}

// Saves in a batch refresh the task query once, not before every append:
// what the other instance wrote is seen all the same, by the query as it
// stands and by the item list after a refresh.
TEST_F(RecordConflictProcessTest, InstancesSavingBatchesAtOnceSeeEachOthersRowsAndChanges) {
  a.Send("addtasks 40 a");
  b.Send("addtasks 40 b");
  EXPECT_EQ(a.Answer(60000), "ok");
  EXPECT_EQ(b.Answer(60000), "ok");
  EXPECT_EQ(a.Ok("queryrows"), "80");
  EXPECT_EQ(b.Ok("queryrows"), "80");
  b.Ok("refresh");
  EXPECT_EQ(b.Ok("count"), "80");
  const std::string firstOfA = a.Ok("addtask c");
  a.Ok("refresh");
  a.Ok("saveall !");
  b.Ok("refresh");
  EXPECT_EQ(b.Ok("description " + firstOfA), "c!");
  EXPECT_EQ(b.Ok("rows"), "81");
  // Each of b's tasks was changed once by a, none written twice.
  const std::string names = b.Ok("names");
  EXPECT_NE(names.find("a0!|"), std::string::npos) << names;
  EXPECT_NE(names.find("b39!"), std::string::npos) << names;
  EXPECT_EQ(names.find("!!"), std::string::npos) << names;
}

// A batch meets the other instance's locks as a single save does: it asks,
// and Yes retries once the other has posted.
TEST_F(RecordConflictProcessTest, ALockedRowInsideABatchAsksAndYesRetries) {
  const std::string id = SharedTask("Shared");
  b.Ok("addtask Own");
  EXPECT_EQ(AnswerToSaveOverARowTheOtherEdits(id, "saveall +"), "ok");
  a.Ok("refresh");
  EXPECT_EQ(a.Ok("description " + id), "Shared+");
  EXPECT_EQ(a.Ok("names"), "Own+|Shared+");
}

TEST_F(RecordConflictProcessTest, TwoInstancesAddingAThousandTasksEachAtOnceWriteTwoThousandRows) {
  // A table locked for a moment by the other is retried (its question
  // answered Yes).
  a.Ok("autoanswer yes");
  b.Ok("autoanswer yes");
  a.Send("addtasks 1000 a");
  b.Send("addtasks 1000 b");
  // Two processes taking turns at a table lock wait on each other: on a
  // loaded machine that takes long, so only a hang fails.
  EXPECT_EQ(a.Answer(300000), "ok");
  EXPECT_EQ(b.Answer(300000), "ok");
  std::string box;
  while (a.WaitFor("box Error", 0, &box)) ADD_FAILURE() << box;
  while (b.WaitFor("box Error", 0, &box)) ADD_FAILURE() << box;
  EXPECT_EQ(a.Ok("rows"), "2000");
  b.Ok("refresh");
  EXPECT_EQ(b.Ok("count"), "2000");
}

}  // namespace
}  // namespace zelvane::dmtest
