/*
 * Shows a dataset's rows as a Qt table with optional check marks and editing, working from a copy
 * of the rows in m_rows. Reload fills the copy; setData passes edits to WriteCell, which posts to
 * the dataset first and then refreshes the copy. NewRow opens at most one unposted row, last in
 * the table and with ID 0, which stays pending until it is posted or cancelled. Posted rows are
 * found again by ID before a write or delete, so the dataset's own position does not matter. Check
 * marks live in CheckedIDs, not in the dataset.
 */
#include "data/lists/list_editor_model.h"

#include <QFont>

#include "data/items/item_row.h"
#include "data/lists/item_links.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/field.h"
#include "platform/field_type.h"
#include "platform/platform_variant.h"

namespace zelvane {

namespace {

bool IsWide(const platform::TField& field) { return field.DataType() == platform::ftWideString; }

QString ReadText(const platform::TField& field) { return IsWide(field) ? FieldWideText(field) : FieldText(field); }

void WriteText(platform::TField& field, const QString& text) {
  if (IsWide(field)) {
    SetFieldWideText(field, text);
  } else {
    SetFieldText(field, text);
  }
}

}  // namespace

// The dataset is held by reference and not owned, so it must outlive the model.
TListEditorModel::TListEditorModel(platform::TDataSet& dataSet, std::vector<TColumn> columns, bool canCheck,
                                   bool canEdit, QObject* parent)
    : QAbstractTableModel(parent),
      m_dataSet(dataSet),
      m_columns(std::move(columns)),
      m_canCheck(canCheck),
      m_canEdit(canEdit) {}

// Gives 0 when there is no size to report: a column out of range, a closed dataset or a field it
// does not have.
int TListEditorModel::MaxLength(int column) const {
  if (column < 0 || column >= DataColumnCount() || !m_dataSet.Active()) return 0;
  const platform::TField* field = m_dataSet.FindField(m_columns[static_cast<std::size_t>(column)].FieldName);
  return field == nullptr ? 0 : field->Size();
}

void TListEditorModel::Reload() {
  beginResetModel();
  m_rows.clear();
  m_pending = false;
  if (m_dataSet.Active()) {
    std::vector<platform::TField*> fields;
    // The fields are looked up once here, in column order, so each row's Texts line up with
    // m_columns.
    for (const TColumn& column : m_columns) fields.push_back(m_dataSet.FieldByName(column.FieldName));
    platform::TField* id = m_dataSet.FieldByName("ID");
    ForEachRow(m_dataSet, [&] {
      TRow row;
      row.ID = id->GetAsInteger();
      for (platform::TField* field : fields) row.Texts.push_back(ReadText(*field));
      m_rows.push_back(std::move(row));
    });
    // The walk moved the dataset through its rows; this puts it back on the first one.
    if (!m_rows.empty()) m_dataSet.First();
  }
  endResetModel();
}

std::int32_t TListEditorModel::IDAt(int row) const {
  return row < 0 || row >= rowCount() ? 0 : m_rows[static_cast<std::size_t>(row)].ID;
}

int TListEditorModel::RowOfID(std::int32_t id) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    // ID 0 marks a row not yet posted, so it never counts as a match.
    if (m_rows[i].ID == id && id != 0) return static_cast<int>(i);
  }
  return -1;
}

QString TListEditorModel::TextAt(int row, int dataColumn) const {
  if (row < 0 || row >= rowCount() || dataColumn < 0 || dataColumn >= DataColumnCount()) return {};
  const QStringList& texts = m_rows[static_cast<std::size_t>(row)].Texts;
  return dataColumn < texts.size() ? texts[dataColumn] : QString();
}

bool TListEditorModel::IsChecked(int row) const {
  const std::int32_t id = IDAt(row);
  return id != 0 && IntArrayContains(id, CheckedIDs);
}

void TListEditorModel::SetChecked(int row, bool checked) {
  const std::int32_t id = IDAt(row);
  if (!m_canCheck || id == 0) return;
  if (checked) {
    IntArrayAddUnique(id, CheckedIDs);
  } else {
    IntArrayRemove(id, CheckedIDs);
  }
  // The whole row is announced, not just the check column, because data() also derives background
  // and font from the mark.
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TListEditorModel::NewRow() {
  if (!m_canEdit || !m_dataSet.Active()) return -1;
  // A second request while a new row is open returns that row: with 4 rows including it, the
  // answer is 3.
  if (m_pending) return rowCount() - 1;
  // Appended before the views are told, so that an exception here leaves the model's rows
  // unchanged.
  m_dataSet.Append();
  const int row = rowCount();
  beginInsertRows({}, row, row);
  TRow pending;
  for (int i = 0; i < DataColumnCount(); ++i) pending.Texts.push_back(QString());
  m_rows.push_back(std::move(pending));
  m_pending = true;
  endInsertRows();
  return row;
}

void TListEditorModel::CancelPending() {
  if (!m_pending) return;
  // The insert may already have ended in the dataset; the row still has to leave the table.
  if (m_dataSet.State() == platform::dsInsert) m_dataSet.Cancel();
  const int row = rowCount() - 1;
  beginRemoveRows({}, row, row);
  m_rows.pop_back();
  m_pending = false;
  endRemoveRows();
}

void TListEditorModel::PostPending() {
  if (!m_pending) {
    // A data-aware grid leaves nothing unposted when the dialog ends.
    if (m_dataSet.State() == platform::dsEdit) m_dataSet.Post();
    return;
  }
  const QStringList& texts = m_rows.back().Texts;
  // Spaces alone count as empty, so a new row left blank is dropped instead of stored.
  const bool empty = std::all_of(texts.begin(), texts.end(), [](const QString& t) { return t.trimmed().isEmpty(); });
  if (empty) {
    CancelPending();
    return;
  }
  WriteCell(rowCount() - 1, 0, texts.value(0));
}

// Writes one cell and posts at once. A pending row gets its dataset row and its ID here; an
// existing row is located by ID, and when it is not found nothing changes.
void TListEditorModel::WriteCell(int row, int dataColumn, const QString& text) {
  platform::TField* field = m_dataSet.FieldByName(m_columns[static_cast<std::size_t>(dataColumn)].FieldName);
  TRow& entry = m_rows[static_cast<std::size_t>(row)];
  const bool pending = IsPending(row);
  if (pending) {
    // If the dataset has left its insert since NewRow, a new one is opened; otherwise the text
    // would go to whichever row is current.
    if (m_dataSet.State() != platform::dsInsert) m_dataSet.Append();
  } else {
    if (!m_dataSet.Locate("ID", platform::VarFromInteger(entry.ID), 0)) return;
    m_dataSet.Edit();
  }
  try {
    WriteText(*field, text);
    m_dataSet.Post();
  } catch (...) {
    // Only a failed edit is cancelled. A failed insert stays open and m_pending stays set, so the
    // new row can be written again or dropped with CancelPending.
    if (m_dataSet.State() == platform::dsEdit) m_dataSet.Cancel();
    throw;
  }
  // Read back from the field, so the table shows what the dataset holds and not what was typed.
  entry.Texts[dataColumn] = ReadText(*field);
  if (pending) {
    entry.ID = m_dataSet.FieldByName("ID")->GetAsInteger();
    m_pending = false;
  }
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Decides what a delete request means before anything is removed. While a new row is pending, that
// row is dropped whichever row was asked for. Ask leaves the question to the caller; the removal
// itself is done by DeleteRow.
TListEditorModel::TDeleteStep TListEditorModel::BeginDelete(int row) {
  if (!m_canEdit) return TDeleteStep::Nothing;
  if (m_pending) {
    // An appended row that was never posted just goes, without a question.
    CancelPending();
    return TDeleteStep::DroppedNewRow;
  }
  if (m_dataSet.State() == platform::dsEdit) m_dataSet.Cancel();
  return IDAt(row) == 0 ? TDeleteStep::Nothing : TDeleteStep::Ask;
}

void TListEditorModel::DeleteRow(int row, TAppointmentList* items) {
  const std::int32_t id = IDAt(row);
  if (!m_canEdit || id == 0 || IsPending(row)) return;
  if (!m_dataSet.Locate("ID", platform::VarFromInteger(id), 0)) return;
  // The dataset goes first: if the delete throws, the items, the check marks and the table rows
  // are still as they were.
  m_dataSet.Delete();
  // The link kind is read from the query's SQL, so for a dataset of another type the items in
  // memory are left alone.
  if (auto* query = dynamic_cast<vsx::TVSXQuery*>(&m_dataSet)) DropLinkFromItems(LinkKindOf(*query), id, items);
  // Otherwise CheckedIDs would go on naming a row that no longer exists.
  IntArrayRemove(id, CheckedIDs);
  beginRemoveRows({}, row, row);
  m_rows.erase(m_rows.begin() + row);
  endRemoveRows();
}

int TListEditorModel::RemoveFromAllTasks(int row, TAppointmentList* items) {
  const std::int32_t id = IDAt(row);
  // The -1 says the row has no ID, which differs from 0, where the statement ran but found no
  // links.
  if (id == 0) return -1;
  auto* query = dynamic_cast<vsx::TVSXQuery*>(&m_dataSet);
  // A dataset that is not a query has no SQL to tell its kind, so it is treated as a contact list
  // in the database named "DB".
  const TLinkKind kind = query != nullptr ? LinkKindOf(*query) : TLinkKind::Contact;
  const std::string database = query != nullptr ? query->DatabaseName() : std::string("DB");
  return zelvane::RemoveFromAllTasks(database, kind, id, items);
}

int TListEditorModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so Qt expects 0 for a valid parent.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TListEditorModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FirstDataColumn() + DataColumnCount();
}

bool TListEditorModel::IsDataColumn(int column) const {
  return column >= FirstDataColumn() && column < columnCount();
}

QVariant TListEditorModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int row = index.row();
  const bool checked = IsChecked(row);
  if (m_canCheck && index.column() == 0) {
    if (role == Qt::CheckStateRole) return checked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) return Qt::AlignCenter;
  }
  // Tested before the data columns and for any column, so a checked row is coloured across its
  // full width.
  if (role == Qt::BackgroundRole && checked) return kCheckedRowColor;
  if (role == Qt::FontRole && checked) {
    QFont font;
    font.setBold(true);
    return font;
  }
  if (IsDataColumn(index.column()) && (role == Qt::DisplayRole || role == Qt::EditRole)) {
    // View columns include the check column, data columns do not: when FirstDataColumn() is 1,
    // view column 2 shows data column 1.
    return TextAt(row, index.column() - FirstDataColumn());
  }
  return {};
}

bool TListEditorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.row() >= rowCount()) return false;
  if (m_canCheck && index.column() == 0 && role == Qt::CheckStateRole) {
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
  }
  if (!m_canEdit || role != Qt::EditRole || !IsDataColumn(index.column())) return false;
  const int dataColumn = index.column() - FirstDataColumn();
  const QString text = value.toString();
  // Blank text does not post a new row; it stays pending, and the false tells the view that
  // nothing was stored.
  if (IsPending(index.row()) && text.trimmed().isEmpty()) return false;
  // Unchanged text counts as accepted without an edit and post on the dataset.
  if (!IsPending(index.row()) && text == TextAt(index.row(), dataColumn)) return true;
  WriteCell(index.row(), dataColumn, text);
  return true;
}

Qt::ItemFlags TListEditorModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // A row without an ID cannot be ticked, which matches SetChecked ignoring it.
  if (m_canCheck && index.column() == 0 && IDAt(index.row()) != 0) flags |= Qt::ItemIsUserCheckable;
  if (m_canEdit && IsDataColumn(index.column())) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant TListEditorModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (!IsDataColumn(section)) return QString();
  return m_columns[static_cast<std::size_t>(section - FirstDataColumn())].Header;
}

}  // namespace zelvane
