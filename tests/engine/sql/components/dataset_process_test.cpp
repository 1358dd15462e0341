// Two processes on one database file, each through its own dataset in
// multi-user mode: the engine errors the other process provokes (a locked
// record, a record it changed or deleted) arrive as EVSXEngineError with
// their codes, and the dataset keeps its edit after a refused post.
// A is the child, B the parent; the file is made before forking.
#include <gtest/gtest.h>

#include <set>

#include "engine/sql/exec/engine_row_error.h"
#include "tests/engine/sql/components/dataset_fixture.h"

namespace vsx::datasettest {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;

// The engine error code of body, 0 when it raised none.
template <class Body>
int EngineCodeOf(Body&& body) {
  try {
    body();
  } catch (const EVSXEngineError& e) {
    return e.ErrorCode();
  }
  return 0;
}

class DataSetProcessTest : public TaskFile {
 protected:
  bool MultiUser() const override { return true; }
  void SetUp() override {
    TaskFile::SetUp();
    dataSet->Open();
    AddTasks({{"a", 1}, {"b", 2}, {"c", 3}});
    dataSet->Close();
    dataSet.reset();
    session.reset();
  }

  // A dataset of this process on the shared file, open on "Tasks".
  struct Side {
    explicit Side(const std::string& file) : session(Connect(file, true)) {
      dataSet = std::make_unique<TCursorDataSet>(*session, "Tasks");
      dataSet->Open();
    }
    ~Side() {
      dataSet.reset();
      session.reset();
    }
    bool Go(const char* name) { return dataSet->Locate("Name", platform::VarFromString(name), 0); }
    std::unique_ptr<TVSXLocalSession> session;
    std::unique_ptr<TCursorDataSet> dataSet;
  };
};

TEST_F(DataSetProcessTest, ARecordTheOtherProcessEditsIsLocked) {
  ChildProcess a([this](ChildChannel& ch) {
    Side side(file);
    if (!side.Go("b")) return 1;
    side.dataSet->Edit();
    ch.Send('e');
    ch.Receive();
    side.dataSet->Cancel();
    return 0;
  });
  ASSERT_EQ(a.Receive(), 'e');
  Side b(file);
  ASSERT_TRUE(b.Go("b"));
  EXPECT_EQ(EngineCodeOf([&] { b.dataSet->Edit(); }), -12);
  EXPECT_EQ(b.dataSet->State(), platform::dsBrowse);
  a.Send('q');
  EXPECT_EQ(a.Wait(), 0);
  b.dataSet->Edit();
  EXPECT_EQ(b.dataSet->State(), platform::dsEdit) << "free again once the other process let go";
  b.dataSet->Cancel();
}

TEST_F(DataSetProcessTest, ChangesAndDeletionsByTheOtherProcessAreRefusedWithTheirCodes) {
  // B reads rows "b" and "c"; then A changes "b" and deletes "c".
  Side changed(file);
  ASSERT_TRUE(changed.Go("b"));
  Side deleted(file);
  ASSERT_TRUE(deleted.Go("c"));
  ChildProcess a([this](ChildChannel& ch) {
    Side side(file);
    bool ok = side.Go("b");
    if (ok) {
      side.dataSet->Edit();
      side.dataSet->FieldByName("Prio")->SetAsInteger(7);
      side.dataSet->Post();
    }
    ok = ok && side.Go("c");
    if (ok) side.dataSet->Delete();
    ch.Send(ok ? 'd' : 'x');
    ch.Receive();
    return 0;
  });
  ASSERT_EQ(a.Receive(), 'd');
  EXPECT_EQ(changed.dataSet->FieldByName("Prio")->GetAsInteger(), 2) << "the buffer holds what B read";
  EXPECT_EQ(EngineCodeOf([&] { changed.dataSet->Edit(); }), -4);
  EXPECT_EQ(EngineCodeOf([&] { changed.dataSet->Delete(); }), -5);
  EXPECT_EQ(EngineCodeOf([&] { deleted.dataSet->Edit(); }), -6);
  EXPECT_EQ(EngineCodeOf([&] { deleted.dataSet->Delete(); }), -7);
  EXPECT_EQ(changed.dataSet->State(), platform::dsBrowse);
  a.Send('q');
  EXPECT_EQ(a.Wait(), 0);
  changed.dataSet->Refresh();
  std::vector<int> prios;
  for (changed.dataSet->First(); !changed.dataSet->Eof(); changed.dataSet->Next())
    prios.push_back(changed.dataSet->FieldByName("Prio")->GetAsInteger());
  EXPECT_EQ(prios, (std::vector<int>{1, 7}));
}

// Both append at the same time, each waiting for the table as long as it
// takes: every row gets its own ID, whichever process drew it.
TEST_F(DataSetProcessTest, RowsAppendedByTwoProcessesAtOnceGetDistinctIDs) {
  constexpr int kRows = 150;
  auto append = [this](const char* name) {
    auto session = Connect(file, true);
    TCursorDataSet appender(*session, "Tasks");
    appender.Waits.PostTableTries = 2000;
    appender.Waits.PostTableSleep = 1;
    appender.Open();
    for (int i = 0; i < kRows; ++i) {
      appender.Append();
      appender.FieldByName("Name")->SetAsString(name);
      appender.Post();
    }
  };
  ChildProcess a([&](ChildChannel& ch) {
    ch.Send('r');
    if (ch.Receive() != 'g') return 1;
    try { append("a"); } catch (const std::exception& e) { fprintf(stderr, "child %s\n", e.what()); return 5; }
    return 0;
  });
  ASSERT_EQ(a.Receive(), 'r');
  a.Send('g');
  append("b");
  EXPECT_EQ(a.Wait(), 0);
  Side check(file);
  std::set<int> ids;
  for (check.dataSet->First(); !check.dataSet->Eof(); check.dataSet->Next())
    ids.insert(check.dataSet->FieldByName("ID_Task")->GetAsInteger());
  EXPECT_EQ(check.dataSet->RecordCount(), 3 + 2 * kRows);
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(3 + 2 * kRows));
}

}  // namespace
}  // namespace vsx::datasettest
