// exchange/csv/csv_field_links.h
// TCsvFieldLinks: the links the CSV import's dialog makes between the
// internal fields of a mode (csv_import_fields.h) and the external fields
// (the column names of the file's first line), as plain logic.
//
// Contract
//  * Links() is in the order the links were made; each names an internal
//    field and an external field by position. An internal field takes at
//    most one link; an external field may serve several internal ones.
//  * CanAdd: both positions are in range and the internal field is not
//    linked (the dialog's "Add link" is enabled exactly then; -1 stands for
//    no selection). Add appends a link only then.
//  * Remove(row) takes out the link at that row (later ones move up) and
//    gives the row to select next: the same row, or the last one when the
//    removed one was last, or -1 when none is left.
//  * AutoConnect walks the internal fields in list order and links each
//    unlinked one to the first external field whose name equals its caption,
//    ignoring case; it never unlinks. It gives the positions of the links it
//    added in Links().
//  * FindFieldLink: the position in Links() of the internal field's link, -1
//    when it has none.
// Threads: user-interface thread.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "exchange/csv/csv_import_fields.h"

namespace zelvane {

struct TCsvFieldLink {
  int internalField = 0;
  int externalField = 0;

  friend bool operator==(const TCsvFieldLink&, const TCsvFieldLink&) = default;
};

class TCsvFieldLinks {
 public:
  TCsvFieldLinks(TCsvImportMode mode, QStringList externalNames);

  TCsvImportMode Mode() const { return m_mode; }
  int InternalCount() const;
  QString InternalCaption(int internal) const;
  bool IsLinked(int internal) const { return FindFieldLink(internal) >= 0; }
  int ExternalCount() const { return static_cast<int>(m_externalNames.size()); }
  QString ExternalName(int external) const;

  const std::vector<TCsvFieldLink>& Links() const { return m_links; }
  int FindFieldLink(int internal) const;
  bool CanAdd(int internal, int external) const;
  bool Add(int internal, int external);
  int Remove(int row);
  std::vector<int> AutoConnect();

 private:
  TCsvImportMode m_mode;
  QStringList m_externalNames;
  std::vector<TCsvFieldLink> m_links;
};

}  // namespace zelvane
