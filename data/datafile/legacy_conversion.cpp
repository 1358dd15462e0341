#include "data/datafile/legacy_conversion.h"

#include <cmath>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_row.h"
#include "data/items/item_save_batch.h"
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "data/recurrence/recurrence_handler.h"
#include "data/shared/clock.h"
#include "data/shared/date_serial.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "platform/data_access/params.h"
#include "platform/platform_variant.h"

namespace zelvane {

namespace {

// An empty text is stored as null: a key of "" must find such a row.
platform::TPlatformVariant TextKey(const QString& text) {
  return text.isEmpty() ? platform::VarNull() : platform::VarFromWideString(text.toStdU16String());
}

// The legacy recurrence types and the frequencies they stand for.
std::uint8_t FrequencyOf(std::uint8_t legacyType) {
  switch (legacyType) {
    case 0:
      return kFreqDaily;
    case 1:
    case 2:
      return kFreqWeekly;
    case 3:
      return kFreqMonthly;
    default:
      return kFreqYearly;
  }
}

void Report(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

QString LegacyBackupName(const QString& fileName, const std::function<bool(const QString&)>& exists) {
  const QString base = fileName + QStringLiteral(".v2");
  if (!exists(base)) return base;
  for (int counter = 1;; ++counter) {
    const QString candidate = base + QLatin1Char('-') + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0'));
    if (!exists(candidate)) return candidate;
  }
}

std::int32_t FindOrAddAssigneeContact(TDM& dm, const QString& name) {
  const qsizetype blank = name.indexOf(QLatin1Char(' '));
  const QString firstName = blank < 0 ? name : name.left(blank);
  const QString lastName = blank < 0 ? QString() : name.mid(blank + 1);
  vsx::TVSXQuery& contacts = *dm.Q_Contact;
  if (!contacts.Active()) contacts.Open();
  platform::TPlatformVariant keys = platform::VarArrayOf({TextKey(firstName), TextKey(lastName)});
  if (contacts.Locate("FirstName;LastName", keys, 0)) return contacts.FieldByName("ID")->GetAsInteger();

  QString displayAs = lastName.isEmpty() ? firstName : firstName.isEmpty() ? lastName : lastName + ", " + firstName;
  const QString initials = firstName.left(1) + lastName.left(1);
  contacts.Append();
  try {
    SetFieldWideText(*contacts.FieldByName("FirstName"), firstName);
    SetFieldWideText(*contacts.FieldByName("LastName"), lastName);
    contacts.FieldByName("Assignee")->SetAsBoolean(true);
    SetFieldWideText(*contacts.FieldByName("DisplayAs"), displayAs);
    SetFieldWideText(*contacts.FieldByName("Initials"), initials);
    contacts.Post();
  } catch (...) {
    contacts.Cancel();
    throw;
  }
  std::int32_t id = contacts.FieldByName("ID")->GetAsInteger();
  if (id == 0 && dm.ReopenKeepingRecord(contacts, QStringLiteral("UID"))) {
    id = contacts.FieldByName("ID")->GetAsInteger();
  }
  return id;
}

std::int32_t FindOrAddCategory(TDM& dm, const QString& name) {
  vsx::TVSXQuery& categories = *dm.Q_Category;
  if (!categories.Active()) categories.Open();
  if (categories.Locate("Name", TextKey(name), 0)) return categories.FieldByName("ID")->GetAsInteger();
  categories.Append();
  try {
    SetFieldWideText(*categories.FieldByName("Name"), name);
    categories.Post();
  } catch (...) {
    categories.Cancel();
    throw;
  }
  // Reopened, so that the new category takes its place by name.
  const std::int32_t posted = categories.FieldByName("ID")->GetAsInteger();
  categories.Close();
  categories.Open();
  if (posted != 0) return posted;
  return categories.Locate("Name", TextKey(name), 0) ? categories.FieldByName("ID")->GetAsInteger() : 0;
}

QString LegacyRecurrenceRule(const TAppointment& item) {
  const TRecurringInfo& info = item.RecurringInfo;
  if (!info.Recurring) return {};
  TRecurrencyHandler handler;
  handler.Frequency = FrequencyOf(info.RecurType);
  handler.Interval = info.Every;
  if (info.RecurType == 1) {
    for (int day = 1; day <= 7; ++day) handler.Days.set(static_cast<std::size_t>(day), info.Days[day]);
  }
  // The rule keeps every occurrence that starts on its UNTIL day.
  if (!info.NoEndDate) handler.Until = SerialToDateTime(std::trunc(info.EndDate));
  return handler.Compose();
}

void WriteLegacyItems(TDM& dm, TAppointmentList& items, TNoteList& notes, double firstTaskOrder,
                      const TLegacyWriteProgress& progress) {
  auto partStarts = [&](int part) {
    if (progress.PartStarts) progress.PartStarts(part);
  };
  partStarts(1);
  for (TNote* note : notes) {
    note->SaveToDataset(*dm.Q_Note);
    Report(progress.Step);
  }

  for (vsx::TVSXQuery* query : {dm.Q_TaskContact, dm.Q_TaskCategory, dm.Q_Task}) {
    if (!query->Active()) query->Open();
  }
  partStarts(2);
  TItemSaveBatch batch;
  const double now = ClockNow();
  for (int f = 0; f < items.Count(); ++f) {
    TAppointment& item = *items[f];
    item.SetRecurringString(LegacyRecurrenceRule(item));
    item.UpdateNextAlarm(false, false);
    if (item.NextAlarm < now) {
      item.RemindInfo.Remind = false;
      item.SetNextAlarm(0);
    }
    item.TaskOrder = firstTaskOrder + f * 100.0;
    item.SaveToDataset(*dm.Q_Task);
    if (const QString assignee = item.GetLegacyAssignee(); !assignee.isEmpty()) {
      const TArrayOfInteger ids{FindOrAddAssigneeContact(dm, assignee)};
      item.SaveAssigneeIDs(*dm.Q_TaskContact, ids);
      item.SetAssigneeIDs(ids);
    }
    if (const QString project = item.GetLegacyProject(); !project.isEmpty()) {
      const TArrayOfInteger ids{FindOrAddCategory(dm, project)};
      item.SaveCategoryIDs(*dm.Q_TaskCategory, ids);
      item.SetCategoryIDs(ids);
    }
    Report(progress.Step);
  }

  // Items saved before their parent or linked item had a row name it only
  // now that every item has its ID.
  vsx::TVSXQuery& tasks = *dm.Q_Task;
  ForEachRow(tasks, [&] {
    TAppointment* item = items.FindByID(tasks.FieldByName("ID")->GetAsInteger());
    if (item == nullptr) return;
    const std::int32_t parent = item->GetParent() != nullptr ? item->GetParent()->ID() : 0;
    const std::int32_t linked = item->GetLinked() != nullptr ? item->GetLinked()->ID() : 0;
    platform::TField& parentField = *tasks.FieldByName("ID_Parent");
    platform::TField& linkedField = *tasks.FieldByName("ID_Linked");
    if (parentField.GetAsInteger() != parent || linkedField.GetAsInteger() != linked) {
      tasks.Edit();
      parentField.SetAsInteger(parent);
      linkedField.SetAsInteger(linked);
      tasks.Post();
    }
    Report(progress.Step);
  });
}

double HighestTaskOrder(TDM& dm) {
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName(dm.DB->DatabaseName());
  query.SetSQLText("SELECT MAX(TaskOrder) FROM TTask WHERE NOT Deleted");
  query.Open();
  const platform::TField& highest = *query.Fields().Items(0);
  return highest.IsNull() ? 0.0 : highest.GetAsFloat();
}

void SoftDeleteAllItems(TDM& dm) {
  for (const char* table : {"TTask", "TNote"}) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName(dm.DB->DatabaseName());
    query.SetSQLText(std::string("UPDATE ") + table + " SET Deleted = True, LastChanged = :Now WHERE NOT Deleted");
    query.ParamByName("Now")->SetAsDateTime(ClockNow());
    query.ExecSQL();
  }
}

}  // namespace zelvane
