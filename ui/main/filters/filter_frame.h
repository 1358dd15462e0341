// ui/main/filters/filter_frame.h
// TfrmFilterFrame: the filter pane above the task tree: the toolbar "Filter"
// (X, the label, Save, Add, Delete filter and the window's Apply to
// Schedule), "Match all" / "Match any", and one rule row
// (TfrmFiltersubframe) per row of its TFilterState (data/filters/
// filter_state.h), which holds the named filters and the current rows and
// answers the filter's verdict.
//
// The rows mirror State().Rows(): ShowRows rebuilds the row widgets from
// it (Loading while it does), and each row's change goes back with SetRow.
// After every effective change Hooks.ApplyFilters runs (not while Loading).
// Save and Delete filter ask through message boxes and an input box (a
// QInputDialog named "FilterNameBox"), change the state, tell the tabs
// (Hooks.FilterSaved / FilterDeleted) and write "Filters.ini".
// Threads: user-interface thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "data/filters/filter_state.h"

class QAction;
class QLabel;
class QRadioButton;
class QToolBar;
class QVBoxLayout;

namespace zelvane {

class TfrmFiltersubframe;

struct TFilterFrameHooks {
  std::function<void()> ApplyFilters;
  // "X": the window's AFilter (hides the pane).
  std::function<void()> ClosePane;
  // Save made or overwrote filter `index`; `added` when it is new (a tab to add).
  std::function<void(int index, bool added)> FilterSaved;
  // The filter at `index` was removed (its tab goes).
  std::function<void(int index)> FilterDeleted;
  // Writes the filter list (the default writes "Filters.ini").
  std::function<void()> SaveList;
};

class TfrmFilterFrame : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmFilterFrame(QWidget* parent = nullptr);
  ~TfrmFilterFrame() override;

  TFilterFrameHooks Hooks;
  TFilterState& State() { return m_state; }

  QToolBar* ToolBar;
  QAction* AClosePane;
  QAction* ASave;
  QAction* AAdd;
  QAction* ADeleteFilter;
  QRadioButton* SpTBXRadioButton1;  // Match all (tag 0)
  QRadioButton* SpTBXRadioButton2;  // Match any (tag 1)
  // The window's "Apply to Schedule": added to the toolbar, checked by the
  // loaded filter.
  void SetApplyToScheduleAction(QAction* action);

  const std::vector<TfrmFiltersubframe*>& Rows() const { return m_rows; }
  bool Loading() const { return m_loading; }

  // --- The pane's interface
  bool ItemPasses(TAppointment& item) { return m_state.ItemPasses(item); }
  int GetCurrentFilterIndex() const { return m_state.CurrentFilter(); }
  bool IsFilterEmpty() const { return m_state.IsFilterEmpty(); }
  int GetCategoryFilterID() const { return m_state.GetCategoryFilterID(); }
  int GetAssigneeFilterID() const { return m_state.GetAssigneeFilterID(); }
  // Loads filter `index` (-1 "All") when it is not current; then filters.
  void SelectFilter(int index);
  void MoveFilter(int fromIndex, int toIndex);
  void AddRow();
  void RemoveRow(int index);
  void ClearRows();
  void BeginLoading();
  void EndLoading();
  // The rows again from the state (new value lists, a filter loaded).
  void ShowRows();

  // --- Commands
  void Save();
  void DeleteFilter();
  void SetMatchType(int matchType);

  void UpdateStrings();

 private:
  void ShowMatchAndSchedule();
  TfrmFiltersubframe* MakeRow(int index);
  void Apply();

  TFilterState m_state;
  QLabel* m_label;
  QVBoxLayout* m_rowsLayout;
  QAction* m_applyToSchedule = nullptr;
  std::vector<TfrmFiltersubframe*> m_rows;
  bool m_loading = false;
};

// The input box of the filter pane and tabs: the answer, or nothing on Cancel.
std::optional<QString> AskFilterName(const QString& caption, const QString& prompt, const QString& proposed);

}  // namespace zelvane
