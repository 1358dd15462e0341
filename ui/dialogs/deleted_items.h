// ui/dialogs/deleted_items.h
// TfrmDeleted and ShowDeletedItems: the modal deleted-items window. It
// lists every deleted row of the data file grouped by kind (a header row
// per kind: "To-do tasks", "Scheduled tasks", "Notes", "Contacts"; a tree
// view over TDeletedItemsModel), and restores or purges them through
// data/deleted/deleted_items.h:
//  * "&Undelete" and "&Delete Permanently" (Popup, the grid's context menu)
//    act on the selected row, never on a header row, without a question;
//  * "&Empty deleted" (Button2) and "&Empty deleted items" purge every row
//    after IDS_50.
// After a restore the data module reloads its datasets (the main window's
// items) and Restored runs (the window filters again). The list is read
// again after every command. Errors are shown in an error box; a failed
// purge or restore changed nothing.
// Texts: "siLangLinked_frmDeleted". Bounds centred on the main window.
// Threads: user-interface thread only.
#pragma once

#include <QAbstractItemModel>
#include <QDialog>
#include <functional>
#include <vector>

#include "data/deleted/deleted_items.h"

class QAction;
class QMenu;
class QPushButton;
class QTreeView;

namespace zelvane {

class TLocalizedTexts;

// The deleted rows by kind: top-level rows are the kinds that have rows
// (in kind order), their children the rows. Column 0 the text, column 1 the ID.
class TDeletedItemsModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  using QAbstractItemModel::QAbstractItemModel;
  void SetRows(std::vector<TDeletedRow> rows);
  const std::vector<TDeletedRow>& Rows() const { return m_rows; }
  // The row of an index, or null for a header row.
  const TDeletedRow* RowAt(const QModelIndex& index) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  struct TGroup {
    TDeletedKind Kind;
    int First = 0;
    int Count = 0;
  };
  std::vector<TDeletedRow> m_rows;
  std::vector<TGroup> m_groups;
};

class TfrmDeleted : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmDeleted(QWidget* parent = nullptr);
  static TLocalizedTexts& Texts();

  QTreeView* Grid;
  QPushButton* Button1;  // Close
  QPushButton* Button2;  // Empty deleted
  QMenu* Popup;
  QAction* mnuUndelete;
  QAction* mnuDelete;
  QAction* mnuEmpty;
  TDeletedItemsModel& Model() { return m_model; }

  // After items were restored (the main window filters again).
  std::function<void()> Restored;

  void RefreshList();
  void UpdateCommandStates();
  // Undelete (restore true) or Delete Permanently of the selected row.
  void ActOnSelected(bool restore);
  void EmptyDeleted();
  // Selects the row of that kind and ID; false when it is not listed.
  bool SelectItem(TDeletedKind kind, int id);
  void UpdateStrings();

 private:
  const TDeletedRow* Selected() const;

  TDeletedItemsModel m_model;
};

// The main window's "Deleted" command: the window, modal, freed after.
void ShowDeletedItems(QWidget* owner, const std::function<void()>& restored);

}  // namespace zelvane
