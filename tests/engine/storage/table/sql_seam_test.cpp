// The seam as the definitions use it: default values become expressions only
// through an installed factory, and a missing factory is a clear error.
#include "engine/storage/table/sql_seam.h"

#include <gtest/gtest.h>

#include "engine/storage/base/sql_types.h"
#include "tests/engine/storage/table/definition_fixtures.h"
#include "tests/engine/storage/table/fake_sql_seam.h"
#include "engine/storage/table/field_defs.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

void SetTextDefault(TVSXFieldDef& field, std::string_view text) {
  TVSXVariant value;
  value.SetAsString(text);
  field.SetDefaultValue(value);
}

TEST(SqlSeamTest, WithoutAFactoryDefaultsStayConstantsAndFiltersAreRefused) {
  ASSERT_EQ(InstalledExpressionFactory(), nullptr);
  TVSXFieldDef field;
  field.SetDataType(atDateTime, 0);
  SetTextDefault(field, "NOW");
  EXPECT_EQ(field.DefaultExpression(), nullptr);
  EXPECT_EQ(field.DefaultValue().GetAsString(), "NOW");
  const auto raised = testutil::RaisedBy([] { RequireExpressionFactory(10999); });
  EXPECT_EQ(raised.code, 10999);
  EXPECT_EQ(raised.message,
            "SQL expressions are not available: no expression factory is installed - Native error: 10999");
}

TEST(SqlSeamTest, AnInstalledFactoryTurnsComputedDefaultsIntoExpressions) {
  fakes::FakeExpressionFactory factory;
  fakes::InstalledFactory installed(factory);
  EXPECT_EQ(&RequireExpressionFactory(10999), &factory);

  TVSXFieldDefs defs;
  TVSXFieldDef& stamp = defs.AddCreated();
  stamp.SetName("Created");
  stamp.SetDataType(atDateTime, 0);
  SetTextDefault(stamp, "NOW");
  TVSXFieldDef& count = defs.AddCreated();
  count.SetName("Count");
  count.SetDataType(atInteger, 0);
  SetTextDefault(count, "5");
  TVSXFieldDef& none = defs.AddCreated();
  none.SetName("None");
  none.SetDataType(atInteger, 0);
  ASSERT_NE(stamp.DefaultExpression(), nullptr);
  EXPECT_EQ(static_cast<fakes::FakeExpression*>(stamp.DefaultExpression())->Text, "NOW");
  EXPECT_EQ(count.DefaultExpression(), nullptr);
  EXPECT_EQ(factory.DefaultCalls, 2);  // a NULL default asks nothing

  // A copy and a loaded list get expressions of their own.
  TVSXFieldDefs copy;
  copy.Assign(defs);
  ASSERT_NE(copy[0].DefaultExpression(), nullptr);
  EXPECT_NE(copy[0].DefaultExpression(), stamp.DefaultExpression());
  TVSXFieldDefs loaded;
  fixtures::LoadBytes(loaded, fixtures::SavedBytes(defs));
  ASSERT_NE(loaded[0].DefaultExpression(), nullptr);
  EXPECT_EQ(loaded[1].DefaultExpression(), nullptr);
}

}  // namespace
}  // namespace vsx
