// The schedule's commands: new, edit, delete (one occurrence or all),
// duplicate, and items moved or resized with the mouse.
#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "data/filters/filter_state.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "data/recurrence/recurrence_handler.h"
#include "data/schedule/schedule_completion.h"
#include "data/schedule/schedule_texts.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "data/shared/date_serial.h"
#include "ui/controls/modal_result.h"
#include "ui/controls/ner_calendar.h"
#include "ui/controls/planner_view.h"
#include "ui/dialogs/app_properties.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/schedule_pane.h"

namespace zelvane {

namespace {

// Moments here are day serials: the whole part is the day, the fraction the time of day, so a
// minute is 1/1440.
constexpr double kMinute = 1.0 / 1440;

// Rounds to the nearest minute, because fractions of a day are seldom exact: a half hour that
// comes out as 29.99999 minutes must give 30, not 29.
std::int64_t WholeMinutes(double span) { return static_cast<std::int64_t>(std::llround(span * 1440)); }

// The floor of 1 keeps a zero or negative setting from giving new items an empty or backward span.
int TimeResolution() { return std::max(1, Settings().Values().GetInt(QStringLiteral("TimeResolution"), 30)); }

}  // namespace

// Gives the begin and end for a new item as day serials. A start of 0 from the planner means that
// no cell is selected; the item then begins at the next whole hour and lasts one resolution step.
std::pair<double, double> TSchedulePane::NewItemSpan() const {
  auto [start, end] = Planner->CellSelection();
  if (start == 0) {
    start = NewItemBeginDate() + NextWholeHour();
    end = start + TimeResolution() * kMinute;
  }
  if (m_view == TScheduleView::OneDay || m_view == TScheduleView::CustomDays) {
    // An end at or before the start is taken to lie on the next day: 45000.979 (23:30) to 45000.0
    // becomes an end of 45001.0, which is 30 minutes.
    if (end <= start) end += 1;
    return {start, end};
  }
  // Week and month select whole days: one day gives a timed item of one
  // resolution step at the day's begin time; more days a whole-day item.
  if (end - start > 1 + 1e-9) return {start, end};
  // The floor drops the time of day, so the next-whole-hour start used when nothing is selected
  // has its effect in the day views only.
  const double at = std::floor(start) + GetDayBeginTime();
  return {at, at + TimeResolution() * kMinute};
}

// The item stays out of the list until the editor reports it saved; on a cancel or an exception
// the unique_ptr destroys it and the list is untouched.
void TSchedulePane::NewScheduledItem(QChar firstChar) {
  auto item = std::make_unique<TAppointment>(&m_appointments);
  item->IsATask = false;
  const auto [start, end] = NewItemSpan();
  // Repeats the test by which NewItemSpan returns several days; the two must change together, or a
  // span of days would be stored as a timed item.
  const bool wholeDay = m_view != TScheduleView::OneDay && m_view != TScheduleView::CustomDays && end - start > 1 + 1e-9;
  item->WholeDay = wholeDay;
  item->BeginDate = std::floor(start);
  item->Time = wholeDay ? 0 : start - std::floor(start);
  // A whole-day item ends one minute before midnight of its last day: 45000 to 45003 is 3 days,
  // 4320 - 1 = 4319 minutes. Taking 1e-9 off the end stops rounding noise just past midnight from
  // adding a day. A timed item lasts at least one minute.
  item->SetDuration(wholeDay ? WholeMinutes(std::ceil(end - 1e-9) - std::floor(start)) - 1
                             : std::max<std::int64_t>(1, WholeMinutes(end - start)));
  item->DateCreated = std::floor(ClockNow());
  // A new item under a filter applied to the schedule takes the filter's
  // category and assignee, so that it stays visible.
  if (Filter != nullptr && Filter->ApplyToSchedule()) {
    // Works on its own copy of the IDs and adds one only when it is positive and not yet there, so
    // a filter without a category or assignee changes nothing.
    auto joined = [](TArrayOfInteger ids, int id) {
      if (id > 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
      return ids;
    };
    item->SetCategoryIDs(joined(item->CategoryIDs(), Filter->GetCategoryFilterID()));
    item->SetAssigneeIDs(joined(item->AssigneeIDs(), Filter->GetAssigneeFilterID()));
  }
  // Set only while the editor runs. Both the normal and the failing path clear it, so the typed
  // character cannot turn up in a later edit.
  PendingFirstChar = firstChar;
  bool saved = false;
  try {
    saved = EditAppointment(*item, false);
  } catch (const std::exception& error) {
    PendingFirstChar = QChar();
    ShowExceptionMessage(error);
    return;
  }
  PendingFirstChar = QChar();
  if (!saved) return;
  // Ownership leaves the unique_ptr here, and the raw pointer is kept to select the new item once
  // the pane has been brought up to date.
  TAppointment* added = item.release();
  m_appointments.Add(added);
  AfterChange();
  Planner->SelectID(added->ID());
}

// A cancelled or failed edit returns before AfterChange.
void TSchedulePane::EditScheduledItem() {
  TAppointment* item = GetSelectedScheduledItem();
  if (item == nullptr) return;
  try {
    if (!EditAppointment(*item, false)) return;
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
    return;
  }
  AfterChange();
}

// Shows a failure itself and reports nothing back, so callers go on to AfterChange either way.
void TSchedulePane::SaveItem(TAppointment& item) {
  try {
    m_appointments.Store().AsOne([&item, this] { m_appointments.Store().SaveScheduled(item); });
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
}

// Needs both the stored item, which holds the rule, and the piece selected in the planner, which
// holds the times of one occurrence. For a recurring item, Yes to the second question excludes
// that occurrence, while No deletes the whole series. Turning ConfirmDelete off skips the first
// question only.
void TSchedulePane::DeleteScheduledItem() {
  TAppointment* item = GetSelectedScheduledItem();
  const TScheduleItem* shown = Planner->SelectedItem();
  if (item == nullptr || shown == nullptr) return;
  const TLocalizedTexts& texts = ScheduleTexts();
  if (Settings().Values().GetBool(QStringLiteral("ConfirmDelete"), true) &&
      MessageDlg(texts.Text(119), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
    return;
  if (!item->RecurringString().isEmpty() &&
      MessageDlg(texts.Text(120), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes) {
    // One exclusion with exactly the selected occurrence's times.
    TRecurrencyHandler handler;
    // The rule is parsed, given the exclusion and composed again before the item is touched, so a
    // rule that cannot be parsed leaves the item as it was.
    handler.Rule = item->RecurringString();
    try {
      handler.Parse();
      handler.ExDates.Add(SerialToDateTime(shown->Start), SerialToDateTime(shown->End));
      item->SetRecurringString(handler.Compose());
      // The coming alarm may have belonged to the occurrence just excluded, so it is worked out
      // again before saving.
      item->UpdateComingAlarm();
    } catch (const std::exception& error) {
      ShowExceptionMessage(error);
      return;
    }
    SaveItem(*item);
  } else {
    try {
      // Listeners are told first, while the item is still in the list.
      if (ItemLeaving) ItemLeaving(*item);
      m_appointments.DeleteItem(item);
    } catch (const std::exception& error) {
      ShowExceptionMessage(error);
    }
  }
  AfterChange();
}

void TSchedulePane::DuplicateScheduledItem() {
  TAppointment* item = GetSelectedScheduledItem();
  if (item == nullptr) return;
  auto copy = std::make_unique<TAppointment>(&m_appointments);
  copy->Assign(*item);
  // Must follow Assign, which would otherwise put the original's creation date back.
  copy->DateCreated = std::floor(ClockNow());
  TAppointment* added = copy.release();
  m_appointments.Add(added);
  added->UpdateComingAlarm();
  SaveItem(*added);
  AfterChange();
}

// Outside the day views only the day of an item changes; its time and length stay.
void TSchedulePane::MoveItem(int index, double newStart, double newEnd, bool wholeDay) {
  if (index < 0 || index >= static_cast<int>(Planner->Items().size())) return;
  const bool dayViews = m_view == TScheduleView::OneDay || m_view == TScheduleView::CustomDays;
  MoveScheduledItem(Planner->Items()[index], newStart, newEnd, wholeDay, dayViews);
}

void TSchedulePane::MoveScheduledItem(const TScheduleItem& moved, double newStart, double newEnd, bool wholeDay,
                                      bool timeToo) {
  const TScheduleItem shown = moved;  // `moved` may be a piece the requery below replaces
  // The item with the ID of the piece moved, never another selected one.
  TAppointment* item = m_appointments.FindByID(shown.ID);
  // The piece no longer has an item behind it, so the planner is filled again.
  if (item == nullptr) {
    RequerySchedule();
    return;
  }
  // An occurrence keeps its series' start day: only its time of day and
  // length may change.
  if (!shown.Occurrence) item->BeginDate = std::floor(newStart);
  if (timeToo) {
    item->WholeDay = wholeDay;
    if (wholeDay) {
      // 45000.4 to 45002.0 has its last day at 45001, giving 2 days, 2879 minutes. The max keeps
      // an end at or before the start from yielding less than one day.
      const double lastDay = std::max(std::floor(newStart), std::ceil(newEnd - 1e-9) - 1);
      item->SetDuration(WholeMinutes(lastDay - std::floor(newStart) + 1) - 1);
    } else {
      item->Time = newStart - std::floor(newStart);
      item->SetDuration(std::max<std::int64_t>(1, WholeMinutes(newEnd - newStart)));
    }
  }
  if (!item->RecurringString().isEmpty()) {
    // The rule's first occurrence follows the new start and time.
    item->SetRecurringString(item->RecurringString());
  }
  // Comes after the day, time and rule are settled, since the alarm depends on them.
  item->UpdateComingAlarm();
  SaveItem(*item);
  AfterChange();
}

// Works on a copy of the piece, as the requery may replace the planner's own. The piece goes along
// with the item because one recurring item can stand behind several pieces.
void TSchedulePane::ToggleCompletion(int index) {
  if (index < 0 || index >= static_cast<int>(Planner->Items().size())) return;
  const TScheduleItem shown = Planner->Items()[index];
  TAppointment* item = m_appointments.FindByID(shown.ID);
  if (item == nullptr) {
    RequerySchedule();
    return;
  }
  ToggleScheduleCompletion(*item, shown, ClockToday());
  SaveItem(*item);
  AfterChange();
}

}  // namespace zelvane
