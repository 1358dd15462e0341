/*
 * Owns the quick notes in display order and finds them by ID through a separate sorted index. Both
 * hold the same pointers, so a note must leave the index before it is freed. Loading replaces
 * everything and builds the index in one go, while later changes reach it through IndexID and
 * UnindexID, which TNote also calls.
 */
#include "data/items/note_list.h"

#include <algorithm>
#include <cmath>

#include "data/dm/data_module.h"
#include "data/items/item_row.h"
#include "data/settings/program_settings.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "platform/platform_variant.h"

namespace zelvane {

TNoteList::TNoteList() {
  m_idIndex.SetSorted(true);
  m_idIndex.Duplicates = platform::dupError;
}

TNoteList::~TNoteList() {
  Clear();
}

TNote* TNoteList::GetItem(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index Error");
  return m_notes[static_cast<std::size_t>(index)];
}

int TNoteList::IndexOf(const TNote* note) const {
  const auto it = std::find(m_notes.begin(), m_notes.end(), note);
  return it == m_notes.end() ? -1 : static_cast<int>(it - m_notes.begin());
}

int TNoteList::Add(TNote* note) {
  if (note == nullptr || note->m_inList) throw EListError("The note cannot join the list.");
  if (note->m_list == nullptr) note->m_list = this;
  if (note->m_list != this) throw EListError("The note was made for another list.");
  note->m_inList = true;
  // Covers a note whose ID was set while it had no list, when SetID had no index to enter it in.
  if (note->m_id != 0) IndexID(note, note->m_id);
  m_notes.push_back(note);
  return Count() - 1;
}

void TNoteList::Remove(TNote* note) {
  const int index = IndexOf(note);
  if (index < 0) return;
  m_notes.erase(m_notes.begin() + index);
  UnindexID(note);
  note->m_inList = false;
  // With m_list null, the destructor does not go back to the index.
  note->m_list = nullptr;
  delete note;
}

void TNoteList::Clear() {
  std::vector<TNote*> notes;
  // The notes are swapped out first, so the list and its index are already empty while the notes
  // are destroyed.
  notes.swap(m_notes);
  m_idIndex.Clear();
  for (TNote* note : notes) {
    note->m_inList = false;
    note->m_list = nullptr;
    delete note;
  }
}

void TNoteList::IndexID(TNote* note, std::int32_t oldID) {
  // Both calls name the note as well as the ID, because the entry for an ID may by now belong to
  // another note.
  if (oldID != 0 && oldID != note->m_id) m_idIndex.DeleteObjectOf(oldID, note);
  if (note->m_id != 0) m_idIndex.PutObjectOf(note->m_id, note);
}

void TNoteList::UnindexID(TNote* note) {
  if (note->m_id != 0) m_idIndex.DeleteObjectOf(note->m_id, note);
}

TNote* TNoteList::FindByID(std::int32_t id) const {
  const int entry = m_idIndex.IndexOf(id);
  return entry < 0 ? nullptr : static_cast<TNote*>(m_idIndex.GetObject(entry));
}

void TNoteList::LoadFromDataset(platform::TDataSet& query) {
  // Runs before the query is looked at, so note pointers taken earlier are invalid afterwards even
  // when there are no rows.
  Clear();
  if (!query.Active()) query.Open();
  if (query.IsEmpty()) return;
  std::vector<TIntList::TEntryValue> ids;
  platform::TField* id = query.FieldByName("ID");
  platform::TField* dateTime = query.FieldByName("DateTime");
  platform::TField* content = query.FieldByName("Content");
  try {
    ForEachRow(query, [&] {
      auto* note = new TNote(this, QString());
      // Entered in the list before its row is read, so that Clear in the handler below frees it
      // when a read throws.
      m_notes.push_back(note);
      note->m_inList = true;
      // The index is built once below, not one shifting insert per row.
      note->m_id = id->GetAsInteger();
      note->ReadRow(*dateTime, *content);
      if (note->m_id != 0) ids.push_back({note->m_id, note});
    });
  } catch (...) {
    Clear();
    throw;
  }
  m_idIndex.AddObjects(std::move(ids));
}

void TNoteList::DeleteNote(TNote* note) {
  if (note == nullptr) return;
  // Without a data module, an ID, an open query or a matching row, the note is removed from memory
  // only. When the post throws, Remove is not reached and the note stays in the list.
  if (DM != nullptr && note->ID() != 0 && DM->Q_Note->Active() &&
      DM->Q_Note->Locate("ID", platform::VarFromInteger(note->ID()), 0)) {
    DM->Q_Note->Edit();
    DM->Q_Note->FieldByName("Deleted")->SetAsBoolean(true);
    DM->Q_Note->Post();
  }
  Remove(note);
}

void TNoteList::SortByDate() {
  const bool newestFirst = Settings().Values().GetValue(QStringLiteral("SortNotesReverse")).toBool();
  // DateTime counts days, so 45000.5 becomes 3888043200000 milliseconds. Comparing whole numbers
  // keeps tiny floating-point differences from deciding the order.
  auto millisecond = [](const TNote* note) { return std::llround(note->DateTime * 86400000.0); };
  std::stable_sort(m_notes.begin(), m_notes.end(), [&](const TNote* a, const TNote* b) {
    // The comparison is turned round instead of the sorted list, so notes of equal time keep their
    // order in both directions.
    return newestFirst ? millisecond(a) > millisecond(b) : millisecond(a) < millisecond(b);
  });
}

}  // namespace zelvane
