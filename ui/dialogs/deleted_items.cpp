/*
 * Shows the deleted rows as a two-level tree and passes the user's commands on to the data layer.
 * RefreshList loads the rows and hands them to TDeletedItemsModel::SetRows, which cuts them into
 * groups; the view then reads everything through the model's index functions. Commands collect
 * kinds and IDs into a TDeletedIDs, restore or purge them, and load the list again. Pointers to
 * rows point into the model's own vector, so they are good only until the next SetRows.
 */
#include "ui/dialogs/deleted_items.h"

#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "data/dm/data_module.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/centring.h"
#include "ui/controls/modal_result.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

namespace {

// A child row's internal id is its group's position plus one, which keeps 0 free for headers. A
// row under the second header (position 1) carries id 2, whatever its kind.
constexpr quintptr kHeaderId = 0;  // internal id of header rows; rows use kind

// Notes have a fixed English caption, while the other kinds take theirs from the text table. A
// value outside the enumeration gives an empty string.
QString KindText(TDeletedKind kind) {
  const TLocalizedTexts& texts = TfrmDeleted::Texts();
  switch (kind) {
    case TDeletedKind::Todo:
      return texts.Text(47);
    case TDeletedKind::Scheduled:
      return texts.Text(48);
    case TDeletedKind::Note:
      return QStringLiteral("Notes");
    case TDeletedKind::Contact:
      return texts.Text(49);
  }
  return {};
}

// A long note shows its first line, shortened.
QString DisplayText(const QString& text) {
  // If the first line is blank, the whole text is used with its runs of white space, line breaks
  // included, collapsed to single spaces. The limit counts the dots: 100 characters stay as they
  // are, and 150 become 97 plus "...", again 100.
  QString shown = text.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (shown.isEmpty()) shown = text.simplified();
  if (shown.size() > 100) shown = shown.left(97) + QStringLiteral("...");
  return shown;
}

}  // namespace

void TDeletedItemsModel::SetRows(std::vector<TDeletedRow> rows) {
  beginResetModel();
  m_rows = std::move(rows);
  m_groups.clear();
  for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
    if (m_groups.empty() || m_groups.back().Kind != m_rows[static_cast<std::size_t>(i)].Kind)
      m_groups.push_back({m_rows[static_cast<std::size_t>(i)].Kind, i, 0});
    ++m_groups.back().Count;
  }
  endResetModel();
}

const TDeletedRow* TDeletedItemsModel::RowAt(const QModelIndex& index) const {
  if (!index.isValid() || index.internalId() == kHeaderId) return nullptr;
  // Undoes the plus one of index() and adds the row's place to the group's start. With groups
  // starting at 0 and 2, id 2 and row 0 lead to m_rows[2].
  const TGroup& group = m_groups.at(index.internalId() - 1);
  return &m_rows.at(static_cast<std::size_t>(group.First + index.row()));
}

// The parent decides the level: no parent gives a header, a header gives one of its rows, and a
// row has no children. Out-of-range positions return an invalid index, so a valid child index can
// be looked up in m_rows without a further check until the next SetRows.
QModelIndex TDeletedItemsModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= 2) return {};
  if (!parent.isValid()) {
    return row < static_cast<int>(m_groups.size()) ? createIndex(row, column, kHeaderId) : QModelIndex();
  }
  if (parent.internalId() != kHeaderId) return {};
  if (row >= m_groups.at(static_cast<std::size_t>(parent.row())).Count) return {};
  return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex TDeletedItemsModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == kHeaderId) return {};
  // Id 2 gives header row 1. The column is 0 because children hang under the first column only, as
  // Qt expects of tree models and as rowCount enforces.
  return createIndex(static_cast<int>(child.internalId() - 1), 0, kHeaderId);
}

int TDeletedItemsModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(m_groups.size());
  if (parent.internalId() != kHeaderId || parent.column() != 0) return 0;
  return m_groups.at(static_cast<std::size_t>(parent.row())).Count;
}

int TDeletedItemsModel::columnCount(const QModelIndex&) const {
  return 2;
}

QVariant TDeletedItemsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (index.internalId() == kHeaderId) {
    if (role == Qt::DisplayRole && index.column() == 0) {
      const TGroup& group = m_groups.at(static_cast<std::size_t>(index.row()));
      return QStringLiteral("%1 (%2)").arg(KindText(group.Kind)).arg(group.Count);
    }
    if (role == Qt::FontRole) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    return {};
  }
  // Not null here, because headers were dealt with above.
  const TDeletedRow* row = RowAt(index);
  if (role == Qt::DisplayRole) return index.column() == 0 ? QVariant(DisplayText(row->Text)) : QVariant(row->ID);
  // The tooltip takes the start of the full text, line breaks included, so it can show what
  // DisplayText cut off.
  if (role == Qt::ToolTipRole && index.column() == 0) return row->Text.left(1000);
  return {};
}

QVariant TDeletedItemsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? TfrmDeleted::Texts().Text(0) : QStringLiteral("ID");
}

TLocalizedTexts& TfrmDeleted::Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmDeleted"),
                               {
                                   {"Caption", "Deleted items"},
                                   {"IDS_0", "Description / Name"},
                                   {"IDS_47", "To-do tasks"},
                                   {"IDS_48", "Scheduled tasks"},
                                   {"IDS_49", "Contacts"},
                                   {"IDS_50", "Are you sure you want to empty all deleted items?"},
                                   {"Button1.Caption", "Close"},
                                   {"Button1.Hint", "Close window"},
                                   {"Button2.Caption", "&Empty deleted"},
                                   {"Button2.Hint", "Empty all deleted"},
                                   {"mnuUndelete.Caption", "&Undelete"},
                                   {"mnuDelete.Caption", "&Delete Permanently"},
                                   {"mnuEmpty.Caption", "&Empty deleted items"},
                               });
  return texts;
}

// Members are initialised in the order the class declares them, so Popup must stay declared before
// the actions that are added to it here. mnuEmpty is filled in the body instead, after the
// separator, which puts it below that line in the menu.
TfrmDeleted::TfrmDeleted(QWidget* parent)
    : QDialog(parent),
      Grid(new QTreeView(this)),
      Button1(new QPushButton(this)),
      Button2(new QPushButton(this)),
      Popup(new QMenu(this)),
      mnuUndelete(Popup->addAction(QString())),
      mnuDelete(Popup->addAction(QString())),
      mnuEmpty(nullptr),
      m_model(this) {
  setObjectName(QStringLiteral("frmDeleted"));
  Popup->addSeparator();
  mnuEmpty = Popup->addAction(QString());
  Grid->setObjectName(QStringLiteral("Grid"));
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2->setObjectName(QStringLiteral("Button2"));
  Popup->setObjectName(QStringLiteral("Popup"));
  mnuUndelete->setObjectName(QStringLiteral("mnuUndelete"));
  mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
  mnuEmpty->setObjectName(QStringLiteral("mnuEmpty"));
  // setModel gives the view a new selection model, so the selectionChanged connection at the end
  // of the constructor must come after it.
  Grid->setModel(&m_model);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setRootIsDecorated(true);
  Grid->setAllColumnsShowFocus(true);
  Grid->setColumnHidden(1, true);
  Grid->setContextMenuPolicy(Qt::CustomContextMenu);
  Grid->header()->setStretchLastSection(true);
  Grid->setMinimumSize(360, 220);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button2);
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addLayout(buttons);
  resize(480, 360);
  setSizeGripEnabled(true);

  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button2, &QPushButton::clicked, this, &TfrmDeleted::EmptyDeleted);
  connect(mnuEmpty, &QAction::triggered, this, &TfrmDeleted::EmptyDeleted);
  connect(mnuUndelete, &QAction::triggered, this, [this] { ActOnSelected(true); });
  connect(mnuDelete, &QAction::triggered, this, [this] { ActOnSelected(false); });
  connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The states are brought up to date before the menu appears, so with no item row selected the
    // two single-row commands are shown disabled.
    UpdateCommandStates();
    Popup->popup(Grid->viewport()->mapToGlobal(at));
  });
  UpdateStrings();
  RefreshList();
  connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmDeleted::UpdateCommandStates);
}

void TfrmDeleted::UpdateStrings() {
  const TLocalizedTexts& texts = Texts();
  setWindowTitle(texts.Text(QStringLiteral("Caption")));
  for (QPushButton* button : {Button1, Button2}) {
    button->setText(texts.Text(button->objectName() + QStringLiteral(".Caption")));
    button->setToolTip(texts.Text(button->objectName() + QStringLiteral(".Hint")));
  }
  for (QAction* action : {mnuUndelete, mnuDelete, mnuEmpty})
    action->setText(texts.Text(action->objectName() + QStringLiteral(".Caption")));
}

// If loading fails, the error is shown and the list becomes empty, which also disables the
// commands. The model reset collapses the tree and clears the selection without a selectionChanged
// signal, hence the explicit calls to expandAll and UpdateCommandStates.
void TfrmDeleted::RefreshList() {
  std::vector<TDeletedRow> rows;
  try {
    rows = LoadDeletedItems();
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  m_model.SetRows(std::move(rows));
  Grid->expandAll();
  UpdateCommandStates();
}

// Null when nothing or a header is selected. The pointer must not be kept across RefreshList,
// which replaces the rows.
const TDeletedRow* TfrmDeleted::Selected() const {
  const QModelIndexList rows = Grid->selectionModel()->selectedRows();
  return rows.isEmpty() ? nullptr : m_model.RowAt(rows.first());
}

void TfrmDeleted::UpdateCommandStates() {
  const bool any = !m_model.Rows().empty();
  Button2->setEnabled(any);
  mnuEmpty->setEnabled(any);
  const bool row = Selected() != nullptr;
  mnuUndelete->setEnabled(row);
  mnuDelete->setEnabled(row);
}

bool TfrmDeleted::SelectItem(TDeletedKind kind, int id) {
  for (int group = 0; group < m_model.rowCount(); ++group) {
    const QModelIndex header = m_model.index(group, 0);
    for (int row = 0; row < m_model.rowCount(header); ++row) {
      const QModelIndex index = m_model.index(row, 0, header);
      const TDeletedRow* item = m_model.RowAt(index);
      if (item->Kind == kind && item->ID == id) {
        Grid->setCurrentIndex(index);
        // Selects the whole row, because Selected() asks for selectedRows(), which reports only
        // rows with all their columns selected.
        Grid->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
      }
    }
  }
  return false;
}

void TfrmDeleted::ActOnSelected(bool restore) {
  const TDeletedRow* row = Selected();
  if (row == nullptr) return;
  TDeletedIDs ids;
  // Kind and ID are copied out first, as `row` dangles once RefreshList has run.
  ids.Add(row->Kind, row->ID);
  try {
    if (restore) {
      RestoreItems(ids);
    } else {
      PurgeItems(ids);
    }
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
    RefreshList();
    // Leaves before the restore steps, so a failed restore neither reloads the datasets nor calls
    // Restored.
    return;
  }
  RefreshList();
  if (restore) {
    // The datasets are reloaded before Restored runs, so that the callback works on data that
    // already holds the restored item. Both the data module and the callback may be absent.
    if (DM != nullptr) DM->RefreshAllDatasets();
    if (Restored) Restored();
  }
}

void TfrmDeleted::EmptyDeleted() {
  if (MessageDlg(Texts().Text(50), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes) return;
  if (m_model.Rows().empty()) return;
  TDeletedIDs ids;
  // Purges the rows as listed, not whatever the file holds by now: an item deleted elsewhere since
  // the last load is not among these IDs and turns up in the refreshed list.
  for (const TDeletedRow& row : m_model.Rows()) ids.Add(row.Kind, row.ID);
  try {
    PurgeItems(ids);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  RefreshList();
}

void ShowDeletedItems(QWidget* owner, const std::function<void()>& restored) {
  TfrmDeleted window(owner);
  // Restored may run several times while exec() is still going, once for each successful restore,
  // so whatever the callback refers to must outlive this call.
  window.Restored = restored;
  CenterOnMainWindow(window);
  window.exec();
}

}  // namespace zelvane
