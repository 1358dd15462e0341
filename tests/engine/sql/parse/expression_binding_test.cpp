// Binding field references to cursors, record buffers and relational
// operators, the planner's rewrites over an operator tree, and the locate
// and field-value conditions storage builds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/parse/comparison_node.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/field_node.h"
#include "engine/sql/parse/relational_operator.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/integer_array.h"
#include "engine/storage/table/record_forms.h"
#include "tests/engine/sql/parse/expression_test_table.h"
#include "tests/engine/sql/parse/fake_operator.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::ExpressionTable;
using testing::FakeOperator;
using testing::ParsedCondition;
using testing::ParsedValue;
using testing::Render;
using testing::TreeText;

// Conditions and values are parsed, bound to fake operators or to a cursor over a one-row table,
// and then evaluated or printed as a tree. The operator tests follow the planner's steps:
// resolving fields, moving conditions down to child operators and taking join pairs out. The
// cursor tests build conditions from filters, locate keys and single field values. Printing the
// tree shows where each condition ended up, and an operator that received none prints as "none".
std::string FilterText(const FakeOperator& op) {
  return op.Filter ? TreeText(op.Filter->Root()) : "none";
}

TEST(ExpressionBindingTest, FieldsReadTheirOperatorsColumns) {
  FakeOperator op("T", {{"A", 3}, {"B", 4}});
  ParsedCondition parsed("T.A + B = 7");
  // Binding ties each field to its operator's column, not to a copy of the value: 3 + 4 = 7 holds,
  // and once B becomes 5 the same expression is false without binding again.
  parsed.expression.BindToOperators(&op, nullptr, nullptr);
  EXPECT_TRUE(parsed.expression.EvaluateAsBoolean());
  op.Columns[1].value = 5;
  EXPECT_FALSE(parsed.expression.EvaluateAsBoolean());
  // A field that was never bound parses without trouble but raises 30196 when its value is read.
  EXPECT_EQ(testutil::NativeErrorOf([] { ParsedValue("A").expression.GetResultValue(true); }), 30196);
  // An unknown field already fails while binding, before anything is evaluated, and the message
  // gives the name with its qualifier.
  const testutil::Raised unknown = testutil::RaisedBy([&] {
    ParsedValue value("U.C");
    value.expression.BindToOperators(&op, nullptr, nullptr);
  });
  EXPECT_EQ(unknown.code, 30197);
  EXPECT_NE(unknown.message.find("Field 'U.C' not found"), std::string::npos);
}

TEST(ExpressionBindingTest, AnOuterReferenceFallsBackToTheOuterOperator) {
  FakeOperator inner("T", {{"A", 3}});
  FakeOperator outer("O", {{"X", 3}});
  ParsedCondition parsed("A = X");
  // This call does more than answer: it looks for X in the inner operator, finds it in the outer
  // one and marks the reference as outer, which the next lines check before any binding.
  EXPECT_TRUE(parsed.expression.Root()->CanEvaluateIn(&inner, &outer, nullptr, false));
  auto& x = static_cast<TVSXExprNodeField&>(parsed.expression.Root()->Operand(1));
  EXPECT_TRUE(x.IsOuterReference());
  parsed.expression.BindToOperators(&inner, &outer, nullptr);
  EXPECT_TRUE(parsed.expression.EvaluateAsBoolean());
  // With no outer operator to fall back on, X can't be resolved and the condition can't be
  // evaluated here.
  EXPECT_FALSE(parsed.expression.Root()->CanEvaluateIn(&inner, nullptr, nullptr, false));
}

TEST(ExpressionBindingTest, ConditionsMoveDownToTheOperatorsThatCanEvaluateThem) {
  FakeOperator left("L", {{"A", 1}});
  FakeOperator right("R", {{"B", 2}});
  FakeOperator join("J", {{"A", 1}, {"B", 2}});
  join.Left = &left;
  join.Right = &right;
  // A = 1 and A < 5 need only the left input and B = 2 only the right, while A = B needs both and
  // has to stay at the join.
  ParsedCondition parsed("A = 1 AND B = 2 AND A = B AND A < 5");
  parsed.expression.MoveConditionsToOperator(&join, nullptr, nullptr, true, false);
  // Two conditions that reach the same operator are joined under one AND. A single one, as on the
  // right, stands alone.
  EXPECT_EQ(FilterText(left), "AND(=(A,INTEGER:1),<(A,INTEGER:5))");
  EXPECT_EQ(FilterText(right), "=(B,INTEGER:2)");
  EXPECT_EQ(FilterText(join), "=(A,B)");
  // Every condition found a place, so the expression is left empty with a null root.
  EXPECT_EQ(parsed.expression.Root(), nullptr);

  FakeOperator outerJoin("J", {{"A", 1}, {"B", 2}});
  FakeOperator keptLeft("L", {{"A", 1}});
  outerJoin.Left = &keptLeft;
  // With Outer set, a condition the left input could evaluate isn't pushed down to it but stays at
  // the join.
  outerJoin.Outer = true;
  ParsedCondition kept("A = 1 AND C = 2");
  kept.expression.MoveConditionsToOperator(&outerJoin, nullptr, nullptr, true, false);
  EXPECT_EQ(FilterText(keptLeft), "none");
  EXPECT_EQ(FilterText(outerJoin), "=(A,INTEGER:1)");
  // No operator here has a column C, so that condition stays in the expression. The AND remains
  // around it even with a single operand.
  EXPECT_EQ(TreeText(kept.expression.Root()), "AND(=(C,INTEGER:2))");
}

TEST(ExpressionBindingTest, JoinPairsComeOutOfTheCondition) {
  FakeOperator left("L", {{"A", 1}});
  FakeOperator right("R", {{"B", 2}});
  ParsedCondition parsed("A = B AND A = 1 AND R.B = L.A");
  std::vector<TVSXQualifiedFieldName> first, second;
  // Each pair follows the order of the operands, not of the operators: for R.B = L.A, R.B goes to
  // first and L.A to second, although R is the right input.
  EXPECT_EQ(parsed.expression.ExtractJoinFieldPairs(&left, &right, first, second), 2);
  EXPECT_EQ(first, (std::vector<TVSXQualifiedFieldName>{{"", "A"}, {"R", "B"}}));
  EXPECT_EQ(second, (std::vector<TVSXQualifiedFieldName>{{"", "B"}, {"L", "A"}}));
  // The extracted pairs are gone from the condition. A = 1 compares with a constant, so it is no
  // join pair and stays.
  EXPECT_EQ(TreeText(parsed.expression.Root()), "AND(=(A,INTEGER:1))");

  // A now exists on both sides, so an unqualified A can't be given to one of them and raises
  // 10404.
  FakeOperator both("R", {{"A", 1}, {"B", 2}});
  ParsedCondition ambiguous("A = B");
  EXPECT_EQ(testutil::NativeErrorOf([&] { ambiguous.expression.ExtractJoinFieldPairs(&left, &both, first, second); }),
            10404);
  // Both operands belong to the right input, so there is nothing to join on and the count is 0.
  ParsedCondition sameSide("B = B");
  EXPECT_EQ(sameSide.expression.ExtractJoinFieldPairs(&left, &right, first, second), 0);
}

TEST(ExpressionBindingTest, AliasesAndReferencedFields) {
  ParsedCondition parsed("Total > 1 AND X.Total < 9 AND Name = 'a'");
  // Only the unqualified Total is replaced, by T.AMOUNT. X.Total has a qualifier and is kept, and
  // Name stays as written because its item has the flag set.
  const TVSXSelectListAlias items[] = {{"TOTAL", false, "T", "AMOUNT"}, {"NAME", true, "", "NAME"}};
  parsed.expression.ResolveAliases(items);
  EXPECT_EQ(TreeText(parsed.expression.Root()),
            "AND(>(T.AMOUNT,INTEGER:1),<(X.Total,INTEGER:9),=(Name,STRING:a))");
  // The list is separated by semicolons, and case and spaces around the names don't matter.
  // X.Total is covered by "total", so the qualifier plays no part.
  EXPECT_TRUE(parsed.expression.ReferencesOnlyFields("amount; total;name"));
  EXPECT_FALSE(parsed.expression.ReferencesOnlyFields("amount"));
  // An expression without a condition references no fields, so it passes for any list.
  EXPECT_TRUE(TVSXExpression().ReferencesOnlyFields("x"));
  std::string table, field;
  // A field reference can be read only when the whole expression is one field; a condition raises
  // 30198.
  EXPECT_EQ(testutil::NativeErrorOf([&] { parsed.expression.GetFieldReference(table, field); }), 30198);
  ParsedValue single("T.A");
  single.expression.GetFieldReference(table, field);
  EXPECT_EQ(table + "." + field, "T.A");
}

// Every test starts from one row with ID 7, NAME Smith, DUE 2004-02-29 and a NULL STAMP. The order
// of the columns gives the field numbers used below, with ID as 0.
class CursorConditionTest : public ::testing::Test {
 protected:
  CursorConditionTest()
      : table({{"ID", atInteger, 0}, {"NAME", atString, 20}, {"DUE", atDate, 0}, {"STAMP", atDateTime, 0}}) {
    table.Fill({"7", "Smith", "2004-02-29", std::nullopt});
  }
  ExpressionTable table;
};

TEST_F(CursorConditionTest, ReferencesFollowTheRecordBufferTheyAreBoundTo) {
  TVSXExpression expression;
  expression.ParseFilter(*table.cursor, "ID > 5", false, false);
  EXPECT_TRUE(expression.EvaluateAsBoolean());
  // A second buffer for the same cursor gets ID 3, while the current record keeps 7, so the result
  // of ID > 5 shows which buffer is being read.
  std::byte* other = table.cursor->AllocRecordBuffer();
  table.cursor->InitRecord(other, false);
  TVSXVariant three;
  three.SetAsInteger(3);
  table.cursor->SetFieldValue(three, 0, true, other);
  expression.BindRecordBuffer(other, false);
  EXPECT_FALSE(expression.EvaluateAsBoolean());
  // The outer side's buffer is not the inner references'.
  expression.BindRecordBuffer(table.Buffer(), true);
  // Still false: had the outer call moved the inner references too, ID would be 7 again and the
  // condition true.
  EXPECT_FALSE(expression.EvaluateAsBoolean());
  // The expression still refers to this buffer, so it is freed only after the last evaluation.
  table.cursor->FreeRecordBuffer(other);
}

TEST_F(CursorConditionTest, AShownFieldIsFoundByItsAlias) {
  const std::string names[] = {"NAME"};
  const std::string aliases[] = {"SURNAME"};
  // The projection shows only NAME, under its alias. The filter can still use ID, which isn't
  // shown.
  table.cursor->SetProjection(names, aliases);
  TVSXExpression expression;
  expression.ParseFilter(*table.cursor, "SURNAME = 'Smith' AND ID = 7", false, false);
  EXPECT_TRUE(expression.EvaluateAsBoolean());
}

TEST_F(CursorConditionTest, LocateConditions) {
  TVSXExpression locate;
  // Names in the key list are matched without regard to case, and values pair with them by
  // position. The first flag lets 'SMITH' find Smith.
  locate.BuildLocateCondition(*table.cursor, "name;Id",
                              platform::VarArrayOf({platform::VarFromString("SMITH"), platform::VarFromInteger(7)}),
                              true, false);
  EXPECT_EQ(TreeText(locate.Root()), "AND(=(NAME,STRING:SMITH),=(ID,INTEGER:7))");
  EXPECT_TRUE(locate.EvaluateAsBoolean());
  // Building again replaces the previous condition. The last flag allows a partial key, so "Sm"
  // finds Smith.
  locate.BuildLocateCondition(*table.cursor, "NAME", platform::VarFromString("Sm"), false, true);
  EXPECT_TRUE(locate.EvaluateAsBoolean());
  // Not strict: a NULL key finds NULL fields.
  locate.BuildLocateCondition(*table.cursor, "STAMP", platform::VarNull(), false, false);
  EXPECT_TRUE(locate.EvaluateAsBoolean());
  // A number for a date field is a date-time.
  const double due = platform::EncodeDate(2004, 2, 29);
  locate.BuildLocateCondition(*table.cursor, "DUE", platform::VarFromDouble(due), false, false);
  EXPECT_TRUE(locate.EvaluateAsBoolean());
  // Two fields with a single value don't match up and raise 30112. An unknown field name has its
  // own code, 30115, below.
  EXPECT_EQ(testutil::NativeErrorOf([&] {
              locate.BuildLocateCondition(*table.cursor, "ID;NAME", platform::VarFromInteger(7), false, false);
            }),
            30112);
  EXPECT_EQ(testutil::NativeErrorOf([&] {
              locate.BuildLocateCondition(*table.cursor, "CITY", platform::VarFromInteger(7), false, false);
            }),
            30115);
}

// The same expression is rebuilt for each comparison and each build replaces the one before. With
// ID at 7, ID > 5 holds and ID <= 5 doesn't.
TEST_F(CursorConditionTest, FieldValueConditions) {
  TVSXExpression condition;
  TVSXVariant five;
  five.SetAsInteger(5);
  condition.BuildFieldValueCondition(*table.cursor, "ID", ekGreater, five);
  EXPECT_TRUE(condition.EvaluateAsBoolean());
  condition.BuildFieldValueCondition(*table.cursor, "ID", ekLessOrEqual, five);
  EXPECT_FALSE(condition.EvaluateAsBoolean());
  TVSXVariant name;
  name.SetAsString("SMITH");
  condition.BuildFieldValueCondition(*table.cursor, "NAME", ekEqual, name);
  EXPECT_FALSE(condition.EvaluateAsBoolean());  // case-sensitive
}

TEST_F(CursorConditionTest, AndWithJoinsTwoConditions) {
  TVSXExpression first, second;
  first.ParseFilter(*table.cursor, "ID = 7 AND NAME = 'Smith'", false, false);
  second.ParseFilter(*table.cursor, "ID > 1", false, false);
  // The second condition's tree moves into the first, which leaves the second empty. The result is
  // one flat AND of three operands, not an AND inside another.
  first.AndWith(second);
  EXPECT_EQ(TreeText(first.Root()), "AND(=(ID,INTEGER:7),=(NAME,STRING:Smith),>(ID,INTEGER:1))");
  EXPECT_TRUE(second.IsEmpty());
  EXPECT_TRUE(first.EvaluateAsBoolean());
}

// Only a filter whose value depends on the row alone lets a cursor read rows
// ahead and filter them before their step.
TEST_F(CursorConditionTest, AFilterReadsOnlyItsRowWithoutClocksCountersOrOtherCursors) {
  struct Case {
    const char* filter;
    bool rowOnly;
  };
  // The clock functions and RAND can give another value on the next evaluation, so they rule a
  // filter out. One such part is enough, even when the rest of the AND reads only the row.
  const Case cases[] = {
      {"ID > 5", true},
      {"NAME = 'Smith' AND ID + 1 = 8 OR UPPER(NAME) LIKE 'S%'", true},
      {"DUE < CURRENT_DATE", false},
      {"STAMP < NOW", false},
      {"ID > 0 AND DUE < CURRENT_DATE", false},
      {"ID < RAND(100)", false},
  };
  for (const Case& c : cases) {
    TVSXExpression expression;
    expression.ParseFilter(*table.cursor, c.filter, false, false);
    EXPECT_EQ(expression.ReadsOnlyRowOf(*table.cursor), c.rowOnly) << c.filter;
  }
  // This table has an ID column too, but the answer depends on the cursor the fields are bound to,
  // not on their names.
  ExpressionTable other({{"ID", atInteger, 0}});
  TVSXExpression expression;
  expression.ParseFilter(*table.cursor, "ID > 5", false, false);
  EXPECT_FALSE(expression.ReadsOnlyRowOf(*other.cursor)) << "bound to another cursor's row";
  EXPECT_TRUE(TVSXExpression().ReadsOnlyRowOf(*table.cursor)) << "no condition at all";
}

// A MEMO field is read whole through its cursor.
class MemoCursor : public contract::ContractCursor {
 public:
  using ContractCursor::ContractCursor;
  void ReadBLOBValue(std::int32_t tableFieldNo, std::byte*, std::string& value) override {
    ++reads;
    // Field 1 is NOTE and the other memo is WIDE, whose content is UTF-16 bytes with the low byte
    // first. The explicit length 4 is needed because the text contains zero bytes, and a plain
    // literal would end after "w".
    value = tableFieldNo == 1 ? "a long note" : std::string("w\0i\0", 4);
  }
  int reads = 0;
};

TEST(MemoFieldTest, AMemoIsReadThroughTheCursor) {
  fakes::FakeTableKind kind;
  testing::CreateTestTable(kind, "N", {{"ID", atInteger, 0}, {"NOTE", atMemo, 0}, {"WIDE", atWideMemo, 0}});
  MemoCursor cursor(static_cast<contract::ContractSession&>(kind.Session()), "N");
  cursor.Open();
  std::byte* row = cursor.AllocRecordBuffer();
  cursor.InitRecord(row, false);
  // The memo contents come from ReadBLOBValue and are never stored in the record, so both fields
  // are marked as not NULL here.
  SetFieldNull(1, row, false);
  SetFieldNull(2, row, false);
  cursor.CurrentRecord = row;
  TVSXExpression expression;
  expression.ParseFilter(cursor, "NOTE LIKE '%long%' AND WIDE = 'wi' AND UPPER(NOTE) = 'A LONG NOTE'", false, false);
  EXPECT_TRUE(expression.EvaluateAsBoolean());
  // Each reference reads for itself: NOTE appears twice and WIDE once, which makes three reads.
  EXPECT_EQ(cursor.reads, 3);
  // Setting the NULL mark in the record is enough to make the condition false, although
  // ReadBLOBValue would still return a text.
  SetFieldNull(1, row, true);
  EXPECT_FALSE(expression.EvaluateAsBoolean());
  cursor.FreeRecordBuffer(row);
}

}  // namespace
}  // namespace vsx
