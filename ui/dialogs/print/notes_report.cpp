/*
 * Picks quick notes by the user's choice and prints them in list order, with a heading where the
 * day changes. Collect stores pointers to the chosen notes, not copies, so the notes must outlive
 * the report's printing. WriteRows then places each note's time and text on the shared page.Y.
 */
#include "ui/dialogs/print/notes_report.h"

#include <algorithm>

#include "data/items/item_text.h"
#include "data/items/note_list.h"
#include "data/rtf/rich_text.h"
#include "data/shared/date_captions.h"
#include "ui/dialogs/print/print_canvas.h"
#include "ui/dialogs/print/print_texts.h"
#include "ui/dialogs/print/schedule_report.h"
#include "ui/dialogs/print/task_selection.h"

namespace zelvane {

std::vector<const TNote*> CollectNotes(const TPrintSources& sources, const TNoteChoices& choices) {
  std::vector<const TNote*> notes;
  if (sources.QuickNotes == nullptr) return notes;
  for (const TNote* note : *sources.QuickNotes) {
    switch (choices.Which) {
      case TWhichNotes::All:
        break;
      case TWhichNotes::Selected:
        // The continue skips the note in the outer loop, while a break leaves just the switch and
        // reaches push_back. Notes are matched by address, not by content.
        if (note != sources.NotesPaneNote) continue;
        break;
      case TWhichNotes::DateRange:
        if (!DayInRange(note->DateTime, choices.From, choices.To)) continue;
        break;
    }
    notes.push_back(note);
  }
  return notes;
}

std::pair<QDate, QDate> NotesRangeDefaults(const TNoteList* notes, const QDate& today) {
  // minmax_element returns the end iterator for an empty list, which must not be dereferenced
  // below.
  if (notes == nullptr || notes->Count() == 0) return {today, today};
  const auto [earliest, latest] = std::minmax_element(
      notes->begin(), notes->end(), [](const TNote* a, const TNote* b) { return a->DateTime < b->DateTime; });
  return {DayOf((*earliest)->DateTime), DayOf((*latest)->DateTime)};
}

QString TQuickNotesReport::Title() {
  return PrintText(43);
}

QString TQuickNotesReport::DocumentName() {
  return PrintText(42);
}

bool TQuickNotesReport::Collect() {
  m_notes = CollectNotes(m_sources, m_choices);
  return !m_notes.empty();
}

void TQuickNotesReport::WriteRows(TReportPage& page) {
  const int m = page.Margin();
  const int r = page.Right();
  const int f = m_choices.FontSize;
  QDate previousDay;
  for (const TNote* note : m_notes) {
    const QDate day = DayOf(note->DateTime);
    // previousDay starts invalid, so the first note always gets a heading. Only neighbours are
    // compared: a day that returns later in the list would get a second heading.
    if (!previousDay.isValid() || day != previousDay) {
      page.Y += page.Mm(10);
      TPrintCanvas& canvas = page.Canvas();
      canvas.SetPenWidth(page.Mm(0.1));
      canvas.Polyline({{m, page.Y - page.Mm(0.2)}, {r, page.Y - page.Mm(0.2)}});
      canvas.SetFont({f, true, false});
      PrintWrappedText(page, FormatDateCaption(day, false, false), m, r, false);
      page.Y += page.Mm(5) + page.Canvas().TextHeight(QStringLiteral("X"));
      previousDay = day;
    }
    const QString time = FormatTimeText(TimeOfDay(note->DateTime));
    page.Canvas().SetFont({f, true, false});
    PrintWrappedText(page, time, m + page.Mm(10), r, false);
    page.Canvas().SetFont({f, false, false});
    // The text starts 5 mm after the time, and its wrapped lines return to this same left edge.
    const int left = m + page.Mm(15) + page.Canvas().TextWidth(time);
    PrintWrappedText(page, NotePlainText(*note), left, r, true);
    // Runs even for a note without text, so its time keeps a line of its own.
    page.Y += page.Mm(0.2) + page.Canvas().TextHeight(QStringLiteral("X"));
  }
}

}  // namespace zelvane
