/*
 * Copies calendar items from a connected source into the program's list of scheduled items. Run
 * maps each source item onto a fresh TAppointment, asks PassesFilter about that copy, and then
 * either adds it, writes the same values into the item already known by its UID, or drops it.
 * Filter and overwrite settings come from the option list held by reference, which must outlive
 * the TSyncOutlook object. ItemList has to be set before Run, which otherwise returns zero counts.
 */
#include "exchange/mailsuite/sync_outlook.h"

#include <QHash>
#include <cmath>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_save_batch.h"
#include "data/shared/clock.h"
#include "data/texts/localized_texts.h"
#include "engine/sql/components/query.h"
#include "exchange/exchange_host.h"
#include "exchange/mailsuite/calendar_source.h"
#include "exchange/mailsuite/sync_option_list.h"
#include "exchange/notes/notes_text.h"
#include "exchange/vcalendar/vcal_reader.h"

namespace zelvane {
namespace {

TLocalizedTexts& Texts() {
  // Built on the first call and kept for the rest of the run; the English texts here are keyed the
  // way SyncOutlookText builds its keys, 62 giving "IDS_62".
  static TLocalizedTexts texts(QStringLiteral("siLangSyncOutlook"),
                               {
                                   {"IDS_62", "Error connecting to MS Outlook"},
                                   {"IDS_66", "Import from MS Outlook"},
                                   {"IDS_67", "Importing scheduled tasks"},
                               });
  return texts;
}

constexpr TItemPriority kLow = 6;
constexpr TItemPriority kHigh = 2;

}  // namespace

QString SyncOutlookText(int ids) { return Texts().Text(QStringLiteral("IDS_%1").arg(ids)); }

QString EventRecurrenceRule(const QByteArray& iCalendarText) {
  // The view carries the length of the byte array, so the reader does not depend on a closing
  // zero.
  const std::vector<TvEventProperties> events =
      ReadVCalendarText(std::string_view(iCalendarText.constData(), static_cast<std::size_t>(iCalendarText.size())));
  return events.empty() ? QString() : events.front().Recurring;
}

void CalendarItemToItem(const TCalendarSourceItem& source, TAppointment& item) {
  item.SetIsATask(false);
  item.SetDescription(source.Subject);
  item.Notes = NotesLinesFromText(source.Body);
  item.DateCreated = source.CreationTime;
  // The whole part of Start is the day and the fraction the time: 45000.75 gives day 45000 and
  // time 0.75, which is 18:00.
  item.SetBeginDate(std::floor(source.Start));
  item.SetTime(source.Start - std::floor(source.Start));
  item.SetDuration(source.Duration);
  item.WholeDay = source.AllDayEvent;
  item.SetPriority(source.Importance == 0 ? kLow : source.Importance == 1 ? kPriorityMedium : kHigh);
  if (source.IsRecurring) item.SetRecurringString(EventRecurrenceRule(source.ICalendarText));
  // The reminder is changed on a copy and set as a whole, so fields not named here keep the item's
  // values.
  TRemindInfo remind = item.RemindInfo;
  remind.Remind = source.ReminderSet;
  remind.RemindMinBefore = source.ReminderMinutesBeforeStart;
  remind.RemindTime = 0;
  item.SetRemindInfo(remind);
}

bool TSyncOutlook::PassesFilter(TAppointment& item) const {
  if (m_options.Int(true, QStringLiteral("SchWhich")) != 0) {
    const double today = ClockToday();
    const double from = today + m_options.Int(true, QStringLiteral("SchD1"));
    // The upper bound is the last millisecond of the day, a day having 86400000 of them. With
    // SchD1 and SchD2 both 0 the period runs from today 00:00 to today 23:59:59.999.
    const double to = today + m_options.Int(true, QStringLiteral("SchD2")) + 1 - 1.0 / 86400000.0;
    if (!item.IsInPeriod(from, to)) return false;
  }
  switch (m_options.Int(true, QStringLiteral("SchCompleted"))) {
    case 0: return true;
    case 1: return item.GetCompleted() < 100;
    case 2: return item.GetCompleted() == 100;
    // A stored number outside 0 to 2 lets no item through.
    default: return false;
  }
}

TSyncOutlook::TResult TSyncOutlook::Run() {
  TResult result;
  if (ItemList == nullptr) return result;
  if (!m_options.Bool(true, QStringLiteral("Todo")) && !m_options.Bool(true, QStringLiteral("Sch"))) return result;
  std::unique_ptr<TCalendarSource> source = ConnectCalendarSource();
  if (!source) throw ESyncConnectError(SyncOutlookText(62).toStdString());
  // With only the to-do option on, the connection is still tried and may raise its error, but no
  // item is read.
  if (!m_options.Bool(true, QStringLiteral("Sch"))) return result;
  if (DM == nullptr) throw EExchangeError("No data file is open to import into");
  if (!DM->Q_Task->Active()) DM->Q_Task->Open();
  QHash<QString, TAppointment*> byUID;
  for (TAppointment* item : *ItemList) {
    // Items without a UID stay out of the index, so an empty EntryID can never match one of them.
    // Among items sharing a UID the first in the list is used.
    if (!item->UID.isEmpty() && !byUID.contains(item->UID)) byUID.insert(item->UID, item);
  }
  const bool overwrite = m_options.Bool(true, QStringLiteral("SchOverwrite"));
  TExchangeHost& host = ExchangeHost();
  const int count = source->Count();
  host.ShowProgress(SyncOutlookText(66), SyncOutlookText(67), count, false);
  struct TCloseProgress {
    TExchangeHost& host;
    // The destructor closes the progress window on the normal way out and when an error leaves the
    // loop.
    ~TCloseProgress() { host.CloseProgress(); }
  } closeProgress{host};
  TItemSaveBatch batch;  // one refresh of the task query for every item read
  for (int i = 0; i < count; ++i) {
    const TCalendarSourceItem read = source->Item(i);
    TAppointment* existing = byUID.value(read.EntryID, nullptr);
    // The filter runs on this scratch item, so an existing item stays unchanged when the source
    // item fails. Unless it is released below, the scratch item is freed at the end of the pass.
    auto item = std::make_unique<TAppointment>(ItemList);
    CalendarItemToItem(read, *item);
    const bool passes = PassesFilter(*item);
    if (existing != nullptr) {
      if (passes && overwrite) {
        CalendarItemToItem(read, *existing);
        existing->UpdateNextAlarm(false, false);
        existing->SaveToDataset(*DM->Q_Task);
        ++result.Updated;
      }
    } else if (passes) {
      TAppointment* added = item.release();
      added->UID = read.EntryID;
      ItemList->Add(added);
      try {
        added->UpdateNextAlarm(false, false);
        added->SaveToDataset(*DM->Q_Task);
      } catch (...) {
        // An item that could not be saved must not stay in the list. It is not in byUID yet, so no
        // pointer to it is left there.
        delete ItemList->Extract(added);
        throw;
      }
      // Entering the new item lets a second source item with the same EntryID find it, instead of
      // creating a duplicate.
      if (!read.EntryID.isEmpty()) byUID.insert(read.EntryID, added);
      ++result.Created;
    }
    host.StepProgress();
  }
  host.ScheduledItemsImported();
  return result;
}

}  // namespace zelvane
