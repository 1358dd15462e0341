// Conditions turned into index scan conditions. No table kind offers an
// index search yet, so the key conditions are checked two ways: against
// hand-computed expectations, and against a plain scan of a real table of the
// fake kind, where a model of the index search (each row's key compared with
// the condition's key, in the index's order, NULL keys first) plus what is
// left of the expression must find exactly the rows the whole expression
// finds.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/sql/parse/expression.h"
#include "engine/storage/table/record_field_value.h"
#include "engine/storage/table/scan_search_condition.h"
#include "tests/engine/sql/parse/expression_test_table.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testing::ExpressionTable;

class ScanConditionTest : public ::testing::Test {
 protected:
  ScanConditionTest()
      : table({{"ID", atInteger, 0}, {"NAME", atString, 20}, {"AMOUNT", atFloat, 0}},
              {{"BY_ID", {"ID"}},
               {"BY_ID_DESC", {"ID"}, true},
               {"BY_NAME", {"NAME"}},
               {"BY_NAME_CI", {"NAME"}, false, true},
               {"BY_NAME_ID", {"NAME", "ID"}}}) {
    const std::vector<std::vector<testing::CellValue>> rows = {
        {"1", "alice", "1.5"}, {"2", "Bob", std::nullopt}, {"3", "bob", "2.5"},     {std::nullopt, "carol", "3"},
        {"5", std::nullopt, "4"}, {"7", "Dave", "0"},       {std::nullopt, std::nullopt, std::nullopt},
        {"3", "Eve", "1"},       {"3", "bob", "6"},        {"4", "BOB", "2"}};
    for (const auto& row : rows) table.Insert(row);
  }

  const TVSXIndexDefs& Indexes() const { return *table.cursor->IndexDefs; }
  const TVSXIndexDef& IndexByID(std::int32_t id) const {
    return *Indexes().FindByObjectID(id);
  }

  // "index kind key-field-count key-values recorded-nodes" per condition.
  std::vector<std::string> Describe(const TVSXScanSearchConditionArray& conditions) const {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < conditions.Count(); ++i) {
      const TVSXScanSearchCondition& c = conditions[i];
      if (c.Expression) continue;
      const TVSXIndexDef& index = IndexByID(c.IndexID);
      std::string text = index.Name() + " " + std::to_string(c.Kind) + " " + std::to_string(c.KeyFieldCount);
      for (std::int32_t k = 0; k < c.KeyFieldCount; ++k) {
        const std::int32_t fieldNo = table.cursor->TableFieldDefs->IndexOfName(index.GetColumn(k).FieldName);
        TVSXVariant value;
        ReadFieldValue(table.cursor->TableFieldDefs->GetFieldDef(fieldNo), fieldNo, c.KeyRecord(), value);
        text += " " + (value.IsNull() ? std::string("NULL") : value.GetAsString());
      }
      text += " nodes=" + std::to_string(c.Nodes.size());
      out.push_back(text);
    }
    return out;
  }

  std::vector<std::string> ConditionsOf(const char* text, std::int32_t session = 0) {
    TVSXExpression expression;
    expression.ParseFilter(*table.cursor, text, false, false);
    TVSXScanSearchConditionArray conditions;
    conditions.AddExpression(&expression);
    conditions.CollectConditions(Indexes(), session);
    return Describe(conditions);
  }

  // The model of an index search: the row's key against the condition's key
  // over its key fields, column by column in index order.
  bool KeyHolds(const TVSXScanSearchCondition& condition) const {
    const TVSXIndexDef& index = IndexByID(condition.IndexID);
    int order = 0;
    for (std::int32_t k = 0; k < condition.KeyFieldCount && order == 0; ++k) {
      const TVSXIndexColumn& column = index.GetColumn(k);
      const std::int32_t fieldNo = table.cursor->TableFieldDefs->IndexOfName(column.FieldName);
      const int code = CompareFieldValues(table.cursor->TableFieldDefs->GetFieldDef(fieldNo), fieldNo, table.Buffer(),
                                          condition.KeyRecord(), column.CaseInsensitive);
      order = (code == 1 || code == 3) ? -1 : (code == 2 || code == 4) ? 1 : 0;
      if (column.Descending) order = -order;
    }
    switch (condition.Kind) {
      case sckEqual: return order == 0;
      case sckLess: return order < 0;
      case sckGreater: return order > 0;
      case sckLessOrEqual: return order <= 0;
      case sckGreaterOrEqual: return order >= 0;
      default: return false;
    }
  }

  std::set<std::string> RowsWhere(const std::function<bool()>& passes) {
    std::set<std::string> rows;
    table.ForEachRow([&] {
      if (passes()) rows.insert(table.Cell(0) + "/" + table.Cell(1) + "/" + table.Cell(2));
    });
    return rows;
  }

  ExpressionTable table;
};

struct ExpectedCase {
  const char* text;
  std::vector<std::string> conditions;
};
void PrintTo(const ExpectedCase& c, std::ostream* os) {
  *os << c.text;
}

class ExpectedConditions : public ScanConditionTest, public ::testing::WithParamInterface<ExpectedCase> {};

TEST_P(ExpectedConditions, AreCollected) {
  EXPECT_EQ(ConditionsOf(GetParam().text), GetParam().conditions);
}

const ExpectedCase kExpected[] = {
    // Kinds 1 =, 2 <, 3 >, 4 <=, 5 >=; a descending column mirrors them.
    {"ID > 5", {"BY_ID 3 1 5 nodes=1", "BY_ID_DESC 2 1 5 nodes=1"}},
    {"5 < ID", {"BY_ID 3 1 5 nodes=1", "BY_ID_DESC 2 1 5 nodes=1"}},
    {"ID >= 5", {"BY_ID 5 1 5 nodes=1", "BY_ID_DESC 4 1 5 nodes=1"}},
    {"ID = 5", {"BY_ID 1 1 5 nodes=1", "BY_ID_DESC 1 1 5 nodes=1"}},
    // A strict < lets NULL keys in (they order first): the term stays to be
    // evaluated on each row.
    {"5 >= ID", {"BY_ID 4 1 5 nodes=0", "BY_ID_DESC 5 1 5 nodes=0"}},
    {"ID < 5", {"BY_ID 2 1 5 nodes=0", "BY_ID_DESC 3 1 5 nodes=0"}},
    {"ID IS NULL", {"BY_ID 1 1 NULL nodes=1", "BY_ID_DESC 1 1 NULL nodes=1"}},
    {"ID IS NOT NULL", {"BY_ID 3 1 NULL nodes=1", "BY_ID_DESC 2 1 NULL nodes=1"}},
    // Texts: the comparison's case rule must be the column's.
    {"NAME = 'bob'", {"BY_NAME 1 1 bob nodes=1", "BY_NAME_ID 1 1 bob nodes=1"}},
    {"UPPER(NAME) = 'Smith'", {}},
    {"UPPER(NAME) = 'SMITH'", {"BY_NAME_CI 1 1 SMITH nodes=1"}},
    {"LOWER(NAME) = 'smith'", {"BY_NAME_CI 1 1 smith nodes=1"}},
    {"NAME LIKE 'bo%'", {}},
    {"NAME <> 'bob'", {}},
    {"NAME = 'a text longer than the field'", {}},
    // A multi-column index takes = on its next column.
    {"ID = 3 AND NAME = 'bob'",
     {"BY_ID 1 1 3 nodes=1", "BY_ID_DESC 1 1 3 nodes=1", "BY_NAME 1 1 bob nodes=1", "BY_NAME_ID 1 2 bob 3 nodes=2"}},
    {"NAME = 'bob' AND ID > 3",
     {"BY_NAME 1 1 bob nodes=1", "BY_NAME_ID 1 1 bob nodes=1", "BY_ID 3 1 3 nodes=1", "BY_ID_DESC 2 1 3 nodes=1"}},
    // Only values that compare in the field's own type become keys.
    {"ID > 5.5", {}},
    {"ID > '10'", {}},  // compared as texts, where '3' > '10'
    {"NAME = 5", {"BY_NAME 1 1 5 nodes=1", "BY_NAME_ID 1 1 5 nodes=1"}},
    {"ID = 3000000000", {}},
    {"ID = 2147483647", {"BY_ID 1 1 2147483647 nodes=1", "BY_ID_DESC 1 1 2147483647 nodes=1"}},
    {"AMOUNT > 1", {}},
    {"ID + 0 > 5", {}},
    {"ID > 5 OR ID < 2", {}},
    // BETWEEN: >= low and <= high on the first column, the term left to
    // decide each row; text only where the column ignores case, as BETWEEN.
    {"ID BETWEEN 2 AND 5",
     {"BY_ID 5 1 2 nodes=0", "BY_ID 4 1 5 nodes=0", "BY_ID_DESC 4 1 2 nodes=0", "BY_ID_DESC 5 1 5 nodes=0"}},
    {"NAME BETWEEN 'b' AND 'c'", {"BY_NAME_CI 5 1 b nodes=0", "BY_NAME_CI 4 1 c nodes=0"}},
    {"ID NOT BETWEEN 2 AND 5", {}},
    {"ID BETWEEN 2 AND 5.5", {}},
    {"2 BETWEEN ID AND 5", {}},
    {"NAME BETWEEN 'a' AND 'a text longer than the field'", {}},
    {"NAME = 'bob' AND ID BETWEEN 1 AND 3",
     {"BY_NAME 1 1 bob nodes=1", "BY_NAME_ID 1 1 bob nodes=1", "BY_ID 5 1 1 nodes=0", "BY_ID 4 1 3 nodes=0",
      "BY_ID_DESC 4 1 1 nodes=0", "BY_ID_DESC 5 1 3 nodes=0"}},
};
INSTANTIATE_TEST_SUITE_P(Table, ExpectedConditions, ::testing::ValuesIn(kExpected));

TEST_F(ScanConditionTest, ATemporaryIndexServesOnlyItsOwnSession) {
  auto temporary = std::make_unique<TVSXIndexDef>();
  temporary->SetName("TEMPORARY_INDEX_1");
  temporary->SetColumnCount(1);
  temporary->GetColumn(0).FieldName = "AMOUNT";
  temporary->SetTemporary(true);
  temporary->SetOwnerSessionID(9);
  temporary->SetObjectID(99);
  table.cursor->IndexDefs->Add(std::move(temporary));
  EXPECT_EQ(ConditionsOf("AMOUNT = 1", 0), (std::vector<std::string>{}));
  EXPECT_EQ(ConditionsOf("AMOUNT = 1", 9), (std::vector<std::string>{"TEMPORARY_INDEX_1 1 1 1 nodes=1"}));
}

TEST_F(ScanConditionTest, AFieldWithoutACursorCannotMakeAKey) {
  testing::ParsedCondition unbound("ID > 5");
  TVSXScanSearchConditionArray conditions;
  EXPECT_EQ(testutil::NativeErrorOf([&] {
              unbound.expression.Root()->AddScanCondition(conditions, Indexes().GetIndexDef(0), &unbound.expression);
            }),
            20054);
}

// For every key condition a search could choose: the rows whose key passes
// it, filtered by what remains of the expression once the condition's nodes
// are taken out, are the rows of the whole expression.
class IndexSearchModel : public ScanConditionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(IndexSearchModel, FindsTheRowsOfTheExpression) {
  TVSXExpression expression;
  expression.ParseFilter(*table.cursor, GetParam(), false, false);
  const std::set<std::string> expected = RowsWhere([&] { return expression.EvaluateAsBoolean(); });
  TVSXScanSearchConditionArray conditions;
  conditions.AddExpression(&expression);
  conditions.CollectConditions(Indexes(), 0);
  int checked = 0;
  for (std::int32_t i = 0; i < conditions.Count(); ++i) {
    const TVSXScanSearchCondition& condition = conditions[i];
    if (condition.Expression) continue;
    conditions.RemoveUsedConditionNodes(i, i);
    const std::set<std::string> found = RowsWhere([&] {
      return KeyHolds(condition) && (expression.IsEmpty() || expression.EvaluateAsBoolean());
    });
    conditions.RestoreConditionNodes(i, i);
    EXPECT_EQ(found, expected) << Describe(conditions)[static_cast<std::size_t>(checked)];
    ++checked;
  }
  EXPECT_GT(checked, 0);
  // Every node came back.
  EXPECT_EQ(RowsWhere([&] { return expression.EvaluateAsBoolean(); }), expected);
}

INSTANTIATE_TEST_SUITE_P(Conditions, IndexSearchModel,
                         ::testing::Values("ID > 3", "3 < ID", "ID >= 3", "ID < 3", "ID <= 3", "3 > ID", "ID = 3",
                                           "ID = NULL", "NAME = 'bob'", "NAME > 'b'", "NAME < 'c'", "NAME = NULL",
                                           "UPPER(NAME) = 'BOB'", "LOWER(NAME) = 'bob'", "ID IS NULL",
                                           "ID IS NOT NULL", "NAME IS NULL", "NAME = 'bob' AND ID = 3",
                                           "NAME = 'bob' AND ID IS NULL", "ID > 2 AND ID < 6",
                                           "NAME <> 'x' AND NAME >= 'B'", "ID = 3 AND AMOUNT > 1",
                                           "ID BETWEEN 2 AND 5", "ID BETWEEN 5 AND 2", "ID BETWEEN NULL AND 5",
                                           "NAME BETWEEN 'B' AND 'bob'", "ID BETWEEN 1 AND 4 AND NAME = 'bob'"));

}  // namespace
}  // namespace vsx
