#include "engine/storage/table/record_bitmap.h"

#include <gtest/gtest.h>


#include "engine/storage/table/fake_table_kind.h"
#include "support/engine_error_util.h"

namespace vsx {
namespace {

class RecordBitmapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cursor = kind.NewCursor("T");
    fakes::CreateIdTable(*cursor);
    table = kind.Database().FindTableData(*cursor);
  }
  fakes::FakeTableKind kind;
  std::unique_ptr<TVSXCursor> cursor;
  TVSXTableData* table = nullptr;
};

TEST_F(RecordBitmapTest, ATableIsNeeded) {
  EXPECT_EQ(testutil::RaisedBy([] { TVSXRecordBitmap bitmap(nullptr); }).message,
            "Nil pointer occured - Native error: 10425");
}

TEST_F(RecordBitmapTest, RowsAreIncludedByTheirBitGrowingTheBits) {
  TVSXRecordBitmap bitmap(table);
  const TVSXRecordID far{3, 5};
  bitmap.Include(far);
  EXPECT_TRUE(bitmap.IsIncluded(far));
  EXPECT_EQ(bitmap.Size(), table->RecordIDToBitNo(far) + 1);
  EXPECT_EQ(bitmap.Count(), 1);
  bitmap.Exclude({9, 0});  // beyond the bits: nothing to clear, nothing grows
  EXPECT_EQ(bitmap.Size(), table->RecordIDToBitNo(far) + 1);
  bitmap.Exclude(far);
  EXPECT_EQ(bitmap.Count(), 0);
}

TEST_F(RecordBitmapTest, InIndexModeARowChangeClearsTheBitmap) {
  TVSXRecordBitmap bitmap(table);
  bitmap.SetSize(10);
  bitmap.SetAll();
  bitmap.Complete = true;
  bitmap.IndexMode = true;
  bitmap.Include({0, 1});
  EXPECT_FALSE(bitmap.Complete);
  EXPECT_EQ(bitmap.Size(), 0);
}

TEST_F(RecordBitmapTest, ItIsStaleOnceTheTableChanges) {
  TVSXRecordBitmap bitmap(table);
  EXPECT_TRUE(bitmap.IsStale());  // stamp -1 at creation
  bitmap.Stamp = table->RecordManager()->ChangeStamp();
  EXPECT_FALSE(bitmap.IsStale());
  table->RecordManager()->InvalidateChangeStamp();
  EXPECT_TRUE(bitmap.IsStale());
}

}  // namespace
}  // namespace vsx
