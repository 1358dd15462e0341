// A query block turned into a tree of relational operators.
#include <utility>

#include "engine/sql/exec/command_target_table.h"
#include "engine/sql/exec/group_by.h"
#include "engine/sql/exec/join.h"
#include "engine/sql/exec/join_order.h"
#include "engine/sql/exec/select_block.h"
#include "engine/sql/exec/select_query.h"
#include "engine/sql/exec/statement_context.h"
#include "engine/sql/exec/table_expr.h"
#include "engine/sql/exec/table_leaf.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/secret_text.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/local_session.h"
#include "platform/collation.h"

namespace vsx {
namespace {

// Builds the operator tree from the bottom up: each step wraps or adjusts the operator held in
// source, and the finished root goes to the caller. BuildReference recurses through joins and
// subqueries down to BuildLeaf, which takes the statement context from m_buildQuery, so
// BuildOperatorTree must set that first. Conditions are not copied but moved into the operators
// that accept them. Whatever remains in a condition after its last attempt either raises an error
// or, with allowUnplaced, stays behind for IsSimple to see.
bool SameName(std::string_view a, std::string_view b) {
  return platform::AnsiUpperCase(std::string(a)) == platform::AnsiUpperCase(std::string(b));
}

// The name a column of the reference is qualified with in USING pairs.
std::string QualifierOf(const TVSXTableReference& reference) {
  if (!reference.Alias.empty()) return reference.Alias;
  return reference.Kind == trkTable ? reference.TableName : std::string();
}

}  // namespace

// The answer is about what building left over: terms that found an operator are gone from Where
// and Having, and ComplexSource is filled in by BuildReference. Ask after BuildOperatorTree, as
// BuildReference does for a subquery.
bool TVSXSQLSelect::IsSimple() {
  return !ComplexSource && (!Where || Where->IsEmpty()) && (!Having || Having->IsEmpty());
}

// Without grouping, one expression item free of aggregates is enough. With grouping it must also
// carry the name of a GROUP BY column: SELECT A+1 AS X ... GROUP BY X needs X computed before rows
// are grouped, while the same list with GROUP BY A does not.
bool TVSXSQLSelect::HasComputedItem(bool grouped) const {
  for (const TVSXSelectListItem& item : Items) {
    if (!item.IsExpression || !item.Expression || item.Expression->HasAggregate()) continue;
    if (!grouped) return true;
    for (const TVSXSelectListItem& group : GroupFields)
      if (!item.Alias.empty() && SameName(item.Alias, group.FieldName)) return true;
  }
  return false;
}

std::unique_ptr<TVSXAOBase> TVSXSQLSelect::BuildLeaf(TVSXTableReference& reference) {
  if (!m_buildQuery) RaiseNilPointer(30183);
  TVSXStatementContext& query = *m_buildQuery;
  std::string password = reference.Password;
  WipeSecret(reference.Password);
  TVSXTargetTable target =
      OpenTargetTable(query, reference.DatabaseName, reference.TableName, std::move(password), reference.InMemory);
  reference.Database = std::move(target.Database);
  return std::make_unique<TVSXAOTable>(reference.TableName, reference.Alias, std::move(target.Cursor),
                                       &query.TempSession(), query.DisableTempFiles());
}

std::unique_ptr<TVSXAOBase> TVSXSQLSelect::BuildReference(TVSXTableReference& reference, TVSXAO* outerOperator,
                                                          TVSXCursor* outerCursor, bool allowUnplaced) {
  switch (reference.Kind) {
    case trkTable: return BuildLeaf(reference);
    case trkJoin: return BuildJoin(reference, outerOperator, outerCursor, allowUnplaced);
    default: break;
  }
  // The subquery is built as live, so plainLeaf is false inside it and a lone table can come back
  // as a bare leaf, without the extra projection on top.
  std::unique_ptr<TVSXAOBase> tree =
      reference.Query->BuildOperatorTree(m_buildQuery, true, outerOperator, outerCursor, allowUnplaced);
  // Has to follow the build, which empties the subquery's conditions as it places them. One
  // subquery that is not simple marks this block for good.
  ComplexSource = ComplexSource || !reference.Query->IsSimple();
  if (!reference.Alias.empty()) tree->SetTableAlias(reference.Alias);
  return tree;
}

std::unique_ptr<TVSXAOBase> TVSXSQLSelect::BuildJoin(TVSXTableReference& reference, TVSXAO* outerOperator,
                                                     TVSXCursor* outerCursor, bool allowUnplaced) {
  std::unique_ptr<TVSXAOBase> left = BuildReference(*reference.Left, outerOperator, outerCursor, allowUnplaced);
  std::unique_ptr<TVSXAOBase> right = BuildReference(*reference.Right, outerOperator, outerCursor, allowUnplaced);
  // Depends on the order of the join kinds: those from jkLeft upward are treated as outer.
  const bool outer = reference.JoinKind >= jkLeft;
  TVSXFields leftFields;
  TVSXFields rightFields;
  if (!reference.Natural && reference.JoinKind != jkCross) {
    if (reference.HasUsing) {
      // The two lists run in parallel, one pair per index: USING (ID) between A and B gives A.ID
      // on the left and B.ID on the right.
      for (const std::string& column : reference.UsingColumns) {
        TVSXSelectListItem leftItem;
        leftItem.TableName = QualifierOf(*reference.Left);
        leftItem.FieldName = column;
        leftFields.push_back(std::move(leftItem));
        TVSXSelectListItem rightItem;
        rightItem.TableName = QualifierOf(*reference.Right);
        rightItem.FieldName = column;
        rightFields.push_back(std::move(rightItem));
      }
    } else {
      std::vector<TVSXQualifiedFieldName> first;
      std::vector<TVSXQualifiedFieldName> second;
      if (reference.OnCondition) reference.OnCondition->ExtractJoinFieldPairs(left.get(), right.get(), first, second);
      // Only an inner join may borrow keys from WHERE. In an outer join a WHERE term filters the
      // joined rows, and as a key it would instead turn unmatched rows into null-extended ones.
      if (!outer && Where) Where->ExtractJoinFieldPairs(left.get(), right.get(), first, second);
      AppendJoinFields(first, leftFields);
      AppendJoinFields(second, rightFields);
    }
  }
  std::unique_ptr<TVSXExpression> onCondition;
  // An outer join keeps its ON condition whole, because it decides which rows match and must not
  // drop rows from the preserved side. An inner join's terms can go to any operator below, so they
  // are moved after the join exists.
  if (outer && reference.OnCondition && !reference.OnCondition->IsEmpty())
    onCondition = std::move(reference.OnCondition);
  auto join = std::make_unique<TVSXAOJoin>(std::move(left), std::move(right), reference.JoinKind, reference.Natural,
                                           &leftFields, &rightFields, std::move(onCondition));
  if (!outer && reference.OnCondition) {
    reference.OnCondition->MoveConditionsToOperator(join.get(), nullptr, nullptr, true, false);
    if (!reference.OnCondition->IsEmpty() && !allowUnplaced)
      throw EVSXException(20270, "ON condition for JOIN is not applicable");
  }
  return join;
}

std::unique_ptr<TVSXAOBase> TVSXSQLSelect::BuildFromList(TVSXAO* outerOperator, TVSXCursor* outerCursor,
                                                         bool allowUnplaced) {
  std::vector<std::unique_ptr<TVSXAOBase>> items;
  for (auto& reference : TableReferences)
    items.push_back(BuildReference(*reference, outerOperator, outerCursor, allowUnplaced));
  return JoinFromList(std::move(items), Where.get());
}

std::unique_ptr<TVSXAOBase> TVSXSQLSelect::BuildOperatorTree(TVSXStatementContext* query, bool requestLive,
                                                             TVSXAO* outerOperator, TVSXCursor* outerCursor,
                                                             bool allowUnplaced) {
  m_buildQuery = query;
  ComplexSource = false;
  // A lone table skips JoinFromList so that source is the leaf itself; the IsTableLeaf tests below
  // depend on that.
  std::unique_ptr<TVSXAOBase> source =
      TableReferences.size() == 1 && TableReferences.front()->Kind == trkTable
          ? BuildLeaf(*TableReferences.front())
          : BuildFromList(outerOperator, outerCursor, allowUnplaced);
  // An aggregate groups even without GROUP BY: SELECT COUNT(*) FROM T is grouped with GroupFields
  // empty.
  bool grouped = !GroupFields.empty();
  if (!SelectAll)
    for (TVSXSelectListItem& item : Items)
      grouped = grouped || (item.Expression && item.Expression->HasAggregate());
  if ((grouped || source->IsTableLeaf()) && HasComputedItem(grouped)) {
    source = std::make_unique<TVSXAOTableExpr>(std::move(source));
    if (grouped) source->SetSelectList(Items, false);
  }
  // First attempt, made before grouping exists, so the terms placed here filter source rows rather
  // than groups.
  if (Where) Where->MoveConditionsToOperator(source.get(), outerOperator, outerCursor, true, false);
  TVSXAOBase* grouping = nullptr;
  if (grouped) {
    try {
      source = std::make_unique<TVSXAOGroupBy>(std::move(source), &GroupFields, Items);
    } catch (...) {
      for (TVSXSelectListItem& item : Items) item.Expression.reset();
      throw;
    }
    // The grouping may be wrapped just below, yet HAVING still has to reach it. The raw pointer
    // stays valid because the wrapper owns the operator.
    grouping = source.get();
  }
  // An operator that already has a select list, such as the root of a subquery, gets a projection
  // on top so that this block's list does not replace it.
  if (source->SelectListSet()) source = std::make_unique<TVSXAOTableExpr>(std::move(source));
  // A leaf reads the user's table as it is: with TOP, duplicates must go in
  // a step of their own before the window is cut.
  if (!requestLive && Distinct && RowCount >= 0 && source->IsTableLeaf())
    source = std::make_unique<TVSXAOTableExpr>(std::move(source));
  // A bare leaf without TOP is filtered and sorted first and projected at the very end. RowCount
  // -1 means that no TOP was given.
  const bool plainLeaf = !requestLive && source->IsTableLeaf() && RowCount == -1;
  std::span<TVSXSelectListItem> items = SelectAll ? std::span<TVSXSelectListItem>() : std::span(Items);
  source->SetOuterSources(outerOperator, outerCursor);
  // A plain leaf is not given DISTINCT here, since its final projection applies it.
  source->SetSelectList(items, Distinct && !plainLeaf && !grouped);
  if (Having && !Having->IsEmpty()) {
    if (grouped) {
      // The finished source is tried first, then the grouping takes what is left. Without grouping
      // nothing is placed, so a HAVING condition that is not empty ends in the error below.
      Having->MoveConditionsToOperator(source.get(), outerOperator, outerCursor, false, true);
      Having->MoveConditionsToOperator(grouping, outerOperator, outerCursor, true, true);
    }
    if (!allowUnplaced && !Having->IsEmpty()) throw EVSXException(20244, "'Having' condition is not applicable");
  }
  // Comes after the select list because a number refers to it: ORDER BY 2 looks up display column
  // index 1. It also comes before the TOP step, so the window is cut from ordered rows.
  ApplyOrderBy(*source, SortSpecifications);
  if (Where) {
    // Second attempt, for terms the first pass could not place before the select list was set.
    Where->MoveConditionsToOperator(source.get(), outerOperator, outerCursor, true, false);
    if (!allowUnplaced && !Where->IsEmpty()) throw EVSXException(30144, "Search condition is not applicable");
  }
  // TOP 0 also gets a window, as only a negative RowCount means none. FirstRow is still -1 when
  // TOP had a single number.
  if (RowCount >= 0) {
    source = std::make_unique<TVSXAOSQLTopRowCount>(std::move(source));
    source->SetTopRowCount(FirstRow, RowCount);
  }
  if (plainLeaf) {
    source = std::make_unique<TVSXAOTableExpr>(std::move(source));
    source->SetSelectList(items, Distinct);
  }
  return source;
}

}  // namespace vsx
