/*
 * Flattens a date-sorted note list into rows of day headings and notes for a Qt view. Fill()
 * builds the rows with pointers and days but no text; data() converts a note's rich text on first
 * request and keeps it in the row, and NoteChanged() drops that copy so the next request converts
 * again.
 */
#include "data/notes/quick_notes_model.h"

#include "data/items/item_text.h"
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "data/rtf/rich_text.h"
#include "data/shared/clock.h"
#include "data/shared/date_captions.h"
#include "data/shared/date_serial.h"

namespace zelvane {

TQuickNotesModel::TQuickNotesModel(QObject* parent) : QAbstractListModel(parent) {}

QString TQuickNotesModel::LineText(const TNote& note) {
  QString text = RtfToPlainText(ToWindows1252(note.Content));
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  return text;
}

// Drops the time of day, so notes at 09:00 and 17:00 of one date share a heading.
QDate TQuickNotesModel::NoteDay(const TNote& note) { return SerialToDateTime(note.DateTime).date(); }

// Sorts the caller's list itself, not a copy. Two notes on Monday and one on Tuesday give five
// rows: heading, note, note, heading, note.
void TQuickNotesModel::Fill() {
  beginResetModel();
  m_lines.clear();
  if (m_notes != nullptr) {
    m_notes->SortByDate();
    m_lines.reserve(static_cast<std::size_t>(m_notes->Count()) + 64);
    QDate previous;
    bool first = true;
    for (TNote* note : *m_notes) {
      const QDate day = NoteDay(*note);
      // The first flag guarantees a heading for the first note even if its day is a null date,
      // which would equal the initial value of previous.
      if (first || day != previous) m_lines.push_back(TLine{nullptr, day, {}, false});
      m_lines.push_back(TLine{note, day, {}, false});
      previous = day;
      first = false;
    }
  }
  endResetModel();
}

void TQuickNotesModel::Clear() {
  beginResetModel();
  m_lines.clear();
  endResetModel();
}

int TQuickNotesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant TQuickNotesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TLine& line = m_lines[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      // The caption is worked out on each call and never kept, since "Today" depends on the
      // current date.
      if (line.Note == nullptr) return FormatDateCaption(line.Day, true, false, SerialToDateTime(ClockToday()).date());
      if (!line.HasText) {
        line.Text = LineText(*line.Note);
        line.HasText = true;
      }
      return line.Text;
    case NoteRole:
      return QVariant::fromValue(static_cast<void*>(line.Note));
    case HeadingRole:
      return line.Note == nullptr;
    case TimeRole:
      return line.Note == nullptr ? QString() : FormatTimeText(SerialToDateTime(line.Note->DateTime).time());
    default:
      return {};
  }
}

TNote* TQuickNotesModel::NoteAt(int row) const {
  if (row < 0 || row >= rowCount()) return nullptr;
  return m_lines[static_cast<std::size_t>(row)].Note;
}

bool TQuickNotesModel::IsHeading(int row) const {
  return row >= 0 && row < rowCount() && m_lines[static_cast<std::size_t>(row)].Note == nullptr;
}

int TQuickNotesModel::RowOf(const TNote* note) const {
  // Headings store a null note, so a null argument would otherwise match the first heading.
  if (note == nullptr) return -1;
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    if (m_lines[i].Note == note) return static_cast<int>(i);
  }
  return -1;
}

// Refreshes the text alone; a note whose date changed keeps its old place and heading until Fill()
// runs again.
void TQuickNotesModel::NoteChanged(const TNote* note) {
  const int row = RowOf(note);
  if (row < 0) return;
  m_lines[static_cast<std::size_t>(row)].HasText = false;
  const QModelIndex index = this->index(row);
  emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
}

}  // namespace zelvane
