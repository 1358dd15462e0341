// ui/dialogs/list_editor.h
// TfrmDatEditor and ShowListEditor: one modal grid dialog over a name list
// of the data module (data/lists/list_editor_model.h): the editor of the
// category list, and the multi-select pick dialog of categories, assignees
// and contacts (a check column before the names; the checked rows' IDs come
// back).
//
// ShowListEditor(caption, dataSet, columns, canCheck, canEdit, checkedIDs):
// the dataset is closed and opened again (fresh rows); the edits run in a
// transaction of their own, or join the caller's when one is open (the item
// dialog's: its OK or Cancel then decides). On OK `checkedIDs` takes the
// checked IDs (only then) and the result is true.
// Commands: New (Insert, Down on the last row, Tab in the last cell, the
// button and the menu), Delete (Ctrl+Delete; a new row not yet posted is
// dropped without a question, a posted one after IDS_0/IDS_1), Remove from
// all tasks (IDS_2/IDS_3, then IDS_4 with the number of links removed; the
// items in memory drop them too). In a read-only list (canEdit false) New
// and Delete do nothing, whatever key or menu asks. A double click checks
// the row and presses OK. Closing by the title bar asks IDS_5 (Yes: OK, No:
// Cancel, Cancel: stays open). Place and size are kept as
// "CatAssSelectDlg".
// The pick routines (PickItemCategories, PickItemAssignees, PickContacts)
// open it over the data module's lists; RegisterItemPickers makes the item
// dialog's pick buttons use them (ui/dialogs/item_pickers.h).
// Texts: the table "siLangLinked_frmDatEditor".
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "data/lists/list_editor_model.h"
#include "data/shared/int_array.h"

class QTableView;
class QPushButton;
class QToolButton;
class QAction;

namespace platform {
class TDataSet;
}

namespace zelvane {

class TAppointment;
class TLocalizedTexts;

class TfrmDatEditor : public QDialog {
  Q_OBJECT

 public:
  TfrmDatEditor(platform::TDataSet& dataSet, std::vector<TListEditorModel::TColumn> columns, bool canCheck,
                bool canEdit, const TArrayOfInteger& checkedIDs, QWidget* parent = nullptr);
  ~TfrmDatEditor() override;

  static TLocalizedTexts& Texts();

  TListEditorModel& Model() { return *m_model; }
  QTableView* Grid;
  QPushButton* Button1;
  QPushButton* Button2;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QAction* Insert1;
  QAction* Delete1;
  QAction* Removefromalltasks1;

  void NewRow();
  void DeleteRow();
  void RemoveFromAllTasks();

  void accept() override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int CurrentRow() const;
  std::unique_ptr<TListEditorModel> m_model;
  bool m_buttonClosing = false;
};

bool ShowListEditor(const QString& caption, platform::TDataSet& dataSet,
                    std::vector<TListEditorModel::TColumn> columns, bool canCheck, bool canEdit,
                    TArrayOfInteger& checkedIDs);

// The main window's "Edit Categories".
void EditCategories();
bool PickItemCategories(TAppointment& item, bool listEditable);
bool PickItemAssignees(TAppointment& item, bool listEditable);
bool PickContacts(TArrayOfInteger& contactIDs);
void RegisterItemPickers();

}  // namespace zelvane
