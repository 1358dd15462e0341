// The order rows come in, through the components as the organiser reads
// them: a query's ORDER BY (its result sorted through a temporary index) and
// a table read through an index made by CREATE INDEX, for every column type
// an index orders, with NULLs, duplicates, descending columns and case-blind
// keys, against a model: numbers ordered as numbers, texts by a hand-made
// ranking of the collation's letters (base letter, then accent, then case).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/sql/components/query.h"
#include "engine/sql/components/table.h"
#include "platform/data_access/field.h"
#include "tests/engine/sql/components/database_fixture.h"

namespace vsx::componenttest {
namespace {

// Texts in ascending collation order: the base letters decide first (a
// shorter text whose letters all match first), then accents, then case,
// lower before upper. Case-blind, a text ranks as the first one with its
// letters and accents (NoCaseRank).
const std::vector<std::string> kTexts = {"a",  "A",  "\xE1", "\xC1", "ab", "Ab", "b",        "B",
                                         "e",  "E",  "\xE9", "\xC9", "ea", "Ea", "\xE9" "a", "zz"};
const std::vector<int> kNoCaseRank = {0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 15};

// One column under test: its SQL type and how a row's value (an index into
// the column's pool, or NULL) is set and ranked.
struct ColumnCase {
  const char* name;
  const char* sqlType;
  enum Kind { kInteger, kFloat, kDateTime, kLogical, kText, kWideText } kind;
  std::vector<double> pool;  // numbers in ascending order; texts use kTexts
};

const std::vector<ColumnCase> kColumns = {
    {"SI", "SHORTINT", ColumnCase::kInteger, {-128, -5, -1, 0, 1, 7, 127}},
    {"SM", "SMALLINT", ColumnCase::kInteger, {-32768, -300, -1, 0, 2, 255, 256, 32767}},
    {"IT", "INTEGER", ColumnCase::kInteger, {-2147483648.0, -65536, -1, 0, 1, 65535, 65536, 2147483647}},
    {"LI", "LARGEINT", ColumnCase::kInteger, {-9007199254740991.0, -4294967296.0, -1, 0, 1, 4294967296.0, 9007199254740991.0}},
    {"BT", "BYTE", ColumnCase::kInteger, {0, 1, 127, 128, 255}},
    {"WO", "WORD", ColumnCase::kInteger, {0, 1, 255, 256, 32767, 32768, 65535}},
    {"CA", "CARDINAL", ColumnCase::kInteger, {0, 1, 65536, 2147483647, 2147483648.0, 4294967295.0}},
    {"SG", "SINGLE", ColumnCase::kFloat, {-1e30, -2.5, -0.5, 0, 0.25, 3, 1e30}},
    {"FL", "FLOAT", ColumnCase::kFloat, {-1e300, -7.25, -1e-300, 0, 1e-300, 0.5, 1e300}},
    {"EX", "EXTENDED", ColumnCase::kFloat, {-1e100, -1, 0, 0.125, 2, 1e100}},
    {"CU", "CURRENCY", ColumnCase::kFloat, {-1000.5, -0.01, 0, 0.01, 99.99, 100000}},
    {"DA", "DATE", ColumnCase::kDateTime, {-600000, -1, 0, 1, 45000, 45001, 2900000}},
    {"TI", "TIME", ColumnCase::kDateTime, {0, 1.0 / 1440, 0.25, 0.5, 0.5 + 1.0 / 86400, 1439.0 / 1440}},
    {"TS", "TIMESTAMP", ColumnCase::kDateTime, {-3, -1, 0, 0.75, 45000.25, 45000.5, 45001}},
    {"LO", "LOGICAL", ColumnCase::kLogical, {0, 1}},
    {"TX", "VARCHAR(10)", ColumnCase::kText, {}},
    {"WT", "WIDEVARCHAR(10)", ColumnCase::kWideText, {}},
};

constexpr int kRows = 240;

std::u16string Widen(const std::string& latin1) {
  std::u16string wide;
  for (const char c : latin1) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return wide;
}

class QueryOrderTest : public ComponentLayerTest {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    Create(dir.File("main.zdb"));
    db = Database(dir.File("main.zdb"));
    db->Open();
    std::string create = "CREATE TABLE T (ID INTEGER";
    for (const ColumnCase& c : kColumns) create += std::string(", ") + c.name + " " + c.sqlType;
    Run(create + ")");
    Fill();
  }
  void TearDown() override {
    db.reset();
    ComponentLayerTest::TearDown();
  }

  std::unique_ptr<TVSXQuery> NewQuery(const std::string& sql) {
    auto query = std::make_unique<TVSXQuery>(nullptr);
    query->SetDatabaseName("db");
    query->SetSQLText(sql);
    return query;
  }
  void Run(const std::string& sql) { NewQuery(sql)->ExecSQL(); }

  // Each column's values: a pool index or none (NULL), duplicates common.
  void Fill() {
    std::mt19937 random(20261218u);
    values.assign(kColumns.size(), std::vector<std::optional<int>>(kRows));
    TVSXTable table(nullptr);
    table.SetDatabaseName("db");
    table.SetTableName("T");
    table.Open();
    for (int row = 0; row < kRows; ++row) {
      table.Append();
      table.FieldByName("ID")->SetAsInteger(row);
      for (std::size_t c = 0; c < kColumns.size(); ++c) {
        const ColumnCase& column = kColumns[c];
        const int poolSize = static_cast<int>(IsText(column) ? kTexts.size() : column.pool.size());
        if (random() % 6 == 0) continue;  // NULL
        const int at = static_cast<int>(random() % static_cast<unsigned>(poolSize));
        values[c][static_cast<std::size_t>(row)] = at;
        platform::TField* field = table.FieldByName(column.name);
        switch (column.kind) {
          case ColumnCase::kInteger:
            field->SetAsLargeint(static_cast<std::int64_t>(column.pool[static_cast<std::size_t>(at)]));
            break;
          case ColumnCase::kFloat:
            field->SetAsFloat(column.pool[static_cast<std::size_t>(at)]);
            break;
          case ColumnCase::kDateTime:
            field->SetAsDateTime(column.pool[static_cast<std::size_t>(at)]);
            break;
          case ColumnCase::kLogical:
            field->SetAsBoolean(at != 0);
            break;
          case ColumnCase::kText:
            field->SetAsString(kTexts[static_cast<std::size_t>(at)]);
            break;
          case ColumnCase::kWideText:
            field->SetAsWideString(Widen(kTexts[static_cast<std::size_t>(at)]));
            break;
        }
      }
      table.Post();
    }
    table.Close();
  }

  static bool IsText(const ColumnCase& column) {
    return column.kind == ColumnCase::kText || column.kind == ColumnCase::kWideText;
  }

  // The IDs in the model's order: NULL first (last when descending), then
  // the rank, ties by ID ascending.
  std::vector<int> ModelOrder(std::size_t c, bool descending, bool noCase) const {
    std::vector<int> ids(kRows);
    for (int i = 0; i < kRows; ++i) ids[static_cast<std::size_t>(i)] = i;
    auto rank = [&](int id) -> int {
      const std::optional<int>& v = values[c][static_cast<std::size_t>(id)];
      if (!v) return -1;
      return noCase ? kNoCaseRank[static_cast<std::size_t>(*v)] : *v;
    };
    std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) {
      return descending ? rank(a) > rank(b) : rank(a) < rank(b);
    });
    return ids;
  }

  static std::vector<int> IDs(platform::TDataSet& rows) {
    std::vector<int> ids;
    for (rows.First(); !rows.Eof(); rows.Next()) ids.push_back(rows.FieldByName("ID")->GetAsInteger());
    return ids;
  }

  std::unique_ptr<TVSXDatabase> db;
  std::vector<std::vector<std::optional<int>>> values;
};

TEST_F(QueryOrderTest, OrderBySortsEveryTypeAsTheModel) {
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    for (const bool descending : {false, true}) {
      const std::string sql = std::string("SELECT ID, ") + kColumns[c].name + " FROM T ORDER BY " + kColumns[c].name +
                              (descending ? " DESC" : "") + ", ID";
      SCOPED_TRACE(sql);
      auto query = NewQuery(sql);
      query->Open();
      EXPECT_EQ(IDs(*query), ModelOrder(c, descending, false));
    }
  }
}

// An index made on filled rows is built from their sorted keys; the table
// read through it gives them in the index's order, ties in the order the
// rows were added.
TEST_F(QueryOrderTest, AnIndexMadeOnTheRowsOrdersThemAsTheModel) {
  struct IndexCase {
    std::size_t column;
    bool descending;
    bool noCase;
  };
  std::vector<IndexCase> cases;
  for (std::size_t c = 0; c < kColumns.size(); ++c) {
    cases.push_back({c, false, false});
    cases.push_back({c, true, false});
    if (IsText(kColumns[c])) {
      cases.push_back({c, false, true});
      cases.push_back({c, true, true});
    }
  }
  for (const IndexCase& ic : cases) {
    const std::string name = std::string("X") + kColumns[ic.column].name + (ic.descending ? "D" : "A") +
                             (ic.noCase ? "N" : "C");
    const std::string sql = "CREATE INDEX " + name + " ON T (" + kColumns[ic.column].name +
                            (ic.descending ? " DESC" : "") + (ic.noCase ? " NOCASE" : "") + ")";
    SCOPED_TRACE(sql);
    Run(sql);
    TVSXTable table(nullptr);
    table.SetDatabaseName("db");
    table.SetTableName("T");
    table.SetIndexName(name);
    table.Open();
    EXPECT_EQ(IDs(table), ModelOrder(ic.column, ic.descending, ic.noCase));
    table.Close();
  }
}

}  // namespace
}  // namespace vsx::componenttest
