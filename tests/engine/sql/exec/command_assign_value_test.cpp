// Engine values written into dataset fields by the field's type.
#include "engine/sql/exec/command_assign_value.h"

#include <gtest/gtest.h>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "platform/data_access/field.h"
#include "tests/support/engine_error_util.h"
#include "tests/support/in_memory_data_set.h"

namespace vsx {
namespace {

using platform::testutil::TInMemoryDataSet;

class AssignValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_data.FieldDefs().Add("I", platform::ftInteger);
    m_data.FieldDefs().Add("L", platform::ftLargeint);
    m_data.FieldDefs().Add("S", platform::ftString, 20);
    m_data.FieldDefs().Add("M", platform::ftMemo);
    m_data.FieldDefs().Add("D", platform::ftDate);
    m_data.Open();
    m_data.Append();
  }
  platform::TField& Field(const char* name) { return *m_data.FieldByName(name); }

  TInMemoryDataSet m_data;
};

TEST_F(AssignValueTest, EachFieldTypeTakesTheValueItsWay) {
  TVSXVariant number;
  number.SetAsLargeint(5000000000LL);
  AssignValueToField(&number, Field("L"));
  EXPECT_EQ(Field("L").GetAsLargeint(), 5000000000LL);
  TVSXVariant small;
  small.Clear(btInteger);
  small.SetAsInteger(-12);
  AssignValueToField(&small, Field("I"));
  EXPECT_EQ(Field("I").GetAsInteger(), -12);
  TVSXVariant text;
  text.SetAsString("hello");
  AssignValueToField(&text, Field("S"));
  EXPECT_EQ(Field("S").GetAsString(), "hello");
  // A memo takes the bytes without the stored terminator.
  AssignValueToField(&text, Field("M"));
  EXPECT_EQ(Field("M").GetAsString(), "hello");
  TVSXVariant date;
  date.SetAsDateTime(40000.75);
  AssignValueToField(&date, Field("D"));
  EXPECT_DOUBLE_EQ(Field("D").GetAsDateTime(), 40000.0);
  TVSXVariant null;
  AssignValueToField(&null, Field("S"));
  EXPECT_TRUE(Field("S").IsNull());
  EXPECT_EQ(testutil::NativeErrorOf([&] { AssignValueToField(nullptr, Field("S")); }), 30359);
}

}  // namespace
}  // namespace vsx
