// The SQL layer against an independent model: random tables and random
// queries (sql_query_generator.h) run through a query component, as the
// organiser runs them, and on SQLite taught our dialect's rules
// (sql_model_db.h); every answer must agree value by value, in order where
// the query fixes one. Fixed seeds run under ctest; a longer run by hand:
//   ZELVANE_SQLDIFF_QUERIES=20000 ZELVANE_SQLDIFF_SEED=7 vsx_sql_tests --gtest_filter='SqlDifferential*'
// (queries per seed; the seed of the first of four data sets;
// ZELVANE_SQLDIFF_SHOW_DATA=1 prints the tables' scripts too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/components/engine_startup.h"
#include "engine/sql/components/query.h"
#include "engine/sql/exec/select_cursor_command.h"
#include "platform/collation.h"
#include "platform/data_access/field.h"
#include "platform/date_time.h"
#include "tests/engine/sql/components/database_fixture.h"
#include "tests/engine/sql/components/sql_model_db.h"
#include "tests/engine/sql/components/sql_query_generator.h"

namespace vsx::sqldiff {
namespace {

// Gives year, month and day with leading zeros, such as 2024-03-05, so that an engine date
// compares as text with the model's.
std::string DateText(platform::TDateTime value) {
  const platform::DateParts d = platform::DecodeDate(value);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// A cell as comparable text: numbers by value (an integral real as an
// integer), an empty text as NULL (our dialect keeps no empty texts).
std::string Canonical(const Cell& cell, bool ignoreCase) {
  // Both sides go through this function, so two cells agree exactly when their texts do. The
  // result is never empty, which RowText relies on.
  switch (cell.kind) {
    case Cell::Null: return "NULL";
    case Cell::Int: return std::to_string(cell.i);
    case Cell::Real: {
      // A real within 1e-9 of a whole number prints as that number, so 3.0 and the integer 3 both
      // give "3". The bound of 1e15 keeps the rounded value well inside the range of long long.
      if (std::fabs(cell.r - std::round(cell.r)) < 1e-9 && std::fabs(cell.r) < 1e15)
        return std::to_string(static_cast<long long>(std::llround(cell.r)));
      char text[40];
      // Nine significant digits hide differences in the last bits: two thirds gives 0.666666667 on
      // both sides.
      std::snprintf(text, sizeof text, "%.9g", cell.r);
      return text;
    }
    case Cell::Text:
      if (cell.s.empty()) return "NULL";
      // The quotes keep the text '5' apart from the number 5, and the text 'NULL' apart from a
      // null.
      return "'" + (ignoreCase ? platform::AnsiUpperCase(cell.s) : cell.s) + "'";
  }
  return "?";
}

// Joins the cells of a row with bars. When a column list is given, only those positions are kept,
// in the row's own order; columns beyond the end of ignoreCase are compared with case.
std::string RowText(const Row& row, const std::vector<bool>& ignoreCase, const std::vector<int>* only = nullptr) {
  std::string text;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (only && std::find(only->begin(), only->end(), static_cast<int>(i)) == only->end()) continue;
    // An empty text means that no cell has been added yet, so skipped leading columns leave no
    // stray bar.
    text += (text.empty() ? "" : "|") + Canonical(row[i], i < ignoreCase.size() && ignoreCase[i]);
  }
  return text;
}

// Used only in failure messages: the first 30 rows are printed, then the total if there are more.
std::string Show(const std::vector<std::string>& rows) {
  std::string text;
  for (std::size_t i = 0; i < rows.size() && i < 30; ++i) text += "    " + rows[i] + "\n";
  if (rows.size() > 30) text += "    ... " + std::to_string(rows.size()) + " rows\n";
  return text.empty() ? "    (no rows)\n" : text;
}

// Runs statements through one query component at a time. Each call replaces the component of the
// call before, so results are copied into plain rows before they are returned.
class TEngineSide {
 public:
  explicit TEngineSide(const std::string& databaseName) : m_databaseName(databaseName) {}

  std::int64_t Exec(const std::string& sql) {
    TVSXQuery& query = NewQuery(sql);
    query.ExecSQL();
    return query.RowsAffected();
  }

  std::vector<Row> Query(const std::string& sql) {
    TVSXQuery& query = NewQuery(sql);
    query.Open();
    std::vector<Row> rows;
    platform::TFields& fields = query.Fields();
    for (query.First(); !query.Eof(); query.Next()) {
      Row row;
      for (int i = 0; i < fields.Count(); ++i) {
        const platform::TField& field = *fields[i];
        Cell cell;
        // A null field leaves the cell as it was constructed, whatever the field's type.
        if (!field.IsNull()) {
          switch (field.DataType()) {
            // Booleans are read as integers, since SQLite has no separate boolean type.
            case platform::ftSmallint: case platform::ftInteger: case platform::ftWord: case platform::ftLargeint:
            case platform::ftAutoInc: case platform::ftBoolean:
              cell.kind = Cell::Int;
              cell.i = field.GetAsLargeint();
              break;
            case platform::ftFloat: case platform::ftCurrency: case platform::ftBCD:
              cell.kind = Cell::Real;
              cell.r = field.GetAsFloat();
              break;
            case platform::ftDate:
              cell.kind = Cell::Text;
              cell.s = DateText(field.GetAsDateTime());
              break;
            default:
              cell.kind = Cell::Text;
              cell.s = field.GetAsString();
          }
        }
        row.push_back(std::move(cell));
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }

 private:
  TVSXQuery& NewQuery(const std::string& sql) {
    // The old component is destroyed before the new one is made; the assignment alone would have
    // both alive for a moment.
    m_query.reset();
    m_query = std::make_unique<TVSXQuery>(nullptr);
    m_query->SetDatabaseName(m_databaseName);
    m_query->ParamCheck = false;
    m_query->SetRequestLive(false);
    m_query->SetSQLText(sql);
    return *m_query;
  }

  std::string m_databaseName;
  std::unique_ptr<TVSXQuery> m_query;
};

// An empty error means success. For a query, rows is its answer; for a statement that changes
// data, rows holds the contents of T1 and T2 afterwards and count the rows affected.
struct Outcome {
  std::vector<Row> rows;
  std::int64_t count = 0;
  std::string error;
};

class SqlDifferentialTest : public componenttest::ComponentLayerTest {
 protected:
  void SetUp() override {
    EngineShutdown();
    componenttest::ComponentLayerTest::SetUp();
    // The waits are reached through a reference to shared settings, so they are saved here and put
    // back in TearDown; otherwise the short ones would stay in force for later tests.
    m_waits = SelectLockWaits();
    SelectLockWaits().Sleep = std::chrono::milliseconds(5);
    SelectLockWaits().TotalWait = std::chrono::milliseconds(200);
  }
  void TearDown() override {
    SelectLockWaits() = m_waits;
    componenttest::ComponentLayerTest::TearDown();
  }

  // Runs count random cases over one random data set; the disagreements.
  std::vector<std::string> RunSeed(std::uint32_t seed, int count, int scale = 1) {
    const std::string file = dir.File("diff" + std::to_string(seed) + ".zdb");
    Create(file);
    auto database = Database(file, "diff" + std::to_string(seed));
    database->Open();
    std::vector<std::string> failures;
    {
      TEngineSide engine(database->DatabaseName());
      TModelDb model;
      // Tables and cases both come from this one seeded generator, so a reported seed and case
      // number lead back to the same query when the scale is the same too.
      TQueryGenerator generator(seed);
      const auto tables = generator.MakeTables(scale);
      // ZELVANE_SQLDIFF_SHOW_DATA=1 prints each data set's script, to
      // replay a disagreement by hand.
      const bool show = std::getenv("ZELVANE_SQLDIFF_SHOW_DATA") != nullptr;
      for (const auto& table : tables) {
        if (show) std::printf("seed %u: %s\n", seed, table.engine.c_str());
        engine.Exec(table.engine);
        if (auto error = model.Exec(table.model)) failures.push_back("model tables: " + *error);
      }
      // A data set stops after 20 failures, as one cause tends to show in many cases.
      for (int i = 0; i < count && failures.size() < 20; ++i) {
        const Case c = generator.Next();
        std::string failure = RunCase(c, engine, model);
        // Both sides are refilled even when the case failed, so a wrong change cannot spread into
        // the cases after it.
        if (c.dml) {
          for (const auto& table : tables) {
            engine.Exec(generator.RefillScript(table, true));
            model.Exec(generator.RefillScript(table, false));
          }
        }
        if (!failure.empty())
          failures.push_back("seed " + std::to_string(seed) + ", case " + std::to_string(i) + ":\n  engine: " +
                             c.engine + "\n  model:  " + c.model + "\n" + failure);
      }
    }
    // The block above has ended by now, so the engine side's last query is gone before its
    // database component is.
    database.reset();
    return failures;
  }

  static Outcome OnEngine(const Case& c, TEngineSide& engine) {
    Outcome out;
    try {
      if (c.dml) {
        out.count = engine.Exec(c.engine);
        for (const char* table : {"T1", "T2"}) {
          auto rows = engine.Query(std::string("SELECT * FROM ") + table);
          out.rows.insert(out.rows.end(), rows.begin(), rows.end());
          // RowText turns this empty row into an empty text, so OnModel must add its own in the
          // same way or the two lists would differ.
          out.rows.push_back(Row{});  // between the tables
        }
      } else {
        out.rows = engine.Query(c.engine);
      }
    } catch (const std::exception& e) {
      out.error = e.what();
      // An exception without a message still has to count as a failure, because an empty error
      // stands for success.
      if (out.error.empty()) out.error = "exception";
    }
    return out;
  }

  static Outcome OnModel(const Case& c, TModelDb& model) {
    Outcome out;
    if (c.dml) {
      if (auto error = model.Exec(c.model)) {
        out.error = *error;
        return out;
      }
      out.count = model.Changes();
      for (const char* table : {"T1", "T2"}) {
        auto rows = model.Query(std::string("SELECT * FROM ") + table, out.error);
        out.rows.insert(out.rows.end(), rows.begin(), rows.end());
        out.rows.push_back(Row{});
      }
      return out;
    }
    out.rows = model.Query(c.model, out.error);
    // The fallback is tried only when the grouped query gave no rows.
    if (out.error.empty() && out.rows.empty() && !c.emptyGroupModel.empty()) {
      // A grouped query over no rows at all still gives one row: NULL keys
      // and the aggregates of an empty set (HAVING still applies).
      std::string error;
      const auto input = model.Query(c.emptyInputModel, error);
      // The input query must answer with the integer 0 in its first cell. With a count of 5, say,
      // HAVING removed the groups, and no rows is the right answer.
      if (error.empty() && !input.empty() && input[0][0].kind == Cell::Int && input[0][0].i == 0)
        out.rows = model.Query(c.emptyGroupModel, out.error);
    }
    return out;
  }

  // Sorting makes two lists comparable without regard to row order; unsorted texts keep the order
  // in which the rows came.
  static std::vector<std::string> Texts(const std::vector<Row>& rows, const Case& c, bool sorted,
                                        const std::vector<int>* only = nullptr) {
    std::vector<std::string> texts;
    for (const Row& row : rows) texts.push_back(RowText(row, c.ignoreCase, only));
    if (sorted) std::sort(texts.begin(), texts.end());
    return texts;
  }

  // Returns an empty text when both sides agree, otherwise a description of the difference. The
  // model runs first, and its own failure is reported before the engine is asked at all.
  static std::string RunCase(const Case& c, TEngineSide& engine, TModelDb& model) {
    const Outcome expected = OnModel(c, model);
    if (!expected.error.empty()) return "  the model fails: " + expected.error + "\n";
    const Outcome got = OnEngine(c, engine);
    if (!c.failsWhenModel.empty()) {
      std::string error;
      // Rows from this query mean that the engine has to fail on the case. No rows mean that it
      // need not, though with mayFail set an error is still accepted.
      if (!model.Query(c.failsWhenModel, error).empty()) {
        if (got.error.empty()) return "  the engine gives rows where it must fail:\n" + Show(Texts(got.rows, c, true));
        return "";
      }
      if (c.mayFail && !got.error.empty()) return "";
    }
    if (!got.error.empty()) return "  the engine fails: " + got.error + "\n  expected:\n" + Show(Texts(expected.rows, c, true));
    if (c.dml && got.count != expected.count)
      return "  rows affected: engine " + std::to_string(got.count) + ", model " + std::to_string(expected.count) + "\n";
    if (c.top >= 0) {
      // TOP without ORDER BY: which rows is not fixed, only how many and
      // that each is one of the query's rows.
      const auto all = Texts(expected.rows, c, true);
      const auto mine = Texts(got.rows, c, true);
      // With TOP 5 over 3 candidate rows the engine must give 3.
      const std::size_t want = std::min<std::size_t>(static_cast<std::size_t>(c.top), all.size());
      bool subset = true;
      // The binary search needs sorted candidates, which the sorted call of Texts above provides.
      for (const auto& row : mine) subset = subset && std::binary_search(all.begin(), all.end(), row);
      if (mine.size() != want || !subset)
        return "  TOP rows: engine\n" + Show(mine) + "  model (all candidates)\n" + Show(all);
      return "";
    }
    // The rows are compared first as sorted lists, so a difference reported here is one of content
    // and not of order.
    const auto mine = Texts(got.rows, c, true);
    const auto theirs = Texts(expected.rows, c, true);
    if (mine != theirs) return "  engine:\n" + Show(Texts(got.rows, c, false)) + "  model:\n" + Show(Texts(expected.rows, c, false));
    if (!c.orderKeys.empty()) {
      // Only the key columns are compared in sequence, because rows with equal keys may come in
      // either order: (1,a),(1,b) and (1,b),(1,a) both satisfy an order by the first column.
      const auto mineOrder = Texts(got.rows, c, false, &c.orderKeys);
      const auto theirOrder = Texts(expected.rows, c, false, &c.orderKeys);
      if (mineOrder != theirOrder)
        return "  order: engine\n" + Show(Texts(got.rows, c, false)) + "  model:\n" + Show(Texts(expected.rows, c, false));
    }
    return "";
  }

 private:
  TVSXSelectLockWaits m_waits;
};

// An unset or empty variable gives the fallback. Text that does not begin with a number reads as
// 0.
int FromEnvironment(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

TEST_F(SqlDifferentialTest, AgreesWithTheModelOnRandomQueries) {
  const int queries = FromEnvironment("ZELVANE_SQLDIFF_QUERIES", 150);
  const int firstSeed = FromEnvironment("ZELVANE_SQLDIFF_SEED", 1);
  std::vector<std::string> failures;
  // Four data sets of 150 queries each by default, so 600 in all, with the seeds 1 to 4.
  for (int seed = firstSeed; seed < firstSeed + 4; ++seed) {
    auto more = RunSeed(static_cast<std::uint32_t>(seed), queries);
    failures.insert(failures.end(), more.begin(), more.end());
  }
  // At most 40 failures are printed, however many the four data sets collected.
  for (std::size_t i = 0; i < failures.size() && i < 40; ++i) ADD_FAILURE() << failures[i];
}

TEST_F(SqlDifferentialTest, AgreesWithTheModelOnLargerTables) {
  // Tables of a hundred rows and more: sorts, joins and groups over
  // several index pages.
  const int queries = FromEnvironment("ZELVANE_SQLDIFF_QUERIES", 150) / 5;
  // By default this is seed 101, away from the seeds 1 to 4 of the test above.
  const int seed = FromEnvironment("ZELVANE_SQLDIFF_SEED", 1) + 100;
  // A fifth of 150 is 30 queries. The lower bound of one keeps a small setting, such as 3, from
  // running none.
  for (const std::string& failure : RunSeed(static_cast<std::uint32_t>(seed), std::max(queries, 1), 12))
    ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace vsx::sqldiff
