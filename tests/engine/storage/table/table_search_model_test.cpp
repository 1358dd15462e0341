// The table search against a model: random tables and random conjunctions
// and disjunctions of conditions (equal, ranges, LIKE prefix, NULL tests),
// answered by a table without indexes and by one with indexes, in physical
// order and in the order of an active index, must give exactly the rows a
// plain scan of the model gives, in the same order, forward and backward,
// before and after the record bitmap is built; and every expression node the
// search takes out for an index range comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/collation.h"
#include "tests/engine/storage/disk/disk_table_kind.h"
#include "tests/engine/storage/table/memory_table_fixture.h"
#include "tests/engine/storage/table/search_fixture.h"

namespace vsx::searchtest {
namespace {

// One random condition: how to build its term (once per use: a search
// takes nodes out of the expression it is given) and the same test on a
// model row.
struct RandomCondition {
  std::function<TermPtr()> make;
  std::function<bool(const ModelRow&)> holds;
  std::string text;
};

class ConditionMaker {
 public:
  explicit ConditionMaker(unsigned seed) : m_random(seed) {}

  RandomCondition Make() {
    const int shape = Pick(10);
    if (shape < 6) return Conjunction(1 + Pick(3));
    if (shape < 9) {
      RandomCondition left = Conjunction(1 + Pick(2));
      RandomCondition right = Conjunction(1);
      return {[l = left.make, r = right.make] { return Any(l(), r()); },
              [l = left.holds, r = right.holds](const ModelRow& row) { return l(row) || r(row); },
              "(" + left.text + ") OR (" + right.text + ")"};
    }
    // An OR inside an AND: only the AND's other terms can use an index.
    RandomCondition first = Simple();
    RandomCondition a = Simple();
    RandomCondition b = Simple();
    return {[f = first.make, x = a.make, y = b.make] { return All(f(), Any(x(), y())); },
            [f = first.holds, x = a.holds, y = b.holds](const ModelRow& row) { return f(row) && (x(row) || y(row)); },
            first.text + " AND (" + a.text + " OR " + b.text + ")"};
  }

  // Short words over letters that differ in base, case and accent: a prefix
  // of such words is no range of the collated index ("ab" < "Ab" < "abc").
  std::string Word(int length) {
    static constexpr char kLetters[] = {'a', 'b', 'c', 'd', 'A', 'B', '\xE1'};  // \xE1: a with acute accent
    std::string word;
    for (int i = 0; i < length; ++i) word += kLetters[Pick(static_cast<int>(sizeof kLetters))];
    return word;
  }
  int Pick(int n) { return static_cast<int>(m_random() % static_cast<unsigned>(n)); }

 private:
  RandomCondition Conjunction(int terms) {
    std::vector<RandomCondition> parts;
    std::string text;
    for (int i = 0; i < terms; ++i) {
      parts.push_back(Simple());
      text += (i ? " AND " : "") + parts.back().text;
    }
    std::vector<std::function<TermPtr()>> makers;
    std::vector<std::function<bool(const ModelRow&)>> tests;
    for (RandomCondition& part : parts) {
      makers.push_back(part.make);
      tests.push_back(part.holds);
    }
    return {[makers] {
              std::vector<TermPtr> list;
              for (const auto& make : makers) list.push_back(make());
              return Logic(Op::And, std::move(list));
            },
            [tests](const ModelRow& row) {
              return std::all_of(tests.begin(), tests.end(), [&](const auto& t) { return t(row); });
            },
            text};
  }

  static bool Holds(Op op, int order) {
    switch (op) {
      case Op::Equal: return order == 0;
      case Op::Less: return order < 0;
      case Op::Greater: return order > 0;
      case Op::LessOrEqual: return order <= 0;
      default: return order >= 0;
    }
  }
  static int Order(std::int64_t x, std::int64_t y) { return x < y ? -1 : x > y ? 1 : 0; }

  RandomCondition Simple() {
    static const Op kOps[] = {Op::Equal, Op::Less, Op::Greater, Op::LessOrEqual, Op::GreaterOrEqual};
    static const char* const kOpText[] = {" = ", " < ", " > ", " <= ", " >= "};
    const int opIndex = Pick(5);
    const Op op = kOps[opIndex];
    const std::string opText = kOpText[opIndex];
    switch (Pick(9)) {
      case 0: {
        const std::int64_t v = Pick(320);
        return {[op, v] { return Compare("ID", op, v); },
                [op, v](const ModelRow& r) { return Holds(op, Order(r.key, v)); }, "ID" + opText + std::to_string(v)};
      }
      case 1:
      case 2: {
        const std::int64_t v = Pick(11);
        return {[op, v] { return Compare("A", op, v); },
                [op, v](const ModelRow& r) { return r.a && Holds(op, Order(*r.a, v)); },
                "A" + opText + std::to_string(v)};
      }
      case 3: {
        const std::int64_t v = Pick(50);
        return {[op, v] { return Compare("B", op, v); },
                [op, v](const ModelRow& r) { return Holds(op, Order(r.b, v)); }, "B" + opText + std::to_string(v)};
      }
      case 4: {
        const std::string v = Word(1 + Pick(3));
        return {[op, v] { return Compare("NAME", op, v.c_str()); },
                [op, v](const ModelRow& r) { return r.name && Holds(op, platform::CollateA(*r.name, v, false)); },
                "NAME" + opText + "'" + v + "'"};
      }
      case 5: {
        const std::string prefix = Word(1 + Pick(2));
        return {[prefix] { return Like("NAME", prefix.c_str()); },
                [prefix](const ModelRow& r) { return r.name && r.name->starts_with(prefix); },
                "NAME LIKE '" + prefix + "%'"};
      }
      case 7: {
        const std::string v = Word(1 + Pick(2));
        return {[op, v] { return Compare("CODE", op, v.c_str()); },
                [op, v](const ModelRow& r) { return r.code && Holds(op, platform::CollateA(UpToZero(*r.code), v, false)); },
                "CODE" + opText + "'" + v + "'"};
      }
      case 6: {
        const bool isNull = Pick(2) == 0;
        return {[isNull] { return NullTest("A", isNull); },
                [isNull](const ModelRow& r) { return r.a.has_value() != isNull; },
                std::string("A IS ") + (isNull ? "" : "NOT ") + "NULL"};
      }
      default: {
        const bool isNull = Pick(2) == 0;
        return {[isNull] { return NullTest("NAME", isNull); },
                [isNull](const ModelRow& r) { return r.name.has_value() != isNull; },
                std::string("NAME IS ") + (isNull ? "" : "NOT ") + "NULL"};
      }
    }
  }

  // BYTES compare by the collation up to their first zero byte.
  static std::string UpToZero(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

  std::mt19937 m_random;
};

// The orders a cursor can read in.
enum class Order { Physical, ByA, ByBDescending };

const char* IndexOf(Order order) {
  return order == Order::ByA ? "BY_A" : order == Order::ByBDescending ? "BY_B_DESC" : "";
}

// The model rows that pass, in the cursor's order: physical order, or the
// index's key order with NULL first and ties in physical order.
std::vector<ModelRow> Expected(const std::vector<ModelRow>& rows, const std::function<bool(const ModelRow&)>& holds,
                               Order order) {
  std::vector<ModelRow> passing;
  for (const ModelRow& row : rows)
    if (holds(row)) passing.push_back(row);
  if (order == Order::ByA) {
    std::stable_sort(passing.begin(), passing.end(), [](const ModelRow& x, const ModelRow& y) {
      if (!x.a || !y.a) return !x.a && y.a.has_value();
      return *x.a < *y.a;
    });
  } else if (order == Order::ByBDescending) {
    std::stable_sort(passing.begin(), passing.end(), [](const ModelRow& x, const ModelRow& y) { return x.b > y.b; });
  }
  return passing;
}

template <class Table>
std::vector<ModelRow> Walk(Table& table, TVSXCursor& cursor, bool forward) {
  std::vector<ModelRow> seen;
  forward ? cursor.First() : cursor.Last();
  while (cursor.GetRecord(forward ? grmNext : grmPrior) == grrRecordRead) {
    seen.push_back(table.Current(cursor));
    if (seen.size() > 1000) break;  // a search that never ends
  }
  if (!forward) std::reverse(seen.begin(), seen.end());
  return seen;
}

// Tiny index pages: deep trees out of a few hundred rows.
struct TinyPagesKind : indexedtest::IndexedKind {
  TinyPagesKind() : IndexedKind(256) {}
};

template <class Kind>
class TableSearchModelTest : public ::testing::Test {
 protected:
  // A table of rows with gaps: IDs unique, A often NULL, NAME short words.
  static void Fill(SearchTable<Kind>& table, unsigned seed) {
    ConditionMaker random(seed);
    std::vector<std::int64_t> ids(300);
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::int64_t>(i);
    for (std::size_t i = ids.size() - 1; i > 0; --i) std::swap(ids[i], ids[static_cast<std::size_t>(random.Pick(static_cast<int>(i) + 1))]);
    std::vector<TVSXRecordID> inserted;
    for (std::int64_t id : ids) {
      ModelRow row;
      row.key = id;
      if (random.Pick(5) != 0) row.a = random.Pick(10);
      row.b = random.Pick(50);
      if (random.Pick(7) != 0) row.name = random.Word(1 + random.Pick(4));
      // Bytes after a zero byte are no part of the value's order.
      if (random.Pick(6) != 0) {
        row.code = random.Word(SearchTable<Kind>::kCodeSize);
        if (random.Pick(3) == 0) (*row.code)[static_cast<std::size_t>(random.Pick(SearchTable<Kind>::kCodeSize))] = '\0';
      }
      inserted.push_back(table.Insert(row));
    }
    for (std::size_t i = 0; i < inserted.size(); i += 1 + static_cast<std::size_t>(random.Pick(9)))
      table.Delete(inserted[i]);
  }

  // The condition as a cursor's filter: walks before and after the record
  // bitmap, the count and the last record number.
  static void CheckFilter(SearchTable<Kind>& table, const RandomCondition& condition, Order order,
                          const std::vector<ModelRow>& expected, int& nodesTaken) {
    auto filter = table.Condition(condition.make());
    ConditionExpression& expression = *filter;
    const std::string shape = expression.Shape();
    OpenCursor cursor = table.Open();
    cursor->SetIndexName(IndexOf(order));
    cursor->Filter = std::move(filter);
    EXPECT_EQ(Walk(table, *cursor, true), expected) << "searching on from each row";
    EXPECT_EQ(Walk(table, *cursor, false), expected);
    EXPECT_EQ(cursor->GetRecordCount(), static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(Walk(table, *cursor, true), expected) << "answered by the record bitmap";
    EXPECT_EQ(Walk(table, *cursor, false), expected);
    if (!expected.empty()) {
      cursor->SetRecNo(static_cast<std::int64_t>(expected.size()) + 5);
      ASSERT_EQ(cursor->GetRecord(grmCurrent), grrRecordRead);
      EXPECT_EQ(table.Current(*cursor), expected.back());
      EXPECT_EQ(cursor->GetRecNo(), static_cast<std::int64_t>(expected.size()));
    }
    nodesTaken += expression.Removed;
    EXPECT_EQ(expression.Shape(), shape) << "every node taken for an index range came back";
    EXPECT_EQ(expression.DetachedCount(), 0u);
  }

  // The condition as a Locate on a cursor without a filter.
  static void CheckLocate(SearchTable<Kind>& table, const RandomCondition& condition, Order order,
                          const std::vector<ModelRow>& expected) {
    auto locate = table.Condition(condition.make());
    const std::string shape = locate->Shape();
    OpenCursor finder = table.Open();
    finder->SetIndexName(IndexOf(order));
    const bool found = finder->Table().Locate(*finder, locate.get());
    ASSERT_EQ(found, !expected.empty());
    if (found) {
      EXPECT_EQ(table.Current(*finder), expected.front());
    }
    EXPECT_EQ(locate->Shape(), shape);
  }

  void Check(unsigned seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Kind plainKind;
    Kind indexedKind;
    SearchTable<Kind> plain(plainKind, false);
    SearchTable<Kind> indexed(indexedKind, true);
    Fill(plain, seed);
    Fill(indexed, seed);
    // Same rows in the same physical order; record IDs may differ where a
    // kind puts index pages between record pages.
    const auto withoutIDs = [](std::vector<ModelRow> rows) {
      for (ModelRow& row : rows) row.id = TVSXRecordID{};
      return rows;
    };
    ASSERT_EQ(withoutIDs(plain.Rows()), withoutIDs(indexed.Rows())) << "both tables hold the same rows";
    ConditionMaker maker(seed * 7919);
    int nodesTaken = 0;
    for (int n = 0; n < 30; ++n) {
      const RandomCondition condition = maker.Make();
      SCOPED_TRACE(condition.text);
      {
        SCOPED_TRACE("no indexes");
        const std::vector<ModelRow> expected = Expected(plain.Rows(), condition.holds, Order::Physical);
        CheckFilter(plain, condition, Order::Physical, expected, nodesTaken);
        CheckLocate(plain, condition, Order::Physical, expected);
      }
      for (Order order : {Order::Physical, Order::ByA, Order::ByBDescending}) {
        SCOPED_TRACE(std::string("indexed, order ") + IndexOf(order));
        const std::vector<ModelRow> expected = Expected(indexed.Rows(), condition.holds, order);
        CheckFilter(indexed, condition, order, expected, nodesTaken);
        CheckLocate(indexed, condition, order, expected);
      }
    }
    EXPECT_GT(nodesTaken, 0) << "some searches went through an index range";
  }
};

// The disk kinds add the multi-user read lock around every search.
using Kinds = ::testing::Types<TinyPagesKind, memorytest::MemoryKind, disktable::DiskTableKind<false>,
                               disktable::DiskTableKind<true>>;
TYPED_TEST_SUITE(TableSearchModelTest, Kinds);

TYPED_TEST(TableSearchModelTest, AnswersAsAPlainScanWithAndWithoutIndexes) {
  for (unsigned seed : {11u, 12u, 13u}) this->Check(seed);
}

}  // namespace
}  // namespace vsx::searchtest
