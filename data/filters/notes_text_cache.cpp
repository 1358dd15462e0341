#include "data/filters/notes_text_cache.h"

#include "data/items/appointment.h"
#include "data/items/item_text.h"
#include "data/shared/case_fold.h"

namespace zelvane {

QString TNotesTextCache::Convert(const QStringList& lines) {
  if (lines.isEmpty()) return QString();
  ++m_conversions;
  return FoldCase(NotesPlainText(lines));
}

const QString& TNotesTextCache::FoldedText(TAppointment& item) {
  const QStringList& lines = item.GetNotes();
  if (item.ID() == 0) {
    m_unsaved = Convert(lines);
    return m_unsaved;
  }
  auto [it, added] = m_entries.try_emplace(item.ID());
  TEntry& entry = it->second;
  // QList's equality tests for shared data first, then compares content.
  if (added || entry.lines != lines) {
    entry.folded = Convert(lines);
  }
  // Share the item's data again, so the next test is the quick one.
  entry.lines = lines;
  return entry.folded;
}

}  // namespace zelvane
