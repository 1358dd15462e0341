// One CSV record as a new to-do task or scheduled item.
#include <QVariant>
#include <cmath>
#include <span>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_text.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "engine/sql/components/query.h"
#include "exchange/csv/csv_import_fields.h"
#include "exchange/csv/csv_import_p.h"
#include "exchange/csv/csv_values.h"
#include "exchange/notes/notes_text.h"
#include "platform/data_access/field.h"

namespace zelvane {
namespace {

using T = TCsvItemTarget;

// What a record gives that is applied after all of its links: held values
// start at 0 and count only when both halves of a pair are non-zero. A
// scheduled item's end and reminder times count also when the record gives
// midnight itself: the export writes it for an item that ends at midnight,
// or is reminded of then (a default of midnight still counts as none).
struct THeld {
  double reminderDate = 0;
  double reminderTime = 0;
  double endDate = 0;
  double endTime = 0;
  bool reminderTimeGiven = false;
  bool endTimeGiven = false;
  std::int32_t parentRef = 0;
  QStringList cut;  // captions of fields whose text was cut to fit
};

// The names of a ";"-separated list, each cut to what the column that keeps
// a name holds (a category's name, an assignee's display name), so the name
// stored is the one looked up on the next import, and `cut` says so.
QString FitNames(const QString& text, vsx::TVSXQuery& names, const char* column, bool& cut) {
  if (!names.Active()) names.Open();
  const int size = names.FieldByName(column)->Size();
  QStringList parts = text.split(QLatin1Char(';'));
  for (QString& part : parts) {
    const QString name = part.trimmed();
    if (size <= 0 || name.size() <= size) continue;
    part = name.left(size).trimmed();
    cut = true;
  }
  return parts.join(QLatin1Char(';'));
}

void ApplyNames(TAppointment& item, const TCsvInternalField& field, const QString& text, THeld& held) {
  bool cut = false;
  // Without the data module no column says how long a name may be.
  if (field.target == T::Categories) {
    item.SetCategoriesText(DM ? FitNames(text, *DM->Q_Category, "Name", cut) : text, true, false);
  } else {
    item.SetAssigneesText(DM ? FitNames(text, *DM->Q_Contact, "DisplayAs", cut) : text, true, false);
  }
  if (cut) held.cut << CsvInternalFieldCaption(field);
}

void Apply(TAppointment& item, T target, const QString& text, THeld& held) {
  switch (target) {
    case T::Description:
      item.SetDescription(text);
      break;
    case T::TaskOrder:
      item.TaskOrder = ReadCsvDecimal(text);
      break;
    case T::Priority:
      if (const std::optional<TItemPriority> priority = ReadCsvPriority(text)) item.SetPriority(*priority);
      break;
    case T::Created:
      item.DateCreated = ReadCsvDate(text).value_or(0);
      break;
    case T::Color:
      item.Color = ReadCsvNumber(text).value_or(0xFFFFFF);
      break;
    case T::ByDay:
      item.SetBeginDate(ReadCsvDate(text).value_or(0));
      break;
    case T::Completed:
      item.SetCompleted(ReadCsvCompleted(text));
      break;
    case T::CompletedDate:
      item.SetDateCompleted(ReadCsvDate(text).value_or(0));
      break;
    case T::Duration:
      item.SetDuration(ReadCsvDuration(text, TimeResolution()));
      break;
    case T::ReminderOnOff: {
      TRemindInfo remind = item.RemindInfo;
      remind.Remind = ReadCsvBoolean(text);
      item.SetRemindInfo(remind);
      break;
    }
    case T::ReminderDate:
      held.reminderDate = ReadCsvDate(text).value_or(item.GetBeginDate());
      break;
    case T::ReminderTime: {
      const std::optional<double> time = ReadCsvDateTime(text);
      held.reminderTime = SerialTimeOfDay(time.value_or(item.GetTime()));
      held.reminderTimeGiven = time.has_value() || held.reminderTime != 0;
      break;
    }
    case T::RecurringString:
      item.SetRecurringString(AnsiText(text));
      break;
    case T::Categories:
    case T::Assignees:
      break;  // ApplyNames
    case T::AlwaysVisible:
      item.AlwaysVisible = ReadCsvBoolean(text);
      break;
    case T::Status:
      item.SetStatusText(text);
      break;
    case T::SubtaskOf:
      held.parentRef = ReadCsvNumber(text).value_or(0);
      break;
    case T::Notes:
      item.Notes = NotesLinesFromText(text);
      break;
    case T::BeginDate:
      item.SetBeginDate(ReadCsvDate(text).value_or(ClockToday()));
      break;
    case T::BeginTime:
      item.SetTime(SerialTimeOfDay(ReadCsvDateTime(text).value_or(DayBeginTime())));
      break;
    case T::EndDate:
      held.endDate = ReadCsvDate(text).value_or(item.BeginDate);
      break;
    case T::EndTime: {
      const std::optional<double> time = ReadCsvDateTime(text);
      held.endTime = SerialTimeOfDay(time.value_or(item.GetTime() + TimeResolution() / 1440.0));
      held.endTimeGiven = time.has_value() || held.endTime != 0;
      break;
    }
    case T::None:
      break;
  }
}

std::int64_t WholeMinutes(double span) {
  return std::llround(span * 1440);
}

}  // namespace

std::unique_ptr<TAppointment> MakeImportedItem(TCsvImportMode mode, const QStringList& fields,
                                               const std::vector<TCsvFieldLink>& links, TAppointmentList& owner,
                                               std::int32_t& parentRef, QStringList& cut) {
  const bool task = mode == TCsvImportMode::Todo;
  auto item = std::make_unique<TAppointment>(&owner);
  item->SetIsATask(task);
  const double today = ClockToday();
  item->DateCreated = today;
  if (task) {
    item->BeginDate = 0;
  } else {
    item->Duration = TimeResolution();
    item->BeginDate = today;
    item->Time = DayBeginTime();
  }
  THeld held;
  const std::span<const TCsvInternalField> targets = CsvInternalFields(mode);
  for (const TCsvFieldLink& link : links) {
    if (link.externalField >= fields.size()) continue;
    const TCsvInternalField& field = targets[static_cast<std::size_t>(link.internalField)];
    if (field.target == T::Categories || field.target == T::Assignees) {
      ApplyNames(*item, field, fields[link.externalField], held);
    } else {
      Apply(*item, field.target, fields[link.externalField], held);
    }
  }
  if (task && held.reminderDate != 0 && held.reminderTime != 0) {
    TRemindInfo remind = item->RemindInfo;
    remind.RemindTime = SerialDayOf(held.reminderDate) + held.reminderTime;
    item->SetRemindInfo(remind);
  }
  if (!task && held.endDate != 0 && held.endTimeGiven) {
    const std::int64_t minutes =
        WholeMinutes((SerialDayOf(held.endDate) + held.endTime) - (item->BeginDate + item->GetTime()));
    if (minutes > INT32_MAX) throw ECsvError("Duration out of range");
    item->SetDuration(minutes);
  }
  // The rule's series starts where the item finally starts, whichever link
  // came first, as it does when the row is read back.
  if (!item->RecurringString().isEmpty()) item->SetRecurringString(item->RecurringString());
  if (!task && held.reminderDate != 0 && held.reminderTimeGiven) {
    // The reminder comes before the occurrence it announces: for a series
    // (whose export gives the next reminder, often weeks after the first
    // start) that is the first occurrence from the reminder on, not the
    // series' first one.
    const double reminder = SerialDayOf(held.reminderDate) + held.reminderTime;
    double start = item->BeginDate + item->GetTime();
    if (!item->RecurringString().isEmpty()) {
      if (const double occurrence = item->NextOccurrence(reminder); occurrence > 0) start = occurrence;
    }
    const std::int64_t before = WholeMinutes(start - reminder);
    if (before > INT32_MAX || before < INT32_MIN) throw ECsvError("Reminder out of range");
    TRemindInfo remind = item->RemindInfo;
    remind.RemindMinBefore = static_cast<std::int32_t>(before);
    item->SetRemindInfo(remind);
  }
  // The next reminder is stored with the row, for the reminder queue.
  item->UpdateNextAlarm(false, false);
  parentRef = held.parentRef;
  cut << held.cut;
  return item;
}

double DayBeginTime() {
  return Settings().Values().GetValue(QStringLiteral("BeginTime")).toInt() / 2.0 / 24.0;
}

std::int32_t TimeResolution() {
  return Settings().Values().GetValue(QStringLiteral("TimeResolution")).toInt();
}

}  // namespace zelvane
