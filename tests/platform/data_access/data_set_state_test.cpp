// The dataset's state machine and its events, driven through the in-memory dataset.
#include "platform/data_access/data_set.h"

#include <gtest/gtest.h>

#include "platform/data_access/data_link.h"
#include "platform/data_access/data_source.h"
#include "platform/data_access/database_error.h"
#include "tests/platform/data_access/people_fixture.h"

namespace platform::testutil {
namespace {

using Events = std::vector<std::string>;

// Runs the body and returns the message of the database error it raised, or the empty text when it
// raised none. Other exceptions pass through and fail the test.
template <class Body>
std::string DatabaseErrorOf(Body&& body) {
  try {
    body();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "";
}

TEST(DataSetStateTest, OpenAndCloseRunTheirEventsInOrder) {
  TInMemoryDataSet people;
  DefinePeople(people);
  EventLog log(people);
  EXPECT_EQ(people.State(), dsInactive);
  people.Open();
  EXPECT_EQ(log.Take(), (Events{"BeforeOpen", "AfterOpen"}));  // empty: no scroll
  EXPECT_EQ(people.State(), dsBrowse);
  EXPECT_TRUE(people.IsEmpty());
  EXPECT_TRUE(people.Bof());
  EXPECT_TRUE(people.Eof());
  AddPerson(people, "Ann", u"Oslo", 31);
  people.Close();
  // Take empties the log as it returns it, so the events of adding Ann and closing are dropped and
  // the next check sees the reopening alone.
  log.Take();
  people.Open();
  // With a record to stand on, opening also reports a scroll.
  EXPECT_EQ(log.Take(), (Events{"BeforeOpen", "AfterOpen", "AfterScroll"}));
  people.Close();
  EXPECT_EQ(log.Take(), (Events{"BeforeClose", "AfterClose"}));
  EXPECT_EQ(people.State(), dsInactive);
  EXPECT_EQ(people.FieldCount(), 0);  // default fields go with the cursor
}

TEST(DataSetStateTest, EditAndPostKeepTheOldValueUntilPosted) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.Next();
  // Attached after the move, so its scroll events stay out of the log.
  EventLog log(people);
  people.Edit();
  EXPECT_EQ(log.Take(), (Events{"BeforeEdit", "AfterEdit"}));
  EXPECT_EQ(people.State(), dsEdit);
  // Entering edit mode does not count as a change; setting a field does.
  EXPECT_FALSE(people.Modified());
  people.FieldByName("Name")->SetAsString("Rob");
  EXPECT_TRUE(people.Modified());
  EXPECT_EQ(CurrentName(people), "Rob");
  // While the edit is open the field gives the new value and OldValue the stored one.
  EXPECT_EQ(VarToStr(people.FieldByName("Name")->OldValue()), "Bob");
  people.Post();
  EXPECT_EQ(log.Take(), (Events{"BeforePost", "AfterPost"}));
  EXPECT_EQ(people.State(), dsBrowse);
  EXPECT_EQ(CurrentName(people), "Rob");
  EXPECT_EQ(Names(people), (std::vector<std::string>{"Ann", "Rob", "Cid", "Dee", "Eve"}));
}

TEST(DataSetStateTest, CancelOfAnInsertReturnsToTheRecordItStartedFrom) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.MoveBy(2);
  ASSERT_EQ(CurrentName(people), "Cid");
  EventLog log(people);
  people.Insert();
  EXPECT_EQ(log.Take(), (Events{"BeforeInsert", "OnNewRecord", "AfterInsert"}));
  EXPECT_EQ(people.State(), dsInsert);
  // An unposted new record has no position.
  EXPECT_EQ(people.RecNo(), -1);
  EXPECT_TRUE(people.FieldByName("Name")->IsNull());
  people.FieldByName("Name")->SetAsString("Zed");
  people.Cancel();
  // Giving up an insert goes back to Cid and therefore reports a scroll between the cancel events,
  // with AfterScroll coming last.
  EXPECT_EQ(log.Take(), (Events{"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}));
  EXPECT_EQ(CurrentName(people), "Cid");
  EXPECT_EQ(people.RecordCount(), 5);
}

TEST(DataSetStateTest, InsertPostsBeforeTheCurrentRecordAndAppendAtTheEnd) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.MoveBy(2);
  people.Insert();
  people.FieldByName("Name")->SetAsString("Zed");
  people.Post();
  EXPECT_EQ(CurrentName(people), "Zed");
  EXPECT_EQ(people.FieldByName("ID")->GetAsInteger(), 6);  // autoinc filled on post
  // Zed takes the third position, which was Cid's, and Cid moves to the fourth.
  EXPECT_EQ(people.RecNo(), 3);
  people.Append();
  people.FieldByName("Name")->SetAsString("Amy");
  people.Post();
  EXPECT_EQ(CurrentName(people), "Amy");
  EXPECT_EQ(Names(people), (std::vector<std::string>{"Ann", "Bob", "Zed", "Cid", "Dee", "Eve", "Amy"}));
}

TEST(DataSetStateTest, InsertIntoAnEmptyDatasetAndEditOfAnEmptyOneInserts) {
  TInMemoryDataSet people;
  DefinePeople(people);
  people.Open();
  // There is no record to edit, so the dataset starts an insert instead of raising an error.
  people.Edit();
  EXPECT_EQ(people.State(), dsInsert);
  people.FieldByName("Name")->SetAsString("Ann");
  people.Post();
  EXPECT_EQ(Names(people), (std::vector<std::string>{"Ann"}));
}

TEST(DataSetStateTest, DeleteMovesOnAndRunsItsEvents) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.Next();
  EventLog log(people);
  people.Delete();
  EXPECT_EQ(log.Take(), (Events{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
  // The record after the deleted one becomes current.
  EXPECT_EQ(CurrentName(people), "Cid");
  people.Last();
  people.Delete();
  EXPECT_EQ(CurrentName(people), "Dee");  // the last one gone: the one before it
  EXPECT_EQ(Names(people), (std::vector<std::string>{"Ann", "Cid", "Dee"}));
  while (!people.IsEmpty()) people.Delete();
  // The message has no name in front because this dataset was not given one.
  EXPECT_EQ(DatabaseErrorOf([&] { people.Delete(); }), "Cannot perform this operation on an empty dataset");
}

TEST(DataSetStateTest, MovingSetsBofAndEofAtTheEnds) {
  TInMemoryDataSet people;
  FillPeople(people);
  EXPECT_TRUE(people.Bof());
  // MoveBy returns how far it really moved, with the sign of the direction. From Ann 3 steps reach
  // Dee; of 10 more only 1 is possible, to Eve; from there -10 gives -4, back to Ann.
  EXPECT_EQ(people.MoveBy(3), 3);
  EXPECT_EQ(CurrentName(people), "Dee");
  EXPECT_FALSE(people.Bof());
  EXPECT_EQ(people.MoveBy(10), 1);
  EXPECT_TRUE(people.Eof());
  EXPECT_EQ(CurrentName(people), "Eve");
  EventLog log(people);
  people.Next();  // at the end: the scroll events run, nothing moves
  EXPECT_EQ(log.Take(), (Events{"BeforeScroll", "AfterScroll"}));
  EXPECT_EQ(CurrentName(people), "Eve");
  EXPECT_EQ(people.MoveBy(-10), -4);
  EXPECT_TRUE(people.Bof());
  EXPECT_EQ(CurrentName(people), "Ann");
  people.Last();
  EXPECT_TRUE(people.Eof());
  EXPECT_EQ(people.RecNo(), 5);
  // Record numbers start at 1, so 2 is Bob.
  people.SetRecNo(2);
  EXPECT_EQ(CurrentName(people), "Bob");
}

TEST(DataSetStateTest, MovingAwayPostsAModifiedRecordAndCancelsAnUntouchedOne) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.Edit();
  people.FieldByName("Age")->SetAsInteger(32);
  // The edit was changed, so the move posts it first, and the new age is still there on coming
  // back.
  people.Next();
  EXPECT_EQ(people.State(), dsBrowse);
  people.First();
  EXPECT_EQ(people.FieldByName("Age")->GetAsInteger(), 32);
  people.Insert();
  EventLog log(people);
  people.Next();
  // Leaving the untouched insert cancels it, which brings its own pair of scroll events; the
  // second pair belongs to the move itself.
  EXPECT_EQ(log.Take(), (Events{"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll", "BeforeScroll",
                                "AfterScroll"}));
  EXPECT_EQ(people.RecordCount(), 5);
}

// Takes the dataset through the closed, open and read-only situations and checks the error of
// each. The dataset has a name here, so it stands in front of the messages.
TEST(DataSetStateTest, RefusesWhatItsStateDoesNotAllow) {
  TInMemoryDataSet people;
  people.SetName("People");
  DefinePeople(people);
  EXPECT_EQ(DatabaseErrorOf([&] { people.Edit(); }), "People: Cannot perform this operation on a closed dataset");
  people.Open();
  AddPerson(people, "Ann", u"Oslo", 31);
  // The dataset is in browse mode after the person was added, so fields can be read but not set.
  EXPECT_EQ(DatabaseErrorOf([&] { people.FieldByName("Name")->SetAsString("X"); }),
            "People: Dataset not in edit or insert mode");
  EXPECT_EQ(DatabaseErrorOf([&] { people.FieldByName("Nope"); }), "People: Field 'Nope' not found");
  EXPECT_EQ(DatabaseErrorOf([&] { people.CheckInactive(); }), "People: Cannot perform this operation on an open dataset");
  people.ReadOnly = true;
  EXPECT_EQ(DatabaseErrorOf([&] { people.Edit(); }), "People: Cannot modify a read-only dataset");
  EXPECT_EQ(DatabaseErrorOf([&] { people.Append(); }), "People: Cannot modify a read-only dataset");
  // The refused calls must not leave the dataset half way into an edit or insert.
  EXPECT_EQ(people.State(), dsBrowse);
}

TEST(DataSetStateTest, ARequiredFieldMustHaveAValueBeforeThePost) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.FieldByName("Name")->Required = true;
  people.Append();
  people.FieldByName("Age")->SetAsInteger(3);
  people.FieldByName("Name")->SetAsString("");  // the empty text is no value
  EXPECT_EQ(DatabaseErrorOf([&] { people.Post(); }), "Field 'Name' must have a value");
  // The failed post keeps the insert open, so the missing name can be filled in and the same
  // record posted again.
  EXPECT_EQ(people.State(), dsInsert);
  people.FieldByName("Name")->SetAsString("Kim");
  people.Post();
  EXPECT_EQ(people.RecordCount(), 6);
}

TEST(DataSetStateTest, ReadOnlyFieldsRefuseEdits) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.FieldByName("ID")->ReadOnly = true;
  people.Edit();
  EXPECT_EQ(DatabaseErrorOf([&] { people.FieldByName("ID")->SetAsInteger(9); }), "Field 'ID' cannot be modified");
  // The refusal comes before anything is written, even though the dataset itself is in edit mode.
  EXPECT_EQ(people.FieldByName("ID")->GetAsInteger(), 1);
}

TEST(DataSetStateTest, OnValidateSeesTheNewValueAndCanRefuseIt) {
  TInMemoryDataSet people;
  FillPeople(people);
  TField* age = people.FieldByName("Age");
  std::vector<int> seen;
  age->OnValidate = [&](TField& field) {
    // While the handler runs, the field already gives the value being set, so it is the new one
    // that is recorded and tested here.
    seen.push_back(field.GetAsInteger());
    if (field.GetAsInteger() < 0) DatabaseError("Age cannot be negative");
  };
  int changes = 0;
  age->OnChange = [&](TField&) { ++changes; };
  people.Edit();
  age->SetAsInteger(40);
  EXPECT_EQ(DatabaseErrorOf([&] { age->SetAsInteger(-1); }), "Age cannot be negative");
  // Raising an error from the handler brings back the value from before, 40.
  EXPECT_EQ(age->GetAsInteger(), 40);
  EXPECT_EQ(seen, (std::vector<int>{40, -1}));
  // The refused value does not reach OnChange: two values were validated, one was changed.
  EXPECT_EQ(changes, 1);
  age->OnValidate = nullptr;
}

TEST(DataSetStateTest, RefreshKeepsTheRecordAndRunsItsEvents) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.MoveBy(3);
  EventLog log(people);
  people.Refresh();
  // Refreshing reports no scroll, as Dee stays the current record.
  EXPECT_EQ(log.Take(), (Events{"BeforeRefresh", "AfterRefresh"}));
  EXPECT_EQ(CurrentName(people), "Dee");
}

TEST(DataSetStateTest, DisabledControlsHearOneChangeWhenEnabledAgain) {
  TInMemoryDataSet people;
  FillPeople(people);
  TDataSource source(nullptr);
  source.SetDataSet(&people);
  int dataChanges = 0;
  int stateChanges = 0;
  source.OnDataChange = [&](TObject*, TField*) { ++dataChanges; };
  source.OnStateChange = [&](TObject*) { ++stateChanges; };
  people.Next();
  EXPECT_EQ(dataChanges, 1);
  people.DisableControls();
  // Disabling nests, so it takes as many calls of EnableControls to undo it.
  people.DisableControls();
  people.Next();
  people.Last();
  people.Edit();
  people.Cancel();
  EXPECT_EQ(dataChanges, 1);
  // The edit and the cancel both fell in the disabled stretch, so neither change of state was
  // reported.
  EXPECT_EQ(stateChanges, 0);
  people.EnableControls();
  EXPECT_EQ(dataChanges, 1);  // still disabled once
  people.EnableControls();
  // The two moves, the edit and the cancel are made up for by one single notice.
  EXPECT_EQ(dataChanges, 2);
  // Closing while disabled still tells the links that the dataset is gone.
  TDataLink link;
  link.SetDataSource(&source);
  EXPECT_TRUE(link.Active());
  people.DisableControls();
  people.Close();
  EXPECT_FALSE(link.Active());
  people.Open();
  // Reopening reaches the link in the same way, with the controls still disabled.
  EXPECT_TRUE(link.Active());
  people.EnableControls();
  EXPECT_EQ(source.State(), dsBrowse);
}

TEST(DataSetStateTest, InsertRecordAndAppendRecordSetTheFieldsInOrder) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.Last();
  // The values go to the fields in their order: ID, Name, City and Age. The empty first one leaves
  // ID without a given value, and Born, for which there is none, stays null.
  people.InsertRecord({TPlatformVariant{}, VarFromString("Fay"), VarFromString("Rome"), VarFromInteger(20)});
  EXPECT_EQ(people.State(), dsBrowse);
  EXPECT_EQ(CurrentName(people), "Fay");
  EXPECT_EQ(people.FieldByName("City")->GetAsString(), "Rome");
  EXPECT_TRUE(people.FieldByName("Born")->IsNull());
  // Inserting while on Eve puts Fay before her, not at the end.
  EXPECT_EQ(Names(people), (std::vector<std::string>{"Ann", "Bob", "Cid", "Dee", "Fay", "Eve"}));
}

}  // namespace
}  // namespace platform::testutil
