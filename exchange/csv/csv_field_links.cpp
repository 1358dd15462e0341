/*
 * Keeps a list of pairs of positions, one into the mode's internal fields and one into the
 * external names. Add tests a pair through CanAdd, while AutoConnect builds its pairs from loops
 * that stay inside both ranges and pass over linked fields, so either way a stored pair is in
 * range and an internal field is linked at most once. A row is an index into the link vector, so
 * Remove shifts the rows after it.
 */
#include "exchange/csv/csv_field_links.h"

#include <utility>

namespace zelvane {

TCsvFieldLinks::TCsvFieldLinks(TCsvImportMode mode, QStringList externalNames)
    : m_mode(mode), m_externalNames(std::move(externalNames)) {}

int TCsvFieldLinks::InternalCount() const {
  return static_cast<int>(CsvInternalFields(m_mode).size());
}

QString TCsvFieldLinks::InternalCaption(int internal) const {
  if (internal < 0 || internal >= InternalCount()) return {};
  return CsvInternalFieldCaption(CsvInternalFields(m_mode)[static_cast<std::size_t>(internal)]);
}

QString TCsvFieldLinks::ExternalName(int external) const {
  if (external < 0 || external >= ExternalCount()) return {};
  return m_externalNames[external];
}

int TCsvFieldLinks::FindFieldLink(int internal) const {
  for (std::size_t i = 0; i < m_links.size(); ++i) {
    if (m_links[i].internalField == internal) return static_cast<int>(i);
  }
  return -1;
}

bool TCsvFieldLinks::CanAdd(int internal, int external) const {
  return internal >= 0 && internal < InternalCount() && external >= 0 && external < ExternalCount() &&
         !IsLinked(internal);
}

bool TCsvFieldLinks::Add(int internal, int external) {
  if (!CanAdd(internal, external)) return false;
  m_links.push_back({internal, external});
  return true;
}

int TCsvFieldLinks::Remove(int row) {
  if (row < 0 || row >= static_cast<int>(m_links.size())) return -1;
  m_links.erase(m_links.begin() + row);
  if (m_links.empty()) return -1;
  // After the erase the following link already sits at `row`. With three links, removing row 1
  // gives 1, and removing row 2 also gives 1, the new last row.
  return row < static_cast<int>(m_links.size()) ? row : static_cast<int>(m_links.size()) - 1;
}

std::vector<int> TCsvFieldLinks::AutoConnect() {
  std::vector<int> added;
  for (int internal = 0; internal < InternalCount(); ++internal) {
    if (IsLinked(internal)) continue;
    const QString caption = InternalCaption(internal);
    for (int external = 0; external < ExternalCount(); ++external) {
      if (m_externalNames[external].compare(caption, Qt::CaseInsensitive) != 0) continue;
      m_links.push_back({internal, external});
      added.push_back(static_cast<int>(m_links.size()) - 1);
      // Linked fields are tested only in the outer loop, so without this stop two columns of the
      // same name would both be linked to this field.
      break;
    }
  }
  return added;
}

}  // namespace zelvane
