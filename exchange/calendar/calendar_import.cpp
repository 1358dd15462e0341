#include "exchange/calendar/calendar_import.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <vector>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_text.h"
#include "data/items/item_save_batch.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "exchange/calendar/calendar_export.h"
#include "exchange/calendar/event_mapping.h"
#include "exchange/calendar/foreign_rule.h"
#include "exchange/calendar/rule_exclusions.h"
#include "exchange/exchange_error.h"
#include "exchange/exchange_host.h"
#include "exchange/exchange_texts.h"
#include "exchange/files/stored_uid.h"
#include "exchange/vcalendar/vcal_date_time.h"
#include "exchange/vcalendar/vcalendar.h"
#include "platform/format.h"

namespace zelvane {
namespace {

// The days the organiser keeps, years 1 to 9999, as day numbers.
constexpr double kFirstDay = -693593;
constexpr double kDayAfterLast = 2958466;

class TBusyCursor {
 public:
  explicit TBusyCursor(TExchangeHost& host) : m_host(host) { m_host.SetBusyCursor(true); }
  ~TBusyCursor() { m_host.SetBusyCursor(false); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  TExchangeHost& m_host;
};

// The categories and assignees the filter pane gives imported items, when
// the user agrees.
struct TFilterLists {
  bool apply = false;
  TArrayOfInteger categories;
  TArrayOfInteger assignees;
};

TFilterLists FilterLists(TExchangeHost& host) {
  TFilterLists lists;
  if (!Settings().Values().GetValue(QStringLiteral("ApplyFilterToSchedule")).toBool()) return lists;
  if (const int category = host.CategoryFilterID(); category >= 1) lists.categories.push_back(category);
  if (const int assignee = host.AssigneeFilterID(); assignee >= 1) lists.assignees.push_back(assignee);
  if (lists.categories.empty() && lists.assignees.empty()) return lists;
  const QString question = MainWindowExchangeText(602) + QLatin1String("\r\n\r\n") + MainWindowExchangeText(603) +
                           QLatin1String("\r\n") + MainWindowExchangeText(604);
  lists.apply = host.ConfirmYesNo(question);
  return lists;
}

class TCalendarImport {
 public:
  TCalendarImport(TAppointmentList& appointments, TFilterLists lists)
      : m_appointments(appointments), m_lists(std::move(lists)) {
    // The first scheduled item of each UID, and the UIDs tasks hold.
    for (TAppointment* item : appointments) {
      if (item->IsATask) {
        m_taskUIDs.insert(item->UID);
      } else if (!m_scheduled.contains(item->UID)) {
        m_scheduled.insert(item->UID, item);
      }
    }
  }

  void Event(const TvEventProperties& event, TCalendarImportResult& result) {
    const QString uid = event.UID.isEmpty() ? QString() : StoredUID(event.UID);
    if (!event.RecurrenceID) {
      Import(event, uid, result);
      return;
    }
    // An occurrence moved or changed: its series leaves it out, and it
    // becomes an item of its own.
    const double replaced = *event.RecurrenceID;
    if (TAppointment* series = Scheduled(uid); series != nullptr && !series->RecurringString().isEmpty()) {
      series->SetRecurringString(
          AddExclusions(series->RecurringString(), {ExclusionForStart(replaced, series->Duration, false)}));
      series->SaveToDataset(*DM->Q_Task);
    }
    TvEventProperties single = event;
    single.Recurring.clear();
    single.ExDates.clear();
    const QString occurrenceUid =
        uid.isEmpty() ? QString() : StoredUID(uid + QLatin1Char('#') + QString::fromStdString(DateTimeToVCalText(replaced)));
    Import(single, occurrenceUid, result);
  }

 private:
  TAppointment* Scheduled(const QString& uid) const {
    return uid.isEmpty() ? nullptr : m_scheduled.value(uid, nullptr);
  }

  void Import(const TvEventProperties& event, const QString& uid, TCalendarImportResult& result) {
    TAppointment* item = Scheduled(uid);
    const bool created = item == nullptr;
    if (created) {
      item = new TAppointment(&m_appointments);
      // A UID that names a task stays the task's: the new item keeps its own.
      if (!uid.isEmpty() && !m_taskUIDs.contains(uid)) item->UID = uid;
      item->DateCreated = ClockToday();
      m_appointments.Add(item);
    }
    try {
      ApplyEventToItem(event, *item);
      if (m_lists.apply) {
        item->SetCategoryIDs(m_lists.categories);
        item->SetAssigneeIDs(m_lists.assignees);
      }
      item->UpdateNextAlarm(false, false);
      item->SaveToDataset(*DM->Q_Task);
    } catch (...) {
      if (created) delete m_appointments.Extract(item);
      throw;
    }
    if (created) {
      ++result.Created;
      if (!item->UID.isEmpty() && !m_scheduled.contains(item->UID)) m_scheduled.insert(item->UID, item);
    } else {
      ++result.Updated;
    }
  }

  TAppointmentList& m_appointments;
  TFilterLists m_lists;
  QHash<QString, TAppointment*> m_scheduled;
  QSet<QString> m_taskUIDs;
};

// The events to import, checked before any item is touched, so that a bad
// event stops the import naming the file and its line rather than halfway
// with some items saved and one changed only in memory:
//  * an event cut short (no END:VEVENT) refuses the file;
//  * an event without a start is left out, and the log counts it;
//  * an event on a date alone without an end lasts that day;
//  * another program's rule that breaks its format refuses the file; one
//    the organiser's rules cannot hold is dropped, the event coming in
//    once, and the log names it with its rule;
//  * each is applied to a scratch item: an event the item model refuses (a
//    rule it cannot read, a time past the years it keeps) refuses the file.
std::vector<TvEventProperties> CheckedEvents(const QString& fileName, const TvCalendarMy& calendar,
                                             TAppointmentList& appointments, QStringList& log) {
  const TvEventCollection& events = calendar.vEvents();
  const bool ownFile = calendar.ReadProdID == QLatin1String(kCalendarProdID);
  std::vector<TvEventProperties> checked;
  int withoutStart = 0;
  int firstWithoutStart = 0;
  for (int i = 0; i < events.Count(); ++i) {
    TvEventProperties event = events.Items(i);
    const TvEventSource source =
        i < static_cast<int>(calendar.Sources.size()) ? calendar.Sources[static_cast<std::size_t>(i)] : TvEventSource{};
    auto refuse = [&](const std::string& why) {
      throw EExchangeError(platform::Format("\"%s\": the event on line %d (\"%s\") cannot be imported: %s",
                                            {fileName.toStdString(), source.Line,
                                             event.Summary.left(60).toStdString(), why}));
    };
    if (!source.Ended) refuse("it has no END:VEVENT, so the file is cut short or damaged; nothing was imported");
    if (!source.HasStart) {
      if (withoutStart++ == 0) firstWithoutStart = source.Line;
      continue;
    }
    if (source.StartIsDate && !source.HasEnd) event.Duration = 24 * 60;
    // Another program's rule means what its format says; the organiser's own
    // files carry the organiser's rule text.
    if (!ownFile && !event.Recurring.isEmpty()) {
      const TForeignRule rule = ForeignRuleText(event.Recurring, event.DTStart);
      if (rule.Problem.empty()) {
        event.Recurring = rule.Rule;
      } else if (rule.Unreadable) {
        refuse("its recurrence (" + event.Recurring.toStdString() + ") cannot be read: " + rule.Problem +
               "; nothing was imported");
      } else {
        // A rule the organiser's rules cannot hold would repeat on other
        // days: the event comes in once, at its start, and the user is told
        // which rule to set again by hand. The rest of the file still comes
        // in; an occurrence the file moved stays an item of its own.
        log << QString::fromStdString(platform::Format(
            "The event on line %d (\"%s\") was imported once, without its recurrence (%s): %s",
            {source.Line, event.Summary.left(60).toStdString(), event.Recurring.toStdString(), rule.Problem}));
        event.Recurring.clear();
        event.ExDates.clear();
      }
    }
    TAppointment scratch(&appointments);
    try {
      ApplyEventToItem(event, scratch);
    } catch (const std::exception& error) {
      refuse(std::string(error.what()) + "; nothing was imported");
    }
    const double end = scratch.BeginDate + scratch.Time + scratch.Duration / 1440.0;
    if (scratch.BeginDate < kFirstDay || end >= kDayAfterLast) {
      refuse("it lies outside the years 1 to 9999; nothing was imported");
    }
    checked.push_back(std::move(event));
  }
  if (withoutStart > 0) {
    log << QString::fromStdString(platform::Format(
        "%d %s not imported (the first on line %d)",
        {withoutStart,
         std::string(withoutStart == 1 ? "event without a start (DTSTART) was" : "events without a start (DTSTART) were"),
         firstWithoutStart}));
  }
  return checked;
}

}  // namespace

TCalendarImportResult ImportCalendarFile(const QString& fileName, TAppointmentList& appointments) {
  if (DM == nullptr || !DM->DB->Connected()) throw EExchangeError("No data file is open to import into");
  TExchangeHost& host = ExchangeHost();
  if (appointments.Count() > 0) {
    host.ShowInformation(MainWindowExchangeText(600));
    host.ShowBackupDialog(false, true);
  }
  TvCalendarMy calendar(nullptr);
  calendar.LoadFromFile(fileName);
  TCalendarImportResult result;
  result.Log = calendar.Log;
  const std::vector<TvEventProperties> events = CheckedEvents(fileName, calendar, appointments, result.Log);
  TFilterLists lists = FilterLists(host);
  {
    TBusyCursor busy(host);
    if (!DM->Q_Task->Active()) DM->Q_Task->Open();
    TCalendarImport import(appointments, std::move(lists));
    TItemSaveBatch batch;  // one refresh of the task query for the whole file
    result.Events = static_cast<int>(events.size());
    for (int pass = 0; pass < 2; ++pass) {
      for (const TvEventProperties& event : events) {
        if (event.RecurrenceID.has_value() == (pass == 1)) import.Event(event, result);
      }
    }
    host.ScheduledItemsImported();
  }
  host.ShowInformation(CalendarImportMessage(result));
  return result;
}

QString CalendarImportMessage(const TCalendarImportResult& result) {
  QString message = result.Events == 0 ? MainWindowExchangeText(607)
                                       : QString::number(result.Created) + MainWindowExchangeText(605) +
                                             QString::number(result.Updated) + MainWindowExchangeText(606);
  for (const QString& line : result.Log) message += QLatin1String("\r\n") + line;
  return message;
}

bool IsCalendarFileName(const QString& fileName) {
  return fileName.endsWith(QLatin1String(".ics"), Qt::CaseInsensitive) ||
         fileName.endsWith(QLatin1String(".vcs"), Qt::CaseInsensitive);
}

}  // namespace zelvane
