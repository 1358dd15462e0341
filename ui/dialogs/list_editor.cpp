/*
 * Edits or picks from a list held in a dataset: a grid over TListEditorModel, with optional check
 * boxes and optional editing. ShowListEditor is the core: it reopens the dataset, starts a
 * transaction, runs the dialog, then commits and hands back the checked IDs on OK or rolls back
 * otherwise. Buttons, menu and keys lead to the same few methods, which leave the data work to the
 * model. The pick functions wrap ShowListEditor for an item's categories, its assignees or plain
 * contacts, and RegisterItemPickers makes the first two known to the item dialog.
 */
#include "ui/dialogs/list_editor.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/program_item_lists.h"
#include "data/lists/list_transaction.h"
#include "data/texts/data_module_texts.h"
#include "data/texts/localized_texts.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "ui/controls/button_size.h"
#include "ui/controls/dialog_buttons.h"
#include "ui/controls/form_bounds.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/named_controls.h"
#include "ui/dialogs/item_pickers.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

namespace {

constexpr int kHelpContext = 1280;
constexpr int kCheckColumnWidth = 30;
// One name for every use of the dialog, so categories and contacts share the same saved place and
// size.
const QString kBoundsName = QStringLiteral("CatAssSelectDlg");

// Reopens the dataset for fresh rows, whatever state it was left in.
void Reopen(platform::TDataSet& dataSet) {
  dataSet.Close();
  dataSet.Open();
}

}  // namespace

TLocalizedTexts& TfrmDatEditor::Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmDatEditor"),
                               {
                                   {"Button1.Caption", "Ok"},
                                   {"Button2.Caption", "Cancel"},
                                   {"SpeedButton1.Hint", "New (Insert)"},
                                   {"SpeedButton2.Hint", "Delete (Ctrl+Del)"},
                                   {"Insert1.Caption", "&New"},
                                   {"Delete1.Caption", "&Delete"},
                                   {"Removefromalltasks1.Caption", "&Remove from all tasks"},
                                   {"IDS_0", "Are you sure you want to delete selected item?"},
                                   {"IDS_1", "It will be removed from all tasks"},
                                   {"IDS_2", "Are you sure you want to remove selected item from all tasks?"},
                                   {"IDS_3", "This operation cannot be undone!"},
                                   {"IDS_4", "Item is successfully removed from %d tasks"},
                                   {"IDS_5", "Do you want to save changes?"},
                                   {"EditCategories", "Edit categories"},
                                   {"Category", "Category"},
                               });
  return texts;
}

TfrmDatEditor::TfrmDatEditor(platform::TDataSet& dataSet, std::vector<TListEditorModel::TColumn> columns,
                             bool canCheck, bool canEdit, const TArrayOfInteger& checkedIDs, QWidget* parent)
    : QDialog(parent),
      m_model(std::make_unique<TListEditorModel>(dataSet, std::move(columns), canCheck, canEdit)) {
  setObjectName(QStringLiteral("frmDatEditor"));
  const TLocalizedTexts& texts = Texts();
  m_model->CheckedIDs = checkedIDs;
  m_model->Reload();

  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setModel(m_model.get());
  Grid->verticalHeader()->hide();
  // At least 18 pixels, more for a large font: a font height of 12 gives 18, one of 20 gives 24.
  Grid->verticalHeader()->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
  QFont bold = Grid->horizontalHeader()->font();
  bold.setBold(true);
  Grid->horizontalHeader()->setFont(bold);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(canEdit ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
  if (canCheck) {
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    Grid->setColumnWidth(0, kCheckColumnWidth);
  }
  for (int column = m_model->FirstDataColumn(); column < m_model->columnCount(); ++column)
    Grid->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
  // The filter sees Tab, Down and Space before the table uses them for moving and selecting.
  Grid->installEventFilter(this);

  SpeedButton1 = MakeSpeedButton(*this, "SpeedButton1", QStringLiteral("+"), texts);
  SpeedButton2 = MakeSpeedButton(*this, "SpeedButton2", QStringLiteral("−"), texts);
  SpeedButton1->setVisible(canEdit);
  SpeedButton2->setVisible(canEdit);
  Insert1 = MakeNamedAction(*this, "Insert1");
  Delete1 = MakeNamedAction(*this, "Delete1");
  Removefromalltasks1 = MakeNamedAction(*this, "Removefromalltasks1");
  SetActionTexts(*this, texts);
  // A read-only list offers no New or Delete anywhere.
  Insert1->setVisible(canEdit);
  Delete1->setVisible(canEdit);
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  Grid->addActions({Insert1, Delete1, separator, Removefromalltasks1});
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { NewRow(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { DeleteRow(); });
  connect(Insert1, &QAction::triggered, this, [this] { NewRow(); });
  connect(Delete1, &QAction::triggered, this, [this] { DeleteRow(); });
  connect(Removefromalltasks1, &QAction::triggered, this, [this] { RemoveFromAllTasks(); });
  // With check boxes a double click checks the row, never unchecks it, and closes with OK. In an
  // editable list without check boxes it must not close, or the name could not be edited. In a
  // list with neither it simply closes with OK.
  connect(Grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    if (m_model->CanCheck()) {
      m_model->SetChecked(index.row(), true);
    } else if (m_model->CanEdit()) {
      return;  // the double click edits the name
    }
    accept();
  });

  const TOkCancelButtons buttons = MakeOkCancelButtons(*this);
  Button1 = buttons.Ok;
  Button2 = buttons.Cancel;
  Button1->setText(texts.Text(QStringLiteral("Button1.Caption")));
  Button2->setText(texts.Text(QStringLiteral("Button2.Caption")));
  SetUniformButtonSize({Button1, Button2});
  buttons.Row->insertWidget(0, SpeedButton1);
  buttons.Row->insertWidget(1, SpeedButton2);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addLayout(buttons.Row);
  resize(320, 360);
  RestoreFormBounds(*this, kBoundsName);
  if (m_model->rowCount() > 0) Grid->selectRow(0);
}

TfrmDatEditor::~TfrmDatEditor() { SaveFormBounds(*this, kBoundsName); }

int TfrmDatEditor::CurrentRow() const {
  const QModelIndex index = Grid->currentIndex();
  return index.isValid() ? index.row() : -1;
}

// The button, the menu and the keys all end here, so the test for a read-only list stands here
// once. The new row is made current and opened for typing at once. Errors are shown on the spot,
// because an exception must not escape from a handler into Qt's event loop.
void TfrmDatEditor::NewRow() {
  if (!m_model->CanEdit()) return;
  try {
    const int row = m_model->NewRow();
    const QModelIndex cell = m_model->index(row, m_model->FirstDataColumn());
    Grid->setFocus();
    Grid->setCurrentIndex(cell);
    Grid->edit(cell);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
}

void TfrmDatEditor::DeleteRow() {
  if (!m_model->CanEdit()) return;
  const int row = CurrentRow();
  if (row < 0) return;
  Grid->setCurrentIndex(m_model->index(row, m_model->FirstDataColumn()));  // ends in-place editing
  try {
    // The model decides first what deleting this row means; unless it answers Ask, there is
    // nothing to confirm and the work ends here. The row number is used again after the question,
    // so the rows must not change in between.
    if (m_model->BeginDelete(row) != TListEditorModel::TDeleteStep::Ask) return;
    const TLocalizedTexts& texts = Texts();
    if (MessageDlg(texts.Text(0) + QLatin1Char('\r') + texts.Text(1), TMsgDlgType::mtConfirmation,
                   TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
      return;
    m_model->DeleteRow(row, ProgramAppointments());
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
}

void TfrmDatEditor::RemoveFromAllTasks() {
  const int row = CurrentRow();
  // Needs a current row with an ID other than 0. Unlike New and Delete, this works in a read-only
  // list too.
  if (row < 0 || m_model->IDAt(row) == 0) return;
  const TLocalizedTexts& texts = Texts();
  if (MessageDlg(texts.Text(2) + QStringLiteral("\r\n") + texts.Text(3), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
    return;
  try {
    const int removed = m_model->RemoveFromAllTasks(row, ProgramAppointments());
    // A negative result is shown as 0; a result of 3 reads "Item is successfully removed from 3
    // tasks".
    MessageDlg(texts.Text(4).replace(QStringLiteral("%d"), QString::number(std::max(removed, 0))),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
}

bool TfrmDatEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const int row = CurrentRow();
    // In an empty list the current row is -1 and so is rowCount() - 1, so this is true and Down
    // adds the first row. With rows but no current one it is false, as -1 never equals 0 or more.
    const bool lastRow = row == m_model->rowCount() - 1;
    const bool lastCell = lastRow && Grid->currentIndex().column() == m_model->columnCount() - 1;
    if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Down && lastRow) ||
        (key->key() == Qt::Key_Tab && lastCell)) {
      NewRow();  // nothing in a read-only list
      return true;
    }
    // Ctrl must be the sole modifier; plain Delete goes on to the grid.
    if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
      DeleteRow();
      return true;
    }
    if (key->key() == Qt::Key_Space && m_model->CanCheck() && row >= 0) {
      m_model->SetChecked(row, !m_model->IsChecked(row));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmDatEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic(kHelpContext);
    return;
  }
  if (event->key() == Qt::Key_Escape && m_model->HasPendingRow()) {
    // Esc drops the row being added; the dialog stays.
    m_model->CancelPending();
    return;
  }
  // With no row being added, Escape gets here and QDialog turns it into reject().
  QDialog::keyPressEvent(event);
}

void TfrmDatEditor::accept() {
  Grid->setCurrentIndex(Grid->currentIndex());  // ends in-place editing
  // Tells closeEvent that the user has already decided, so it does not ask again. If posting the
  // new row fails, the flag is cleared and the dialog stays open for a correction.
  m_buttonClosing = true;
  try {
    m_model->PostPending();
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
    m_buttonClosing = false;
    return;
  }
  QDialog::accept();
}

// Drops just the row being added; edits already posted are rolled back by ShowListEditor once it
// sees the result.
void TfrmDatEditor::reject() {
  m_buttonClosing = true;
  m_model->CancelPending();
  QDialog::reject();
}

void TfrmDatEditor::closeEvent(QCloseEvent* event) {
  if (m_buttonClosing) return QDialog::closeEvent(event);
  const int answer = MessageDlg(Texts().Text(5), TMsgDlgType::mtWarning,
                                TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel);
  // Ignored first, so the window stays open on Cancel, and also on Yes when accept() fails to
  // post. Otherwise accept() or reject() does the closing.
  event->ignore();
  if (answer == mrYes) accept();
  if (answer == mrNo) reject();
}

bool ShowListEditor(const QString& caption, platform::TDataSet& dataSet,
                    std::vector<TListEditorModel::TColumn> columns, bool canCheck, bool canEdit,
                    TArrayOfInteger& checkedIDs) {
  if (DM == nullptr || !DM->DB->Connected()) return false;
  bool ok = false;
  try {
    Reopen(dataSet);
    // Started before the dialog, so that edits posted while it is up are kept or dropped together.
    // The inner block destroys the dialog and its model before the dataset is reopened below.
    TListTransaction transaction(*DM->DB);
    {
      TfrmDatEditor dialog(dataSet, std::move(columns), canCheck, canEdit, checkedIDs);
      dialog.setWindowTitle(caption);
      ok = dialog.exec() == QDialog::Accepted;
      if (ok) {
        checkedIDs = dialog.Model().CheckedIDs;
        transaction.Commit();
      } else {
        transaction.Rollback();
      }
    }
    // Closes and opens again after commit or rollback, so later readers of this dataset do not see
    // rows from the editing session.
    Reopen(dataSet);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  return ok;
}

void EditCategories() {
  if (DM == nullptr) return;
  // Filler for the reference parameter; without check boxes the IDs do not matter here.
  TArrayOfInteger none;
  const TLocalizedTexts& texts = TfrmDatEditor::Texts();
  ShowListEditor(texts.Text(QStringLiteral("EditCategories")), *DM->Q_Category,
                 {{texts.Text(QStringLiteral("Category")), "Name"}}, false, true, none);
}

// Works on a copy of the IDs, so the item changes on OK alone.
bool PickItemCategories(TAppointment& item, bool listEditable) {
  if (DM == nullptr) return false;
  TArrayOfInteger ids = item.CategoryIDs();
  if (!ShowListEditor(siLang_DM().Text(55), *DM->Q_Category, {{siLang_DM().Text(45), "Name"}}, true, listEditable,
                      ids))
    return false;
  item.SetCategoryIDs(ids);
  return true;
}

namespace {

bool PickFromContacts(const QString& caption, bool assigneesOnly, TArrayOfInteger& ids) {
  if (DM == nullptr) return false;
  vsx::TVSXQuery& temp = *DM->Q_Temp;
  // Closed before its SQL text is replaced; ShowListEditor opens it with the new text. It is
  // closed again afterwards, as ShowListEditor leaves it open.
  temp.Close();
  temp.SetSQLText(assigneesOnly ? "SELECT ID, DisplayAs FROM TContact\nWHERE NOT Deleted and Assignee\nORDER BY DisplayAs"
                                : "SELECT ID, DisplayAs FROM TContact\nWHERE NOT Deleted\nORDER BY DisplayAs");
  // Contacts are picked here, never edited: the list is read-only.
  const bool ok = ShowListEditor(caption, temp, {{siLang_DM().Text(50), "DisplayAs"}}, true, false, ids);
  temp.Close();
  return ok;
}

}  // namespace

// listEditable is ignored because contacts are read-only in this dialog; the parameter is there to
// fit the picker signature.
bool PickItemAssignees(TAppointment& item, bool /*listEditable*/) {
  TArrayOfInteger ids = item.AssigneeIDs();
  if (!PickFromContacts(siLang_DM().Text(59), true, ids)) return false;
  item.SetAssigneeIDs(ids);
  return true;
}

bool PickContacts(TArrayOfInteger& contactIDs) { return PickFromContacts(siLang_DM().Text(63), false, contactIDs); }

// The order must match the members of TItemPickers: both have the same type, so a swap would
// compile unnoticed.
void RegisterItemPickers() { SetItemPickers({PickItemCategories, PickItemAssignees}); }

}  // namespace zelvane
