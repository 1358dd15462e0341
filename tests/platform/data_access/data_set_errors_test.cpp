// The edit, post and delete error events with their actions fail, abort and retry.
#include <gtest/gtest.h>

#include "platform/data_access/database_error.h"
#include "tests/platform/data_access/people_fixture.h"

namespace platform::testutil {
namespace {

using Operation = TInMemoryDataSet::Operation;

// One run: the operation that is made to fail, the action the handler answers with, and how many
// attempts in a row fail.
struct Case {
  Operation operation;
  TDataAction action;
  int failures;
};

class DataSetErrorEventTest : public ::testing::TestWithParam<Case> {};

// Runs the operation on Bob (the second record), with a handler answering
// the case's action; returns what reached the caller.
std::string RunOperation(TInMemoryDataSet& people, const Case& c, int& handlerCalls, std::string& message) {
  // The same handler serves the three error events. It refers to the caller's variables and stays
  // installed after this function returns, so they must live as long as the dataset can still
  // raise one of these events.
  TDataSetErrorEvent handler = [&](TDataSet&, EDatabaseError& error, TDataAction& action) {
    EXPECT_EQ(action, daFail);  // every handler starts from fail
    ++handlerCalls;
    message = error.what();
    action = c.action;
  };
  people.OnEditError = handler;
  people.OnPostError = handler;
  people.OnDeleteError = handler;
  people.Next();
  // Set up after the move to Bob, so the failures are waiting for the operation under test.
  people.FailNext(c.operation, c.failures, "Record is locked");
  try {
    switch (c.operation) {
      case Operation::Edit:
        people.Edit();
        break;
      case Operation::Post:
        people.Edit();
        // Gives the post a real change, from 45 to 46, whose fate the caller can check afterwards.
        people.FieldByName("Age")->SetAsInteger(46);
        people.Post();
        break;
      case Operation::Delete:
        people.Delete();
        break;
    }
  } catch (const EAbort&) {
    // The abort action reaches the caller as EAbort, while fail lets the database error itself
    // through.
    return "abort";
  } catch (const EDatabaseError&) {
    return "fail";
  }
  return "done";
}

TEST_P(DataSetErrorEventTest, TheHandlersActionDecides) {
  const Case c = GetParam();
  TInMemoryDataSet people;
  FillPeople(people);
  int handlerCalls = 0;
  std::string message;
  const std::string outcome = RunOperation(people, c, handlerCalls, message);
  EXPECT_EQ(message, "Record is locked");
  const bool done = c.action == daRetry;
  EXPECT_EQ(outcome, done ? "done" : (c.action == daAbort ? "abort" : "fail"));
  // Fail and abort end the operation at the first failure, so the handler is asked once. With
  // retry it is asked once per failure: for 3 failures the fourth attempt succeeds after 3 calls.
  EXPECT_EQ(handlerCalls, c.failures > 1 && done ? c.failures : 1);
  switch (c.operation) {
    case Operation::Edit:
      // A failed edit never leaves browse mode.
      EXPECT_EQ(people.State(), done ? dsEdit : dsBrowse);
      break;
    case Operation::Post:
      // A failed post leaves the record being edited, for another try or a cancel.
      EXPECT_EQ(people.State(), done ? dsBrowse : dsEdit);
      people.Cancel();
      // After a failed post the cancel brings back 45; after a successful one there is nothing
      // left to cancel and 46 stays.
      EXPECT_EQ(people.FieldByName("Age")->GetAsInteger(), done ? 46 : 45);
      break;
    case Operation::Delete:
      EXPECT_EQ(people.RecordCount(), done ? 4 : 5);
      // A successful delete moves on to the record after Bob, a failed one stays on him.
      EXPECT_EQ(CurrentName(people), done ? "Cid" : "Bob");
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, DataSetErrorEventTest,
                         ::testing::Values(Case{Operation::Edit, daFail, 1}, Case{Operation::Edit, daAbort, 1},
                                           Case{Operation::Edit, daRetry, 2}, Case{Operation::Post, daFail, 1},
                                           Case{Operation::Post, daAbort, 1}, Case{Operation::Post, daRetry, 3},
                                           Case{Operation::Delete, daFail, 1}, Case{Operation::Delete, daAbort, 1},
                                           Case{Operation::Delete, daRetry, 1}));

TEST(DataSetErrorTest, WithoutAHandlerTheErrorReachesTheCaller) {
  TInMemoryDataSet people;
  people.SetName("People");
  FillPeople(people);
  people.FailNext(Operation::Delete, 1, "Table is locked");
  try {
    people.Delete();
    FAIL();
  } catch (const EDatabaseError& e) {
    // The dataset's name is put before the message when it has one; the unnamed dataset of the
    // tests above gives the bare text.
    EXPECT_STREQ(e.what(), "People: Table is locked");
  }
  EXPECT_EQ(people.RecordCount(), 5);
}

TEST(DataSetErrorTest, OnlyDatabaseErrorsReachTheHandlers) {
  TInMemoryDataSet people;
  FillPeople(people);
  int calls = 0;
  people.OnPostError = [&](TDataSet&, EDatabaseError&, TDataAction& action) {
    ++calls;
    action = daAbort;
  };
  // Thrown from an event that runs before the post, and not a database error, so OnPostError must
  // neither see it nor turn it into an abort.
  people.BeforePost = [](TDataSet&) { throw std::runtime_error("not a database error"); };
  people.Edit();
  EXPECT_THROW(people.Post(), std::runtime_error);  // raised before the post itself
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace platform::testutil
