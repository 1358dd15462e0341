// The item's defaults, Assign, the plain setters, completion and status, and
// the rule text.
#include "data/items/appointment.h"

#include <cmath>

#include "data/items/appointment_list.h"
#include "data/items/recurring_series.h"
#include "data/shared/clock.h"
#include "data/shared/control_lists.h"
#include "data/shared/uid.h"
#include "platform/date_time.h"

namespace zelvane {

namespace {

// The day and time of day a new item starts at, from one reading of the
// clock: the next whole hour, which from 23:00 on is midnight of the next
// day. A time of 1.0 would read back from the row's TIME column as 00:00 of
// the item's own day, a day early.
void NewItemStart(double& day, double& time) {
  const double now = ClockNow();
  platform::DateParts date{};
  platform::TimeParts clock{};
  double today = std::trunc(now);
  try {
    platform::DecodeDateTime(now, date, clock);
    today = platform::EncodeDate(date.year, date.month, date.day);
  } catch (const platform::Exception&) {
    clock.hour = 0;
  }
  const int nextHour = clock.hour + 1;
  day = nextHour >= 24 ? today + 1 : today;
  time = nextHour >= 24 ? 0.0 : nextHour / 24.0;
}

}  // namespace

double NextWholeHour() {
  double day = 0;
  double time = 0;
  NewItemStart(day, time);
  return time;
}

double NewItemBeginDate() {
  double day = 0;
  double time = 0;
  NewItemStart(day, time);
  return day;
}

TAppointment::TAppointment(TAppointmentList* list) : m_list(list) {
  UID = NewUID();
  NewItemStart(BeginDate, Time);
  RecurringInfo.EndDate = ClockToday();
}

TAppointment::~TAppointment() {
  // A list removes its members before freeing them; an item that never
  // joined may still have entered the ID index when it was saved.
  if (m_list != nullptr && !m_inList) {
    m_list->UnindexID(this);
    m_list->ForgetPendingTo(this);
  }
}

void TAppointment::Assign(TAppointment& source) {
  if (&source == this) return;
  // A parent that would close a loop is refused before anything is copied.
  TAppointment* parent = source.GetParent();
  const std::int32_t parentID = source.m_idParent;
  CheckParent(parent, parentID);
  if (!m_inList) m_list = source.m_list;
  SetIsATask(source.IsATask);
  DateCreated = source.DateCreated;
  DateCompleted = source.DateCompleted;
  Color = source.Color;
  Priority = source.Priority;
  BeginDate = source.BeginDate;
  Time = source.Time;
  Duration = source.Duration;
  WholeDay = source.WholeDay;
  RecurringInfo = source.RecurringInfo;
  SetRecurringString(source.m_recurringString);
  Description = source.Description;
  LegacyAssignee = source.LegacyAssignee;
  LegacyProject = source.LegacyProject;
  m_categoryIDs = source.m_categoryIDs;
  m_assigneeIDs = source.m_assigneeIDs;
  Notes = source.Notes;
  RemindInfo = source.RemindInfo;
  AlwaysVisible = source.AlwaysVisible;
  StoreLinked(source.m_idLinked, source.m_idLinked == 0 ? source.m_pendingLinked : nullptr);
  TAppointment* oldParent = ParentObject();
  StoreParent(parentID, parentID == 0 ? parent : nullptr);
  if (oldParent != ParentObject()) ResetCompletedCache(oldParent);
  // The completion is copied as it stands rather than set again: setting 100
  // on a copy of a finished recurring task would reopen it.
  Completed = source.Completed;
  m_completedCache = -1;
  ResetParentCaches();
  Status = source.GetStatus();
  DateCompleted = source.GetDateCompleted();
  NrAttachments = source.NrAttachments;
  m_assigneesText.clear();
  m_categoriesText.clear();
}

void TAppointment::SetID(std::int32_t id) {
  const std::int32_t old = m_id;
  m_id = id;
  if (m_list != nullptr && !m_list->IsView()) m_list->IndexID(this, old);
}

void TAppointment::SetIsATask(bool value) {
  if (IsATask == value) return;
  IsATask = value;
  ResetCompletedCache(this);
}

TRecurrencyHandler* TAppointment::GetRecurrencyHandler() const {
  return m_series ? &m_series->Handler() : nullptr;
}

void TAppointment::SetDuration(std::int64_t minutes) {
  if (!IsATask && minutes <= 0) minutes = 1;
  Duration = minutes;
  ResetParentCaches();
}

void TAppointment::SetCategoryIDs(const TArrayOfInteger& ids) {
  if (ids == m_categoryIDs) return;
  m_categoryIDs = ids;
  m_categoriesText.clear();
}

void TAppointment::SetAssigneeIDs(const TArrayOfInteger& ids) {
  if (ids == m_assigneeIDs) return;
  m_assigneeIDs = ids;
  m_assigneesText.clear();
}

bool TAppointment::IsRecurringTask() const {
  return IsATask && !m_recurringString.isEmpty();
}

void TAppointment::SetCompleted(std::int32_t percent) {
  const bool wasDone = Completed == 100;
  const bool recurring = !m_recurringString.isEmpty();
  Completed = percent;
  if (percent == 100) {
    if (IsRecurringTask()) {
      // The occurrence being completed is the next one after the last done.
      // A series with none left is finished already and keeps its date.
      const double next = NextOccurrence(std::trunc(DateCompleted) + 1);
      if (next > 0) DateCompleted = next;
    } else {
      DateCompleted = ClockToday();
    }
    Status = kStatusCompleted;
  } else {
    // Only undoing a completion gives the occurrence done back; a change of
    // progress on an open occurrence leaves the date where it is.
    if (!recurring) {
      DateCompleted = 0;
    } else if (wasDone) {
      DateCompleted -= 1;
    }
    if (Status == kStatusCompleted) Status = kStatusActive;
  }
  // A completed occurrence reopens the item for the next one, if there is one.
  if (percent == 100 && recurring && NextOccurrence(std::trunc(DateCompleted) + 1) > 0) {
    Completed = 0;
    if (Status == kStatusCompleted) Status = kStatusActive;
  }
  // The rolled-up value is worked out again: a parent's own percentage is
  // not what its subtasks add up to.
  ResetCompletedCache(this);
}

TItemStatus TAppointment::GetStatus() {
  if (GetCompleted() == 100) {
    Status = kStatusCompleted;
  } else if (Status == kStatusCompleted) {
    Status = kStatusActive;
  }
  return Status;
}

QString TAppointment::GetStatusText() {
  const TItemStatus status = GetStatus();
  return status < StatusNames.size() ? StatusNames[status] : QString();
}

void TAppointment::SetStatusText(const QString& text) {
  for (std::size_t i = 0; i < StatusNames.size(); ++i) {
    if (StatusNames[i] == text) {
      Status = static_cast<TItemStatus>(i);
      return;
    }
  }
}

void TAppointment::ResetSeries() {
  const wall::Ms start = SerialToWall(platform::ComposeDateTime(BeginDate, Time));
  const wall::Ms end =
      start == wall::kNoTime ? wall::kNoTime : start + Duration * 60 * wall::kMsPerSecond;
  m_series->Reset(m_recurringString, start, end);
}

void TAppointment::SetRecurringString(const QString& text) {
  m_recurringString = text;
  if (text.isEmpty()) {
    m_series.reset();
    return;
  }
  if (!m_series) m_series = std::make_unique<TRecurringSeries>();
  ResetSeries();
  m_series->EnsureCount(2);
  if (m_series->Known().size() < 2) return;
  // A rule of plain steps (no weekdays, months or hours to match) is anchored
  // on the start, which is always its first occurrence. The test below would
  // take a start whose step clamps to a shorter month (the 31st, 29
  // February) for none and drop that occurrence.
  const TRecurrencyHandler& rule = m_series->Handler();
  if (rule.ByDay.Items().empty() && rule.ByMonth.Items().empty() && rule.ByHour.Items().empty()) return;

  // The rule's second occurrence stays the same when the start moves back a
  // day only if the start itself is no occurrence of the rule: then the item
  // moves onto the first real one.
  const wall::Ms second = m_series->Known()[1].first;
  TRecurringSeries earlier;
  const wall::Ms start = SerialToWall(platform::ComposeDateTime(BeginDate, Time));
  if (start == wall::kNoTime) return;
  const wall::Ms length = Duration * 60 * wall::kMsPerSecond;
  earlier.Reset(text, start - wall::kMsPerDay, start - wall::kMsPerDay + length);
  earlier.EnsureCount(2);
  if (earlier.Known().size() >= 2 && earlier.Known()[1].first == second) {
    const double moved = WallToSerial(second);
    BeginDate = std::trunc(moved);
    Time = std::fabs(moved - BeginDate);
    ResetSeries();
    m_series->EnsureCount(2);
  }
}

}  // namespace zelvane
