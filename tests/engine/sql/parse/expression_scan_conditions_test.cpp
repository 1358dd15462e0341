// Conditions turned into index scan conditions. No table kind offers an
// index search yet, so the key conditions are checked two ways: against
// hand-computed expectations, and against a plain scan of a real table of the
// fake kind, where a model of the index search (each row's key compared with
// the condition's key, in the index's order, NULL keys first) plus what is
// left of the expression must find exactly the rows the whole expression
// finds.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/sql/parse/expression.h"
#include "engine/storage/table/partial_key_range.h"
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

  // Each set of alternative keys as "index: key | key ...".
  std::vector<std::string> AlternativesOf(TVSXExpression& expression) {
    std::vector<std::unique_ptr<TVSXKeyAlternatives>> alternatives;
    expression.CollectKeyAlternatives(Indexes(), alternatives, 0);
    std::vector<std::string> out;
    for (const auto& set : alternatives) {
      std::string text = IndexByID(set->IndexID).Name() + ":";
      for (const std::string& key : Describe(set->Keys)) text += " | " + key;
      out.push_back(text);
    }
    return out;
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
    // BETWEEN: >= low and <= high on the first column; a number column's
    // term is recorded on both bounds (the pair of them decides its rows),
    // a text's is left to decide each row; text only where the column
    // ignores case, as BETWEEN.
    {"ID BETWEEN 2 AND 5",
     {"BY_ID 5 1 2 nodes=1", "BY_ID 4 1 5 nodes=1", "BY_ID_DESC 4 1 2 nodes=1", "BY_ID_DESC 5 1 5 nodes=1"}},
    {"NAME BETWEEN 'b' AND 'c'", {"BY_NAME_CI 5 1 b nodes=0", "BY_NAME_CI 4 1 c nodes=0"}},
    {"ID NOT BETWEEN 2 AND 5", {}},
    {"ID BETWEEN 2 AND 5.5", {}},
    {"2 BETWEEN ID AND 5", {}},
    {"NAME BETWEEN 'a' AND 'a text longer than the field'", {}},
    {"NAME = 'bob' AND ID BETWEEN 1 AND 3",
     {"BY_NAME 1 1 bob nodes=1", "BY_NAME_ID 1 1 bob nodes=1", "BY_ID 5 1 1 nodes=1", "BY_ID 4 1 3 nodes=1",
      "BY_ID_DESC 4 1 1 nodes=1", "BY_ID_DESC 5 1 3 nodes=1"}},
    // LIKE: the pattern's literal start as a prefix key on the first column
    // (widened into a range by the search), the term left to decide each row.
    {"NAME LIKE 'bo%'", {"BY_NAME 1 1 bo nodes=0", "BY_NAME_CI 1 1 bo nodes=0", "BY_NAME_ID 1 1 bo nodes=0"}},
    {"NAME LIKE 'b_b'", {"BY_NAME 1 1 b nodes=0", "BY_NAME_CI 1 1 b nodes=0", "BY_NAME_ID 1 1 b nodes=0"}},
    {"NAME LIKE '%b'", {}},
    {"NAME LIKE '_ob'", {}},
    {"NAME NOT LIKE 'bo%'", {}},
    {"ID LIKE '1%'", {}},
    {"'bob' LIKE NAME", {}},
    {"NAME LIKE 'a text longer than the field%'", {}},
};
INSTANTIATE_TEST_SUITE_P(Table, ExpectedConditions, ::testing::ValuesIn(kExpected));

// A case-insensitive LIKE is served only by a column that ignores case.
TEST_F(ScanConditionTest, ACaseInsensitiveLikeUsesOnlyACaseInsensitiveColumn) {
  TVSXExpression expression;
  expression.ParseFilter(*table.cursor, "NAME LIKE 'bo%'", true, false);
  TVSXScanSearchConditionArray conditions;
  conditions.AddExpression(&expression);
  conditions.CollectConditions(Indexes(), 0);
  EXPECT_EQ(Describe(conditions), std::vector<std::string>{"BY_NAME_CI 1 1 bo nodes=0"});
}

// The prefix keys of LIKE, once the search widens them into ranges, keep
// every row the whole expression finds, on each index, in either case rule.
struct LikeCase {
  const char* text;
  bool caseInsensitive;
};
void PrintTo(const LikeCase& c, std::ostream* os) {
  *os << c.text << (c.caseInsensitive ? " (ignoring case)" : "");
}

class LikeRangeModel : public ScanConditionTest, public ::testing::WithParamInterface<LikeCase> {};

TEST_P(LikeRangeModel, FindsTheRowsOfTheExpression) {
  TVSXExpression expression;
  expression.ParseFilter(*table.cursor, GetParam().text, GetParam().caseInsensitive, false);
  const std::set<std::string> expected = RowsWhere([&] { return expression.EvaluateAsBoolean(); });
  TVSXScanSearchConditionArray conditions;
  conditions.AddExpression(&expression);
  conditions.CollectConditions(Indexes(), 0);
  WidenPartialKeys(conditions, *table.cursor->TableFieldDefs,
                   [this](std::int32_t id) -> const TVSXIndexDef& { return IndexByID(id); });
  std::set<std::int32_t> indexes;
  for (std::int32_t i = 0; i < conditions.Count(); ++i)
    if (!conditions[i].Expression) indexes.insert(conditions[i].IndexID);
  ASSERT_FALSE(indexes.empty());
  for (std::int32_t indexID : indexes) {
    const std::set<std::string> found = RowsWhere([&] {
      for (std::int32_t i = 0; i < conditions.Count(); ++i) {
        const TVSXScanSearchCondition& c = conditions[i];
        if (!c.Expression && c.IndexID == indexID && !KeyHolds(c)) return false;
      }
      return expression.EvaluateAsBoolean();
    });
    EXPECT_EQ(found, expected) << IndexByID(indexID).Name();
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, LikeRangeModel,
                         ::testing::Values(LikeCase{"NAME LIKE 'bo%'", false}, LikeCase{"NAME LIKE 'bo%'", true},
                                           LikeCase{"NAME LIKE 'B%'", false}, LikeCase{"NAME LIKE 'B%'", true},
                                           LikeCase{"NAME LIKE 'b_b'", false}, LikeCase{"NAME LIKE 'bob'", true},
                                           LikeCase{"NAME LIKE 'Z%'", false}, LikeCase{"NAME LIKE 'e%'", true},
                                           LikeCase{"NAME LIKE 'al%' AND ID = 1", false}));

struct AlternativesCase {
  const char* text;
  std::vector<std::string> sets;
};
void PrintTo(const AlternativesCase& c, std::ostream* os) {
  *os << c.text;
}

class ExpectedAlternatives : public ScanConditionTest, public ::testing::WithParamInterface<AlternativesCase> {};

TEST_P(ExpectedAlternatives, AreCollected) {
  TVSXExpression expression;
  expression.ParseFilter(*table.cursor, GetParam().text, false, false);
  EXPECT_EQ(AlternativesOf(expression), GetParam().sets);
  // An IN list offers no single key condition.
  TVSXScanSearchConditionArray conditions;
  conditions.AddExpression(&expression);
  conditions.CollectConditions(Indexes(), 0);
  if (std::string(GetParam().text).find(" AND ") == std::string::npos) {
    EXPECT_EQ(Describe(conditions), std::vector<std::string>{});
  }
}

// IN: one "=" key per non-NULL item on the first column of an index, left
// unrecorded; text only where the column ignores case, as IN compares text.
const AlternativesCase kAlternatives[] = {
    {"ID IN (5, 3, NULL)",
     {"BY_ID: | BY_ID 1 1 5 nodes=0 | BY_ID 1 1 3 nodes=0",
      "BY_ID_DESC: | BY_ID_DESC 1 1 5 nodes=0 | BY_ID_DESC 1 1 3 nodes=0"}},
    {"NAME IN ('bob', 'x')", {"BY_NAME_CI: | BY_NAME_CI 1 1 bob nodes=0 | BY_NAME_CI 1 1 x nodes=0"}},
    {"ID IN (NULL)", {"BY_ID:", "BY_ID_DESC:"}},
    {"ID NOT IN (3)", {}},
    {"ID IN (3, 5.5)", {}},
    {"ID + 0 IN (3)", {}},
    {"3 IN (ID, 4)", {}},
    {"ID IN (3) OR ID = 4", {}},
    {"NAME IN ('a', 'a text longer than the field')", {}},
    {"NAME = 'bob' AND ID IN (2, 3)",
     {"BY_ID: | BY_ID 1 1 2 nodes=0 | BY_ID 1 1 3 nodes=0",
      "BY_ID_DESC: | BY_ID_DESC 1 1 2 nodes=0 | BY_ID_DESC 1 1 3 nodes=0"}},
};
INSTANTIATE_TEST_SUITE_P(Table, ExpectedAlternatives, ::testing::ValuesIn(kAlternatives));

// The rows whose key meets one of a set's keys, filtered by the whole
// expression (the IN term stays in it), are the rows of the expression.
class AlternativesModel : public ScanConditionTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AlternativesModel, FindsTheRowsOfTheExpression) {
  TVSXExpression expression;
  expression.ParseFilter(*table.cursor, GetParam(), false, false);
  const std::set<std::string> expected = RowsWhere([&] { return expression.EvaluateAsBoolean(); });
  std::vector<std::unique_ptr<TVSXKeyAlternatives>> alternatives;
  expression.CollectKeyAlternatives(Indexes(), alternatives, 0);
  ASSERT_FALSE(alternatives.empty());
  for (const auto& set : alternatives) {
    const std::set<std::string> found = RowsWhere([&] {
      bool anyKey = false;
      for (std::int32_t k = 0; k < set->Keys.Count() && !anyKey; ++k) anyKey = KeyHolds(set->Keys[k]);
      return anyKey && expression.EvaluateAsBoolean();
    });
    EXPECT_EQ(found, expected) << IndexByID(set->IndexID).Name();
  }
}

INSTANTIATE_TEST_SUITE_P(Conditions, AlternativesModel,
                         ::testing::Values("ID IN (3, 4, 7)", "ID IN (3, NULL)", "ID IN (3, 3)", "ID IN (NULL)",
                                           "NAME IN ('bob', 'EVE', 'nobody')", "NAME = 'bob' AND ID IN (2, 3)",
                                           "ID IN (1, 5) AND AMOUNT > 1"));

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
  // Two conditions on one index chosen as a range's bounds, as the search
  // takes them: the nodes both lend (a BETWEEN's) leave only then.
  for (std::int32_t i = 0; i < conditions.Count(); ++i) {
    for (std::int32_t j = i + 1; j < conditions.Count(); ++j) {
      const TVSXScanSearchCondition& first = conditions[i];
      const TVSXScanSearchCondition& second = conditions[j];
      if (first.Expression || second.Expression || first.IndexID != second.IndexID) continue;
      conditions.RemoveUsedConditionNodes(i, j);
      const std::set<std::string> found = RowsWhere([&] {
        return KeyHolds(first) && KeyHolds(second) && (expression.IsEmpty() || expression.EvaluateAsBoolean());
      });
      conditions.RestoreConditionNodes(i, j);
      EXPECT_EQ(found, expected) << "conditions " << i << " and " << j << " of " << Describe(conditions).size();
    }
  }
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
