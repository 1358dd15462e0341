// Expressions per million rows: a typical filter evaluated row by row (what
// a table scan pays per row once the expression is bound), against the same
// test written by hand in C++ as the yardstick; and parsing that filter from
// its text (what every new statement or filter pays once).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/engine/sql/values/value_bench_util.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/lexer.h"
#include "engine/sql/parse/relational_operator.h"
#include "engine/storage/base/integer_array.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/meta_object_def.h"

namespace {

using vsx::bench::kBatch;
using vsx::bench::ReportPerMillion;

constexpr const char* kFilter = "ID > 500 AND NAME LIKE 'N%7' AND AMOUNT BETWEEN 10 AND 900 OR DONE = TRUE";

struct Row {
  std::int32_t id;
  std::string name;
  double amount;
  bool done;
};

std::vector<Row> Rows() {
  std::mt19937 rng(5);
  std::vector<Row> rows;
  for (int i = 0; i < kBatch; ++i) {
    Row row;
    row.id = static_cast<std::int32_t>(rng() % 1000);
    // Built whole: assigning or prefixing a literal trips the compiler's
    // false overlap warning.
    char name[16];
    std::snprintf(name, sizeof name, "N%u", static_cast<unsigned>(rng() % 100000));
    row.name = std::string(name);
    row.amount = static_cast<double>(rng() % 1000);
    row.done = rng() % 10 == 0;
    rows.push_back(std::move(row));
  }
  return rows;
}

// The rows as an operator's columns: ID, NAME, AMOUNT, DONE of the current row.
class RowSource : public vsx::TVSXAO {
 public:
  explicit RowSource(const std::vector<Row>& rows) : m_rows(rows) {}
  void MoveTo(int row) { m_row = row; }

  std::int32_t FindFields(std::string_view fieldName, std::string_view, bool, vsx::TVSXIntegerArray* found, bool,
                          bool) override {
    static const char* names[] = {"ID", "NAME", "AMOUNT", "DONE"};
    for (std::int32_t i = 0; i < 4; ++i) {
      if (!vsx::SameDefinitionName(fieldName, names[i])) continue;
      if (found) found->Append(i);
      return 1;
    }
    return 0;
  }
  void GetFieldValue(vsx::TVSXVariant& value, std::int32_t fieldNo, bool) override {
    const Row& row = m_rows[static_cast<std::size_t>(m_row)];
    switch (fieldNo) {
      case 0: value.SetAsInteger(row.id); break;
      case 1: value.SetData(row.name.c_str(), static_cast<std::int32_t>(row.name.size() + 1), vsx::btString, false); break;
      case 2: value.SetAsDouble(row.amount); break;
      default: value.SetAsBoolean(row.done); break;
    }
  }
  std::string GetFieldName(std::int32_t) override { return {}; }
  std::uint8_t GetFieldDataType(std::int32_t fieldNo) override {
    static const std::uint8_t types[] = {vsx::atInteger, vsx::atString, vsx::atFloat, vsx::atLogical};
    return types[fieldNo];
  }
  std::int32_t GetFieldSize(std::int32_t fieldNo) override { return fieldNo == 1 ? 20 : 0; }
  std::int32_t GetFieldAttribute(std::int32_t) override { return 0; }
  vsx::TVSXAO* LeftOperator() const override { return nullptr; }
  vsx::TVSXAO* RightOperator() const override { return nullptr; }
  bool IsOuterJoin() const override { return false; }
  bool IsGroupOperator() const override { return false; }
  void AddFilter(std::unique_ptr<vsx::TVSXExpression>) override {}

 private:
  const std::vector<Row>& m_rows;
  int m_row = 0;
};

bool LikeN_7(const std::string& name) {
  return name.size() >= 2 && name.front() == 'N' && name.back() == '7';
}

void BM_FilterByHandYardstick(benchmark::State& state) {
  const std::vector<Row> rows = Rows();
  for (auto _ : state) {
    for (const Row& r : rows)
      benchmark::DoNotOptimize((r.id > 500 && LikeN_7(r.name) && r.amount >= 10 && r.amount <= 900) || r.done);
  }
  ReportPerMillion(state);
}
BENCHMARK(BM_FilterByHandYardstick);

void BM_FilterEvaluatedPerRow(benchmark::State& state) {
  const std::vector<Row> rows = Rows();
  RowSource source(rows);
  vsx::TVSXLexer lexer(kFilter, nullptr);
  lexer.NextCommand();
  vsx::TVSXExpression filter;
  filter.ParseCondition(nullptr, lexer);
  filter.BindToOperators(&source, nullptr, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      source.MoveTo(i);
      benchmark::DoNotOptimize(filter.EvaluateAsBoolean());
    }
  }
  ReportPerMillion(state);
}
BENCHMARK(BM_FilterEvaluatedPerRow);

void BM_FilterParsed(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      vsx::TVSXLexer lexer(kFilter, nullptr);
      lexer.NextCommand();
      vsx::TVSXExpression filter;
      filter.ParseCondition(nullptr, lexer);
      benchmark::DoNotOptimize(filter.Root());
    }
  }
  ReportPerMillion(state);
}
BENCHMARK(BM_FilterParsed);

}  // namespace
