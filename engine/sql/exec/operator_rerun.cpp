// The operator tree kept between runs of a prepared query: the built links
// and ORDER BY lists put back before each run, the result table filled
// again, the leaves' tables closed after a run and opened again before the
// next one.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/exec/operator_base.h"

namespace vsx {

void TVSXAOBase::KeepPlan() {
  m_keepsPlan = true;
  m_plannedOrderByFields = m_orderByFields;
  m_plannedOrderByDirections = m_orderByDirections;
  m_plannedOrderByCases = m_orderByCases;
  if (m_left) m_left->KeepPlan();
  if (m_right) m_right->KeepPlan();
}

bool TVSXAOBase::ReopenKeptLeaves() {
  return (!m_left || m_left->ReopenKeptLeaves()) && (!m_right || m_right->ReopenKeptLeaves());
}

void TVSXAOBase::CloseKeptLeaves() noexcept {
  if (m_left) m_left->CloseKeptLeaves();
  if (m_right) m_right->CloseKeptLeaves();
}

void TVSXAOBase::RestorePlan() {
  if (!m_isTableLeaf && m_materialized) {
    // The built links come back; the result's wait for the next finish.
    std::swap(m_links, m_otherLinks);
    m_materialized = false;
    m_keptResult = std::move(m_resultTable);
  }
  ForgetRunChoices();
  m_orderByFields = m_plannedOrderByFields;
  m_orderByDirections = m_plannedOrderByDirections;
  m_orderByCases = m_plannedOrderByCases;
  if (m_left) m_left->RestorePlan();
  if (m_right) m_right->RestorePlan();
}

// A kept plan's later runs: the result of the run before, emptied, takes
// the fields the first run made it with (a result of indexes is made anew).
bool TVSXAOBase::RefillKeptResult() {
  const TVSXIndexDefs none;
  if (!m_keptResult->ReuseFor(*m_tempSession, *m_resultFields, none, m_disableTempFiles)) return false;
  m_resultTable = std::move(m_keptResult);
  return true;
}

// The result's links read the result table and its cursor shows the output
// columns, as FinishResultTable makes them; links and shown names are made
// again only when the table or the links changed (the first run, a result
// made new because the kept one did not suit, a link added while the first
// run executed).
void TVSXAOBase::FinishKeptResultTable() {
  TVSXResultTable& result = *m_resultTable;
  bool fresh = m_otherLinks.size() != m_links.size();
  for (std::size_t i = 0; !fresh && i < m_otherLinks.size(); ++i) {
    const TVSXFieldLink& made = m_otherLinks[i];
    fresh = made.Hidden != m_links[i].Hidden || (!made.Hidden && made.SourceTable != &result);
  }
  // Output columns in the built links' numbering, before they go aside.
  const std::vector<std::int32_t> columns = fresh ? OutputColumns() : std::vector<std::int32_t>();
  std::swap(m_links, m_otherLinks);
  if (fresh) {
    std::vector<std::int32_t> fieldOfLink(m_otherLinks.size(), -1);
    std::int32_t fieldNo = 0;
    for (std::size_t i = 0; i < m_otherLinks.size(); ++i)
      if (!m_otherLinks[i].Hidden) fieldOfLink[i] = fieldNo++;
    m_shownNames.clear();
    m_shownAliases.clear();
    for (std::int32_t n : columns) {
      const TVSXFieldLink& built = m_otherLinks[static_cast<std::size_t>(n)];
      m_shownNames.push_back(result.Field(fieldOfLink[static_cast<std::size_t>(n)]).Name());
      m_shownAliases.push_back(built.DisplayName.empty() ? built.Name : built.DisplayName);
    }
    m_links.clear();
    m_links.reserve(m_otherLinks.size());
    for (std::size_t i = 0; i < m_otherLinks.size(); ++i) {
      const TVSXFieldLink& built = m_otherLinks[i];
      TVSXFieldLink& link = m_links.emplace_back();
      link.Name = built.Name;
      link.DisplayName = built.DisplayName;
      CopyLinkDescription(built, link);
      if (built.Hidden) continue;
      link.SourceTable = &result;
      link.SourceFieldNo = fieldOfLink[i];
    }
  }
  if (!m_shownNames.empty()) result.SetProjection(m_shownNames, m_shownAliases);
  // The children stay for the next run, but their rows are read: a leaf's
  // read scope held for the copy goes now, and so do the rows of a child's
  // result (a join below a join), as they go with a freed child; the next
  // run makes that result anew.
  for (TVSXAOBase* child : {m_left.get(), m_right.get()}) {
    if (!child || !child->ResultTable()) continue;
    if (child->IsTableLeaf()) {
      child->ResultTable()->Cursor().HoldReads(false);
    } else {
      const std::unique_ptr<TVSXResultTable> read = child->ReleaseResultTable();
    }
  }
  m_materialized = true;
  m_leftNull = false;
  m_rightNull = false;
}

}  // namespace vsx
