/*
 * Collects from the to-do pane what the print dialog works on, without changing the model or the
 * view. TaskNodesOf walks the model's nodes and looks each one up in a table of selected IDs.
 * TreeAsShownOf takes the visible columns from the header, and AddShownRows then follows the
 * view's expansion state to gather the rows under them.
 */
#include "ui/main/task_tree/task_tree_print.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include "data/items/appointment.h"
#include "data/task_tree/task_columns.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_texts.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {

namespace {

const QString kTick = QStringLiteral("\u2713");

// The text a drawn cell stands for on paper.
QString DrawnCellText(TAppointment& item, int column, int rowNumber) {
  switch (column) {
    case kColRowNumber:
      return rowNumber > 0 ? QString::number(rowNumber) : QString();
    case kColFinished:
      return item.GetCompleted() >= 100 ? kTick : QString();
    case kColScheduled:
      return item.IsScheduled() ? QString::number(item.GetScheduledNumber()) : QString();
    case kColCompletion:
      return QString::number(item.GetCompleted()) + QLatin1Char('%');
    case kColPriority:
      return TaskTreeTexts().Text(QStringLiteral("Priority.%1").arg(static_cast<int>(item.GetPriority())));
    case kColAttachments:
      return item.NrAttachments >= 1 ? QString::number(item.NrAttachments) : QString();
    case kColNotes:
      // The lines are joined and trimmed first, so notes of nothing but spaces and empty lines get
      // no tick.
      return item.GetNotes().join(QString()).trimmed().isEmpty() ? QString() : kTick;
    default:
      return {};
  }
}

// Adds the rows under parent depth first, each before its subtasks. Cells are appended in the
// order of columns, so cell i of a row belongs to tree.Columns[i].
void AddShownRows(const TTaskTreeView& view, const QModelIndex& parent, int level,
                  const std::vector<int>& columns, TTreeAsShown& tree) {
  const TTaskTreeModel& model = static_cast<const TTaskTreeModel&>(*view.model());
  const int rows = model.rowCount(parent);
  for (int row = 0; row < rows; ++row) {
    const QModelIndex index = model.index(row, 0, parent);
    TAppointment* item = model.NodeItem(model.NodeOfIndex(index));
    // A row without an item is left out together with everything below it.
    if (item == nullptr) continue;
    TTreeRow printed;
    printed.Level = level;
    const int rowNumber = index.data(TTaskTreeModel::RowNumberRole).toInt();
    for (const int column : columns) {
      // A drawn column that DrawnCellText has no case for still gets an empty string, so the later
      // cells of the row stay under their own headers.
      printed.Cells.append(IsDrawnTaskColumn(column) || column == kColRowNumber
                               ? DrawnCellText(*item, column, rowNumber)
                               : model.index(row, column, parent).data().toString());
    }
    tree.Rows.push_back(std::move(printed));
    if (model.hasChildren(index) && view.isExpanded(index)) AddShownRows(view, index, level + 1, columns, tree);
  }
}

}  // namespace

std::vector<TTaskNode> TaskNodesOf(TTaskTreePane& pane) {
  TTaskTreeModel& model = pane.Model();
  // The selected nodes marked once from the selection's ranges: asking the
  // selection model node by node scans every range each time, which took
  // most of a minute for 10,000 rows selected one by one in 100,000.
  std::vector<char> selected;
  if (const QItemSelectionModel* selection = pane.View().selectionModel()) {
    for (const QItemSelectionRange& range : selection->selection()) {
      // A row is counted through its column 0, so a range that does not cover that column adds
      // nothing.
      if (range.left() > 0 || range.right() < 0) continue;
      for (int row = range.top(); row <= range.bottom(); ++row) {
        const TNodeId node = model.NodeOfIndex(model.index(row, 0, range.parent()));
        if (node <= 0) continue;
        // The table reaches only to the highest selected ID: with nodes 3 and 7 selected it ends
        // at 8 entries. The loop below takes a node past the end as not selected.
        if (static_cast<std::size_t>(node) >= selected.size()) selected.resize(static_cast<std::size_t>(node) + 1, 0);
        selected[static_cast<std::size_t>(node)] = 1;
      }
    }
  }
  std::vector<TTaskNode> nodes;
  for (const TNodeId node : model.PreOrder(false)) {
    int level = 0;
    // The level is the number of ancestors below the root: 0 for a root task, 1 for its subtask.
    for (TNodeId up = model.ParentNode(node); up != kRootNode && up != kNoNode; up = model.ParentNode(up)) ++level;
    const bool isSelected = static_cast<std::size_t>(node) < selected.size() && selected[static_cast<std::size_t>(node)] != 0;
    nodes.push_back({model.NodeItem(node), level, isSelected});
  }
  return nodes;
}

TTreeAsShown TreeAsShownOf(TTaskTreePane& pane) {
  TTreeAsShown tree;
  const TTaskTreeView& view = pane.View();
  const QHeaderView& header = *view.header();
  std::vector<int> columns;
  for (int visual = 0; visual < header.count(); ++visual) {
    const int column = header.logicalIndex(visual);
    if (column < 0 || header.isSectionHidden(column)) continue;
    // This is the position among the printed columns, not the logical index: with one visible
    // column before Task it is 1. While Task is hidden the field keeps its initial value.
    if (column == kColTask) tree.TreeColumn = static_cast<int>(columns.size());
    columns.push_back(column);
    tree.Columns.push_back({pane.Model().headerData(column, Qt::Horizontal).toString(), header.sectionSize(column)});
  }
  AddShownRows(view, QModelIndex(), 0, columns, tree);
  return tree;
}

}  // namespace zelvane
