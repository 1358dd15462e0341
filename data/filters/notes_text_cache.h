// data/filters/notes_text_cache.h
// TNotesTextCache: the plain text of each item's notes, case-folded for the
// filter's text rules, kept so that a filter change does not read every
// note's RTF again.
//
// Entries are keyed by item ID and hold a shallow copy of the notes lines
// they were made from. A lookup compares the item's lines with that copy: an
// unchanged note shares the copy's data (Qt's implicit sharing), so the test
// is one pointer comparison; any change to the item's lines detaches them
// from the copy, and a reloaded item with the same lines compares equal by
// content. So an entry is never stale, and no one has to report edits.
// Items without an ID yet are converted on every lookup. Entries of deleted
// items stay until Clear (when a data file closes); their number is bounded
// by the file's IDs.
// Threads: user-interface thread only; one cache per filter pane.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <unordered_map>

namespace zelvane {

class TAppointment;

class TNotesTextCache {
 public:
  // FoldCase of the plain text of the item's notes (TAppointment::GetNotes).
  // The reference lives until the next call.
  const QString& FoldedText(TAppointment& item);
  void Clear() { m_entries.clear(); }
  std::size_t Size() const { return m_entries.size(); }
  // How many notes were converted from their stored form so far.
  std::int64_t Conversions() const { return m_conversions; }

 private:
  struct TEntry {
    QStringList lines;
    QString folded;
  };
  QString Convert(const QStringList& lines);

  std::unordered_map<std::int32_t, TEntry> m_entries;
  QString m_unsaved;
  std::int64_t m_conversions = 0;
};

}  // namespace zelvane
