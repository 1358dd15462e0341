/*
 * Shows the sync object's pairs without a copy of its own: each cell is read from Pairs() when a
 * view asks. Edits go back through SetAction, which decides what a pair may take. Since a scan
 * changes the list without the model's knowledge, Refresh has to follow it.
 */
#include "exchange/handheld/task_pair_model.h"

#include "data/items/appointment.h"
#include "exchange/handheld/handheld_sync.h"

namespace zelvane {

TTaskPairModel::TTaskPairModel(THandheldSync& sync, QObject* parent) : QAbstractTableModel(parent), m_sync(sync) {}

int TTaskPairModel::rowCount(const QModelIndex& parent) const {
  // A table's rows have no children, so a valid parent has none.
  return parent.isValid() ? 0 : static_cast<int>(m_sync.Pairs().size());
}

int TTaskPairModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant TTaskPairModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TTaskPair& pair = m_sync.Pairs()[static_cast<std::size_t>(index.row())];
  if (role == Qt::TextAlignmentRole) {
    return index.column() == kActionColumn ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignVCenter | Qt::AlignLeft);
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case kKindColumn: return QStringLiteral("To-do");
    case kLocalColumn: return pair.LocalItem == nullptr ? QString() : pair.LocalItem->Description;
    case kActionColumn: return PairActionText(pair.Action);
    case kRemoteColumn:
      // Scan empties the Remote of an unreadable record, so its subject would show as a blank
      // cell.
      return pair.Action == kPairUnreadable ? QStringLiteral("(unreadable record)") : pair.Remote.Subject;
    default: return {};
  }
}

QVariant TTaskPairModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kLocalColumn: return QStringLiteral("Local items");
    case kActionColumn: return QStringLiteral("Action");
    case kRemoteColumn: return QStringLiteral("Remote items");
    default: return QString();
  }
}

void TTaskPairModel::Refresh() {
  // The pairs have already changed by now; a full reset makes views drop their old indexes and
  // read again.
  beginResetModel();
  endResetModel();
}

void TTaskPairModel::CycleAction(int row) {
  if (row < 0 || row >= rowCount()) return;
  const auto index = static_cast<std::size_t>(row);
  const TPairAction order[] = {kPairToHandheld, kPairToOrganiser, kPairConflict};
  const TPairAction current = m_sync.Pairs()[index].Action;
  if (current == kPairUnreadable) return;
  int at = 0;
  while (at < 3 && order[at] != current) ++at;
  // Tries the following actions until SetAction accepts one. For a task without a record at ">>",
  // "<<" is refused and "?" is taken; the next call returns to ">>".
  for (int step = 1; step <= 3; ++step) {
    if (m_sync.SetAction(index, order[(at + step) % 3])) break;
  }
  emit dataChanged(this->index(row, kActionColumn), this->index(row, kActionColumn), {Qt::DisplayRole});
}

}  // namespace zelvane
