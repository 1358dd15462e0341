// data/notes/quick_notes_model.h
// TQuickNotesModel: the lines of the quick-notes combo as a Qt list model
// over the main window's quick-notes list (TNoteList), read in place.
//
// Fill(): the list is sorted by date (TNoteList::SortByDate: oldest first,
// newest first with "SortNotesReverse"); walking it in that order, a heading
// line (no note; the day's caption with relative names: "Today",
// "Yesterday", "Tomorrow", else weekday and date) is put before each note
// whose day differs from the previous note's, then the note's own line.
// A note's line text is the plain text of its rich content with every line
// break made a blank; it is worked out when first shown and kept until the
// note changes (NoteChanged), so filling 10,000 notes reads none of them.
//
// Roles: Qt::DisplayRole the line's text; NoteRole the TNote* (null on a
// heading); HeadingRole true on a heading; TimeRole the note's time in the
// short time format (empty on a heading).
// The model holds pointers into the list: Fill() again (or Clear()) after
// notes are added to or removed from it, before the list frees a note.
// Threads: user-interface thread only.
#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QString>
#include <vector>

namespace zelvane {

class TNote;
class TNoteList;

class TQuickNotesModel : public QAbstractListModel {
 public:
  enum TRole { NoteRole = Qt::UserRole + 1, HeadingRole, TimeRole };

  explicit TQuickNotesModel(QObject* parent = nullptr);

  // The list the model shows (not owned), or null; Fill() shows it.
  void SetNotes(TNoteList* notes) { m_notes = notes; }
  TNoteList* Notes() const { return m_notes; }
  void Fill();
  void Clear();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  TNote* NoteAt(int row) const;
  bool IsHeading(int row) const;
  // The line of a note, -1 when it has none.
  int RowOf(const TNote* note) const;
  // The note's content changed: its line text is worked out again.
  void NoteChanged(const TNote* note);

  // The text of a note's line (plain text, line breaks as blanks).
  static QString LineText(const TNote& note);
  static QDate NoteDay(const TNote& note);

 private:
  struct TLine {
    TNote* Note = nullptr;  // null on a heading
    QDate Day;
    mutable QString Text;
    mutable bool HasText = false;
  };

  TNoteList* m_notes = nullptr;
  std::vector<TLine> m_lines;
};

}  // namespace zelvane
