// data/items/note.h
// TNote: one quick note, a row of table TNote: rich text with a date and
// time. The main window keeps every undeleted note in a TNoteList
// (note_list.h), whose ID index holds the note once it has an ID.
//
// The note's UID is not kept here: posting a new row gives it one (the data
// module's stamping) and saving never touches it again.
// Content holds the column's Windows-1252 text (RTF, or plain text).
// Ownership: List() is the note's list (not owned); a note made for a list
// is not in it until the list adds it. A note must not outlive its list.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <cstdint>

namespace platform {
class TDataSet;
class TField;
}  // namespace platform
namespace vsx {
class TVSXQuery;
}

namespace zelvane {

class TMyFileStream;
class TNoteList;

class TNote {
 public:
  // A note for `list` (not added to it), dated now.
  TNote(TNoteList* list, const QString& content);
  ~TNote();
  TNote(const TNote&) = delete;
  TNote& operator=(const TNote&) = delete;

  double DateTime = 0;
  QString Content;

  TNoteList* List() const { return m_list; }
  std::int32_t ID() const { return m_id; }
  // When different: stores it and, when not 0, enters the note in the list's
  // index (replacing the object of an entry for that ID).
  void SetID(std::int32_t id);

  // The current row (with `locate`, first the row of this note's ID; nothing
  // when it is not found, or on an empty dataset).
  void LoadFromDataset(platform::TDataSet& dataSet, bool locate);
  // Edits the note's row, else appends one; posts; takes the row's ID.
  void SaveToDataset(vsx::TVSXQuery& query);
  // One note record of an old-format file: DateTime, then Content.
  void LoadFromStream(TMyFileStream& stream);

 private:
  friend class TNoteList;
  void ReadRow(const platform::TField& dateTime, const platform::TField& content);

  TNoteList* m_list;
  bool m_inList = false;
  std::int32_t m_id = 0;
};

}  // namespace zelvane
