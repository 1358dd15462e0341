/*
 * Moves values between dataset fields and the types the item code works with. Fields are looked up
 * once and then read row after row, since a field gives the value of the current row. Text has a
 * plain reader and writer for 8-bit and for wide columns; the Whole writers put CheckTextFits in
 * front of the plain ones.
 */
#include "data/items/item_row.h"

#include "data/items/appointment.h"
#include "data/items/item_text.h"
#include "data/texts/data_module_texts.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/field.h"

namespace zelvane {

// The pointers are not looked up again later, so this object must not be used once the dataset's
// fields are gone.
TItemColumns::TItemColumns(platform::TDataSet& dataSet)
    : ID(dataSet.FieldByName("ID")),
      UID(dataSet.FieldByName("UID")),
      IsATask(dataSet.FieldByName("IsATask")),
      DateCreated(dataSet.FieldByName("DateCreated")),
      Color(dataSet.FieldByName("Color")),
      BeginDate(dataSet.FieldByName("BeginDate")),
      WholeDay(dataSet.FieldByName("WholeDay")),
      Description(dataSet.FieldByName("Description")),
      ID_Linked(dataSet.FieldByName("ID_Linked")),
      ID_Parent(dataSet.FieldByName("ID_Parent")),
      Completed(dataSet.FieldByName("Completed")),
      Duration(dataSet.FieldByName("Duration")),
      NextAlarm(dataSet.FieldByName("NextAlarm")),
      Notes(dataSet.FieldByName("Notes")),
      Priority(dataSet.FieldByName("Priority")),
      Time(dataSet.FieldByName("Time")),
      DateCompleted(dataSet.FieldByName("DateCompleted")),
      Recurring(dataSet.FieldByName("Recurring")),
      RecurringString(dataSet.FieldByName("RecurringString")),
      Remind(dataSet.FieldByName("Remind")),
      RemindTime(dataSet.FieldByName("RemindTime")),
      RemindMinBefore(dataSet.FieldByName("RemindMinBefore")),
      LastChanged(dataSet.FieldByName("LastChanged")),
      TaskOrder(dataSet.FieldByName("TaskOrder")),
      AlwaysVisible(dataSet.FieldByName("AlwaysVisible")),
      Status(dataSet.FieldByName("Status")),
      NrAttachments(dataSet.FieldByName("NrAttachments")) {}

TItemLinkRows ReadItemLinkRows(platform::TDataSet& query, const char* column) {
  TItemLinkRows rows;
  // Active is tested first, so a closed query is never asked whether it is empty.
  if (!query.Active() || query.IsEmpty()) return rows;
  platform::TField* task = query.FieldByName("ID_Task");
  platform::TField* value = query.FieldByName(column);
  // The first row of a task creates its array: the rows (7, 3), (9, 1), (7, 5) give 3, 5 under 7
  // and 1 under 9. A task without rows has no key in the map.
  ForEachRow(query, [&] { rows[task->GetAsInteger()].push_back(value->GetAsInteger()); });
  return rows;
}

QString FieldText(const platform::TField& field) {
  const std::string bytes = field.GetAsString();
  // The length is passed along, so a zero byte inside the text does not end it early.
  return FromWindows1252(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void SetFieldText(platform::TField& field, const QString& text) {
  field.SetAsString(ToWindows1252(text).toStdString());
}

QString FieldWideText(const platform::TField& field) {
  return QString::fromStdU16String(field.GetAsWideString());
}

void SetFieldWideText(platform::TField& field, const QString& text) {
  field.SetAsWideString(text.toStdU16String());
}

void CheckTextFits(const QString& text, int size) {
  // The length counts UTF-16 units, so a character outside the Basic Multilingual Plane takes two.
  // With a size of 50, 50 units pass and 51 raise.
  if (size <= 0 || text.size() <= size) return;
  // Only the copy for the message is shortened, to 40 units and three dots.
  const QString shown = text.size() > 40 ? text.left(40) + QStringLiteral("...") : text;
  throw EItemError(siLang_DM()
                       .Text(QStringLiteral("strErrTextTooLong"))
                       .replace(QStringLiteral("%s"), shown)
                       .replace(QStringLiteral("%d"), QString::number(size))
                       .toStdString());
}

void SetFieldTextWhole(platform::TField& field, const QString& text) {
  CheckTextFits(text, field.Size());
  SetFieldText(field, text);
}

void SetFieldWideTextWhole(platform::TField& field, const QString& text) {
  CheckTextFits(text, field.Size());
  SetFieldWideText(field, text);
}

}  // namespace zelvane
