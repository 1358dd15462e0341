// The local cursor's edit protocol on tables that take locks: which locks an
// edit, post, delete and cancel take and give back, on every outcome, and how
// the retries treat the database lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "tests/engine/storage/table/local_cursor_fixture.h"

namespace vsx::localtest {
namespace {

// The name LockingDatabase is entered under in the list of open databases; both sessions must use
// it to reach the same tables and LockBook.
constexpr const char* kFile = "locking-fake.db";

// Two cursors on one table T with the rows 1, 2 and 3 and the check ID <= 100. Cursor a belongs to
// a multi-user session and takes locks; b belongs to a single-user one and takes none, so it can
// change a row that a has locked and can list the rows at any time.
class LocalCursorLocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The database comes first because the sessions find it by its file name when they connect.
    database = std::make_unique<LockingDatabase>(kFile);
    editor = ConnectedSession(kFile, /*multiUser=*/true);
    other = ConnectedSession(kFile, /*multiUser=*/false);
    a = std::make_unique<OpenCursor>(*editor, "T", /*create=*/true, /*bound=*/100);
    for (int id : {1, 2, 3}) ASSERT_EQ(a->Insert(id), kCursorResultOK);
    b = std::make_unique<OpenCursor>(*other, "T");
    // The inserts must have given their locks back, so that whatever a test finds in the book is
    // its own doing.
    ASSERT_TRUE(database->book.Empty());
  }
  void TearDown() override {
    // Cursors go before the sessions they point to, and the database, which owns the book the
    // tables write to, goes last.
    b.reset();
    a.reset();
    other.reset();
    editor.reset();
    database.reset();
  }
  LockBook& book() { return database->book; }

  std::unique_ptr<LockingDatabase> database;
  std::unique_ptr<TVSXLocalSession> editor;
  std::unique_ptr<TVSXLocalSession> other;
  std::unique_ptr<OpenCursor> a;
  std::unique_ptr<OpenCursor> b;
};

TEST_F(LocalCursorLocksTest, AnEditHoldsItsTableAndRecordLockUntilThePost) {
  ASSERT_TRUE(a->Find(2));
  a->cursor.Edit();
  ASSERT_EQ(a->cursor.LastResult, kCursorResultOK);
  EXPECT_EQ(book().tableLocks, (std::multiset<TVSXTableLockType>{kTableLockEdit}));
  EXPECT_TRUE(book().Holds(a->cursor.CurrentPosition));
  // The fake records the number of attempts it is handed and answers at once, so the wait is
  // checked without spending it.
  EXPECT_EQ(book().recordAttempts.back(), 15);  // the default wait
  a->SetId(20);
  a->cursor.Post(false);
  EXPECT_EQ(a->cursor.LastResult, kCursorResultOK);
  EXPECT_TRUE(book().Empty());
  EXPECT_EQ(b->Ids(), (std::vector<std::int32_t>{1, 3, 20}));
}

TEST_F(LocalCursorLocksTest, CancelGivesTheEditLocksBack) {
  ASSERT_TRUE(a->Find(1));
  a->cursor.Edit();
  ASSERT_FALSE(book().Empty());
  a->cursor.Cancel(false);
  EXPECT_TRUE(book().Empty());
  EXPECT_EQ(book().discardedBLOBs, 1);
}

TEST_F(LocalCursorLocksTest, ALockedRecordFailsTheEditAndGivesTheTableLockBack) {
  a->cursor.LockWaits.RecordAttempts = 3;
  // Table locks are still granted, so a table lock taken for this edit has to be given back when
  // the record is refused.
  book().refuseRecords = true;
  ASSERT_TRUE(a->Find(1));
  a->cursor.Edit();
  EXPECT_EQ(a->cursor.LastResult, kCursorRecordLocked);
  EXPECT_EQ(book().recordAttempts.back(), 3);
  EXPECT_TRUE(book().Empty());
  EXPECT_FALSE(a->cursor.HoldsEditLocks());
}

TEST_F(LocalCursorLocksTest, ALockedTableFailsTheEdit) {
  // A single refusal is enough: a second request would be granted, so the expected result also
  // shows that Edit does not retry the table lock.
  book().tableRefusals = 1;
  ASSERT_TRUE(a->Find(1));
  a->cursor.Edit();
  EXPECT_EQ(a->cursor.LastResult, kCursorTableLocked);
  EXPECT_TRUE(book().Empty());
}

// The other session works without locks, as a single-user session of the
// same process does: what it changes between an edit and its post is what
// the post's check must find.
TEST_F(LocalCursorLocksTest, APostOverAChangedRowReportsItAndGivesTheEditLocksBack) {
  ASSERT_TRUE(a->Find(2));
  a->cursor.Edit();
  ASSERT_EQ(a->cursor.LastResult, kCursorResultOK);
  // This succeeds although a holds the record lock, because b never asks for one.
  ASSERT_EQ(b->Update(2, 7), kCursorResultOK);
  a->SetId(9);
  a->cursor.Post(false);
  EXPECT_EQ(a->cursor.LastResult, kCursorUpdateModifiedByOther);
  EXPECT_EQ(a->Id(), 9);  // as the user left it
  EXPECT_TRUE(book().Empty());
  EXPECT_EQ(b->Ids(), (std::vector<std::int32_t>{1, 3, 7}));
}

TEST_F(LocalCursorLocksTest, APostOverADeletedRowReportsItAndGivesTheEditLocksBack) {
  ASSERT_TRUE(a->Find(2));
  a->cursor.Edit();
  ASSERT_EQ(b->Remove(2), kCursorResultOK);
  a->SetId(9);
  a->cursor.Post(false);
  EXPECT_EQ(a->cursor.LastResult, kCursorUpdateDeletedByOther);
  EXPECT_EQ(a->Id(), 9);
  EXPECT_TRUE(book().Empty());
}

TEST_F(LocalCursorLocksTest, ARowRefusedBeforeItIsWrittenStaysInEditWithItsLocks) {
  ASSERT_TRUE(a->Find(2));
  a->cursor.Edit();
  // 101 breaks the check ID <= 100, so the post fails before the row is written. The edit goes on,
  // and the second post, with 50, needs no new Edit.
  a->SetId(101);
  a->cursor.Post(false);
  EXPECT_EQ(a->cursor.LastResult, kCursorErrorWithText);
  EXPECT_NE(a->cursor.LastErrorText.find("30030"), std::string::npos) << a->cursor.LastErrorText;
  EXPECT_EQ(book().tableLocks, (std::multiset<TVSXTableLockType>{kTableLockEdit}));
  EXPECT_TRUE(book().Holds(a->cursor.CurrentPosition));
  a->SetId(50);
  a->cursor.Post(false);
  EXPECT_EQ(a->cursor.LastResult, kCursorResultOK);
  EXPECT_TRUE(book().Empty());
  EXPECT_EQ(b->Ids(), (std::vector<std::int32_t>{1, 3, 50}));
}

// While the post waits for its table lock, other threads must get at the
// database; afterwards nothing of the lock may be left held.
TVSXDatabaseData* g_database = nullptr;
// Counts the waits during which another thread got the database lock. These are globals because
// the sleep callback receives only an int and could not reach the fixture otherwise.
std::atomic<int> g_freeWhileWaiting{0};
std::vector<std::thread>* g_waiters = nullptr;

// Tries the lock from a new thread, since only another thread can tell whether the caller's thread
// has let go of it. If the lock is not obtained within 5 seconds the answer is false; the thread
// then stays blocked and is still joined in TearDown.
bool DatabaseLockFreeForOthers() {
  std::promise<void> entered;
  std::future<void> done = entered.get_future();
  // The promise is moved into the thread, which may outlive this call. The lambda is mutable
  // because set_value changes the promise.
  g_waiters->emplace_back([p = std::move(entered)]() mutable {
    g_database->Lock();
    p.set_value();
    g_database->Unlock();
  });
  return done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

void SleepCheckingTheDatabaseLock(int) {
  if (DatabaseLockFreeForOthers()) ++g_freeWhileWaiting;
}

// refusals is how many LockTable calls fail before one is granted, expected is the result of a
// post under them, and what becomes the end of the test's name.
struct WaitCase {
  const char* what;
  int refusals;
  std::int32_t expected;
};

class LocalCursorRetryTest : public LocalCursorLocksTest, public ::testing::WithParamInterface<WaitCase> {
 protected:
  void SetUp() override {
    LocalCursorLocksTest::SetUp();
    g_database = database.get();
    g_waiters = &waiters;
    // The counter outlives each test, so it has to start again from 0.
    g_freeWhileWaiting = 0;
    // Replaces the empty Sleep that OpenCursor installs, so each wait between tries becomes a
    // check of the database lock.
    a->cursor.LockWaits.Sleep = SleepCheckingTheDatabaseLock;
    a->cursor.LockWaits.PostTableTries = 5;
    a->cursor.LockWaits.DeleteTableTries = 5;
  }
  void TearDown() override {
    // The threads use the database, so they must end before the base class destroys it. Destroying
    // a thread that was not joined would also terminate the program.
    for (std::thread& t : waiters) t.join();
    LocalCursorLocksTest::TearDown();
  }
  std::vector<std::thread> waiters;
};

TEST_P(LocalCursorRetryTest, PostLeavesTheDatabaseLockBetweenTriesAndNeverKeepsIt) {
  const WaitCase& c = GetParam();
  ASSERT_TRUE(a->Find(1));
  a->cursor.Edit();
  // Set only after Edit, so that the edit gets its table lock and the refusals all fall on the
  // post.
  book().tableRefusals = c.refusals;
  a->SetId(11);
  a->cursor.Post(false);
  EXPECT_EQ(a->cursor.LastResult, c.expected);
  // Five tries have four waits between them: 0 refusals give 0 waits, 2 give 2, and 100 give 4.
  EXPECT_EQ(g_freeWhileWaiting, std::min(c.refusals, 4));
  EXPECT_TRUE(DatabaseLockFreeForOthers());
  // A post that could not start keeps the edit and its locks.
  EXPECT_EQ(a->cursor.HoldsEditLocks(), c.expected == kCursorTableLocked);
}

TEST_P(LocalCursorRetryTest, DeleteLeavesTheDatabaseLockBetweenTriesAndNeverKeepsIt) {
  const WaitCase& c = GetParam();
  ASSERT_TRUE(a->Find(1));
  book().tableRefusals = c.refusals;
  a->cursor.Delete();
  EXPECT_EQ(a->cursor.LastResult, c.expected == kCursorResultOK ? kCursorResultOK : kCursorTableLocked);
  EXPECT_EQ(g_freeWhileWaiting, std::min(c.refusals, 4));
  EXPECT_TRUE(DatabaseLockFreeForOthers());
  // Unlike a post that could not start, a failed delete has no edit to keep, so no lock may
  // remain.
  EXPECT_TRUE(book().Empty());
}

// 100 refusals exceed the five tries, so that case never gets the lock. The names use only letters
// and underscores because GoogleTest accepts no other punctuation in them.
INSTANTIATE_TEST_SUITE_P(Waits, LocalCursorRetryTest,
                         ::testing::Values(WaitCase{"first_try", 0, kCursorResultOK},
                                           WaitCase{"third_try", 2, kCursorResultOK},
                                           WaitCase{"never", 100, kCursorTableLocked}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(LocalCursorLocksTest, ALockedRecordFailsTheDeleteAndGivesTheTableLockBack) {
  a->cursor.LockWaits.RecordAttempts = 2;
  book().refuseRecords = true;
  ASSERT_TRUE(a->Find(3));
  a->cursor.Delete();
  EXPECT_EQ(a->cursor.LastResult, kCursorRecordLocked);
  EXPECT_TRUE(book().Empty());
  EXPECT_EQ(b->Ids(), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(LocalCursorLocksTest, DeletingARowAnotherSessionChangedOrDeletedDeletesNothing) {
  ASSERT_TRUE(a->Find(1));
  // The row is now 8 in the table, while a still has the copy it read as 1. The delete must notice
  // the difference and leave both the row and a's buffer alone.
  ASSERT_EQ(b->Update(1, 8), kCursorResultOK);
  a->cursor.Delete();
  EXPECT_EQ(a->cursor.LastResult, kCursorDeleteModifiedByOther);
  EXPECT_EQ(a->Id(), 1);
  ASSERT_TRUE(a->Find(2));
  ASSERT_EQ(b->Remove(2), kCursorResultOK);
  a->cursor.Delete();
  EXPECT_EQ(a->cursor.LastResult, kCursorDeleteDeletedByOther);
  EXPECT_TRUE(book().Empty());
  EXPECT_EQ(b->Ids(), (std::vector<std::int32_t>{3, 8}));
}

TEST_F(LocalCursorLocksTest, ASingleUserSessionTakesNoLocks) {
  // The inserts in SetUp may already have counted table locks, so only the change matters. They
  // ask for no record lock, which is why that list can be required to be empty.
  const int before = book().lockTableCalls;
  EXPECT_EQ(b->Update(3, 30), kCursorResultOK);
  EXPECT_EQ(b->Insert(4), kCursorResultOK);
  EXPECT_EQ(b->Remove(1), kCursorResultOK);
  EXPECT_EQ(book().lockTableCalls, before);
  EXPECT_TRUE(book().recordAttempts.empty());
}

TEST_F(LocalCursorLocksTest, InsideATransactionTheTableLocksStayWithIt) {
  editor->StartTransaction();
  ASSERT_TRUE(a->Find(1));
  a->cursor.Edit();
  EXPECT_EQ(book().tableLocks, (std::multiset<TVSXTableLockType>{kTableLockTransaction}));
  a->SetId(10);
  a->cursor.Post(false);
  ASSERT_EQ(a->cursor.LastResult, kCursorResultOK);
  // The record lock is given back; the transaction's locks are its commit's.
  EXPECT_TRUE(book().recordLocks.empty());
  // One lock comes from the edit and one from the post. The book is a multiset, so two requests
  // for the same type count twice.
  EXPECT_EQ(book().tableLocks.count(kTableLockTransaction), 2u);
  editor->Commit(false);
}

TEST_F(LocalCursorLocksTest, ClosingACursorInTheMiddleOfAnEditGivesItsLocksBack) {
  ASSERT_TRUE(a->Find(1));
  a->cursor.Edit();
  ASSERT_FALSE(book().Empty());
  // Neither Post nor Cancel has run, so closing the table is the only step here that can release
  // the edit's locks.
  a->cursor.CloseTable();
  EXPECT_TRUE(book().Empty());
}

}  // namespace
}  // namespace vsx::localtest
