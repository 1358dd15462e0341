/*
 * Turns the items of a FROM list into one left-deep tree of joins in two stages. First a greedy
 * pass over a relation matrix and row estimates yields item indexes only, while the list still
 * owns the items. Then the items are moved one by one into nested joins, each taking its key pairs
 * from the WHERE condition. Alongside the tree runs a list saying which item and column each of
 * its links came from; it is used to restore the written column order after each join and, at the
 * end, to give the lower joins the top join's names.
 */
#include "engine/sql/exec/join_order.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <string>
#include <utility>

#include "engine/sql/exec/join.h"
#include "engine/sql/parse/expression.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

// What an item that is no table counts as: larger than any table, so
// tables whose size is known go first.
constexpr std::int64_t kUnknownRows = std::numeric_limits<std::int64_t>::max() / 4;

// The base class counts 0 rows for an operator that has not materialised, which would make a
// derived table look like the smallest item, so only table leaves are asked.
std::int64_t EstimatedRows(TVSXAOBase& item) {
  return item.IsTableLeaf() ? item.GetRecordCount() : kUnknownRows;
}

bool Related(TVSXExpression& where, TVSXAOBase& a, TVSXAOBase& b) {
  try {
    return where.CountJoinFieldPairs(&a, &b) > 0;
  } catch (const EVSXException&) {
    return false;  // an ambiguous name: the join that takes the term says so
  }
}

// A join column's place in the written FROM list: the item and its column.
struct TOrigin {
  // The defaulted comparison goes by Item, then Link, so the order of these two members is what
  // makes a sorted origin list the written column order.
  std::size_t Item = 0;
  std::int32_t Link = 0;
  auto operator<=>(const TOrigin&) const = default;
};

void AppendOrigins(const TVSXAOBase& tree, std::size_t item, std::vector<TOrigin>& origins) {
  for (std::int32_t k = 0; k < tree.LinkCount(); ++k) origins.push_back({item, k});
}

}  // namespace

void AppendJoinFields(const std::vector<TVSXQualifiedFieldName>& names, TVSXFields& fields) {
  for (const TVSXQualifiedFieldName& name : names) {
    TVSXSelectListItem item;
    item.TableName = name.TableName;
    item.FieldName = name.FieldName;
    fields.push_back(std::move(item));
  }
}

std::vector<std::size_t> ChooseJoinOrder(std::span<const std::unique_ptr<TVSXAOBase>> items, TVSXExpression* where) {
  const std::size_t count = items.size();
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (count < 3 || !where || where->IsEmpty()) return order;
  std::vector<std::vector<bool>> related(count, std::vector<bool>(count, false));
  bool anyRelated = false;
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = i + 1; j < count; ++j) {
      // The diagonal stays false, so an item is not taken as related to itself when the first item
      // is picked.
      related[i][j] = related[j][i] = Related(*where, *items[i], *items[j]);
      anyRelated = anyRelated || related[i][j];
    }
  if (!anyRelated) return order;
  std::vector<std::int64_t> rows(count);
  for (std::size_t i = 0; i < count; ++i) rows[i] = EstimatedRows(*items[i]);
  std::vector<bool> taken(count, false);
  // The smallest of the items that pass the test; count when none does.
  auto smallest = [&](auto&& eligible) {
    std::size_t best = count;
    // The strict comparison keeps the earliest item on a tie: rows 500, 20, 20 give index 1.
    for (std::size_t i = 0; i < count; ++i)
      if (!taken[i] && eligible(i) && (best == count || rows[i] < rows[best])) best = i;
    return best;
  };
  order.clear();
  auto take = [&](std::size_t i) {
    taken[i] = true;
    order.push_back(i);
  };
  // An item passes this test because anyRelated held above; otherwise smallest would return count
  // and take would index past the end.
  take(smallest([&](std::size_t i) {
    return std::any_of(related[i].begin(), related[i].end(), [](bool r) { return r; });
  }));
  while (order.size() < count) {
    // With A of 1000 rows, B of 10 and C of 5, and only A and B related, B goes first, then A, and
    // C last although it is the smallest: order 1, 0, 2.
    std::size_t next = smallest([&](std::size_t i) {
      return std::any_of(order.begin(), order.end(), [&](std::size_t t) { return related[i][t]; });
    });
    if (next == count) next = smallest([](std::size_t) { return true; });
    take(next);
  }
  return order;
}

// The list must hold at least one item, as order.front() is read unchecked. A single item is
// returned as it is, without a join.
std::unique_ptr<TVSXAOBase> JoinFromList(std::vector<std::unique_ptr<TVSXAOBase>> items, TVSXExpression* where) {
  const std::vector<std::size_t> order = ChooseJoinOrder(items, where);
  std::unique_ptr<TVSXAOBase> tree = std::move(items[order.front()]);
  std::vector<TOrigin> origins;
  AppendOrigins(*tree, order.front(), origins);
  struct TPlannedJoin {
    TVSXAOJoin* Join;
    std::vector<TOrigin> Origins;
  };
  std::vector<TPlannedJoin> joins;
  bool reordered = false;
  for (std::size_t k = 1; k < order.size(); ++k) {
    std::unique_ptr<TVSXAOBase> right = std::move(items[order[k]]);
    AppendOrigins(*right, order[k], origins);
    std::vector<TVSXQualifiedFieldName> first;
    std::vector<TVSXQualifiedFieldName> second;
    // Must run before the join is built, because tree and right are moved into it there.
    if (where) where->ExtractJoinFieldPairs(tree.get(), right.get(), first, second);
    TVSXFields leftFields;
    TVSXFields rightFields;
    AppendJoinFields(first, leftFields);
    AppendJoinFields(second, rightFields);
    const std::uint8_t kind = first.empty() ? jkCross : jkInner;
    auto join = std::make_unique<TVSXAOJoin>(std::move(tree), std::move(right), kind, false, &leftFields,
                                             &rightFields, nullptr);
    // If B was taken before A and each has one column, the origins are (1,0), (0,0) and links
    // becomes 1, 0, so A's column comes first. The origins are then sorted too, so that entry k
    // describes link k again.
    if (!std::is_sorted(origins.begin(), origins.end())) {
      std::vector<std::int32_t> links(origins.size());
      std::iota(links.begin(), links.end(), 0);
      std::sort(links.begin(), links.end(), [&](std::int32_t a, std::int32_t b) {
        return origins[static_cast<std::size_t>(a)] < origins[static_cast<std::size_t>(b)];
      });
      join->ReorderLinks(links);
      std::sort(origins.begin(), origins.end());
      reordered = true;
    }
    // The origins are copied because the list grows with the next item. The raw pointer stays
    // valid, as moving the tree does not move the join itself.
    joins.push_back({join.get(), origins});
    tree = std::move(join);
  }
  if (reordered && joins.size() > 1) {
    // The joins below the top one name each column as the top one does, so
    // a name finds the same column at every level.
    std::map<TOrigin, std::string> names;
    const TPlannedJoin& top = joins.back();
    for (std::size_t k = 0; k < top.Origins.size(); ++k)
      names[top.Origins[k]] = top.Join->Link(static_cast<std::int32_t>(k)).Name;
    for (std::size_t j = 0; j + 1 < joins.size(); ++j) {
      std::vector<std::string> renamed;
      // The top join's origins include those of the joins below it, so at() finds each name.
      for (const TOrigin& origin : joins[j].Origins) renamed.push_back(names.at(origin));
      joins[j].Join->RenameLinks(renamed);
    }
  }
  return tree;
}

}  // namespace vsx
