// exchange/csv/csv_field_links_model.h
// TCsvFieldLinksModel: the CSV import dialog's state (csv_field_links.h) as
// three Qt list models the dialog's lists show directly:
//  * InternalFields(): one row per internal field of the mode; DisplayRole
//    its caption, LinkedRole whether it is linked (drawn struck through).
//  * ExternalFields(): one row per column name of the file; DisplayRole.
//  * LinkList(): one row per link in the order made; DisplayRole
//    "internal = external", InternalCaptionRole and ExternalNameRole the two
//    sides the dialog draws left and right of "=".
// AddLink, RemoveLink and AutoConnect change the state through the models,
// which report exactly what changed (rows inserted into or removed from
// LinkList, LinkedRole of the internal field's row).
// Ownership: the models are owned by this object and live as long as it.
// Threads: user-interface thread.
#pragma once

#include <QAbstractListModel>
#include <memory>

#include "exchange/csv/csv_field_links.h"

namespace zelvane {

class TCsvFieldLinksModel {
 public:
  enum Role {
    LinkedRole = Qt::UserRole + 1,
    InternalCaptionRole,
    ExternalNameRole,
  };

  TCsvFieldLinksModel(TCsvImportMode mode, QStringList externalNames);
  ~TCsvFieldLinksModel();
  TCsvFieldLinksModel(const TCsvFieldLinksModel&) = delete;
  TCsvFieldLinksModel& operator=(const TCsvFieldLinksModel&) = delete;

  const TCsvFieldLinks& Links() const { return m_links; }
  QAbstractListModel& InternalFields();
  QAbstractListModel& ExternalFields();
  QAbstractListModel& LinkList();

  // -1 stands for no selection.
  bool CanAddLink(int internal, int external) const { return m_links.CanAdd(internal, external); }
  bool AddLink(int internal, int external);
  // The row to select next, -1 for none.
  int RemoveLink(int row);
  void AutoConnect();

 private:
  class TListModel;
  void LinkedChanged(int internal);

  TCsvFieldLinks m_links;
  std::unique_ptr<TListModel> m_internal;
  std::unique_ptr<TListModel> m_external;
  std::unique_ptr<TListModel> m_linkList;
};

}  // namespace zelvane
