// Generated queries through the query component against a plain model of
// the comparison and NULL rules: random small tables with NULLs, every
// comparison of a column with a constant (either side), consumed by a plain
// SELECT, GROUP BY and the set operations. A column compared with a text or
// date constant puts NULL below every value (NULL < 'x' holds, NULL = 'x'
// does not); an integer column compared with an integer is strict (NULL
// matches nothing). The same condition must give the same rows whatever
// consumes them. A failure names the seed and the statement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/sql/components/query.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/field.h"
#include "platform/date_time.h"
#include "tests/engine/sql/components/database_fixture.h"
#include "tests/engine/sql/exec/filled_table.h"

namespace vsx::componenttest {
namespace {

// A cell of the model: NULL or a text whose order is the column's order
// (one digit for the day of January 2004 and for the integers).
using Cell = std::optional<std::string>;

// The test picks a column by casting a random 0 to 2 to this type, so the values must stay
// contiguous from zero, and a new one is drawn only if that range grows with it.
enum class Column { Text, Day, Number };

// One model row. The key is never NULL, and day holds just the digit; MakeTable adds the year and
// month when it stores the cell.
struct Row {
  int key = 0;
  Cell text;
  Cell day;
  Cell number;
  const Cell& Of(Column column) const {
    return column == Column::Text ? text : column == Column::Day ? day : number;
  }
};

// These names must match the columns MakeTable creates, since every generated statement is built
// from them.
const char* NameOf(Column column) {
  return column == Column::Text ? "S" : column == Column::Day ? "D" : "N";
}

const std::vector<std::string> kWords{"ant", "bee", "cat", "cow", "dog"};

// The SQL literal of a constant of the column's kind.
std::string Literal(Column column, const std::string& value, bool dateAsText) {
  // The value is quoted without escaping, so text constants must contain no apostrophe.
  if (column == Column::Text) return "'" + value + "'";
  if (column == Column::Number) return value;
  // A single digit is required here: "3" gives 2004-01-03, while a two-digit day would give a
  // malformed date.
  const std::string date = "2004-01-0" + value;
  return dateAsText ? "'" + date + "'" : "DATE '" + date + "'";
}

// field op constant (or constant op field when the field stands right).
bool Holds(const std::string& op, const Cell& field, const std::string& constant, bool fieldOnRight, bool strict) {
  // Under the strict rule a NULL cell fails every operator, "<>" included.
  if (!field && strict) return false;
  // The code is the sign of field against constant, with NULL taken as lower than any constant:
  // NULL <> 'cat' and NULL < 'cat' both hold. Numbers are compared as text too, which agrees with
  // their numeric order only while they have one digit.
  int code = !field ? -1 : field->compare(constant) < 0 ? -1 : field->compare(constant) > 0 ? 1 : 0;
  // With the constant on the left the sign flips. For 'cat' < S and a cell "dog" the code 1
  // becomes -1, so "<" holds; for 'cat' > S and a NULL cell -1 becomes 1, so ">" holds.
  if (fieldOnRight) code = -code;
  if (op == "=") return code == 0;
  if (op == "<>") return code != 0;
  if (op == "<") return code < 0;
  if (op == ">") return code > 0;
  if (op == "<=") return code <= 0;
  return code >= 0;
}

// The marker cannot collide with a real value, because the model's cells are lowercase words or
// digits.
std::string Text(const Cell& cell) {
  return cell ? *cell : "NULL";
}

// Sorting comes first because std::unique drops only neighbouring duplicates.
std::vector<std::string> Distinct(std::vector<std::string> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

class QueryNullRulesTest : public ComponentLayerTest {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    Create(dir.File("model.zdb"));
    db = Database(dir.File("model.zdb"));
    db->Open();
  }
  void TearDown() override {
    db.reset();
    ComponentLayerTest::TearDown();
  }

  // Fills the engine's table and the model from the same draws. It advances the caller's
  // generator, so an added or reordered draw here changes every later query of that seed.
  std::vector<Row> MakeTable(const std::string& name, std::mt19937& random) {
    TVSXFieldDefs fields;
    const std::pair<const char*, std::uint8_t> columns[] = {
        {"K", atInteger}, {"S", atString}, {"D", atDate}, {"N", atInteger}};
    for (const auto& [column, type] : columns) {
      TVSXFieldDef& field = fields.AddCreated();
      field.SetName(column);
      field.SetDataType(type, type == atString ? 8 : 0);
    }
    // One cell in four becomes NULL. The value is drawn before this call, so a NULL uses up as
    // many draws as a value does.
    auto maybe = [&](const std::string& value) -> Cell {
      return std::uniform_int_distribution<int>(0, 3)(random) == 0 ? Cell() : Cell(value);
    };
    std::vector<Row> rows;
    std::vector<exectest::FilledRow> cells;
    // Keys run from 1 to at most 9. The test relies on this: K > 100 selects nothing, and K <= 0
    // to 6 selects none, some or all of the rows.
    const int count = std::uniform_int_distribution<int>(4, 9)(random);
    for (int k = 1; k <= count; ++k) {
      Row row;
      row.key = k;
      row.text = maybe(kWords[std::uniform_int_distribution<std::size_t>(0, kWords.size() - 1)(random)]);
      row.day = maybe(std::to_string(std::uniform_int_distribution<int>(1, 5)(random)));
      row.number = maybe(std::to_string(std::uniform_int_distribution<int>(1, 5)(random)));
      rows.push_back(row);
      // Cells are positional and must follow the order of the columns array: K, S, D, N.
      cells.push_back({std::to_string(k), row.text, row.day ? Cell("2004-01-0" + *row.day) : Cell(), row.number});
    }
    // An EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(exectest::MakeFilledTable(*db->LocalSession(), name, fields, cells));
    return rows;
  }

  // The rows of the query, each cell as the model writes it.
  std::vector<std::string> Rows(const std::string& sql, Column column) {
    TVSXQuery query(nullptr);
    query.SetDatabaseName("db");
    query.SetSQLText(sql);
    query.Open();
    std::vector<std::string> rows;
    // Dates are turned back into the model's digit by their distance from this day: 2004-01-03 is
    // 2 days on, plus 1 gives "3".
    const double firstDay = platform::EncodeDate(2004, 1, 1);
    for (query.First(); !query.Eof(); query.Next()) {
      std::string row;
      for (int i = 0; i < query.Fields().Count(); ++i) {
        platform::TField& field = *query.Fields()[i];
        std::string cell = "NULL";
        if (!field.IsNull()) {
          // Only the first output column has the tested column's kind; a second one is the
          // COUNT(*) of the group form and is read as an integer.
          if (i == 0 && column == Column::Day)
            cell = std::to_string(std::lround(field.GetAsDateTime() - firstDay) + 1);
          else if (i == 0 && column == Column::Text)
            cell = field.GetAsString();
          else
            cell = std::to_string(field.GetAsInteger());
        }
        row += (i ? "|" : "") + cell;
      }
      rows.push_back(std::move(row));
    }
    // The statements have no ORDER BY, so rows are compared in sorted order; duplicates stay and
    // still count.
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  std::unique_ptr<TVSXDatabase> db;
};

TEST_F(QueryNullRulesTest, EveryConsumerOfAConditionGetsTheModelsRows) {
  const std::vector<std::string> ops{"=", "<>", "<", ">", "<=", ">="};
  const std::vector<std::string> forms{"plain",     "group",  "union",      "union all", "union with",
                                       "intersect", "intersect all", "except", "except all"};
  constexpr int kSeeds = 8;
  constexpr int kQueriesPerSeed = 30;
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    // Each seed has its own generator and table, so a failing seed can be rerun alone. The
    // distributions are left to the standard library, so another library may generate other
    // queries from the same seed.
    std::mt19937 random(seed);
    const std::string table = "T" + std::to_string(seed);
    const std::vector<Row> rows = MakeTable(table, random);
    for (int q = 0; q < kQueriesPerSeed; ++q) {
      const auto column = static_cast<Column>(std::uniform_int_distribution<int>(0, 2)(random));
      const std::string op = ops[std::uniform_int_distribution<std::size_t>(0, ops.size() - 1)(random)];
      const std::string form = forms[std::uniform_int_distribution<std::size_t>(0, forms.size() - 1)(random)];
      const bool fieldOnRight = std::uniform_int_distribution<int>(0, 1)(random) == 1;
      const bool dateAsText = std::uniform_int_distribution<int>(0, 1)(random) == 1;
      // Constants on both sides of the column's values, and between them.
      std::string constant;
      if (column == Column::Text) {
        const std::vector<std::string> texts{"ant", "b", "cat", "cox", "dog", "zz"};
        // "b" and "cox" fall between stored words and "zz" lies above them all; the others equal a
        // stored word.
        constant = texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(random)];
      } else {
        // Numbers reach one past each end of the stored 1 to 5. For days a 6 is turned into 5,
        // which keeps the constant within the stored days.
        constant = std::to_string(std::uniform_int_distribution<int>(column == Column::Day ? 1 : 0, 6)(random));
        if (column == Column::Day && constant == "6") constant = "5";
      }
      const int keyBound = std::uniform_int_distribution<int>(0, 6)(random);
      const std::string name = NameOf(column);
      const std::string literal = Literal(column, constant, dateAsText);
      const std::string condition = fieldOnRight ? literal + " " + op + " " + name : name + " " + op + " " + literal;
      const std::string first = "SELECT " + name + " FROM " + table + " WHERE " + condition;
      const std::string second = "SELECT " + name + " FROM " + table + " WHERE K <= " + std::to_string(keyBound);
      const bool strict = column == Column::Number;

      std::vector<std::string> taken;
      std::vector<std::string> others;
      for (const Row& row : rows) {
        if (Holds(op, row.Of(column), constant, fieldOnRight, strict)) taken.push_back(Text(row.Of(column)));
        if (row.key <= keyBound) others.push_back(Text(row.Of(column)));
      }
      // The model asks only whether a value occurs in the second query, not how often, also for
      // the ALL forms. With "ant" taken twice and present once in the second, INTERSECT ALL
      // expects two rows and EXCEPT ALL none. NULL matches NULL here.
      const std::set<std::string> otherSet(others.begin(), others.end());
      std::string sql;
      std::vector<std::string> expected;
      if (form == "plain") {
        sql = first;
        expected = taken;
      } else if (form == "group") {
        sql = "SELECT " + name + ", COUNT(*) FROM " + table + " WHERE " + condition + " GROUP BY " + name;
        // NULLs form one group: "ant", "ant" and "NULL" taken give "ant|2" and "NULL|1".
        std::map<std::string, int> counts;
        for (const std::string& value : taken) ++counts[value];
        for (const auto& [value, n] : counts) expected.push_back(value + "|" + std::to_string(n));
        // Grouping an empty input gives one row: a NULL key, the count 0.
        if (taken.empty()) expected.push_back("NULL|0");
      } else if (form == "union") {
        // The second branch is empty, so UNION can only remove the duplicates of the first.
        sql = first + " UNION SELECT " + name + " FROM " + table + " WHERE K > 100";
        expected = Distinct(taken);
      } else if (form == "union all") {
        sql = first + " UNION ALL " + second;
        expected = taken;
        expected.insert(expected.end(), others.begin(), others.end());
      } else if (form == "union with") {
        sql = first + " UNION " + second;
        expected = taken;
        expected.insert(expected.end(), others.begin(), others.end());
        expected = Distinct(expected);
      } else if (form == "intersect" || form == "intersect all") {
        sql = first + (form == "intersect" ? " INTERSECT " : " INTERSECT ALL ") + second;
        for (const std::string& value : taken)
          if (otherSet.contains(value)) expected.push_back(value);
        if (form == "intersect") expected = Distinct(expected);
      } else {
        sql = first + (form == "except" ? " EXCEPT " : " EXCEPT ALL ") + second;
        for (const std::string& value : taken)
          if (!otherSet.contains(value)) expected.push_back(value);
        if (form == "except") expected = Distinct(expected);
      }
      std::sort(expected.begin(), expected.end());
      std::vector<std::string> got;
      try {
        got = Rows(sql, column);
      } catch (const std::exception& e) {
        // A statement that throws is reported and the loop goes on; its draws are already made, so
        // the remaining queries of the seed stay the same.
        ADD_FAILURE() << "seed " << seed << ": " << sql << "\n  failed: " << e.what();
        continue;
      }
      EXPECT_EQ(got, expected) << "seed " << seed << ": " << sql;
    }
  }
}

}  // namespace
}  // namespace vsx::componenttest
