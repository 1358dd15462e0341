// exchange/mailsuite/sync_outlook.h
// TSyncOutlook: imports the mail suite's calendar items as scheduled items,
// when the options (sync_option_list.h) "OutlookImpTodo" or "OutlookImpSch"
// are on; only "OutlookImpSch" brings items in (to-do tasks, contacts,
// notes and the export are not exchanged).
//
// Run:
//  1. Connect (calendar_source.h); no source raises ESyncConnectError with
//     IDS_62 "Error connecting to MS Outlook": nothing is imported.
//  2. The progress window (exchange host) IDS_66 "Import from MS Outlook",
//     IDS_67 "Importing scheduled tasks", one step per item, no Cancel.
//  3. Each item is read into a new scheduled item and matched by its
//     EntryID against the UIDs of ItemList (an index built once); the
//     import filter decides:
//       "SchWhich" 0: every day passes; else the item must occur between
//       today + "SchD1" and the end of today + "SchD2" (IsInPeriod);
//       then "SchCompleted" 0 passes, 1 below 100 %, 2 at 100 %.
//     A match that passes takes the values when "SchOverwrite" is on, and is
//     saved; a new item that passes joins ItemList with the EntryID as UID
//     and is saved. Nothing else changes.
//  Mapping: Subject the description, Body the notes, CreationTime the
//  creation date, Start the begin day and time, Duration, AllDayEvent whole
//  day, Importance 0 Low (6), 1 Medium (4), other High (2), the reminder,
//  never a task. A recurring item's rule is the RRULE of the event in its
//  iCalendar text (unfolded; a time zone's summer-time rule before the event
//  is not the item's).
//  4. The host hears ScheduledItemsImported. An error during the loop passes
//     on; items saved before stay saved.
// Requires: DM set, its database connected.
// Threads: user-interface thread.
#pragma once

#include <QByteArray>
#include <QString>

#include "exchange/exchange_error.h"

namespace zelvane {

class TAppointment;
class TAppointmentList;
class TSyncOptionList;
struct TCalendarSourceItem;

class ESyncConnectError : public EExchangeError {
 public:
  using EExchangeError::EExchangeError;
};

// The import's texts by number (62, 66, 67), in the language in use.
QString SyncOutlookText(int ids);

// The RRULE line of the first event of an iCalendar text ("RRULE:..."),
// empty when it has none.
QString EventRecurrenceRule(const QByteArray& iCalendarText);

// The item's values into a scheduled item (not the UID).
void CalendarItemToItem(const TCalendarSourceItem& source, TAppointment& item);

class TSyncOutlook {
 public:
  explicit TSyncOutlook(const TSyncOptionList& options) : m_options(options) {}
  TAppointmentList* ItemList = nullptr;

  // The number of items created and updated.
  struct TResult {
    int Created = 0;
    int Updated = 0;
  };
  TResult Run();
  // Whether the import filter lets the item through.
  bool PassesFilter(TAppointment& item) const;

 private:
  const TSyncOptionList& m_options;
};

}  // namespace zelvane
