/*
 * Builds CSV lines for items and contacts and writes them to a file. Item exports are driven by
 * column tables: each column names one value for a task row and one for a scheduled row, and a
 * single routine walks the list and asks for each value in turn. The exports differ in their
 * table, in the row kinds they admit and in the function that numbers items for the ID and link
 * columns. Contacts take their columns from the import's field list instead, and are read through
 * a separate query.
 */
#include "exchange/csv/csv_export.h"

#include <cmath>
#include <functional>
#include <span>
#include <unordered_map>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_row.h"
#include "data/items/item_text.h"
#include "engine/sql/components/query.h"
#include "exchange/csv/csv_fields.h"
#include "exchange/csv/csv_import_fields.h"
#include "exchange/csv/csv_values.h"
#include "exchange/exchange_host.h"
#include "exchange/exchange_texts.h"
#include "exchange/files/exchange_file.h"
#include "exchange/files/text_encoding.h"
#include "exchange/notes/notes_text.h"
#include "platform/data_access/field.h"

namespace zelvane {
namespace {

// What a column of an item export holds.
enum class V : std::uint8_t {
  // Gives an empty cell, which keeps the later cells of the row under their headers.
  Empty,
  Number,
  UID,
  Type,
  Description,
  TaskOrder,
  Priority,
  Created,
  Color,
  // Written exactly as BeginDate is; the two names only keep the task and scheduled columns apart
  // in the tables.
  ByDay,
  Completed,
  CompletedDate,
  Duration,
  BeginDate,
  BeginTime,
  EndDate,
  EndTime,
  ReminderOnOff,
  TaskReminderDate,
  TaskReminderTime,
  AlarmDate,
  AlarmTime,
  RecurringString,
  Categories,
  Assignees,
  AlwaysVisible,
  Status,
  SubtaskOf,
  LinkedTo,
  Notes,
};

// A column: its name (a main-window text, or fixed) and its value for a task
// row and for a scheduled-item row.
struct TColumn {
  // Text number of the header, or -1 when the name is in fixed.
  int ids;
  const char* fixed;
  // The row's kind picks between this and scheduled, so one column can draw on different sources
  // under one header.
  V task;
  V scheduled;
};

// The null name is never read, because ColumnName looks at it only for a negative number.
constexpr TColumn Named(int ids, V task, V scheduled) {
  return {ids, nullptr, task, scheduled};
}
constexpr TColumn Fixed(const char* name, V task, V scheduled) {
  return {-1, name, task, scheduled};
}

constexpr TColumn kTodoColumns[] = {
    Fixed("ID", V::Number, V::Empty),
    Fixed("UID", V::UID, V::Empty),
    Named(50, V::Description, V::Empty),
    Fixed("TaskOrder", V::TaskOrder, V::Empty),
    Named(51, V::Priority, V::Empty),
    Named(52, V::Created, V::Empty),
    Named(53, V::Color, V::Empty),
    Named(54, V::ByDay, V::Empty),
    Named(55, V::Completed, V::Empty),
    Named(56, V::CompletedDate, V::Empty),
    Named(57, V::Duration, V::Empty),
    Named(58, V::ReminderOnOff, V::Empty),
    Named(59, V::TaskReminderDate, V::Empty),
    Named(60, V::TaskReminderTime, V::Empty),
    Named(61, V::RecurringString, V::Empty),
    Named(62, V::Categories, V::Empty),
    Named(63, V::Assignees, V::Empty),
    Named(64, V::AlwaysVisible, V::Empty),
    Named(65, V::Status, V::Empty),
    Named(66, V::SubtaskOf, V::Empty),
    Named(67, V::Notes, V::Empty),
};

// Has no Number, SubtaskOf or LinkedTo column, so this export needs no real numbering and passes a
// function that returns 0.
constexpr TColumn kScheduledColumns[] = {
    Fixed("UID", V::Empty, V::UID),
    Named(50, V::Empty, V::Description),
    Named(52, V::Empty, V::Created),
    Named(53, V::Empty, V::Color),
    Named(70, V::Empty, V::BeginDate),
    Named(71, V::Empty, V::BeginTime),
    Named(72, V::Empty, V::EndDate),
    Named(73, V::Empty, V::EndTime),
    Named(55, V::Empty, V::Completed),
    Named(56, V::Empty, V::CompletedDate),
    Named(58, V::Empty, V::ReminderOnOff),
    Named(59, V::Empty, V::AlarmDate),
    Named(60, V::Empty, V::AlarmTime),
    Named(61, V::Empty, V::RecurringString),
    Named(62, V::Empty, V::Categories),
    Named(63, V::Empty, V::Assignees),
    Named(65, V::Empty, V::Status),
    Named(67, V::Empty, V::Notes),
};

// Serves both row kinds. Headers 59 and 60 are shared but filled differently: a task gives its
// reminder time, a scheduled item its next alarm.
constexpr TColumn kCombinedColumns[] = {
    Fixed("ID", V::Number, V::Number),
    Fixed("UID", V::UID, V::UID),
    Named(85, V::Type, V::Type),
    Named(50, V::Description, V::Description),
    Fixed("TaskOrder", V::TaskOrder, V::Empty),
    Named(51, V::Priority, V::Empty),
    Named(52, V::Created, V::Created),
    Named(53, V::Color, V::Color),
    Named(54, V::ByDay, V::Empty),
    Named(55, V::Completed, V::Completed),
    Named(56, V::CompletedDate, V::CompletedDate),
    Named(57, V::Duration, V::Empty),
    Named(70, V::Empty, V::BeginDate),
    Named(71, V::Empty, V::BeginTime),
    Named(72, V::Empty, V::EndDate),
    Named(73, V::Empty, V::EndTime),
    Named(58, V::ReminderOnOff, V::ReminderOnOff),
    Named(59, V::TaskReminderDate, V::AlarmDate),
    Named(60, V::TaskReminderTime, V::AlarmTime),
    Named(61, V::RecurringString, V::RecurringString),
    Named(62, V::Categories, V::Categories),
    Named(63, V::Assignees, V::Assignees),
    Named(64, V::AlwaysVisible, V::Empty),
    Named(65, V::Status, V::Status),
    Named(66, V::SubtaskOf, V::Empty),
    Named(107, V::Empty, V::LinkedTo),
    Named(67, V::Notes, V::Notes),
};

// The contact export's column names, in the order of the contact import's
// fields, whose columns and kinds it writes.
constexpr int kContactHeaderIds[] = {-1,  110, 111, 112, 114, 115, 116, 76,  117, 118, 121, 122, 123, 124,
                                     125, 126, 127, 128, 129, 132, 133, 134, 135, 77,  78,  79,  80,  67};

QString ColumnName(int ids, const char* fixed) {
  return ids < 0 ? QString::fromLatin1(fixed) : MainWindowExchangeText(ids);
}

// The moment an item ends (start day + time + duration), whole minutes
// counted so that the time of day reads back exactly.
double EndMoment(const TAppointment& item) {
  // Rounding to whole minutes removes the error of the day fraction: 10:20 is 0.43055... and
  // becomes exactly 620. An item on day 45000 at 23:30 lasting 90 minutes starts at minute
  // 64801410 and ends at 64801500, which is day 45001 and 60 minutes, so 01:00.
  const std::int64_t start = std::llround((SerialDayOf(item.GetBeginDate()) + item.GetTime()) * 1440);
  const std::int64_t end = start + item.GetDuration();
  // Integer division truncates toward zero, so negative totals are rounded down by hand: an end of
  // -1 gives day -1 with 1439 minutes left, keeping the remainder between 0 and 1439.
  const std::int64_t day = end >= 0 ? end / 1440 : -((-end + 1439) / 1440);
  return static_cast<double>(day) + static_cast<double>(end - day * 1440) / 1440.0;
}

// Turns one item and one column value into cell text. All numbering goes through the function it
// is given, so the ID cell and the cells that refer to other items agree within one export.
class TItemExport {
 public:
  using TNumberOf = std::function<int(const TAppointment*)>;

  explicit TItemExport(TNumberOf numberOf) : m_numberOf(std::move(numberOf)) {}

  QString Value(V value, TAppointment& item) const {
    switch (value) {
      case V::Empty:
        return {};
      case V::Number:
        return QString::number(m_numberOf(&item));
      case V::UID:
        return item.UID;
      case V::Type:
        return item.IsATask ? QStringLiteral("Todo") : QStringLiteral("Scheduled");
      case V::Description:
        return item.Description;
      case V::TaskOrder:
        return CsvTaskOrderText(item.TaskOrder);
      case V::Priority:
        return QString::number(item.GetPriority());
      case V::Created:
        return CsvDateText(item.DateCreated);
      case V::Color:
        return QString::number(item.Color);
      // Both cases share the item's begin date.
      case V::ByDay:
      case V::BeginDate:
        return CsvDateText(item.GetBeginDate());
      case V::Completed:
        return QString::number(item.GetCompleted()) + QLatin1Char('%');
      case V::CompletedDate:
        return CsvDateText(item.GetDateCompleted());
      case V::Duration:
        return CsvDurationText(item.GetDuration());
      case V::BeginTime:
        return CsvTimeText(item.GetTime());
      case V::EndDate:
        // Date and time of the end come from the same computed moment, so an item that runs past
        // midnight gets the next day together with its early hour.
        return CsvDateText(EndMoment(item));
      case V::EndTime:
        return CsvTimeText(EndMoment(item));
      case V::ReminderOnOff:
        return CsvBooleanText(item.RemindInfo.Remind);
      case V::TaskReminderDate:
        return CsvDateText(item.RemindInfo.RemindTime);
      case V::TaskReminderTime:
        return CsvTimeText(item.RemindInfo.RemindTime);
      case V::AlarmDate:
        return CsvDateText(item.NextAlarm);
      case V::AlarmTime:
        return CsvTimeText(item.NextAlarm);
      case V::RecurringString:
        return item.RecurringString();
      case V::Categories:
        return item.GetCategoriesText();
      case V::Assignees:
        return item.GetAssigneesText();
      case V::AlwaysVisible:
        return CsvBooleanText(item.AlwaysVisible);
      case V::Status:
        return item.GetStatusText();
      case V::SubtaskOf:
        return NumberText(item.GetParent());
      case V::LinkedTo:
        return NumberText(item.GetLinked());
      case V::Notes:
        return NotesPlainTextForFile(item.GetNotes());
    }
    // Reached only by a value outside the enumeration; the switch has no default, which lets a
    // compiler warn about a newly added value without a case.
    return {};
  }

 private:
  QString NumberText(const TAppointment* other) const {
    if (other == nullptr) return {};
    // Zero means the other item has no number in this export. The cell is then left empty rather
    // than naming a record that does not exist.
    const int number = m_numberOf(other);
    return number > 0 ? QString::number(number) : QString();
  }

  TNumberOf m_numberOf;
};

// Writes the header, then one record for each admitted item in list order. Each record has exactly
// as many cells as the header, because both loop over the same columns.
QStringList ItemLines(std::span<const TColumn> columns, bool tasks, bool scheduled, TAppointmentList& appointments,
                      const TItemExport::TNumberOf& numberOf) {
  QStringList names;
  for (const TColumn& column : columns) names << ColumnName(column.ids, column.fixed);
  QStringList lines{CsvRecord(names)};
  const TItemExport values(numberOf);
  for (TAppointment* item : appointments) {
    // Reads as two tests in one: a task is skipped when tasks is false, a scheduled item when
    // scheduled is false.
    if (item->IsATask ? !tasks : !scheduled) continue;
    QStringList record;
    record.reserve(static_cast<qsizetype>(columns.size()));
    for (const TColumn& column : columns) record << values.Value(item->IsATask ? column.task : column.scheduled, *item);
    lines << CsvRecord(record);
  }
  return lines;
}

QStringList TodoLines(TAppointmentList& appointments) {
  // Numbers are complete before any line is built, since a subtask may stand before its parent in
  // the list and still has to name it.
  std::unordered_map<const TAppointment*, int> numbers;
  for (TAppointment* item : appointments) {
    // Scheduled items use up no number: for task, scheduled item, task the two tasks get 1 and 2,
    // matching their record positions in the file.
    if (item->IsATask) numbers.emplace(item, static_cast<int>(numbers.size()) + 1);
  }
  // The map is captured by reference, which holds because ItemLines finishes all its calls before
  // returning.
  return ItemLines(kTodoColumns, true, false, appointments, [&numbers](const TAppointment* item) {
    const auto found = numbers.find(item);
    return found == numbers.end() ? 0 : found->second;
  });
}

// The kind comes from the import's field list, so a contact column is written in the form that the
// import expects for it.
QString ContactValue(const platform::TField& field, TCsvColumnKind kind) {
  switch (kind) {
    case TCsvColumnKind::WideText:
      return FieldWideText(field);
    case TCsvColumnKind::AnsiText:
      return FieldText(field);
    case TCsvColumnKind::Date:
      return CsvDateText(field.GetAsDateTime());
    case TCsvColumnKind::Boolean:
      return CsvBooleanText(field.GetAsBoolean());
    case TCsvColumnKind::Notes: {
      const std::string bytes = field.GetAsString();
      // The length is passed explicitly so that the bytes are not cut at a zero byte.
      return NotesPlainTextForFile(NotesFromBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()))));
    }
  }
  return {};
}

QStringList ContactLines() {
  const std::span<const TCsvInternalField> fields = CsvInternalFields(TCsvImportMode::Contacts);
  static_assert(std::size(kContactHeaderIds) == 28);
  QStringList names;
  // Headers are matched to fields by position alone, so a field added, removed or moved in the
  // import's list needs the same change in kContactHeaderIds. An entry of -1 takes the field's own
  // fixed caption.
  for (std::size_t i = 0; i < fields.size(); ++i) names << ColumnName(kContactHeaderIds[i], fields[i].fixedCaption);
  QStringList lines{CsvRecord(names)};
  // Without a data module the result is still a valid export with a header and no records.
  if (DM == nullptr) return lines;
  // A copy of the contact query: the same rows in the same order, without
  // moving the main window's current contact.
  vsx::TVSXQuery& shared = *DM->Q_Contact;
  vsx::TVSXQuery contacts(nullptr);
  contacts.SetDatabaseName(shared.DatabaseName());
  contacts.SetSessionName(shared.SessionName());
  contacts.SetSQL(shared.SQL());
  contacts.Open();
  std::vector<platform::TField*> columns;
  // Fields are looked up once, after opening, and kept in field order, so index i means the same
  // column in the header, here and in each record.
  for (const TCsvInternalField& field : fields) columns.push_back(contacts.FieldByName(field.column));
  ForEachRow(contacts, [&] {
    QStringList record;
    for (std::size_t i = 0; i < fields.size(); ++i) record << ContactValue(*columns[i], fields[i].kind);
    lines << CsvRecord(record);
  });
  return lines;
}

}  // namespace

QStringList CsvExportLines(TCsvExportKind kind, TAppointmentList& appointments) {
  switch (kind) {
    case TCsvExportKind::Todo:
      return TodoLines(appointments);
    case TCsvExportKind::Scheduled:
      // The constant 0 is never shown, as this table asks for no numbers.
      return ItemLines(kScheduledColumns, false, true, appointments, [](const TAppointment*) { return 0; });
    case TCsvExportKind::Combined:
      // Positions count every item, which is why tasks and scheduled items can refer to each other
      // by one number series here.
      return ItemLines(kCombinedColumns, true, true, appointments,
                       [](const TAppointment* item) { return item->GetIndex() + 1; });
    case TCsvExportKind::Contacts:
      return ContactLines();
  }
  return {};
}

// All lines are built before the file is touched, so an error while reading items or contacts
// leaves an existing target as it was. The message follows only a successful write, since a failed
// one throws past it.
int ExportCsvFile(TCsvExportKind kind, const QString& fileName, TAppointmentList& appointments) {
  const QStringList lines = CsvExportLines(kind, appointments);
  QString text;
  for (const QString& line : lines) {
    text += line;
    text += QLatin1String("\r\n");
  }
  WriteFileReplacing(fileName, EncodeUtf16LeWithMark(text));
  ExchangeHost().ShowInformation(MainWindowExchangeText(436));
  // The header is not a record, so an export with nothing to write gives 0.
  return static_cast<int>(lines.size()) - 1;
}

}  // namespace zelvane
