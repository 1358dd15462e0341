// ui/main/task_tree/task_tree_delegate.h
// TTaskTreeDelegate: paints every cell of the task tree from its task
// (data/task_tree/task_cells.h) and makes the in-place editor of a column.
//
// Painting: the colour modes, bold, blended and struck-out text, red due
// dates and bracketed rolled-up values come from TaskCellStyle; the drawn
// columns paint their pictures (task_tree_pictures.h) 16 x 16 in the middle
// of cells at least 17 pixels wide: the row number on grey, the check box,
// the schedule link and attachments with their counts, the completion bar
// (cells of 9 pixels and more), the priority, the colour swatch (11 and
// more) and the notes page. Grid lines follow GridLines. Cells in the tree's
// own colour stay unpainted, so the view's tinted sort column shows behind.
//
// Editors (one per edit, freed when it ends): Task a line edit; Duration an
// editable combo of the lead times that completes while typing; Created,
// Completed date and By a date edit; Categories and Assignees a name edit
// completing names in a ";" list, whose "..." button hands the cell to
// PickNames (the pick dialog); Color the colour drop-down, open at once,
// ending the edit when a colour is chosen; Status a combo of the five names. The first key (SetStartKey) starts the text, or
// for a date a digit 1 to 9 picks that day of the month shown. A committed
// text goes to CommitText (the pane asks and writes it, task_cell_commit.h);
// the model is never written through setData.
// Threads: user-interface thread only.
#pragma once

#include <QChar>
#include <QStyledItemDelegate>
#include <functional>

#include "data/shared/colors.h"

class QTreeView;

namespace zelvane {

class TTaskTreeModel;

struct TGridLines {
  bool Horizontal = false;  // "HorizGridlines"
  bool Vertical = false;    // "VertGridlines"
  bool Strong = false;      // "StrongGridlines": window-text colour, else button face
};

class TTaskTreeDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  TTaskTreeDelegate(QTreeView& view, TTaskTreeModel& model);

  std::function<void(const QModelIndex& index, const QString& text)> CommitText;
  // The "..." button of the Categories (8) or Assignees (9) cell.
  std::function<void(int column)> PickNames;
  TGridLines GridLines;
  bool RowSelect = false;  // "RowSelect": the selection colours every cell of a row
  bool CriticalDueShow = true;
  int CriticalDue = 2;

  // The key that opened the next editor (#0: none, Enter or Escape).
  void SetStartKey(QChar key) { m_startKey = key; }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  // The text an editor holds now, as the cell would show it.
  static QString EditorText(QWidget* editor);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void PaintDrawn(QPainter& painter, const QRect& cell, int column, const QModelIndex& index,
                  const QFont& font) const;

  QTreeView& m_view;
  TTaskTreeModel& m_model;
  mutable QChar m_startKey;
  mutable QString m_startText;  // the cell's text when the editor opened
};

}  // namespace zelvane
