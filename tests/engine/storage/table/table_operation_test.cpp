/*
 * Checks that a table operation undoes its changes when its scope ends, unless Complete was called
 * first. The tests write a value to one seeded page inside an operation and read it back
 * afterwards. Registered undo steps run before the pages are restored, and record counters are
 * restored too. Operations can be nested, each answering for its own changes.
 */
#include "engine/storage/table/table_operation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/storage/table/fake_table_kind.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::SetValue;
using testing::ValueOf;

constexpr std::int32_t kSession = 0;

class TableOperationTest : public ::testing::Test {
 protected:
  // The table must be created before its data can be looked up. Page 100 starts with the value 1,
  // which is what a full undo must bring back.
  void SetUp() override {
    cursor = kind.NewCursor("T");
    fakes::CreateIdTable(*cursor);
    table = kind.Database().FindTableData(*cursor);
    pages().Seed(100, 1);
  }
  testing::FakePageManager& pages() { return kind.Fake().Pages(); }
  void Change(std::uint8_t value) {
    TVSXPage& page = pages().GetPage(kSession, 100, false, TVSXPage::kAnyPageType);
    SetValue(page, value);
    pages().ReleasePage(page);
  }
  // Copies the value before the page is released, and so leaves no page held.
  std::uint8_t Look() {
    TVSXPage& page = pages().GetPage(kSession, 100, false, TVSXPage::kAnyPageType);
    const std::uint8_t value = ValueOf(page);
    pages().ReleasePage(page);
    return value;
  }

  fakes::FakeTableKind kind;
  std::unique_ptr<TVSXCursor> cursor;
  TVSXTableData* table = nullptr;
};

TEST_F(TableOperationTest, UndoStepsRunNewestFirstWhileTheirPagesAreStillThere) {
  // Declared outside the operation's scope, because the steps write to it while the operation is
  // being destroyed.
  std::vector<std::string> order;
  {
    TVSXTableOperation operation(*table, kSession);
    Change(2);
    operation.OnUndo([&] { order.push_back("first, page " + std::to_string(Look())); });
    operation.OnUndo([&] { order.push_back("second"); });
  }
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first, page 2"}));
  EXPECT_EQ(Look(), 1);
}

TEST_F(TableOperationTest, ACompletedOperationKeepsItsChanges) {
  bool undone = false;
  {
    TVSXTableOperation operation(*table, kSession);
    Change(2);
    operation.OnUndo([&] { undone = true; });
    operation.Complete();
    EXPECT_FALSE(operation.IsOpen());
  }
  EXPECT_FALSE(undone);
  EXPECT_EQ(Look(), 2);
}

TEST_F(TableOperationTest, CountersComeBackAndTheStampMovesOn) {
  TVSXBaseRecordManager& records = *table->RecordManager();
  records.LoadCounters(10, 4, kSession);
  const std::int64_t stamp = records.ChangeStamp();
  {
    TVSXTableOperation operation(*table, kSession);
    records.LoadCounters(11, 5, kSession);
  }
  EXPECT_EQ(records.RecordCount(), 10);
  EXPECT_EQ(records.ChangeCount(), 4);
  // The counters are equal again, but the stamp must not be: anyone comparing stamps would
  // otherwise miss that something happened in between.
  EXPECT_NE(records.ChangeStamp(), stamp);
}

TEST_F(TableOperationTest, AnInnerOperationUndoesOnlyItsOwnChanges) {
  TVSXTableOperation outer(*table, kSession);
  Change(2);
  {
    TVSXTableOperation inner(*table, kSession);
    Change(3);
  }
  // The inner operation goes back to 2, the value when it began, and not to 1, which belongs to
  // the outer one.
  EXPECT_EQ(Look(), 2);
  outer.Complete();
  EXPECT_EQ(Look(), 2);
}

TEST_F(TableOperationTest, AFailedUndoStepIsReportedAfterEverythingElseIsUndone) {
  TVSXTableOperation operation(*table, kSession);
  Change(2);
  bool otherRan = false;
  operation.OnUndo([&] { otherRan = true; });
  // Registered last, so it runs first. The other step can only run if the undo goes on after this
  // exception.
  operation.OnUndo([] { throw EVSXException(10469, "cannot undo"); });
  // Undo is called directly so that the error reaches the caller; it leaves the operation closed.
  EXPECT_EQ(testutil::NativeErrorOf([&] { operation.Undo(); }), 10469);
  EXPECT_TRUE(otherRan);
  EXPECT_EQ(Look(), 1);
  EXPECT_FALSE(operation.IsOpen());
}

}  // namespace
}  // namespace vsx
