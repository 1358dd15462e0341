/*
 * Puts three list models over one links state; their row counts and values come from callbacks, so
 * a model's own work is to announce changes. AddLink and RemoveLink keep one order: test the
 * request, begin the row change, alter the state, end the row change, then report the internal
 * field's linked flag. AutoConnect works out its pairs on a copy and sends them through AddLink,
 * so they follow the same path. The external names stay as constructed, so their model has no
 * changes to report.
 */
#include "exchange/csv/csv_field_links_model.h"

#include <functional>

namespace zelvane {

// A list model whose rows and values are read from the links state each
// time, so it never holds a copy that could go stale.
class TCsvFieldLinksModel::TListModel : public QAbstractListModel {
 public:
  using TRows = std::function<int()>;
  using TValue = std::function<QVariant(int row, int role)>;
  TListModel(TRows rows, TValue value) : m_rows(std::move(rows)), m_value(std::move(value)) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // Rows of a flat list have no children, so a valid parent gets 0 rather than the whole list
    // again.
    return parent.isValid() ? 0 : m_rows();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // This turns away out-of-range rows and indexes of other models before the callback runs; the
    // link list's callback indexes its vector without a test of its own.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    return m_value(index.row(), role);
  }

  void BeginInsert(int row) { beginInsertRows(QModelIndex(), row, row); }
  void EndInsert() { endInsertRows(); }
  void BeginRemove(int row) { beginRemoveRows(QModelIndex(), row, row); }
  void EndRemove() { endRemoveRows(); }
  void RowChanged(int row, int role) {
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {role});
  }

 private:
  TRows m_rows;
  TValue m_value;
};

TCsvFieldLinksModel::TCsvFieldLinksModel(TCsvImportMode mode, QStringList externalNames)
    : m_links(mode, std::move(externalNames)) {
  // The callbacks capture `this`, so the object must stay at one address; the deleted copy
  // operations also rule out moving it.
  m_internal = std::make_unique<TListModel>([this] { return m_links.InternalCount(); },
                                            [this](int row, int role) -> QVariant {
                                              if (role == Qt::DisplayRole) return m_links.InternalCaption(row);
                                              if (role == LinkedRole) return m_links.IsLinked(row);
                                              return {};
                                            });
  m_external = std::make_unique<TListModel>([this] { return m_links.ExternalCount(); },
                                            [this](int row, int role) -> QVariant {
                                              if (role == Qt::DisplayRole) return m_links.ExternalName(row);
                                              return {};
                                            });
  m_linkList = std::make_unique<TListModel>(
      [this] { return static_cast<int>(m_links.Links().size()); },
      [this](int row, int role) -> QVariant {
        const TCsvFieldLink& link = m_links.Links()[static_cast<std::size_t>(row)];
        const QString internal = m_links.InternalCaption(link.internalField);
        const QString external = m_links.ExternalName(link.externalField);
        if (role == Qt::DisplayRole) return internal + QLatin1String(" = ") + external;
        if (role == InternalCaptionRole) return internal;
        if (role == ExternalNameRole) return external;
        return {};
      });
}

// Defined here because unique_ptr needs the complete TListModel to delete it, and the header only
// declares that class.
TCsvFieldLinksModel::~TCsvFieldLinksModel() = default;

QAbstractListModel& TCsvFieldLinksModel::InternalFields() {
  return *m_internal;
}

QAbstractListModel& TCsvFieldLinksModel::ExternalFields() {
  return *m_external;
}

QAbstractListModel& TCsvFieldLinksModel::LinkList() {
  return *m_linkList;
}

void TCsvFieldLinksModel::LinkedChanged(int internal) {
  m_internal->RowChanged(internal, LinkedRole);
}

bool TCsvFieldLinksModel::AddLink(int internal, int external) {
  // The test comes before BeginInsert, because views that are told of an insert expect the row to
  // be there afterwards.
  if (!m_links.CanAdd(internal, external)) return false;
  // Add appends, so the new row is the present size: with two links it is row 2.
  const int row = static_cast<int>(m_links.Links().size());
  m_linkList->BeginInsert(row);
  m_links.Add(internal, external);
  m_linkList->EndInsert();
  LinkedChanged(internal);
  return true;
}

int TCsvFieldLinksModel::RemoveLink(int row) {
  if (row < 0 || row >= static_cast<int>(m_links.Links().size())) return -1;
  // Read before the removal, since afterwards this row holds the next link or none at all.
  const int internal = m_links.Links()[static_cast<std::size_t>(row)].internalField;
  m_linkList->BeginRemove(row);
  const int next = m_links.Remove(row);
  m_linkList->EndRemove();
  // Reported once the link is gone, because a view answers by reading LinkedRole, which looks in
  // the current links.
  LinkedChanged(internal);
  return next;
}

void TCsvFieldLinksModel::AutoConnect() {
  // The same pairs AutoConnect finds, added one by one so that each insert
  // is reported.
  TCsvFieldLinks probe = m_links;
  const std::vector<int> added = probe.AutoConnect();
  for (int row : added) {
    // The reference points into the copy, which stays unchanged while AddLink grows the real list.
    const TCsvFieldLink& link = probe.Links()[static_cast<std::size_t>(row)];
    AddLink(link.internalField, link.externalField);
  }
}

}  // namespace zelvane
