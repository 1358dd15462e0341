/*
 * Moves one quick note between memory and its dataset row, and keeps the owning list's ID index in
 * step whenever the note's ID changes.
 */
#include "data/items/note.h"

#include <QByteArray>

#include "data/dm/data_module.h"
#include "data/items/item_row.h"
#include "data/items/note_list.h"
#include "data/shared/clock.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "platform/platform_variant.h"

namespace zelvane {

TNote::TNote(TNoteList* list, const QString& content) : DateTime(ClockNow()), Content(content), m_list(list) {}

TNote::~TNote() {
  // The list clears m_list before it deletes a note of its own, so this applies only to a note
  // that was made for a list but never joined it; such a note may still be indexed through SetID.
  if (m_list != nullptr && !m_inList) m_list->UnindexID(this);
}

void TNote::SetID(std::int32_t id) {
  if (id == m_id) return;
  const std::int32_t old = m_id;
  m_id = id;
  // Called after m_id has changed: IndexID drops the entry under the old ID and files the note
  // under the current one.
  if (m_list != nullptr) m_list->IndexID(this, old);
}

void TNote::LoadFromDataset(platform::TDataSet& dataSet, bool locate) {
  if (dataSet.IsEmpty()) return;
  if (locate) {
    // Locate is skipped when the dataset already stands on this note's row.
    if (dataSet.FieldByName("ID")->GetAsInteger() != m_id &&
        !dataSet.Locate("ID", platform::VarFromInteger(m_id), 0)) {
      return;
    }
  } else {
    SetID(dataSet.FieldByName("ID")->GetAsInteger());
  }
  ReadRow(*dataSet.FieldByName("DateTime"), *dataSet.FieldByName("Content"));
}

void TNote::ReadRow(const platform::TField& dateTime, const platform::TField& content) {
  DateTime = dateTime.GetAsFloat();
  Content = FieldText(content);
}

void TNote::SaveToDataset(vsx::TVSXQuery& query) {
  if (m_id != 0 && query.Locate("ID", platform::VarFromInteger(m_id), 0)) {
    query.Edit();
  } else {
    query.Append();
  }
  try {
    query.FieldByName("DateTime")->SetAsFloat(DateTime);
    SetFieldText(*query.FieldByName("Content"), Content);
    query.Post();
  } catch (...) {
    // Ends the open edit or insert before the error passes on; m_id has not been touched yet, so
    // the save can be tried again.
    query.Cancel();
    throw;
  }
  // A new row whose auto-increment value the query does not show yet is
  // found again by the UID its post was given.
  if (query.FieldByName("ID")->GetAsInteger() == 0 && DM != nullptr) {
    DM->ReopenKeepingRecord(query, QStringLiteral("UID"));
  }
  SetID(query.FieldByName("ID")->GetAsInteger());
}

}  // namespace zelvane
