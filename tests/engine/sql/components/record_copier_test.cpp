// The record copier: against in-memory datasets as the model (values, order,
// progress, cancel), and into the engine's dataset over a table whose CHECK
// constraint refuses some rows (failed posts, failed fields, and that a
// failure never leaves a half-written record behind).
#include "engine/sql/components/record_copier.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/storage/base/engine_error.h"
#include "tests/engine/sql/components/dataset_fixture.h"
#include "tests/support/in_memory_data_set.h"

namespace vsx::datasettest {
namespace {

using platform::testutil::TInMemoryDataSet;

// Returns an open, empty dataset. Source and destination are both built here in the in-memory
// tests, so their field names and types match and no value needs converting.
std::unique_ptr<TInMemoryDataSet> NameTable() {
  auto ds = std::make_unique<TInMemoryDataSet>();
  ds->FieldDefs().Add("Name", platform::ftString, 20);
  ds->FieldDefs().Add("Prio", platform::ftInteger);
  ds->Open();
  return ds;
}

// Prio equals the record's 1-based position and Name is "r" plus the same number, so a test can
// tell from the values alone which record it sees. A count of 0 appends nothing.
void Fill(platform::TDataSet& ds, int count) {
  for (int i = 1; i <= count; ++i)
    ds.AppendRecord({platform::VarFromString("r" + std::to_string(i)), platform::VarFromInteger(i)});
}

// What one run leaves behind. The count starts at -1, which no real run yields, so a count that
// was not written shows up as different from 0 copied.
struct CopyRun {
  std::string log;
  bool continueWork = true;
  std::vector<int> progress;
  std::int64_t copied = -1;
  bool result = false;
};

// Runs the copier with a handler that records each percentage and clears the go flag on report
// number stopAfterReports. The default -1 never equals the list's size, so such a run is not
// stopped. If CopyRecords throws, the CopyRun is lost with its log and count, so tests expecting
// an exception call CopyRecords directly.
CopyRun Copy(platform::TDataSet& source, platform::TDataSet& dest, bool ignoreErrors, int stopAfterReports = -1) {
  CopyRun run;
  TVSXRecordCopy settings;
  settings.TableName = "T";
  settings.IgnoreErrors = ignoreErrors;
  settings.ProgressMin = 0;
  settings.ProgressMax = 100;
  settings.ProgressEvent = [&](platform::TObject*, std::int32_t percent, bool& go) {
    run.progress.push_back(percent);
    if (static_cast<int>(run.progress.size()) == stopAfterReports) go = false;
  };
  run.result = CopyRecords(source, dest, settings, run.log, run.continueWork, &run.copied);
  return run;
}

TEST(RecordCopier, CopiesEveryRecordInOrderAndReturnsToTheSourceRecord) {
  auto source = NameTable();
  auto dest = NameTable();
  Fill(*source, 10);
  // First and two Next calls leave the source on record 3, away from both ends, so a copier that
  // stayed at the start or the end would be noticed.
  source->First();
  source->Next();
  source->Next();
  const CopyRun run = Copy(*source, *dest, false);
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.copied, 10);
  EXPECT_EQ(run.log, "");
  EXPECT_EQ(source->FieldByName("Prio")->GetAsInteger(), 3) << "back on the record it was on";
  // Dest.Insert puts each record before the fake's current one: compare
  // the records, not their order.
  std::vector<std::pair<int, std::string>> copied;
  for (dest->First(); !dest->Eof(); dest->Next())
    copied.emplace_back(dest->FieldByName("Prio")->GetAsInteger(), dest->FieldByName("Name")->GetAsString());
  // Pairs sort by the integer first, so r10 comes last; sorted by name it would follow r1.
  std::sort(copied.begin(), copied.end());
  ASSERT_EQ(copied.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(copied[i], std::make_pair(i + 1, "r" + std::to_string(i + 1)));
  // 10 records: Step 1, a report after every record.
  EXPECT_EQ(run.progress, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

TEST(RecordCopier, ProgressComesAfterTheFirstRecordAndThenEveryStep) {
  auto source = NameTable();
  auto dest = NameTable();
  Fill(*source, 1000);
  const CopyRun run = Copy(*source, *dest, false);
  // Step = 1000 div 100 + 1 = 11: after records 1, 12, 23, ...
  ASSERT_GE(run.progress.size(), 3u);
  EXPECT_EQ(run.progress[0], 0);   // round(1 * 100 / 1000) = 0
  EXPECT_EQ(run.progress[1], 1);   // round(12 * 100 / 1000) = 1 (1.2)
  EXPECT_EQ(run.progress[2], 2);   // round(23 * 100 / 1000) = 2 (2.3)
  // (991 - 1) / 11 + 1 = 91; the next report would fall on record 1002, past the end. The last one
  // is therefore 99, and a handler cannot count on seeing 100.
  EXPECT_EQ(run.progress.size(), 91u);  // records 1, 12, ..., 991
}

TEST(RecordCopier, AnEmptySourceCopiesNothingAndReportsNoProgress) {
  auto source = NameTable();
  auto dest = NameTable();
  const CopyRun run = Copy(*source, *dest, false);
  // Nothing to copy counts as success, and the handler is not called at all.
  EXPECT_TRUE(run.result);
  EXPECT_TRUE(run.progress.empty());
  EXPECT_EQ(dest->RecordCount(), 0);
}

TEST(RecordCopier, AHandlerThatStopsAfterTheFirstRecordLeavesOneCopied) {
  auto source = NameTable();
  auto dest = NameTable();
  Fill(*source, 5);
  // With 5 records the step is 5 div 100 + 1 = 1, so the first report comes right after record 1.
  // That record is already posted when the handler says stop, and it stays.
  const CopyRun run = Copy(*source, *dest, false, 1);
  EXPECT_FALSE(run.result);
  EXPECT_EQ(dest->RecordCount(), 1);
  EXPECT_EQ(run.log, "Terminated by User.\r\n");
}

// Copies into the engine's table, whose constraint refuses a Prio of 20.
class RecordCopierIntoTable : public TaskFile {
 protected:
  void SetUp() override {
    TaskFile::SetUp();
    dataSet->Open();
    source = NameTable();
    // The refused record sits between two acceptable ones, so the result shows whether the copy
    // went on past it or ended there.
    for (int prio : {1, 20, 3})
      source->AppendRecord({platform::VarFromString("p" + std::to_string(prio)), platform::VarFromInteger(prio)});
  }
  std::unique_ptr<TInMemoryDataSet> source;
};

TEST_F(RecordCopierIntoTable, WithIgnoreErrorsARefusedRecordIsALogLineAndTheCopyGoesOn) {
  const CopyRun run = Copy(*source, *dataSet, true);
  // The result is false although the copy reached the end: one skipped record is enough. The count
  // covers only the records posted, 2 of 3.
  EXPECT_FALSE(run.result);
  EXPECT_EQ(run.copied, 2);
  EXPECT_EQ(dataSet->State(), platform::dsBrowse);
  EXPECT_EQ(Names(), (std::vector<std::string>{"p1", "p3"}));
  // Searching backwards from position 0 can match only at the very start, so this checks the log's
  // prefix.
  EXPECT_EQ(run.log.rfind("Error copying table \"T\". Record #2 was not imported due to error: ", 0), 0u) << run.log;
  EXPECT_EQ(run.log.substr(run.log.size() - 4), "\r\n\r\n") << "followed by an empty line";
}

TEST_F(RecordCopierIntoTable, WithoutIgnoreErrorsTheFailurePassesOnAndNothingHalfWrittenStays) {
  std::string log;
  bool go = true;
  std::int64_t copied = -1;
  // IgnoreErrors keeps its default here, and the test relies on that default letting the error
  // through.
  TVSXRecordCopy settings;
  settings.TableName = "T";
  EXPECT_ANY_THROW(CopyRecords(*source, *dataSet, settings, log, go, &copied));
  // The count is filled in even though the call throws: record 1 was posted before record 2
  // failed.
  EXPECT_EQ(copied, 1);
  EXPECT_EQ(dataSet->State(), platform::dsBrowse) << "the refused record was cancelled";
  EXPECT_NE(log.find("Record #2 was not imported"), std::string::npos);
  EXPECT_NE(log.find("1 records were copied before the error."), std::string::npos) << log;
  // p3 would have been accepted, as the test above shows; its absence proves the copy ended at the
  // failure.
  EXPECT_EQ(Names(), (std::vector<std::string>{"p1"}));
}

TEST_F(RecordCopierIntoTable, AFieldThatFailsToCopyIsNullWhenIgnoredAndCancelsTheRecordOtherwise) {
  auto wrong = std::make_unique<TInMemoryDataSet>();
  wrong->FieldDefs().Add("Name", platform::ftString, 20);
  // Prio is text here, so the failure comes while the field is being copied, before the constraint
  // can judge the row.
  wrong->FieldDefs().Add("Prio", platform::ftString, 20);
  wrong->Open();
  wrong->AppendRecord({platform::VarFromString("w"), platform::VarFromString("not a number")});
  const CopyRun ignored = Copy(*wrong, *dataSet, true);
  EXPECT_FALSE(ignored.result);
  EXPECT_NE(ignored.log.find("Record #1, field 'Prio' was copied with Null value due to error: "), std::string::npos)
      << ignored.log;
  // The record is still posted, with its good field kept and the failed one null.
  ASSERT_EQ(dataSet->RecordCount(), 1);
  dataSet->First();
  EXPECT_TRUE(dataSet->FieldByName("Prio")->IsNull());
  EXPECT_EQ(dataSet->FieldByName("Name")->GetAsString(), "w");

  std::string log;
  bool go = true;
  TVSXRecordCopy settings;
  settings.TableName = "T";
  EXPECT_ANY_THROW(CopyRecords(*wrong, *dataSet, settings, log, go));
  EXPECT_EQ(dataSet->State(), platform::dsBrowse) << "no half-written record left in insert mode";
  // Still the one record from the ignoring run; the second run added none.
  EXPECT_EQ(dataSet->RecordCount(), 1);
}

}  // namespace
}  // namespace vsx::datasettest
