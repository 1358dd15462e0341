// data/lists/list_editor_model.h
// TListEditorModel: the grid of the list editor and pick dialog as a Qt
// table model over a name list of the data module (the categories, or the
// contacts loaded into Q_Temp), read from its dataset by Reload().
//
// Columns: with CanCheck a check column first (no header), then one column
// per header/field pair (FirstDataColumn() is the first of them). Each row
// carries the dataset row's ID (IDAt), which every row operation uses.
// Check marks mirror CheckedIDs: checking adds the row's ID when absent,
// unchecking removes its first occurrence. A checked row is shown bold on
// the colour kCheckedRowColor.
//
// Editing (CanEdit only; a read-only list refuses New, Delete and cell edits,
// whatever key or menu asks, so a pick list can never delete a contact row):
//  * NewRow appends a row to the dataset; the model shows it last as the
//    pending row. Writing its first data cell posts it (it then has its ID);
//    CancelPending drops it; PostPending (OK) posts it when it has a text,
//    else drops it.
//  * Writing a data cell of a posted row edits and posts that row.
//  * BeginDelete: a pending row is dropped at once (DroppedNewRow, nothing
//    asked); a posted row needs the question (Ask); DeleteRow then deletes
//    it (a category's task links go with it, through the data module's
//    delete hook) and the items held in memory drop its ID.
//  * RemoveFromAllTasks (both kinds of list): every task link of the row's
//    category or contact is deleted, also from the items in memory; the
//    number of links removed, -1 when the row has no ID.
// Errors: the engine's exceptions pass on; a failed write cancels the
// dataset's pending change.
// Threads: user-interface thread only.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "data/shared/int_array.h"

namespace platform {
class TDataSet;
}

namespace zelvane {

class TAppointmentList;

class TListEditorModel : public QAbstractTableModel {
 public:
  struct TColumn {
    QString Header;
    std::string FieldName;
  };
  enum class TDeleteStep { Nothing, DroppedNewRow, Ask };
  static inline const QColor kCheckedRowColor{0xE2, 0xED, 0xFF};  // $FFEDE2

  TListEditorModel(platform::TDataSet& dataSet, std::vector<TColumn> columns, bool canCheck, bool canEdit,
                   QObject* parent = nullptr);

  platform::TDataSet& DataSet() const { return m_dataSet; }
  bool CanCheck() const { return m_canCheck; }
  bool CanEdit() const { return m_canEdit; }
  int FirstDataColumn() const { return m_canCheck ? 1 : 0; }
  int DataColumnCount() const { return static_cast<int>(m_columns.size()); }
  // The largest number of characters each data column's field takes (0: no limit).
  int MaxLength(int column) const;

  TArrayOfInteger CheckedIDs;

  void Reload();
  std::int32_t IDAt(int row) const;
  int RowOfID(std::int32_t id) const;
  QString TextAt(int row, int dataColumn) const;
  bool IsChecked(int row) const;
  void SetChecked(int row, bool checked);

  int NewRow();
  bool HasPendingRow() const { return m_pending; }
  bool IsPending(int row) const { return m_pending && row == rowCount() - 1; }
  void CancelPending();
  void PostPending();

  TDeleteStep BeginDelete(int row);
  void DeleteRow(int row, TAppointmentList* items);
  int RemoveFromAllTasks(int row, TAppointmentList* items);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  struct TRow {
    std::int32_t ID = 0;
    QStringList Texts;
  };
  void WriteCell(int row, int dataColumn, const QString& text);
  bool IsDataColumn(int column) const;

  platform::TDataSet& m_dataSet;
  std::vector<TColumn> m_columns;
  bool m_canCheck;
  bool m_canEdit;
  std::vector<TRow> m_rows;
  bool m_pending = false;
};

}  // namespace zelvane
