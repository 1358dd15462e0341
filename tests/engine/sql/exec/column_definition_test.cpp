// One column definition and its conversions from the engine's lists: what
// the two readers (the SQL statements skip, the table component refuses) do
// with a constraint they cannot place, and the rules applied to a column
// that is not prepared yet.
#include "engine/sql/exec/column_definition.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/field_defs.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::RaisedBy;

// A constraint kind the engine does not have (a damaged or future list).
class TVSXOddConstraint : public TVSXConstraintDef {
 public:
  TVSXOddConstraint() : TVSXConstraintDef(1) {}
};

struct UnplacedCase {
  const char* what;
  std::function<void(TVSXConstraintDefs&)> add;
  int refusedWith;
};

void PrintTo(const UnplacedCase& c, std::ostream* os) {
  *os << c.what;
}

class UnplacedConstraint : public ::testing::TestWithParam<UnplacedCase> {
 protected:
  UnplacedConstraint() {
    TVSXFieldDef& field = m_fields.AddCreated();
    field.SetName("A");
    field.SetDataType(atInteger, 0);
    field.SetObjectID(5);
    // A placed constraint after the odd one: Skip must still apply it.
    GetParam().add(m_constraints);
    m_constraints.AddNotNull().ObjectRef() = TVSXObjectRef{"A", 5};
    ReadEngineColumn(m_fields.GetFieldDef(0), 0, m_column);
  }

  void Read(TVSXUnplacedConstraint unplaced) {
    ReadColumnConstraints(m_fields, m_fields, m_constraints, unplaced,
                          [this](std::int32_t) -> TVSXColumnDefinition& { return m_column; });
  }

  TVSXFieldDefs m_fields;
  TVSXConstraintDefs m_constraints;
  TVSXColumnDefinition m_column;
};

TEST_P(UnplacedConstraint, IsPassedOverWhenSkipped) {
  Read(TVSXUnplacedConstraint::Skip);
  EXPECT_TRUE(m_column.Required);
  EXPECT_TRUE(m_column.MinValue.IsNull());
  EXPECT_TRUE(m_column.MaxValue.IsNull());
}

TEST_P(UnplacedConstraint, IsRefusedWhenRefused) {
  const auto raised = RaisedBy([&] { Read(TVSXUnplacedConstraint::Refuse); });
  EXPECT_EQ(raised.code, GetParam().refusedWith);
  EXPECT_FALSE(m_column.Required) << "refused before the next constraint";
}

INSTANTIATE_TEST_SUITE_P(ColumnDefinition, UnplacedConstraint,
                         ::testing::Values(UnplacedCase{"NotNullOnAMissingField",
                                                        [](TVSXConstraintDefs& c) {
                                                          c.AddNotNull().ObjectRef() = TVSXObjectRef{"A", 6};
                                                        },
                                                        30032},
                                           UnplacedCase{"CheckOnAMissingField",
                                                        [](TVSXConstraintDefs& c) {
                                                          TVSXConstraintDefCheck& check = c.AddCheck();
                                                          check.ObjectRef() = TVSXObjectRef{"A", 9};
                                                          check.MaxValue().SetAsInteger(3);
                                                        },
                                                        30031},
                                           UnplacedCase{"UnknownKind",
                                                        [](TVSXConstraintDefs& c) {
                                                          c.Add(std::make_unique<TVSXOddConstraint>());
                                                        },
                                                        30039}),
                         [](const auto& info) { return std::string(info.param.what); });

// A column is validated as it will be stored: a GUID always has its 38
// characters, a text column needs a length of its own.
TEST(ColumnDefinition, ValidatesAnUnpreparedColumnWithItsPreparedSize) {
  TVSXColumnDefinition column;
  column.Name = "ID";
  column.DataType = atGuid;
  EXPECT_NO_THROW(ValidateColumn(0, column, "T"));

  column.DataType = atInteger;
  column.Size = -5;
  EXPECT_NO_THROW(ValidateColumn(0, column, "T"));

  column.DataType = atString;
  column.Size = 0;
  EXPECT_EQ(RaisedBy([&] { ValidateColumn(0, column, "T"); }).code, 30453);
}

}  // namespace
}  // namespace vsx
