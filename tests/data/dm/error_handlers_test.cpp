// The data module's answers to dataset errors, the repair question and the
// refresh that follows a conflict, with a recording prompt and host: what
// is asked, which action the dataset gets, and when the main window's
// refresh runs.
#include <gtest/gtest.h>

#include "engine/sql/exec/engine_row_error.h"
#include "engine/sql/components/table.h"
#include "tests/data/dm/data_module_fixture.h"
#include "tests/data/dm/recording_prompts.h"

namespace zelvane::dmtest {
namespace {

// Calls the module's error handlers directly with made-up errors and checks the action they
// return, the box they show and the refresh they leave pending. A handler does not refresh by
// itself; it only notes the need, and RunPendingRefresh later calls the host once the database is
// idle. The table of cases covers the choice by error code, while the tests after it cover that
// delay, the caller that handles a vanished row itself, the repair question and missing prompts.
enum class THandler { Edit, Delete, Post };

struct TErrorCase {
  const char* Name;
  THandler Handler;
  int Code;  // 0: not an engine record error
  TDMAnswer Answer;
  platform::TDataAction Action;
  // The whole box as one text, with its kind, Warning or Error, as the first word.
  const char* Box;  // "" when none
  bool Refresh;
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of
// TErrorCase. It makes a failure show the name of the case.
void PrintTo(const TErrorCase& c, std::ostream* os) { *os << c.Name; }

const char* const kMore = "Do you want to try again?";

// The same situation is answered differently by each handler. A record changed by someone else is
// retried silently on edit (-4), but with a warning on delete (-5). Code -6 on edit means a
// deleted item and asks for a refresh, while on post it gets the general engine error and no
// refresh. Yes to a lock gives a retry, No an abort.
const TErrorCase kCases[] = {
    {"EditTableLockedYes", THandler::Edit, -13, TDMAnswer::Yes, platform::daRetry,
     "Warning The table you are trying to edit is locked by another user. Do you want to try again?", false},
    {"EditTableLockedNo", THandler::Edit, -13, TDMAnswer::No, platform::daAbort,
     "Warning The table you are trying to edit is locked by another user. Do you want to try again?", false},
    {"EditRecordLockedYes", THandler::Edit, -12, TDMAnswer::Yes, platform::daRetry,
     "Warning The item you are trying to edit is locked by another user. Do you want to try again?", false},
    {"EditDeletedByOther", THandler::Edit, -6, TDMAnswer::Ok, platform::daAbort,
     "Warning The item you are trying to edit has been deleted by another user.The data will now be refreshed", true},
    {"EditModifiedByOther", THandler::Edit, -4, TDMAnswer::Ok, platform::daRetry, "", true},
    {"EditOther", THandler::Edit, -2, TDMAnswer::Ok, platform::daAbort,
     "Error Vorsalix Engine Error # -2 Error updating record", false},
    {"EditNotAnEngineError", THandler::Edit, 0, TDMAnswer::Ok, platform::daAbort, "Error Disk full", false},
    {"DeleteTableLockedYes", THandler::Delete, -13, TDMAnswer::Yes, platform::daRetry,
     "Warning The table is locked. Do you want to try again?", false},
    {"DeleteRecordLockedNo", THandler::Delete, -12, TDMAnswer::No, platform::daAbort,
     "Warning The data is locked. Do you want to try again?", false},
    {"DeleteDeletedByOther", THandler::Delete, -7, TDMAnswer::Ok, platform::daAbort,
     "Warning The item you are trying to delete has been deleted by another user The data will now be refreshed",
     true},
    {"DeleteModifiedByOther", THandler::Delete, -5, TDMAnswer::Ok, platform::daRetry,
     "Warning The item you are trying to delete has been modified by another user. The data will now be refreshed.",
     true},
    {"PostConstraint", THandler::Post, -8, TDMAnswer::Ok, platform::daAbort,
     "Error Prio out of range. Please change the record to make the constraint satisfied ", false},
    {"PostTableLockedYes", THandler::Post, -13, TDMAnswer::Yes, platform::daRetry,
     "Warning The table is locked. Do you want to try to post this record again?", false},
    {"PostOther", THandler::Post, -6, TDMAnswer::Ok, platform::daAbort,
     "Error Vorsalix Engine Error # -6 Error updating record - record was deleted by other process", false},
};

class ErrorHandlersTest : public DataModuleTest, public ::testing::WithParamInterface<TErrorCase> {
 protected:
  platform::TDataAction Run(const TErrorCase& c) {
    // Opens the datasets and posts one row, so that the handlers are called with a dataset that is
    // open and has a current record.
    dm->RefreshAllDatasets();
    dm->Q_Task->Append();
    dm->Q_Task->Post();
    // No case expects daFail, so a handler that left the action alone would be noticed.
    platform::TDataAction action = platform::daFail;
    std::unique_ptr<platform::EDatabaseError> error;
    // Code 0 stands for an error that is not the engine's own and carries no code. Of the engine
    // errors only -8 gets a message here, because its box repeats the text of the constraint.
    if (c.Code == 0) error = std::make_unique<platform::EDatabaseError>("Disk full");
    else error = std::make_unique<vsx::EVSXEngineError>(c.Code, c.Code == -8 ? "Prio out of range" : "");
    switch (c.Handler) {
      case THandler::Edit:
        dm->Q_TaskEditError(*dm->Q_Task, *error, action);
        break;
      case THandler::Delete:
        dm->Q_TaskDeleteError(*dm->Q_Task, *error, action);
        break;
      case THandler::Post:
        dm->Q_TaskPostError(*dm->Q_Task, *error, action);
        break;
    }
    return action;
  }
  TRecordingPrompts prompts;
};

TEST_P(ErrorHandlersTest, AsksAndAnswersByTheErrorCode) {
  const TErrorCase& c = GetParam();
  prompts.Answers = {c.Answer};
  EXPECT_EQ(Run(c), c.Action);
  if (*c.Box == '\0') EXPECT_TRUE(prompts.Boxes.isEmpty()) << prompts.Boxes.join(QLatin1Char('|')).toStdString();
  else EXPECT_EQ(prompts.Boxes, QStringList{QString::fromUtf8(c.Box)});
  // Nothing runs the refresh in this test; the flag alone shows that the handler asked for one.
  EXPECT_EQ(dm->RefreshPending(), c.Refresh);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Codes, ErrorHandlersTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A host that records what the module asks of the main window.
class TRecordingHost final : public TDMHost {
 public:
  // Registers itself for exactly its own lifetime, so the module is not left with a pointer to a
  // destroyed host.
  TRecordingHost() { SetDMHost(this); }
  ~TRecordingHost() override { SetDMHost(nullptr); }
  void ARefresh() override { ++Refreshes; }
  void ARepair() override { ++Repairs; }
  int Refreshes = 0;
  int Repairs = 0;
};

class ErrorFollowUpTest : public DataModuleTest {
 protected:
  TRecordingPrompts prompts;
  TRecordingHost host;
};

TEST_F(ErrorFollowUpTest, TheRefreshWaitsUntilNothingIsEditedAndRunsOnce) {
  dm->RefreshAllDatasets();
  // The append is left unposted, which keeps the dataset in an editing state and so holds the
  // refresh back.
  dm->Q_Task->Append();  // an item being saved
  platform::TDataAction action = platform::daFail;
  vsx::EVSXEngineError changed(-4, "");
  dm->Q_TaskEditError(*dm->Q_Task, changed, action);
  // A second conflict while a refresh is already pending must not add another one.
  dm->Q_TaskEditError(*dm->Q_Task, changed, action);
  dm->RunPendingRefresh();
  EXPECT_EQ(host.Refreshes, 0) << "never under an operation that is still running";
  dm->Q_Task->Post();
  // The open transaction blocks the refresh just as the unposted row did; the request stays
  // pending meanwhile.
  dm->DB->StartTransaction();  // a dialog's
  dm->RunPendingRefresh();
  EXPECT_EQ(host.Refreshes, 0);
  dm->DB->Commit(true);
  dm->RunPendingRefresh();
  EXPECT_EQ(host.Refreshes, 1);
  // The request was used up by the run before, so this call does nothing.
  dm->RunPendingRefresh();
  EXPECT_EQ(host.Refreshes, 1);
  EXPECT_FALSE(dm->RefreshPending());
}

TEST_F(ErrorFollowUpTest, TheItemModelsSaveAnswersARowGoneItself) {
  // Starts at the value the handler would give by default, so the daFail below can only have been
  // set by the handler.
  platform::TDataAction action = platform::daAbort;
  vsx::EVSXEngineError gone(-6, "");
  {
    // While this object lives, a vanished row is left to the caller: the handlers answer daFail
    // with no box and no pending refresh. Leaving the block restores the usual answer, as the last
    // call shows.
    TDM::TRowGoneHandledByCaller caller(dm.get());
    dm->Q_TaskEditError(*dm->Q_Task, gone, action);
    EXPECT_EQ(action, platform::daFail);
    dm->Q_TaskPostError(*dm->Q_Task, gone, action);
    EXPECT_EQ(action, platform::daFail);
  }
  EXPECT_TRUE(prompts.Boxes.isEmpty());
  EXPECT_FALSE(dm->RefreshPending());
  dm->Q_TaskEditError(*dm->Q_Task, gone, action);
  EXPECT_EQ(action, platform::daAbort);
}

TEST_F(ErrorFollowUpTest, TheRepairQuestionRunsTheRepairAfterTheOpenOnYes) {
  bool doRepair = true;
  prompts.Answers = {TDMAnswer::No};
  // The argument goes in as true and comes back false, and after a No nothing is left pending for
  // the run below.
  dm->DBNeedRepair(doRepair);
  EXPECT_FALSE(doRepair);
  dm->RunPendingRefresh();
  EXPECT_EQ(host.Repairs, 0);
  prompts.Answers = {TDMAnswer::Yes};
  dm->DBNeedRepair(doRepair);
  EXPECT_FALSE(doRepair) << "the engine never repairs inside the open";
  EXPECT_EQ(prompts.Boxes.size(), 2);
  EXPECT_TRUE(prompts.Boxes[1].startsWith(QLatin1String("Warning Database needs reparation.")));
  // The second box belongs to the second question, as the list keeps the first one.
  dm->RunPendingRefresh();
  // The Yes was only remembered; the same call that runs pending refreshes also starts the repair.
  EXPECT_EQ(host.Repairs, 1);
}

TEST_F(ErrorFollowUpTest, WithoutPromptsEveryQuestionGivesUp) {
  // With nobody to ask, a lock that would offer a retry becomes an abort, and the password
  // question stops the open. Neither may wait or loop.
  SetDMPrompts(nullptr);
  platform::TDataAction action = platform::daFail;
  vsx::EVSXEngineError locked(-12, "");
  dm->Q_TaskEditError(*dm->Q_Task, locked, action);
  EXPECT_EQ(action, platform::daAbort);
  bool continueOpen = true;
  dm->DBPassword(continueOpen);
  EXPECT_FALSE(continueOpen);
}

TEST_F(ErrorFollowUpTest, AnEditAnywhereOnTheDatabaseOrATransactionIsNotIdle) {
  dm->RefreshAllDatasets();
  EXPECT_TRUE(dm->IsDatabaseIdle());
  // The query does not belong to the module and is tied to the file only by its database name, so
  // the idle check has to look beyond the module's own datasets.
  vsx::TVSXQuery dialogs(nullptr);  // a dialog's own query on the file
  dialogs.SetDatabaseName("DB");
  // Needed for a result set that can be edited; the append below depends on it.
  dialogs.SetRequestLive(true);
  dialogs.SetSQLText("SELECT * FROM TCategory");
  dialogs.Open();
  dialogs.Append();
  EXPECT_FALSE(dm->IsDatabaseIdle());
  dialogs.Cancel();
  EXPECT_TRUE(dm->IsDatabaseIdle());
  dm->DB->StartTransaction();
  EXPECT_FALSE(dm->IsDatabaseIdle());
  dm->DB->Rollback();
  // Editing an existing row counts as much as appending one, and cancelling makes the database
  // idle again.
  dm->T_System->Edit();
  EXPECT_FALSE(dm->IsDatabaseIdle());
  dm->T_System->Cancel();
  EXPECT_TRUE(dm->IsDatabaseIdle());
}

}  // namespace
}  // namespace zelvane::dmtest
