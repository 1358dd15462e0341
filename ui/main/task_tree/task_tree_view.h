// ui/main/task_tree/task_tree_view.h
// TTaskTreeView: the tree-grid of the to-do pane (the program's "VST"), a
// QTreeView over TTaskTreeModel with TTaskTreeDelegate. It keeps the view in
// step with the model (expansion both ways, the row-number column fixed at
// the left, the tree lines in the Task column) and turns the user's keys
// and clicks into requests that the pane carries out:
//   Insert / Ctrl+Insert  QuickTaskRequested(asChild)
//   Delete                DeleteRequested
//   Enter or Space in Finished, a click in Finished   FinishedToggled
//   a click in the completion bar                    CompletionClicked
//   Enter or Space in Priority, a click in a selected Priority cell
//                                                    PriorityMenuRequested
//   a click in a selected Notes cell, a double click on a task without
//   subtasks                                         EditRequested
//   a click in a selected Attachments cell           AttachmentsRequested
//   a left click on a header other than the row numbers  HeaderClicked
// Typing a printable character in a column with an editor opens it with
// that character; in the Task, Finished, Completed and Priority columns it
// searches the descriptions of all tasks instead (case-insensitive prefix).
// The focus never rests on the row-number column. Behind the rows the sort
// column is tinted, from a light blue at the top to the tree's colour.
// Threads: user-interface thread only.
#pragma once

#include <QElapsedTimer>
#include <QTreeView>
#include <functional>

#include "data/task_tree/task_tree_model.h"

namespace zelvane {

class TTaskTreeDelegate;

class TTaskTreeView : public QTreeView {
  Q_OBJECT

 public:
  explicit TTaskTreeView(TTaskTreeModel& model, QWidget* parent = nullptr);

  TTaskTreeModel& TaskModel() { return m_model; }
  TTaskTreeDelegate& Delegate() { return *m_delegate; }
  // Whether the cell may be edited now (judged over the selection); unset: yes.
  std::function<bool(const QModelIndex& index)> MayEdit;

  // The selected nodes in tree order.
  std::vector<TNodeId> SelectedNodes() const;
  TNodeId CurrentNode() const;
  bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
  // Selects exactly these nodes, the first current (and scrolled to).
  void SelectNodes(const std::vector<TNodeId>& nodes);
  // Opens the cell editor of the node's column, with a first key (#0 none).
  bool EditCell(TNodeId node, int column, QChar startKey);
  // Makes the view's expansion follow the model's (after a reset or a
  // command that expanded nodes in the model).
  void SyncExpansion();
  // The header's sort column for the glyph and the tint; -1 for none.
  void SetSortColumn(int column, bool descending);
  int SortColumn() const { return m_sortColumn; }
  // Finds the next task whose description starts with text (ignoring case),
  // from the current one on, and makes it current; false when none does.
  bool SearchDescription(const QString& text, bool fromNext);

 signals:
  void QuickTaskRequested(bool asChild);
  void DeleteRequested();
  void FinishedToggled(TNodeId node);
  void CompletionClicked(TNodeId node, int percent);
  void PriorityMenuRequested(TNodeId node, QPoint globalPos);
  void EditRequested();
  void AttachmentsRequested(TNodeId node);
  void HeaderClicked(int column);
  void SelectionChangedByUser();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void keyboardSearch(const QString& search) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 private:
  bool HandleCellKey(QKeyEvent* event);
  bool IsAggregatedParentCell(const QModelIndex& index) const;

  TTaskTreeModel& m_model;
  TTaskTreeDelegate* m_delegate;
  int m_sortColumn = -1;
  QString m_search;
  QElapsedTimer m_searchTimer;
  QModelIndex m_pressedOnSelected;  // a press on a cell already selected
};

}  // namespace zelvane
