/*
 * Builds an operator that passes on the rows of its one child under links copied from that child.
 * Setting a row window only records how many source rows it can need; the limit is handed down at
 * Execute, when it is known whether a filter exists. Execute may also take over a sort from a
 * table leaf, matching the sort names to its own links first.
 */
#include "engine/sql/exec/table_expr.h"

#include <utility>
#include <vector>

#include "engine/sql/exec/table_leaf.h"

namespace vsx {

TVSXAOTableExpr::TVSXAOTableExpr(std::unique_ptr<TVSXAOBase> source)
    : TVSXAOBase(std::move(source), nullptr, "", "") {
  m_materialized = false;
  TVSXAOBase& from = *m_left;
  const std::vector<std::int32_t> columns = from.OutputColumns();
  // A source with a select list gives its output columns in list order; without one every link is
  // copied, hidden ones too, because a table leaf's links all start hidden.
  if (from.SelectListSet()) {
    for (std::int32_t n : columns) AddLinkFromSource(n, true);
  } else {
    for (std::int32_t n = 0; n < from.LinkCount(); ++n) AddLinkFromSource(n, true);
  }
}

std::int32_t TVSXAOTableExpr::AddLinkFromSource(std::int32_t n, bool skipHidden) {
  TVSXAOBase& from = *m_left;
  if (skipHidden && from.SelectListSet() && from.Link(n).Hidden) return -1;
  return AddLink(LinkFrom(from, n, from.SelectListSet()));
}

void TVSXAOTableExpr::PassTopRowCountDown(std::int64_t firstRow, std::int64_t rowCount) {
  const std::int64_t first = firstRow > 0 ? firstRow : 1;
  // A window of 10 rows from row 11 needs 11 - 1 + 10 = 20 source rows. A first row of 0 or below
  // counts as 1, and a negative count gives -1, meaning no limit.
  m_sourceRowLimit = rowCount < 0 ? -1 : first - 1 + rowCount;
}

// Only rows this operator's filter passes count towards the window: a source
// cut to the window's end would lose rows the filter lets through later.
// Decided here, since a filter may come after the window.
void TVSXAOTableExpr::LimitSource() {
  if (m_left && m_sourceRowLimit >= 0 && !Filter()) m_left->SetTopRowCount(1, m_sourceRowLimit);
}

void TVSXAOTableExpr::SetTopRowCount(std::int64_t firstRow, std::int64_t rowCount) {
  TVSXAOBase::SetTopRowCount(firstRow, rowCount);
  if (m_topRowCount >= 0) PassTopRowCountDown(firstRow, rowCount);
}

void TVSXAOSQLTopRowCount::SetTopRowCount(std::int64_t firstRow, std::int64_t rowCount) {
  TVSXAOBase::SetTopRowCount(firstRow, rowCount);
  PassTopRowCountDown(firstRow, rowCount);
}

void TVSXAOTableExpr::BeforeMaterialize() {
  if (m_left && m_left->IsTableLeaf() && m_left->ResultTable()) m_left->ResultTable()->Cursor().HoldReads(true);
}

void TVSXAOTableExpr::Execute(bool isRoot, TVSXAO* outerOperator, TVSXCursor* outerCursor) {
  LimitSource();
  auto* leaf = dynamic_cast<TVSXAOTable*>(m_left.get());
  std::vector<std::string> fields;
  std::vector<std::string> directions;
  std::vector<std::string> cases;
  // Asked only when this operator has no ORDER BY of its own, since the leaf gives its lists away
  // when it answers true.
  if (leaf && !HasOrderBy() && leaf->TakeOrderByIfNoIndex(fields, directions, cases)) {
    std::vector<std::string> desc;
    std::vector<std::string> noCase;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      std::int32_t own = -1;
      std::int32_t inSource = -1;
      // Links here carry the source's display names. A sort on Price shown as Cost is not found at
      // first, so it is tried again as Cost; only if that fails too is the column added as an
      // extra link.
      if (!FindLinkByName(fields[i], own) && leaf->FindLinkByName(fields[i], inSource)) {
        if (!leaf->Link(inSource).DisplayName.empty()) fields[i] = leaf->Link(inSource).DisplayName;
        if (!FindLinkByName(fields[i], own)) {
          TVSXFieldLink link = LinkFrom(*leaf, inSource, false);
          link.Hidden = false;
          leaf->FindFields(leaf->Link(inSource).Name, "", true, nullptr, false, false);
          AddLink(std::move(link));
        }
      }
      // The sort takes name lists rather than flags per field: a field in neither list sorts
      // ascending and by case.
      if (directions[i] == "DESC") desc.push_back(fields[i]);
      if (cases[i] == "NO_CASE") noCase.push_back(fields[i]);
    }
    SetOrderBy(JoinNameList(fields), JoinNameList(desc), JoinNameList(noCase));
  }
  TVSXAOBase::Execute(isRoot, outerOperator, outerCursor);
}

}  // namespace vsx
