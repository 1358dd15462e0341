// exchange/vcalendar/vevent.h
// TvEvent: one event of a calendar file, and TvEventCollection, the owning
// list of them that a calendar holds.
//
// TvEvent knows nothing of the organiser's items; the calendar commands copy
// items into events and back. Its properties (TvEventProperties), with the
// line of the file each comes from:
//   Categories CATEGORIES, Classification CLASS, Description DESCRIPTION
//   (one entry per line), DTEnd DTEND, DTStart DTSTART, Location LOCATION,
//   Priority PRIORITY, Resources RESOURCES (one entry per resource), Status
//   STATUS, Summary SUMMARY, Transp TRANSP, URL URL, UID UID, Duration
//   DURATION (whole minutes), Recurring (the whole recurrence line, "RRULE"
//   included), PercentComplete PERCENT-COMPLETE, RecurrenceID RECURRENCE-ID
//   (the start of the one occurrence of a series that this event replaces;
//   none for an event of its own), ExDates EXDATE (starts the series leaves
//   out: a date-time, or a whole day when DateOnly).
// Texts are Unicode (QString): a file may hold text in any script.
// Dates are the class library's date-times (platform/date_time.h), local
// wall-clock times without a zone.
//
// Ownership: the collection owns its events; Add returns a reference that
// stays valid until the event is deleted or the collection cleared or
// assigned. Assign copies the other collection's events (the class
// library's assignment of collections), never sharing them.
// Errors: Items or Delete with an index outside the list raise EVCalendarError
// "List index out of bounds (%d)".
// Threads: one owner at a time.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/vcalendar/vcal_enums.h"
#include "platform/component.h"
#include "platform/date_time.h"

namespace zelvane {

class TvCalendarMy;
class TvEventCollection;

// One start a recurring event leaves out.
struct TvExDate {
  platform::TDateTime Value = 0;
  bool DateOnly = false;  // the whole day of Value

  friend bool operator==(const TvExDate&, const TvExDate&) = default;
};

struct TvEventProperties {
  TvEventCategories Categories;
  TvEventClass Classification = ecPublic;
  QStringList Description;
  platform::TDateTime DTEnd = 0;
  platform::TDateTime DTStart = 0;
  QString Location;
  int Priority = 0;
  QStringList Resources;
  TvEventStatus Status = esNeedsAction;
  QString Summary;
  TvEventTransp Transp = etFree;
  QString URL;
  QString UID;
  int Duration = 0;
  QString Recurring;
  int PercentComplete = 0;
  std::optional<platform::TDateTime> RecurrenceID;
  std::vector<TvExDate> ExDates;

  friend bool operator==(const TvEventProperties&, const TvEventProperties&) = default;
};

class TvEvent : public platform::TPersistent, public TvEventProperties {
 public:
  explicit TvEvent(TvEventCollection* collection = nullptr) : m_collection(collection) {}
  std::string ClassName() const override { return "TvEvent"; }

  // The collection that owns the event; null for one made on its own.
  TvEventCollection* Collection() const noexcept { return m_collection; }
  // Copies another event's properties.
  void Assign(const platform::TPersistent& source) override;

 private:
  TvEventCollection* m_collection;
};

class TvEventCollection : public platform::TPersistent {
 public:
  explicit TvEventCollection(TvCalendarMy* owner) : m_owner(owner) {}
  std::string ClassName() const override { return "TvEventCollection"; }

  TvCalendarMy* Owner() const noexcept { return m_owner; }
  int Count() const noexcept { return static_cast<int>(m_events.size()); }
  TvEvent& Add();
  TvEvent& Items(int index) const;
  void Delete(int index);
  void Clear() noexcept { m_events.clear(); }
  // Copies the other collection's events in place of this one's.
  void Assign(const platform::TPersistent& source) override;
  // Appends one event per entry, in order, with those properties.
  void Append(std::vector<TvEventProperties> events);

 private:
  void CheckIndex(int index) const;

  TvCalendarMy* m_owner;
  std::vector<std::unique_ptr<TvEvent>> m_events;
};

}  // namespace zelvane
