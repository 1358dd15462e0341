// What the SQL layer asks of a table dataset: typed values (a MEMO through
// its BLOB stream), a value copied into another dataset's record, and a
// projection that reopens the dataset on the same cursor.
#include <gtest/gtest.h>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "tests/engine/sql/components/dataset_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::datasettest {
namespace {

// Each test starts with the dataset open on row "a" of two posted rows, neither of which has a
// Note.
class DataSetServicesTest : public TaskFile {
 protected:
  void SetUp() override {
    TaskFile::SetUp();
    dataSet->Open();
    AddTasks({{"a", 1}, {"b", 2}});
    // Appending leaves the dataset on the last row added, so it has to be moved back.
    dataSet->First();
  }
};

TEST_F(DataSetServicesTest, TypedValuesIncludingAMemoThroughItsStream) {
  // Columns are counted from zero in the order TaskFile creates them: ID_Task 0, Name 1, Prio 2,
  // Note 3.
  constexpr std::int32_t kName = 1;
  constexpr std::int32_t kNote = 3;
  dataSet->Edit();
  TVSXVariant memo;
  const std::string text(3000, 'm');
  memo.SetData(text.data(), static_cast<std::int32_t>(text.size()), btMemo, true);
  dataSet->SetFieldValue(memo, kNote, true);
  TVSXVariant name;
  name.SetAsString("renamed");
  dataSet->SetFieldValue(name, kName, false);
  dataSet->Post();

  TVSXVariant back;
  dataSet->GetFieldValue(back, kNote, true);
  ASSERT_FALSE(back.IsNull());
  // The text is rebuilt from Data() and Size(), so nothing depends on a terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.Data()), static_cast<std::size_t>(back.Size())), text);
  dataSet->GetFieldValue(back, kName, true);
  EXPECT_EQ(back.GetAsString(), "renamed");
  dataSet->Next();
  // The variant still holds "renamed" here, so a NULL result also shows that reading replaces the
  // old value.
  dataSet->GetFieldValue(back, kNote, true);
  EXPECT_TRUE(back.IsNull()) << "an empty MEMO is NULL";
}

TEST_F(DataSetServicesTest, CopyFieldValueToAnotherDataSetsRecord) {
  TCursorDataSet dest(*session, "Tasks");
  dest.Open();
  // The destination must be in an insert or edit state before values are copied into its record.
  dest.Append();
  dataSet->CopyFieldValueTo(1, 1, &dest, true);
  dataSet->CopyFieldValueTo(2, 2, &dest, true);
  dest.Post();
  EXPECT_EQ(dest.FieldByName("Name")->GetAsString(), "a");
  EXPECT_EQ(dest.FieldByName("Prio")->GetAsInteger(), 1);
  // A null destination raises engine error 10503.
  EXPECT_EQ(testutil::NativeErrorOf([&] { dataSet->CopyFieldValueTo(1, 1, nullptr, true); }), 10503);
}

TEST_F(DataSetServicesTest, AProjectionReopensOnTheSameCursorWithItsFields) {
  TVSXCursor* cursor = dataSet->Cursor();
  // The first list picks and orders the columns, and the second renames them: Prio becomes P at
  // position 0, Name becomes N.
  dataSet->SetProjection({"Prio", "Name"}, {"P", "N"});
  EXPECT_EQ(dataSet->Cursor(), cursor);
  EXPECT_TRUE(dataSet->Active());
  ASSERT_EQ(dataSet->FieldCount(), 2);
  EXPECT_EQ(dataSet->Fields()[0]->FieldName(), "P");
  EXPECT_EQ(dataSet->FieldByName("N")->GetAsString(), "a");
  EXPECT_FALSE(cursor->KeepProjection);
  // The saved cursor pointer is not used past this point, because the next Open gets its cursor
  // from CreateHandle, with all five columns.
  dataSet->Close();
  dataSet->Open();
  EXPECT_EQ(dataSet->FieldCount(), 5) << "a new cursor shows the whole table again";
}

}  // namespace
}  // namespace vsx::datasettest
