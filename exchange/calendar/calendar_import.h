// exchange/calendar/calendar_import.h
// ImportCalendarFile: every event of a calendar file (".ics" or ".vcs", read
// by TvCalendarMy) becomes a scheduled item of `appointments`, updating the
// scheduled item with the event's UID when there is one and creating a new
// item otherwise. Each item is saved on its own, without a transaction.
//
// The run, through the registered exchange host (exchange_host.h):
//  1. When `appointments` holds an item: the advice to back up (IDS_600) and
//     the backup dialog, whatever the user does there.
//  2. The file is read whole; a reader error ends the import before any item
//     is touched. Then every event is checked before any item is touched:
//     one without END:VEVENT (a file cut short), one whose rule breaks its
//     format's grammar (foreign_rule.h), one the item model refuses (a rule
//     it cannot read) or one outside the years 1 to 9999 raises
//     EExchangeError naming the file, the event's line and its summary; one
//     without DTSTART is left out and counted in the log; one on a date
//     alone without DTEND or DURATION lasts that day. Reader errors carry the
//     file's name too.
//  3. With the setting "ApplyFilterToSchedule", the filter pane's category
//     and assignee filters (host) are offered (IDS_602-604, Yes and No); on
//     Yes every imported item gets exactly those (an empty list none).
//  4. Events in file order, those that replace one occurrence of a series
//     (RECURRENCE-ID) after all others:
//     * An event matches the first scheduled item with exactly its UID (found
//       through an index built once, not a scan); tasks never match. An
//       event without UID matches nothing. A UID the TTask.UID column cannot
//       hold (over 150 characters, or characters Windows-1252 lacks) is kept
//       as its fitting start, "~" and the SHA-1 of the whole, so that it
//       matches again on the next import.
//     * A new item joins `appointments` and takes the event's UID, or keeps
//       a new one of its own when that UID names a task or is empty; it is
//       created today. A matched item keeps its creation date.
//     * The event is applied (event_mapping.h), its recurrence as the
//       organiser's rule text with the meaning of the file's format, or as
//       written when the file is the organiser's own (its PRODID); a rule of
//       another program that the organiser's rules cannot hold (the last
//       Friday, the 31st of every month: foreign_rule.h) is left out, the
//       event coming in once, and the log names the event, its line, its
//       rule and why. The item is saved into Q_Task; when the save of a new item fails, the item leaves
//       `appointments` again and the error is passed on (items saved before
//       it stay).
//     * An event with RECURRENCE-ID never overwrites its series: the series
//       (the scheduled item with its UID) gets that occurrence as an
//       excluded range and is saved; the event becomes an item of its own,
//       whose UID is the series' UID, "#" and the replaced start, so that
//       importing the file again updates it.
//  5. The host hears ScheduledItemsImported; the message is shown: IDS_607
//     "No tasks to import" for a file without events, else "<n> tasks
//     created, <m> tasks updated", followed by the log (an unknown time
//     zone, to-dos and events left out, with counts) on lines of their own.
// The busy cursor is shown from step 4 on and restored however the run ends.
// Requires: DM set, its database connected.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <QStringList>

namespace zelvane {

class TAppointmentList;

struct TCalendarImportResult {
  int Events = 0;
  int Created = 0;
  int Updated = 0;
  QStringList Log;
};

TCalendarImportResult ImportCalendarFile(const QString& fileName, TAppointmentList& appointments);
QString CalendarImportMessage(const TCalendarImportResult& result);

// Whether a dropped file is a calendar file: its name ends in ".ics" or
// ".vcs", in any case.
bool IsCalendarFileName(const QString& fileName);

}  // namespace zelvane
