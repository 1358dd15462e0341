// exchange/handheld/task_pair_model.h
// TTaskPairModel: the pairs of a THandheldSync as a table for the
// synchronisation dialog: kind ("To-do"), the task's description, the action
// ("=", "<<", ">>", "?", "!") and the record's subject ("(unreadable
// record)" for one that could not be read). The full texts are the tool tips
// of the two item columns. Refresh() after every scan or synchronisation.
// Ownership: the sync object is borrowed and must outlive the model.
// Threads: user-interface thread.
#pragma once

#include <QAbstractTableModel>

namespace zelvane {

class THandheldSync;

class TTaskPairModel : public QAbstractTableModel {
 public:
  enum TColumn { kKindColumn, kLocalColumn, kActionColumn, kRemoteColumn, kColumnCount };

  explicit TTaskPairModel(THandheldSync& sync, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void Refresh();
  // Steps a conflicting or chosen pair's action: ">>", "<<", "?" in turn
  // (only the directions the pair can take).
  void CycleAction(int row);

 private:
  THandheldSync& m_sync;
};

}  // namespace zelvane
