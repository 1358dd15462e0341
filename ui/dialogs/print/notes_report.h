// ui/dialogs/print/notes_report.h
// TQuickNotesReport: the Quick Notes tab's report: the quick notes in the
// list's order (by date and time, newest first with "SortNotesReverse"),
// under a heading per day, each with its time and its text.
//
// Notes (CollectNotes): "&All" every note; "&Selected" the note the notes
// pane shows (none when it shows a task's or a contact's notes); "&Date
// range" the notes whose day lies between From and To, both included.
// A day heading opens where a note's day differs from the previous note's.
// NotesRangeDefaults: the range the dialog starts with: the earliest note's
// day to the latest's, whatever the list's order (today for both with no
// notes), so that "&Date range" at first prints every note.
// Title "Quick Notes"; document "Zelvane - Notes".
// Threads: user-interface thread only.
#pragma once

#include <QDate>
#include <utility>
#include <vector>

#include "data/items/item_text.h"
#include "ui/dialogs/print/print_sources.h"
#include "ui/dialogs/print/report_choices.h"
#include "ui/dialogs/print/report_frame.h"

namespace zelvane {

std::vector<const TNote*> CollectNotes(const TPrintSources& sources, const TNoteChoices& choices);
std::pair<QDate, QDate> NotesRangeDefaults(const TNoteList* notes, const QDate& today);
// NotePlainText: data/items/item_text.h.

class TQuickNotesReport : public TReportOf<TNoteChoices> {
 public:
  using TReportOf::TReportOf;

  QString Title() override;
  QString DocumentName() override;
  bool Collect() override;
  void WriteRows(TReportPage& page) override;

 private:
  std::vector<const TNote*> m_notes;
};

}  // namespace zelvane
