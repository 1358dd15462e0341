/*
 * Holds the rows being edited apart from the stored filters and builds the verdict from them on
 * demand. Loading parses a filter's rule texts into rows; row edits stay in the state until
 * SaveRowsAs writes them back as texts. Match type and Apply to Schedule, in contrast, reach the
 * current named filter at once. Changes to rows or match type drop the cached verdict, and Verdict
 * builds the next one.
 */
#include "data/filters/filter_state.h"

#include <memory>

#include "data/filters/filter_texts.h"
#include "data/settings/program_settings.h"
#include "data/texts/localized_texts.h"

namespace zelvane {

namespace {

const QString kApplySetting = QStringLiteral("ApplyFilterToSchedule");

bool ApplySetting() {
  return Settings().Values().GetBool(kApplySetting, true);
}

}  // namespace

TFilterState::TFilterState() : m_rows(1), m_applyToSchedule(ApplySetting()) {}

TFilterValueLists TFilterState::ValueLists() const {
  return m_valueLists ? m_valueLists() : TFilterValueLists{};
}

void TFilterState::SetRow(int index, const TFilterRule& rule) {
  // An index out of range throws here, before the verdict is dropped.
  m_rows.at(static_cast<std::size_t>(index)) = rule;
  Changed();
}

int TFilterState::AddRow() {
  m_rows.emplace_back();
  Changed();
  return static_cast<int>(m_rows.size()) - 1;
}

void TFilterState::RemoveRow(int index) {
  if (index < 0 || index >= static_cast<int>(m_rows.size())) return;
  m_rows.erase(m_rows.begin() + index);
  // Keeps at least one row, as the constructor and ClearRows do.
  if (m_rows.empty()) m_rows.emplace_back();
  Changed();
}

void TFilterState::ClearRows() {
  m_rows.assign(1, TFilterRule{});
  Changed();
}

QStringList TFilterState::RuleTexts() const {
  QStringList texts;
  for (const TFilterRule& rule : m_rows) texts << GetRuleText(rule);
  return texts;
}

// Null both on "All" and for an index beyond the list, so the setters then leave the stored
// filters untouched.
TFilter* TFilterState::CurrentNamedFilter() {
  return m_current >= 0 && m_current < m_filters.Count() ? &m_filters[m_current] : nullptr;
}

void TFilterState::SetMatchType(int matchType) {
  // Any number other than kMatchAny falls back to match all.
  m_matchType = matchType == kMatchAny ? kMatchAny : kMatchAll;
  if (TFilter* filter = CurrentNamedFilter()) filter->MatchType = m_matchType;
  Changed();
}

void TFilterState::SetApplyToSchedule(bool apply) {
  m_applyToSchedule = apply;
  // The verdict is kept, since it is built without this flag.
  if (TFilter* filter = CurrentNamedFilter()) filter->ApplyToSchedule = apply;
  else Settings().Values().SetValue(kApplySetting, apply);
}

bool TFilterState::SelectFilter(int index) {
  if (index == m_current) return false;
  m_current = index;
  LoadCurrentFilter();
  return true;
}

void TFilterState::LoadCurrentFilter() {
  // SelectFilter has already set m_current by now, but the rows and verdict of the previous filter
  // stay.
  if (m_current >= m_filters.Count()) return;
  m_rows.clear();
  if (m_current < 0) {
    m_applyToSchedule = ApplySetting();
    m_matchType = kMatchAll;
  } else {
    const TFilter& filter = m_filters[m_current];
    m_applyToSchedule = filter.ApplyToSchedule;
    m_matchType = filter.MatchType == kMatchAny ? kMatchAny : kMatchAll;
    // Fetched once for all rules, because each call runs the source again.
    const TFilterValueLists lists = ValueLists();
    const int today = TFilterContext::Current().Today;
    for (const QString& text : filter.Rules) m_rows.push_back(ParseRuleText(text, lists, today));
  }
  if (m_rows.empty()) m_rows.emplace_back();
  Changed();
}

void TFilterState::MoveFilter(int fromIndex, int toIndex) {
  // TFilterList::Move ignores bad indexes silently, so without this check m_current could still
  // take an invalid toIndex.
  if (fromIndex < 0 || fromIndex >= m_filters.Count() || toIndex < 0 || toIndex >= m_filters.Count()) return;
  m_filters.Move(fromIndex, toIndex);
  m_current = toIndex;
}

int TFilterState::SaveRowsAs(QString name, const std::function<bool(const QString&)>& overwrite, bool* added) {
  if (added != nullptr) *added = false;
  if (name.isEmpty()) name = FilterFrameTexts().Text(3);
  int index = IndexOfFilterName(m_filters, name);
  if (index < 0) {
    index = m_filters.Add(std::make_unique<TFilter>(name));
    // With no overwrite callback, an existing name counts as refused. The refusal returns before
    // anything is written to the filter.
    if (added != nullptr) *added = true;
  } else if (!overwrite || !overwrite(name)) {
    return -1;
  }
  // The filter keeps what the pane shows: its rows, Match all / any and
  // Apply to Schedule (a filter made on "All" with Match any stays so).
  m_filters[index].Rules = RuleTexts();
  m_filters[index].MatchType = m_matchType;
  m_filters[index].ApplyToSchedule = m_applyToSchedule;
  return index;
}

void TFilterState::RemoveFilter(int index) {
  if (index < 0 || index >= m_filters.Count()) return;
  m_filters.Delete(index);
  if (index == m_current) {
    // Must be set before the load, which picks the "All" branch from it and replaces the removed
    // filter's rows.
    m_current = -1;
    LoadCurrentFilter();
  } else if (index < m_current) {
    // Later filters moved down by one: with 3 current, removing 1 makes it 2. It is the same
    // filter, so its rows and unsaved edits stay.
    --m_current;
  }
}

void TFilterState::RenameCurrentFilter(const QString& name) {
  if (TFilter* filter = CurrentNamedFilter()) filter->Name = name;
}

bool TFilterState::IsFilterEmpty() const {
  for (const TFilterRule& rule : m_rows) {
    // One such row is enough, whatever the others hold. The empty date entries 6 and 17 are within
    // range and do not count as missing.
    if (!IsRelationOf(rule.Kind(), rule.Relation)) return true;
  }
  return m_rows.empty();
}

// The first row of the kind decides alone: "does not contain 5" followed by "contains 7" gives 0,
// not 7.
int TFilterState::ChosenID(TFilterKind kind) const {
  for (const TFilterRule& rule : m_rows) {
    if (rule.Kind() != kind) continue;
    if (rule.ListValue && (rule.Relation == kRelContains || rule.Relation == kRelIs)) return *rule.ListValue;
    return 0;
  }
  return 0;
}

int TFilterState::GetCategoryFilterID() const {
  return ChosenID(TFilterKind::Categories);
}

int TFilterState::GetAssigneeFilterID() const {
  return ChosenID(TFilterKind::Assignees);
}

const TFilterVerdict& TFilterState::Verdict() {
  const TFilterContext context = TFilterContext::Current();
  if (!m_verdict || m_verdict->Context() != context) {
    // Rebuilding destroys the previous verdict, so a reference from an earlier call must not be
    // kept across calls. The context comparison catches a new day even when no row was edited.
    m_verdict.emplace(m_matchType, m_rows, context, &m_notesCache);
  }
  return *m_verdict;
}

}  // namespace zelvane
