// Compacting a database file through the database component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "platform/file_system.h"
#include "tests/engine/sql/components/maintenance_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::componenttest {
namespace {

using CompactTest = MaintenanceTest;

// Compacts a database that really has space to give back. Every second contact is deleted first,
// then the content is recorded, so the comparison after the compact covers exactly the surviving
// rows, and the size check has something to measure.
TEST_F(CompactTest, KeepsEveryTableIndexAndBlobAndShrinksTheFile) {
  CreateSample();
  {
    // Free space to drop: empty the big pictures' table half.
    auto db = Opened();
    Cursor contacts(*db, "CONTACTS");
    contacts.Open();
    contacts.c.First();
    int n = 0;
    while (contacts.c.GetRecord(grmNext) == grrRecordRead) {
      // The count goes up on every record read, deleted or not, so records 0, 2, 4 and so on are
      // deleted while 1, 3, 5 stay.
      if (n++ % 2 != 0) continue;
      // The span covers just the record position inside the record buffer, kSize bytes from
      // RecordPositionOffset. This has to happen for each record before its Delete.
      contacts.c.CurrentPosition.Store(std::span<std::byte, TVSXRecordID::kSize>(
          contacts.record + contacts.c.RecordPositionOffset, TVSXRecordID::kSize));
      contacts.c.Delete();
      ASSERT_EQ(contacts.c.LastResult, kCursorResultOK);
    }
  }
  // The block above has ended, so the component that deleted the rows is gone before the file is
  // read again.
  const DatabaseSnapshot before = SnapshotOfFile();
  ASSERT_EQ(before.size(), 3u);
  // Guards the setup: had no contact been deleted, the shrink check below could fail or pass for
  // the wrong reason.
  ASSERT_LT(before.at("CONTACTS").rows.size(), static_cast<std::size_t>(kContacts));
  const std::int64_t sizeBefore = SizeOf(file);

  // A new component that is never opened, because CompactDatabase refuses one that is already
  // connected.
  auto db = Database(file);
  db->SetSilentMode(true);
  std::vector<int> percents;
  // The handler leaves its bool parameter alone, which lets the work go on; only setting it to
  // false aborts.
  db->OnCompactProgress = [&](platform::TObject*, int percent, bool&) { percents.push_back(percent); };
  EXPECT_TRUE(db->CompactDatabase());
  EXPECT_FALSE(db->Connected());
  EXPECT_FALSE(platform::FileExists(file + ".tmp"));
  EXPECT_LT(SizeOf(file), sizeBefore);
  EXPECT_EQ(SnapshotOfFile(), before);
  // An assertion rather than an expectation, since back() on an empty vector is undefined.
  ASSERT_FALSE(percents.empty());
  EXPECT_EQ(percents.back(), 100);
  // Sorted allows the same percentage twice in a row but no step backwards.
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

// With no tables there is nothing to divide the progress by, yet the handler still hears of the
// end: one call with 100, and the component itself as sender.
TEST_F(CompactTest, ADatabaseWithoutTablesGetsOneFinalProgressCall) {
  ComponentLayerTest::Create(file);
  auto db = Database(file);
  db->SetSilentMode(true);
  std::vector<std::pair<platform::TObject*, int>> calls;
  db->OnCompactProgress = [&](platform::TObject* sender, int percent, bool&) { calls.emplace_back(sender, percent); };
  EXPECT_TRUE(db->CompactDatabase());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, db.get());
  EXPECT_EQ(calls[0].second, 100);
  EXPECT_FALSE(platform::FileExists(file + ".tmp"));
  // The same component can open the rebuilt file afterwards, and the file is still a valid
  // database with an empty table list.
  db->Open();
  std::vector<std::string> names;
  db->GetTableNames(names);
  EXPECT_TRUE(names.empty());
}

// Each of the n tables owns an equal share of 0 to 100. With five tables a share is 20 points, so
// the table at index i starts at 20 * i and ends at 20 * (i + 1).
TEST_F(CompactTest, FiveTablesShareTheProgressRange) {
  ComponentLayerTest::Create(file);
  {
    auto db = Opened();
    // One transaction spans all five tables and their rows; nothing is committed until the loop is
    // done.
    db->StartTransaction();
    for (const char* name : {"A", "B", "C", "D", "E"}) {
      TVSXFieldDefs fields;
      Field(fields, "ID", atInteger);
      TVSXIndexDefs indexes;
      Create(*db, name, fields, indexes);
      Cursor t(*db, name);
      t.Open();
      for (int i = 0; i < 50; ++i) {
        t.c.InitRecord(t.record, true);
        t.Value(0, btInteger, [&](TVSXVariant& v) { v.SetAsInteger(i); });
        t.c.Post(true);
      }
    }
    db->Commit(true);
  }
  auto db = Database(file);
  db->SetSilentMode(true);
  std::vector<int> percents;
  db->OnCompactProgress = [&](platform::TObject*, int percent, bool&) { percents.push_back(percent); };
  ASSERT_TRUE(db->CompactDatabase());
  // Table 2 (the third) reports between 40 and 60.
  EXPECT_NE(std::find(percents.begin(), percents.end(), 40), percents.end());
  // Both ends of every share must be reported exactly, so a rounding error at a table boundary
  // shows up here, with the missing value printed.
  for (int p : {0, 20, 40, 60, 80, 100}) EXPECT_NE(std::find(percents.begin(), percents.end(), p), percents.end()) << p;
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

// The handler refuses at its first call. The abort surfaces as an exception, not as a false
// result, and the component must come out of it as it went in: closed, not exclusive, with no copy
// left behind.
TEST_F(CompactTest, AbortEndsWith30456AndLeavesTheFileUnchanged) {
  CreateSample();
  const DatabaseSnapshot before = SnapshotOfFile();
  auto db = Database(file);
  db->SetSilentMode(true);
  db->OnCompactProgress = [&](platform::TObject*, int, bool& continueWork) { continueWork = false; };
  int after = 0;
  db->AfterCompact = [&](platform::TObject*) { ++after; };
  const int code = testutil::NativeErrorOf([&] { db->CompactDatabase(); });
  EXPECT_EQ(code, 30456);
  // AfterCompact runs on the failure path too, and just once.
  EXPECT_EQ(after, 1);
  EXPECT_FALSE(db->Connected());
  EXPECT_FALSE(db->Exclusive());
  EXPECT_FALSE(platform::FileExists(file + ".tmp"));
  EXPECT_EQ(SnapshotOfFile(), before);
}

// Silent mode stays off here and no progress handler is set, so the progress goes to a wait form
// from the installed maker, and the abort has to come from that form.
TEST_F(CompactTest, TheAbortButtonOfTheDefaultWaitFormStopsTheCompact) {
  CreateSample();
  std::vector<std::string> log;
  std::string message;
  InstallWaitFormMaker([&](const std::string& text) {
    message = text;
    // The form writes into the test's own log, so its calls can still be examined after the form
    // has been destroyed.
    return std::make_unique<RecordingWaitForm>(log, 2);
  });
  auto db = Database(file);
  try {
    db->CompactDatabase();
    ADD_FAILURE() << "the compact went on";
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30456);
    EXPECT_NE(std::string(e.what()).find("Operation CompactDatabase failed: "), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Terminated by User."), std::string::npos) << e.what();
  }
  EXPECT_EQ(message, "Compacting Database...");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "progress 0");
  // The form is finished even though the operation ended in an exception.
  EXPECT_EQ(log.back(), "finish");
  EXPECT_EQ(std::count(log.begin(), log.end(), "show"), 0) << "the form shows itself after its delay";
  EXPECT_FALSE(platform::FileExists(file + ".tmp"));
}

// The refusal is a platform database error, not an engine error with a native code, hence
// DatabaseErrorOf. The connection must survive it.
TEST_F(CompactTest, AnOpenComponentIsRefused) {
  CreateSample();
  auto db = Opened();
  EXPECT_EQ(DatabaseErrorOf([&] { db->CompactDatabase(); }), "Cannot perform this operation on an open database");
  EXPECT_TRUE(db->Connected());
}

TEST_F(CompactTest, AnExclusiveOpenElsewhereStopsItBeforeTheFileIsTouched) {
  CreateSample();
  const DatabaseSnapshot before = SnapshotOfFile();
  // A different database name over the same file, so the two components collide on the file and
  // not on the name.
  auto other = Database(file, "other");
  other->SetExclusive(true);
  other->SetMultiUser(true);
  other->Open();
  auto db = Database(file);
  db->SetSilentMode(true);
  db->SetMultiUser(true);
  EXPECT_ANY_THROW(db->CompactDatabase());
  EXPECT_FALSE(platform::FileExists(file + ".tmp"));
  // The exclusive holder has to let go before the file can be opened again for the snapshot.
  other->Close();
  EXPECT_EQ(SnapshotOfFile(), before);
}

}  // namespace
}  // namespace vsx::componenttest

namespace vsx::componenttest {
namespace {

// A component that never opened its file knows only the password; the
// rebuilt file must keep the file's own cipher, and so must a repair.
TEST_F(CompactTest, ANeverOpenedEncryptedFileKeepsItsCipher) {
  // Both rewrites run through the same checks, and SCOPED_TRACE tells which of them failed.
  for (const bool repair : {false, true}) {
    SCOPED_TRACE(repair);
    // The second round needs a fresh file, as the first one has left its rebuilt file under the
    // same name.
    if (platform::FileExists(file)) platform::DeleteFile(file);
    CreateSample("secret", 5);
    const DatabaseSnapshot before = SnapshotOfFile("secret");
    auto db = Database(file);
    db->SetSilentMode(true);
    // Only the password is set. CryptoAlgorithm keeps its default, so cipher 5 can survive only if
    // the rewrite takes it from the file.
    db->SetPassword("secret");
    if (repair) {
      std::string log;
      EXPECT_TRUE(db->RepairDatabase(log)) << log;
    } else {
      EXPECT_TRUE(db->CompactDatabase());
    }
    auto reopened = Opened("secret");  // reads the settings back
    EXPECT_EQ(reopened->CryptoAlgorithm, 5);
    reopened.reset();
    EXPECT_EQ(SnapshotOfFile("secret"), before);
    // Without this check a rebuilt file that had lost its protection could go unnoticed.
    EXPECT_ANY_THROW(Opened(""));
  }
}

}  // namespace
}  // namespace vsx::componenttest
