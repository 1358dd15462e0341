// Runs the expression parser over arbitrary bytes: as search conditions and
// as value expressions, with parameters, filter flags and a subquery factory,
// then binds what it built to an operator's columns, evaluates it and feeds
// its aggregates. Errors
// the engine reports are fine; crashes, hangs, sanitizer reports and broken
// tree invariants are not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/lexer.h"
#include "engine/sql/parse/relational_operator.h"
#include "engine/sql/parse/sql_params.h"
#include "engine/sql/parse/subquery_statement.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/integer_array.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/meta_object_def.h"
#include "platform/exception.h"
#include "tests/engine/sql/parse/fake_subqueries.h"

namespace {

// Aborts instead of throwing, so that a broken invariant ends the run even inside Guarded, which
// swallows engine exceptions.
void Check(bool condition) {
  if (!condition) std::abort();
}

// Built on the first call and kept for the life of the process, so all inputs share one list and
// nothing is rebuilt per run. The entries cover text, a negative integer, a string without a
// value, a boolean and a date with a time part.
const vsx::TVSXSQLParams& Params() {
  static vsx::TVSXSQLParams* params = [] {
    auto* list = new vsx::TVSXSQLParams;
    auto add = [&](const char* name) {
      vsx::TVSXSQLParam* p = list->AddParam();
      p->Name = name;
      return p;
    };
    add("s")->SetAsString("te%t");
    add("i")->SetAsInteger(-7);
    add("n")->Clear(vsx::btString);
    add("b")->SetAsBoolean(true);
    add("d")->SetAsDateTime(38000.5);
    add("e")->SetAsString("!");
    return list;
  }();
  return *params;
}

// Columns A (12), B ('Smith'), C (NULL), D (2.5), all of table T.
class Columns : public vsx::TVSXAO {
 public:
  // Returns the number of matches, here 0 or 1, and appends the column's index, which comes back
  // later as fieldNo: T.C yields 2, and GetFieldValue(2) then gives a NULL integer. An empty table
  // name matches too, and found may be null when only the count is wanted.
  std::int32_t FindFields(std::string_view fieldName, std::string_view tableName, bool, vsx::TVSXIntegerArray* found,
                          bool, bool) override {
    if (!tableName.empty() && !vsx::SameDefinitionName(tableName, "T")) return 0;
    static const char* names[] = {"A", "B", "C", "D"};
    for (std::int32_t i = 0; i < 4; ++i) {
      if (!vsx::SameDefinitionName(fieldName, names[i])) continue;
      if (found) found->Append(i);
      return 1;
    }
    return 0;
  }
  void GetFieldValue(vsx::TVSXVariant& value, std::int32_t fieldNo, bool) override {
    switch (fieldNo) {
      case 0: value.SetAsInteger(12); break;
      case 1: value.Clear(vsx::btString); value.SetAsString("Smith"); break;
      case 2: value.Clear(vsx::btInteger); break;
      default: value.SetAsDouble(2.5); break;
    }
  }
  std::string GetFieldName(std::int32_t) override { return "X"; }
  // Must agree with the types GetFieldValue sets: 1 is text, 3 is float, and 0 and 2 are integers,
  // the NULL column included.
  std::uint8_t GetFieldDataType(std::int32_t fieldNo) override {
    return fieldNo == 1 ? vsx::atString : fieldNo == 3 ? vsx::atFloat : vsx::atInteger;
  }
  std::int32_t GetFieldSize(std::int32_t fieldNo) override { return fieldNo == 1 ? 20 : 0; }
  std::int32_t GetFieldAttribute(std::int32_t) override { return 0; }
  vsx::TVSXAO* LeftOperator() const override { return nullptr; }
  vsx::TVSXAO* RightOperator() const override { return nullptr; }
  bool IsOuterJoin() const override { return false; }
  bool IsGroupOperator() const override { return false; }
  void AddFilter(std::unique_ptr<vsx::TVSXExpression>) override {}
};

// Subqueries over tables of no, one and several rows, of one and two
// columns, and a correlated one (tests/engine/sql/parse/fake_subqueries.h).
vsx::testing::FakeSubqueryFactory& Subqueries() {
  static vsx::testing::FakeSubqueryFactory* factory = [] {
    auto* f = new vsx::testing::FakeSubqueryFactory;
    f->tables["none"].rows = {};
    f->tables["one"].rows = {{7}};
    // The value 3 stands here twice, so the rows hold a duplicate, and numbers are mixed with
    // text.
    f->tables["many"].rows = {{3}, {std::string("Smith")}, {}, {2.5}, {3}};
    f->tables["pairs"].fieldCount = 2;
    f->tables["pairs"].rows = {{1, 2}, {3, 4}};
    vsx::testing::FakeSubqueryTable& correlated = f->tables["corr"];
    correlated.correlated = true;
    correlated.rowsOf = [](vsx::TVSXAO* op, vsx::TVSXCursor*) {
      vsx::testing::FakeRows rows = {{1}};
      // The second row appears only when an outer operator is passed, so the result depends on the
      // binding; 12 equals column A of Columns.
      if (op) rows.push_back({12});
      return rows;
    };
    return f;
  }();
  return *factory;
}
// After parsing a condition the root AND holds no nested AND.
void CheckFlat(const vsx::TVSXExpression& expression) {
  // Looks only at the root's direct operands, so an AND below an OR is allowed. An empty tree
  // passes.
  const vsx::TVSXExprNode* root = expression.Root();
  if (!root || root->Kind() != vsx::ekAnd) return;
  for (std::int32_t i = 0; i < root->OperandCount(); ++i) Check(root->Operand(i).Kind() != vsx::ekAnd);
}

// Wrapping calls one by one lets the next call run after an engine error in the one before.
// Exceptions of other types escape and end the run.
template <class Body>
void Guarded(Body&& body) {
  try {
    body();
  } catch (const vsx::EVSXException&) {
  } catch (const platform::Exception&) {
  }
}

// Also receives trees whose parse stopped with an error, and goes on to evaluate even when binding
// failed.
void Exercise(vsx::TVSXExpression& expression, Columns& columns) {
  if (!expression.Root()) return;
  Guarded([&] { expression.BindToOperators(&columns, nullptr, nullptr); });
  Guarded([&] { expression.GetResultValue(true); });
  Guarded([&] { expression.GetResultValue(false); });
  Guarded([&] { expression.GetDataType(); });
  Guarded([&] { expression.GetSize(); });
  // Both calls share one guard, since the row value is read only after the row was evaluated
  // without an error.
  Guarded([&] {
    expression.EvaluateRowValues();
    expression.GetRowValue(0);
  });
  if (!expression.HasAggregate()) return;
  Guarded([&] {
    // The order matters: reset first, then the same row is fed twice, then the result is read.
    expression.ResetAggregates();
    expression.AccumulateAggregates();
    expression.AccumulateAggregates();
    expression.GetResultValue(true);
    // Sets a row count of 2 to the power 40, past the 32-bit range; the 64-bit literal is needed
    // because shifting a plain int that far is undefined.
    expression.SetAggregateCount(std::int64_t{1} << 40);
    expression.GetResultValue(false);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Columns columns;
  if (size == 0) return 0;
  // The first byte only selects options and is not part of the parsed text.
  const std::uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  // The factory is installed globally, so it must be set before any parsing and is removed again
  // at the end, or it would carry over into the next input.
  vsx::InstallSubqueryFactory((mode & 4) ? &Subqueries() : nullptr);
  Guarded([&] {
    vsx::TVSXLexer lexer(text, (mode & 1) ? &Params() : nullptr);
    while (lexer.NextCommand()) {
      vsx::TVSXExpression expression;
      expression.CaseInsensitive = (mode & 8) != 0;
      expression.PartialCompare = (mode & 16) != 0;
      // This inner guard keeps a parse error within one command: the tree is still exercised and
      // the loop moves on. The outer guard takes errors raised by the lexer itself.
      Guarded([&] {
        // Needs the factory bit as well: mode 38 (32+4+2) parses a subquery, 34 (32+2) a condition
        // and 36 (32+4) a value.
        if ((mode & 6) == 6 && (mode & 32)) {
          expression.ParseSubquery(nullptr, lexer);
        } else if (mode & 2) {
          expression.ParseCondition(nullptr, lexer);
          CheckFlat(expression);
        } else {
          expression.ParseValue(nullptr, lexer);
        }
      });
      Exercise(expression, columns);
    }
  });
  vsx::TVSXExpression probe;
  // Runs outside Guarded, so an exception from here or from the default value test below ends the
  // run as a failure.
  probe.TryParseExpression(text);
  vsx::TVSXVariant value;
  value.SetAsString(text);
  vsx::IsDefaultValueExpression(value);
  vsx::InstallSubqueryFactory(nullptr);
  return 0;
}
