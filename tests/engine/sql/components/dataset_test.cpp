// The engine's dataset over a table in a database file: what the organiser
// relies on (append with the autoinc ID, edit, delete, Locate, Filter, BLOB
// streams, bookmarks, DisableControls) and the engine errors a single
// process can provoke.
#include "engine/sql/components/dataset.h"

#include <gtest/gtest.h>

#include "engine/sql/exec/engine_row_error.h"
#include "platform/data_access/data_source.h"
#include "platform/data_access/database_error.h"
#include "tests/engine/sql/components/dataset_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::datasettest {
namespace {

using platform::TPlatformVariant;

// Drives one dataset over the Tasks table through whole editing cycles and compares what the
// cursor shows with what the table keeps. Most cases open the dataset, add rows as name and
// priority pairs, change or walk them, then read back through the same dataset, after a reopen, or
// through a second dataset on the same session. The base fixture supplies the session, the dataset
// and the helpers that add rows and list the visible names. Failed posts are checked by engine
// code and also by the state they leave, since a caller has to be able to correct, retry or
// cancel. The closing test needs no table and pins the engine's message texts.
class DataSetTest : public TaskFile {};

TEST_F(DataSetTest, AppendedRowsGetTheirAutoincIdOnceOnPost) {
  dataSet->Open();
  EXPECT_TRUE(dataSet->IsEmpty());
  EXPECT_EQ(dataSet->FieldCount(), 5);
  AddTasks({{"write", 1}, {"read", 2}, {"sleep", 3}});
  EXPECT_EQ(dataSet->FieldByName("ID_Task")->GetAsInteger(), 3) << "the posted row shows the ID the engine gave it";
  EXPECT_EQ(dataSet->RecordCount(), 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"write", "read", "sleep"}));
  // A second dataset on the same table sees the rows as stored.
  TCursorDataSet other(*session, "Tasks");
  other.Open();
  EXPECT_EQ(other.RecordCount(), 3);
  other.Last();
  // Three posts ending at ID 3 rule out an ID being drawn twice per row, once for the edit and
  // again for the table; the last row would then stand past 3.
  EXPECT_EQ(other.FieldByName("ID_Task")->GetAsInteger(), 3);
  EXPECT_EQ(other.FieldByName("Prio")->GetAsInteger(), 3);
}

TEST_F(DataSetTest, EditPostCancelAndDeleteReachTheTable) {
  dataSet->Open();
  AddTasks({{"a", 1}, {"b", 2}, {"c", 3}});
  // An ASSERT, because the edits that follow act on whatever row the cursor stands on.
  ASSERT_TRUE(dataSet->Locate("Name", platform::VarFromString("b"), 0));
  dataSet->Edit();
  dataSet->FieldByName("Name")->SetAsString("B");
  dataSet->Post();
  // The second edit starts from the posted "B", so Cancel has to bring back that value and not the
  // "b" the row was added with.
  dataSet->Edit();
  dataSet->FieldByName("Name")->SetAsString("gone");
  dataSet->Cancel();
  EXPECT_EQ(dataSet->FieldByName("Name")->GetAsString(), "B");
  ASSERT_TRUE(dataSet->Locate("Name", platform::VarFromString("a"), 0));
  dataSet->Delete();
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "c"}));
  // Reopening reads the rows afresh, which tells changes stored in the table from changes only
  // visible in the open cursor.
  dataSet->Close();
  dataSet->Open();
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "c"}));
}

TEST_F(DataSetTest, LocateWithOneAndSeveralKeysAndCaseOptions) {
  dataSet->Open();
  AddTasks({{"Alpha", 1}, {"beta", 2}, {"Beta", 3}, {"gamma", 2}});
  struct Case {
    const char* fields;
    TPlatformVariant values;
    platform::TLocateOptions options;
    // Prio also identifies the row expected: beta has 2 and Beta has 3. No row has priority 0,
    // which leaves 0 free to mean a miss.
    int prio;  // 0: not found
  };
  // Row order settles a tie: without case, "BETA" fits both beta and Beta, and the earlier one,
  // priority 2, wins. Adding priority 3 as a second key passes over that row and lands on Beta. In
  // the last case the name fits but priority 7 does not, so matching one key of two must not count
  // as found.
  const Case cases[] = {
      {"Name", platform::VarFromString("Beta"), 0, 3},
      {"Name", platform::VarFromString("BETA"), 0, 0},
      {"Name", platform::VarFromString("BETA"), platform::loCaseInsensitive, 2},
      {"Name", platform::VarFromString("gam"), 0, 0},
      {"Name", platform::VarFromString("gam"), platform::loPartialKey, 2},
      {"Name;Prio", platform::VarArrayOf({platform::VarFromString("beta"), platform::VarFromInteger(3)}), platform::loCaseInsensitive, 3},
      {"Name;Prio", platform::VarArrayOf({platform::VarFromString("beta"), platform::VarFromInteger(7)}), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // Each case starts on Alpha, so a miss can be recognised by the cursor still standing there.
    dataSet->First();
    const bool found = dataSet->Locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.prio != 0);
    if (found) {
      EXPECT_EQ(dataSet->FieldByName("Prio")->GetAsInteger(), c.prio);
    } else {
      EXPECT_EQ(dataSet->FieldByName("Name")->GetAsString(), "Alpha") << "a failed Locate does not move";
    }
  }
}

TEST_F(DataSetTest, FilterByIdShowsOnlyThatRowAndFollowsChanges) {
  dataSet->Open();
  AddTasks({{"a", 1}, {"b", 2}, {"c", 3}});
  dataSet->SetFilter("ID_Task = 2");
  EXPECT_EQ(Names().size(), 3u) << "the text alone filters nothing";
  dataSet->SetFiltered(true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b"}));
  // The new text has to take effect while filtering stays on, without switching it off and on
  // again.
  dataSet->SetFilter("ID_Task = 3");
  EXPECT_EQ(Names(), (std::vector<std::string>{"c"}));
  dataSet->SetFiltered(false);
  EXPECT_EQ(Names().size(), 3u);
}

TEST_F(DataSetTest, OnFilterRecordTakesEffectAtOnceAndAcceptsByDefault) {
  dataSet->Open();
  AddTasks({{"a", 1}, {"b", 2}, {"c", 3}});
  dataSet->SetFiltered(true);
  // This handler leaves accept untouched, so all three rows stay visible only if the flag is
  // already true when the handler is called.
  dataSet->SetOnFilterRecord([](platform::TDataSet&, bool&) {});
  EXPECT_EQ(Names().size(), 3u);
  dataSet->SetOnFilterRecord(
      [](platform::TDataSet& ds, bool& accept) { accept = ds.FieldByName("Prio")->GetAsInteger() >= 2; });
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c"}));
}

TEST_F(DataSetTest, BlobStreamsWriteInEditAndReadBack) {
  dataSet->Open();
  AddTasks({{"a", 1}});
  const std::string text(5000, 'n');
  dataSet->Edit();
  {
    // The write stream ends with this block, before Post. The next test covers a stream that is
    // still open at that point.
    auto stream = dataSet->CreateBlobStream(dataSet->FieldByName("Note"), platform::bmWrite);
    ASSERT_EQ(stream->Write(text.data(), static_cast<std::int32_t>(text.size())),
              static_cast<std::int32_t>(text.size()));
  }
  dataSet->Post();
  dataSet->Close();
  dataSet->Open();
  auto stream = dataSet->CreateBlobStream(dataSet->FieldByName("Note"), platform::bmRead);
  std::string back(static_cast<std::size_t>(stream->Size()), '\0');
  stream->Read(back.data(), static_cast<std::int32_t>(back.size()));
  EXPECT_EQ(back, text);
  stream.reset();
  EXPECT_EQ(testutil::NativeErrorOf([&] { dataSet->CreateBlobStream(dataSet->FieldByName("Note"), platform::bmWrite); }),
            10111);
  // The dataset is not in an edit here either, so getting 10107 and not 10111 shows that the
  // read-only check comes before the state check.
  dataSet->ReadOnly = true;
  EXPECT_EQ(testutil::NativeErrorOf([&] { dataSet->CreateBlobStream(dataSet->FieldByName("Note"), platform::bmWrite); }),
            10107);
}

TEST_F(DataSetTest, AStreamLeftOpenAcrossAPostIsLetGoNotFreedTwice) {
  dataSet->Open();
  AddTasks({{"a", 1}});
  dataSet->Edit();
  auto stream = dataSet->CreateBlobStream(dataSet->FieldByName("Note"), platform::bmWrite);
  stream->Write("xyz", 3);
  dataSet->Post();  // the cursor stores and drops its streams here
  // Post has dropped the engine's stream beneath this object. A later write must report 0 bytes
  // and not reach for it, and the reset that follows must not free it again. The field then holds
  // only the "xyz" written before the post.
  EXPECT_EQ(stream->Write("more", 4), 0) << "the stream has let go of the engine's";
  stream.reset();
  EXPECT_EQ(dataSet->FieldByName("Note")->GetAsString(), "xyz");
}

TEST_F(DataSetTest, DateTimeValuesRoundTrip) {
  dataSet->Open();
  dataSet->Append();
  // A leap day with a time down to milliseconds: losing the time or rounding it to whole seconds
  // would show in the comparison after the reopen.
  const platform::TDateTime due = platform::EncodeDate(2024, 2, 29) + platform::EncodeTime(13, 45, 10, 250);
  dataSet->FieldByName("Name")->SetAsString("d");
  dataSet->FieldByName("Due")->SetAsDateTime(due);
  dataSet->Post();
  dataSet->Close();
  dataSet->Open();
  EXPECT_DOUBLE_EQ(dataSet->FieldByName("Due")->GetAsDateTime(), due);
}

TEST_F(DataSetTest, BookmarksRecordNumbersAndTheirEdgeCases) {
  dataSet->Open();
  AddTasks({{"a", 1}, {"b", 2}, {"c", 3}});
  EXPECT_EQ(dataSet->CompareBookmarks(nullptr, nullptr), 0);
  dataSet->First();
  const platform::TBookmark first = dataSet->GetBookmark();
  dataSet->Last();
  const platform::TBookmark last = dataSet->GetBookmark();
  // A null bookmark sorts after a real one, on whichever side it is passed, and two nulls are
  // equal.
  EXPECT_EQ(dataSet->CompareBookmarks(nullptr, first), 1);
  EXPECT_EQ(dataSet->CompareBookmarks(first, nullptr), -1);
  EXPECT_EQ(dataSet->CompareBookmarks(first, last), -1);
  EXPECT_EQ(dataSet->CompareBookmarks(last, first), 1);
  EXPECT_EQ(dataSet->CompareBookmarks(last, last), 0);
  EXPECT_EQ(dataSet->RecNo(), 3);
  dataSet->GotoBookmark(first);
  EXPECT_EQ(dataSet->RecNo(), 1);
  dataSet->SetRecNo(2);
  EXPECT_EQ(dataSet->FieldByName("Name")->GetAsString(), "b");
  // The row being inserted has no place among the records yet, so RecNo reports -1 until Cancel
  // returns to an existing row.
  dataSet->Insert();
  EXPECT_EQ(dataSet->RecNo(), -1);
  dataSet->Cancel();
  EXPECT_TRUE(dataSet->BookmarkValid(first));
  dataSet->GotoBookmark(first);
  // Deleting the row makes its bookmark stale, which BookmarkValid reports without moving the
  // cursor there.
  dataSet->Delete();
  EXPECT_FALSE(dataSet->BookmarkValid(first));
}

TEST_F(DataSetTest, DisableControlsHoldsBackEventsUntilEnabled) {
  dataSet->Open();
  AddTasks({{"a", 1}, {"b", 2}});
  platform::TDataSource source(nullptr);
  int changes = 0;
  source.OnDataChange = [&](platform::TObject*, platform::TField*) { ++changes; };
  source.SetDataSet(dataSet.get());
  // Attaching the dataset may raise OnDataChange itself, so counting starts from here.
  changes = 0;
  dataSet->DisableControls();
  dataSet->First();
  dataSet->Next();
  EXPECT_EQ(changes, 0);
  dataSet->EnableControls();
  // Only a lower bound: the moves must be announced once controls are enabled, but the number of
  // events they are merged into is left open. The cursor itself did move while events were held
  // back.
  EXPECT_GE(changes, 1);
  EXPECT_EQ(dataSet->FieldByName("Name")->GetAsString(), "b");
}

TEST_F(DataSetTest, AFailedPrepareForPostIsErrorMinus8AndKeepsTheEdit) {
  dataSet->Open();
  AddTasks({{"a", 1}});
  dataSet->Edit();
  // The CHECK refuses 10 but accepts 9, which is posted below from the same edit, without a new
  // Edit call.
  dataSet->FieldByName("Prio")->SetAsInteger(10);
  try {
    dataSet->Post();
    FAIL() << "the CHECK constraint must refuse";
  } catch (const EVSXEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), -8);
    // The text is compared with ErrorText and not with a literal because code -8 carries the text
    // it is given, unlike the fixed messages of the other codes.
    EXPECT_EQ(std::string(e.what()), "Vorsalix Engine Error # -8 " + e.ErrorText());
    EXPECT_FALSE(e.ErrorText().empty());
  }
  EXPECT_EQ(dataSet->State(), platform::dsEdit) << "the edit stays, for a correction";
  dataSet->FieldByName("Prio")->SetAsInteger(9);
  dataSet->Post();
  EXPECT_EQ(dataSet->FieldByName("Prio")->GetAsInteger(), 9);
}

TEST_F(DataSetTest, APostOverAnotherDataSetsChangeIsMinus4AndKeepsTheEditForARetry) {
  dataSet->Open();
  AddTasks({{"a", 1}});
  TCursorDataSet other(*session, "Tasks");
  other.Open();
  dataSet->Edit();
  dataSet->FieldByName("Prio")->SetAsInteger(5);
  // The second dataset changes the row between the first one's Edit and Post. The priority is then
  // 1 as first read, 5 in the pending edit and 6 in the table, and the post must notice that 1 is
  // out of date.
  other.Edit();
  other.FieldByName("Prio")->SetAsInteger(6);
  other.Post();
  try {
    dataSet->Post();
    FAIL() << "the row changed since it was read";
  } catch (const EVSXEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), -4);
    EXPECT_STREQ(e.what(), "Vorsalix Engine Error # -4 Error updating record - record was modified by other process");
  }
  EXPECT_EQ(dataSet->State(), platform::dsEdit);
  EXPECT_EQ(platform::VarAsInteger(dataSet->GetStateFieldValue(platform::dsOldValue, dataSet->FieldByName("Prio"))), 1)
      << "the old-record copy stays";
  // Cancel gives up the pending 5; the Refresh after it is what fetches the 6 stored by the other
  // dataset.
  dataSet->Cancel();
  dataSet->Refresh();
  EXPECT_EQ(dataSet->FieldByName("Prio")->GetAsInteger(), 6);
}

TEST_F(DataSetTest, AnAddedRecordTheTableRefusesIsNeverReportedAsAdded) {
  dataSet->Open();
  dataSet->Insert();
  dataSet->FieldByName("Prio")->SetAsInteger(42);
  // Calls the add step directly, without Post around it. The table refuses priority 42, and the
  // refusal must come out as an exception, or the caller would go on as if the row existed.
  EXPECT_THROW(dataSet->InternalAddRecord(dataSet->GetActiveRecBuf(), true), EVSXEngineError);
  dataSet->Cancel();
  EXPECT_EQ(dataSet->RecordCount(), 0);
}

TEST_F(DataSetTest, PostErrorsReachOnPostError) {
  dataSet->Open();
  AddTasks({{"a", 1}});
  int seen = 0;
  dataSet->OnPostError = [&](platform::TDataSet&, platform::EDatabaseError& error, platform::TDataAction& action) {
    ++seen;
    EXPECT_NE(dynamic_cast<EVSXEngineError*>(&error), nullptr);
    // daAbort replaces the engine error with EAbort, so that is the type Post throws below. One
    // call of the handler shows that the post was not tried again.
    action = platform::daAbort;
  };
  dataSet->Edit();
  dataSet->FieldByName("Prio")->SetAsInteger(10);
  EXPECT_THROW(dataSet->Post(), platform::EAbort);
  EXPECT_EQ(seen, 1);
}

TEST_F(DataSetTest, PropertiesAndUseFlags) {
  TCursorDataSet ds(*session, "Tasks");
  ds.SetDatabaseName("memory");
  EXPECT_TRUE(ds.InMemory());
  ds.SetDatabaseName("db");
  EXPECT_FALSE(ds.InMemory());
  ds.SetInMemory(true);
  // The name and the in-memory switch are one setting: "memory" turns it on whatever its case, and
  // turning it on writes the upper-case name.
  EXPECT_EQ(ds.DatabaseName(), "MEMORY");
  ds.SetDatabaseName("db");
  EXPECT_EQ(ds.CurrentVersion(), "5.18 ");
  ds.Open();
  EXPECT_TRUE(ds.DatabaseFlag(0));
  EXPECT_EQ(ds.AcquireCalls, 1);
  // Flags are separate holds on one acquired database. Open has set flag 0 and this adds flag 5,
  // so Close alone releases nothing; the single release comes when flag 5 is cleared too.
  ds.SetDatabaseFlag(5, true);
  EXPECT_THROW(ds.SetDatabaseName("other"), platform::EDatabaseError) << "inactive check or database in use";
  ds.Close();
  EXPECT_EQ(ds.ReleaseCalls, 0) << "flag 5 still holds the database";
  ds.SetDatabaseFlag(5, false);
  EXPECT_EQ(ds.ReleaseCalls, 1);
  ds.SetDatabaseName("");
  EXPECT_THROW(ds.Open(), platform::EDatabaseError);
}

TEST(EngineError, MessagesOfEveryCode) {
  const std::pair<int, const char*> cases[] = {
      {-1, "Error adding record"},
      {-2, "Error updating record"},
      {-3, "Error deleting record"},
      {-4, "Error updating record - record was modified by other process"},
      {-5, "Error deleting record - record was modified by other process"},
      {-6, "Error updating record - record was deleted by other process"},
      {-7, "Error deleting record - record was deleted by other process"},
      {-8, "given text"},
      {-9, "Cannot update record in temporary mode"},
      {-10, "Cannot delete record in temporary mode"},
      {-11, "Cannot cancel operation in temporary mode"},
      {-12, "Record is locked"},
      {-13, "Table is locked"},
      {7, ""},
  };
  for (const auto& [code, text] : cases) {
    // All codes are built with the same text, but only -8 may pass it on; the others must not show
    // it.
    const EVSXEngineError error(code, "given text");
    EXPECT_EQ(error.ErrorCode(), code);
    EXPECT_EQ(error.ErrorText(), text);
    EXPECT_EQ(std::string(error.what()), "Vorsalix Engine Error # " + std::to_string(code) + " " + text);
  }
}

}  // namespace
}  // namespace vsx::datasettest
