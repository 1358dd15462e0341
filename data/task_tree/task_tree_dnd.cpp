// TTaskTreeModel: what a drag carries and where a drop lands.
#include <QMimeData>
#include <algorithm>

#include "data/items/appointment.h"
#include "data/task_tree/task_cells.h"
#include "data/task_tree/task_columns.h"
#include "data/task_tree/task_mime.h"
#include "data/task_tree/task_tree_model.h"
#include "data/task_tree/task_tree_moves.h"

namespace zelvane {

namespace {

// Columns whose text means something outside the tree: every text column,
// and the colour number.
bool CarriesText(int column) {
  // The colour column counts as drawn, yet its cell has a number to give, so it is let through by
  // name.
  return column != kColRowNumber && (!IsDrawnTaskColumn(column) || column == kColColor);
}

}  // namespace

// Both values are written into the transfers made here and matched again on a drop. After a
// change, a transfer made with the earlier values is refused.
void TTaskTreeModel::SetDragSource(const QString& instance, const QString& dataFile) {
  m_instance = instance;
  m_dataFile = dataFile;
}

QStringList TTaskTreeModel::mimeTypes() const {
  return {kTaskMimeType};
}

Qt::DropActions TTaskTreeModel::supportedDropActions() const {
  return Qt::MoveAction;
}

Qt::DropActions TTaskTreeModel::supportedDragActions() const {
  return Qt::MoveAction;
}

QMimeData* TTaskTreeModel::MimeDataOfNodes(const std::vector<TNodeId>& nodes, bool cut) const {
  TTaskTransfer transfer{m_instance, m_dataFile, cut, {}};
  // The IDs come from the reduced selection of TopSelectedNodes, while the text rows below cover
  // each live node passed in.
  for (const TNodeId node : TopSelectedNodes(*this, nodes)) transfer.IDs.push_back(NodeItem(node)->ID());
  std::vector<int> columns = m_textColumns;
  if (columns.empty()) {
    for (int c = 0; c < kTaskColumnCount; ++c) columns.push_back(c);
  }
  // Filtering keeps the order of the columns, and headers and cells both loop over the result, so
  // they stay lined up.
  columns.erase(std::remove_if(columns.begin(), columns.end(), [](int c) { return !CarriesText(c); }), columns.end());
  TTaskRows rows;
  for (const int c : columns) rows.Headers << m_headerTexts.value(c);
  for (const TNodeId node : nodes) {
    if (!IsNode(node)) continue;
    QStringList cells;
    for (const int c : columns) cells << TaskCellText(*NodeItem(node), c, HasChildNodes(node));
    rows.Rows.push_back(cells);
    int level = 0;
    // Counts ancestors in the tree, selected or not: a grandchild of a top-level task has level 2
    // even when copied alone. The root is no node for IsNode, which ends the walk and gives
    // top-level tasks 0.
    for (TNodeId up = ParentNode(node); IsNode(up); up = ParentNode(up)) ++level;
    rows.Levels.push_back(level);
  }
  return MakeTaskMimeData(transfer, rows);
}

QMimeData* TTaskTreeModel::mimeData(const QModelIndexList& indexes) const {
  std::vector<TNodeId> nodes;
  // Qt passes one index per cell, so a row comes up once for each of its selected columns. Sorting
  // by row number puts the repeats side by side, where unique can drop them.
  for (const QModelIndex& index : indexes) {
    const TNodeId node = NodeOfIndex(index);
    if (IsNode(node)) nodes.push_back(node);
  }
  // Tree order: the row numbers of visible nodes.
  std::sort(nodes.begin(), nodes.end(), [this](TNodeId a, TNodeId b) { return RowNumber(a) < RowNumber(b); });
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  // With null data a Qt view starts no drag.
  if (nodes.empty()) return nullptr;
  return MimeDataOfNodes(nodes, false);
}

// The node a drop at (row, parent) refers to, and how: parent with row -1
// is onto it (the view's empty area: the end of the top level); a row is
// above the node there, or below the last one past the end.
TNodeId TTaskTreeModel::DropTarget(int row, const QModelIndex& parent, int& mode) const {
  // An invalid parent gives the root; an index of another model or of a removed node gives
  // kNoNode. In that case mode is left untouched, so callers test the target before they use mode.
  const TNodeId p = NodeOfIndex(parent);
  if (p == kNoNode) return kNoNode;
  if (row < 0) {
    mode = static_cast<int>(p == kRootNode ? TDropMode::AtEnd : TDropMode::OnNode);
    return p;
  }
  const std::vector<TNodeId>& rows = Node(p).Rows;
  // With three rows, row 1 means above the second one, and row 3 falls through to below the third.
  if (row < static_cast<int>(rows.size())) {
    mode = static_cast<int>(TDropMode::AboveNode);
    return rows[static_cast<std::size_t>(row)];
  }
  if (!rows.empty()) {
    mode = static_cast<int>(TDropMode::BelowNode);
    return rows.back();
  }
  mode = static_cast<int>(p == kRootNode ? TDropMode::AtEnd : TDropMode::OnNode);
  return p;
}

bool TTaskTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int /*column*/,
                                     const QModelIndex& parent) const {
  if (action != Qt::MoveAction || m_list == nullptr) return false;
  const std::optional<TTaskTransfer> transfer = OwnTaskTransfer(data, m_instance, m_dataFile);
  if (!transfer) return false;
  int mode = 0;
  const TNodeId target = DropTarget(row, parent, mode);
  if (target == kNoNode) return false;
  return CanDropAt(*this, transfer->IDs, target, static_cast<TDropMode>(mode));
}

bool TTaskTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                  const QModelIndex& parent) {
  // The same arguments have just passed the check, so the transfer below holds a value and the
  // target is the root or a live node.
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  const std::optional<TTaskTransfer> transfer = OwnTaskTransfer(data, m_instance, m_dataFile);
  int mode = 0;
  const TNodeId target = DropTarget(row, parent, mode);
  // Stored before the signal goes out, so a slot connected to Dropped finds the result of this
  // drop.
  m_lastDrop = DropItems(*this, transfer->IDs, target, static_cast<TDropMode>(mode));
  emit Dropped();
  return true;
}

}  // namespace zelvane
