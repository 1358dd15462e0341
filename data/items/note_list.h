// data/items/note_list.h
// TNoteList: the owning list of quick notes with its ID index (a sorted
// TIntList, duplicates an error), as TAppointmentList keeps items.
// Threads: user-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "data/items/int_list.h"
#include "data/items/note.h"

namespace platform {
class TDataSet;
}

namespace zelvane {

class TMyFileStream;

class TNoteList {
 public:
  TNoteList();
  ~TNoteList();
  TNoteList(const TNoteList&) = delete;
  TNoteList& operator=(const TNoteList&) = delete;

  int Count() const { return static_cast<int>(m_notes.size()); }
  TNote* GetItem(int index) const;
  TNote* operator[](int index) const { return GetItem(index); }
  auto begin() const { return m_notes.begin(); }
  auto end() const { return m_notes.end(); }
  int IndexOf(const TNote* note) const;

  // Takes the note (which must have been made for this list).
  int Add(TNote* note);
  // Removes and frees.
  void Remove(TNote* note);
  void Clear();

  TIntList& IDIndex() { return m_idIndex; }
  TNote* FindByID(std::int32_t id) const;

  // Empties the list, opens the query, and appends one note per row.
  void LoadFromDataset(platform::TDataSet& query);
  // Replaces the list with the notes section of an old-format file
  // (data/oldformat/legacy_notes.cpp).
  void LoadFromStream(TMyFileStream& stream);
  // Marks the note's row of Q_Note deleted when it is found, then removes and
  // frees the note; nothing for nullptr.
  void DeleteNote(TNote* note);
  // Oldest first by DateTime (times within the same millisecond count as
  // equal, keeping their order); newest first when "SortNotesReverse" is on.
  void SortByDate();

 private:
  friend class TNote;
  void IndexID(TNote* note, std::int32_t oldID);
  void UnindexID(TNote* note);

  std::vector<TNote*> m_notes;
  TIntList m_idIndex;
};

}  // namespace zelvane
