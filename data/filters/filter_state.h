// data/filters/filter_state.h
// TFilterState: what the filter pane shows and edits, without its widgets:
// the named filters (tabs 1..n), which one is current (-1: the unnamed
// filter of tab "All"), the rule rows of the current filter, Match all / any
// and Apply to Schedule; and the verdict of those rows that the task tree,
// the planners, printing, find and the plug-ins ask. The pane's rows mirror
// Rows(); every change goes through the calls below, so the verdict is
// rebuilt when it is next asked for.
//
// States and transitions
//  * SelectFilter(k), k != CurrentFilter(): k becomes current and is loaded
//    (LoadCurrentFilter): the rows are replaced by the filter's rules (one
//    empty row at least); for -1 Match all, and Apply to Schedule from the
//    setting "ApplyFilterToSchedule"; for a named filter its MatchType and
//    ApplyToSchedule. An index beyond the list loads nothing.
//  * SetMatchType / SetApplyToSchedule: on a named filter they change the
//    filter object too (stored with the next save of the list); on "All"
//    Apply to Schedule is the setting.
//  * SaveRowsAs(name): the rows' rule texts, Match all / any and Apply to
//    Schedule as the pane shows them become the filter of that name (a new
//    one is appended; an existing one only when the overwrite question says
//    yes), so that activating its tab shows the same tasks.
//  * RemoveFilter(i): the filter leaves the list; when it was current, the
//    state is that of "All" (empty rows), whichever tab is activated next.
//  * MoveFilter(from, to): reorders; `to` becomes current.
// Invariants: Rows() is never empty; CurrentFilter() is -1 or a valid index
// after every call but SelectFilter with an index beyond the list.
// The verdict borrows the state's notes cache and lives until the state's
// next change; Verdict() rebuilds it also when the day or the week start
// changed since it was built.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "data/filters/filter_list.h"
#include "data/filters/filter_verdict.h"
#include "data/filters/notes_text_cache.h"
#include "data/filters/value_lists.h"

namespace zelvane {

class TFilterState {
 public:
  TFilterState();

  TFilterList& Filters() { return m_filters; }
  const TFilterList& Filters() const { return m_filters; }
  int CurrentFilter() const { return m_current; }

  // Where reading rule texts finds the category and assignee entries; the
  // pane sets one reading the data file (LoadFilterValueLists). None: no
  // named entries.
  void SetValueListsSource(std::function<TFilterValueLists()> source) { m_valueLists = std::move(source); }
  TFilterValueLists ValueLists() const;

  // --- Rows
  const std::vector<TFilterRule>& Rows() const { return m_rows; }
  void SetRow(int index, const TFilterRule& rule);
  int AddRow();
  // Removes a row; the last one gives way to an empty row.
  void RemoveRow(int index);
  void ClearRows();
  QStringList RuleTexts() const;

  int MatchType() const { return m_matchType; }
  void SetMatchType(int matchType);
  bool ApplyToSchedule() const { return m_applyToSchedule; }
  void SetApplyToSchedule(bool apply);

  // --- Named filters
  // True when it loaded the filter.
  bool SelectFilter(int index);
  void LoadCurrentFilter();
  void MoveFilter(int fromIndex, int toIndex);
  // Save's decisions; the caller adds a tab for a new filter, activates the
  // filter's tab and saves the list. An empty name becomes "Untitled"
  // (localised). `overwrite` is asked with the name when a filter has it.
  // Returns the filter's index, or -1 when overwriting was refused (nothing
  // changes then). `added` tells whether the filter is new.
  int SaveRowsAs(QString name, const std::function<bool(const QString&)>& overwrite, bool* added = nullptr);
  void RemoveFilter(int index);
  // The current named filter's new name, as typed (empty too); nothing on "All".
  void RenameCurrentFilter(const QString& name);

  // --- Questions other parts ask
  // True when some row has no relation (the print dialog's "no filter").
  bool IsFilterEmpty() const;
  // The ID chosen in the first categories (assignees) row when its relation
  // is "contains" or "is"; 0 otherwise ("Empty" is 0 too).
  int GetCategoryFilterID() const;
  int GetAssigneeFilterID() const;

  const TFilterVerdict& Verdict();
  bool ItemPasses(TAppointment& item) { return Verdict().ItemPasses(item); }
  TNotesTextCache& NotesCache() { return m_notesCache; }

 private:
  void Changed() { m_verdict.reset(); }
  TFilter* CurrentNamedFilter();
  int ChosenID(TFilterKind kind) const;

  TFilterList m_filters;
  int m_current = -1;
  std::vector<TFilterRule> m_rows;
  int m_matchType = kMatchAll;
  bool m_applyToSchedule = true;
  std::function<TFilterValueLists()> m_valueLists;
  TNotesTextCache m_notesCache;
  std::optional<TFilterVerdict> m_verdict;
};

}  // namespace zelvane
