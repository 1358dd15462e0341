// The engine's start-up puts the expression layer behind storage's seam:
// computed defaults, filters and locate conditions then come from it.
#include "engine/sql/components/engine_startup.h"

#include <gtest/gtest.h>

#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/last_autoinc_source.h"
#include "tests/engine/sql/parse/expression_test_table.h"
#include "engine/storage/table/field_def.h"
#include "engine/storage/table/sql_seam.h"

namespace vsx {
namespace {

// Checks that start-up installs the expression factory and the autoinc source where other layers
// look them up, and that shutdown takes them away again. The fixture wraps each case in
// EngineStartup and EngineShutdown; two cases also shut down themselves, so a second shutdown with
// nothing installed has to be tolerated. The later cases use the installed factory through a field
// default, filters and locate conditions.
class EngineStartupTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineStartup(); }
  void TearDown() override { EngineShutdown(); }
};

TEST_F(EngineStartupTest, InstallsTheExpressionFactoryOnce) {
  TVSXExpressionFactory* factory = InstalledExpressionFactory();
  ASSERT_NE(factory, nullptr);
  // A repeated start-up keeps the same factory, and one shutdown then removes it: the calls are
  // not counted.
  EngineStartup();
  EXPECT_EQ(InstalledExpressionFactory(), factory);
  EngineShutdown();
  EXPECT_EQ(InstalledExpressionFactory(), nullptr);
}

// LASTAUTOINC reads through the table component, which only start-up can
// hand to the expression layer.
TEST_F(EngineStartupTest, InstallsTheLastAutoincSource) {
  EXPECT_NE(InstalledLastAutoincSource(), nullptr);
  EngineShutdown();
  EXPECT_EQ(InstalledLastAutoincSource(), nullptr);
}

TEST_F(EngineStartupTest, AFieldDefaultOfNowIsComputedPerRow) {
  TVSXFieldDef field;
  field.SetName("CREATED");
  field.SetDataType(atDateTime, 0);
  TVSXVariant now;
  now.SetAsString("NOW");
  field.SetDefaultValue(now);
  ASSERT_NE(field.DefaultExpression(), nullptr);
  const TVSXVariant* value = field.DefaultExpression()->GetResultValue(true);
  EXPECT_EQ(value->DataType(), btDateTime);
  EXPECT_GT(value->GetAsDateTime(), platform::EncodeDate(2020, 1, 1));
  TVSXVariant five;
  five.SetAsString("5");
  // A plain literal needs no expression, and setting it must also drop the one left by NOW.
  field.SetDefaultValue(five);
  EXPECT_EQ(field.DefaultExpression(), nullptr);
}

TEST_F(EngineStartupTest, StorageMakesItsConditionsThroughTheFactory) {
  testing::ExpressionTable table({{"ID", atInteger, 0}, {"NAME", atString, 20}});
  table.Fill({"4", "Ann"});
  TVSXExpressionFactory& factory = RequireExpressionFactory(1);
  // The stored name is "Ann", so this match depends on ignoring case, and the lower-case column
  // name has to resolve as well.
  auto filter = factory.ParseFilter(*table.cursor, "name = 'ANN'", true, false);
  EXPECT_TRUE(filter->EvaluateAsBoolean());
  auto locate = factory.BuildLocateCondition(*table.cursor, "ID", platform::VarFromInteger(4), false, false);
  EXPECT_TRUE(locate->EvaluateAsBoolean());
  TVSXVariant three;
  three.SetAsInteger(3);
  auto greater = factory.BuildFieldValueCondition(*table.cursor, "ID", ekGreater, three);
  EXPECT_TRUE(greater->EvaluateAsBoolean());
  EXPECT_THROW(factory.BuildFieldValueCondition(*table.cursor, "ID", 9, three), EVSXException);
  // The cursor keeps and evaluates an SQL condition handed to it.
  auto sql = factory.ParseFilter(*table.cursor, "ID < 10", false, false);
  table.cursor->SetSQLFilterExpression(sql.get(), nullptr, nullptr);
  EXPECT_TRUE(table.cursor->SQLFilter->EvaluateAsBoolean());
  // The local pointer still owns the condition and is destroyed before the table, so the cursor
  // must let go of it first.
  table.cursor->SetSQLFilterExpression(nullptr, nullptr, nullptr);
}

}  // namespace
}  // namespace vsx
