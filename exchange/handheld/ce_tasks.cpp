/*
 * Translates between a TCETaskRecord and the property values of a handheld task, matching fields
 * by property identifier. The base class reaches DecodeTask after reading a record and EncodeTask
 * before writing one. Encoding can change the record's dates, so a caller sees the values that
 * were sent.
 */
#include "exchange/handheld/ce_tasks.h"

#include "data/shared/clock.h"

namespace zelvane {
namespace {

// Decoding and encoding share these identifiers, so a field is read back from the property it was
// written to.
enum : std::uint16_t {
  kSubject = 0x0037,
  kPriority = 0x0026,
  kStartDate = 0x4104,
  kDueDate = 0x4105,
  kReminderSet = 0x4503,
  kReminderMinutes = 0x4501,
  kValue4126 = 0x4126,
  kValue0004 = 0x0004,
  kComplete = 0x410F,
  kNotes = 0x0017,
  kValue0016 = 0x0016,
  kText4509 = 0x4509,
};

// Date-time numbers count in days, so this is added to a start date directly.
constexpr double kDefaultTaskDays = 14;

}  // namespace

// A missing property leaves the field's default, while one of an unexpected type stores the
// accessor's fallback, such as -1 for an integer. If an identifier repeats, the last value wins.
TCETaskRecord TCETasks::DecodeTask(const TCEPropValues& props) {
  TCETaskRecord record;
  for (const TCEPropValue& value : props) {
    switch (value.Id()) {
      case kSubject: record.Subject = value.AsText(); break;
      case kPriority: record.Priority = value.AsInteger(); break;
      case kStartDate: record.StartDate = value.AsDateTime(); break;
      case kDueDate: record.DueDate = value.AsDateTime(); break;
      case kReminderSet: record.ReminderSet = value.AsInteger(); break;
      case kReminderMinutes: record.ReminderMinutes = value.AsInteger(); break;
      case kValue4126: record.Value4126 = static_cast<std::int16_t>(value.AsInteger()); break;
      case kValue0004: record.Value0004 = static_cast<std::int16_t>(value.AsInteger()); break;
      case kComplete: record.Complete = static_cast<std::int16_t>(value.AsInteger()); break;
      case kNotes: record.NotesText = value.AsText(); break;
      // This integer travels as a four-byte blob, so AsInteger would give -1 for it.
      case kValue0016: record.Value0016 = value.AsBlobInteger(); break;
      case kText4509: record.Text4509 = value.AsText(); break;
      default: break;
    }
  }
  return record;
}

TCEPropValues TCETasks::EncodeTask(TCETaskRecord& record) {
  // The start date must be settled first, because the due date is compared with it and derived
  // from it.
  if (record.StartDate == 0) record.StartDate = ClockNow();
  // With start 45000, a due date of 44990 becomes 45014 and one of 45000 stays. The negated
  // comparison also replaces a NaN.
  if (!(record.DueDate >= record.StartDate)) record.DueDate = record.StartDate + kDefaultTaskDays;
  return {
      TCEPropValue::Text(kSubject, record.Subject),
      TCEPropValue::AnsiBlob(kNotes, record.NotesText),
      TCEPropValue::BlobInteger(kValue0016, record.Value0016),
      TCEPropValue::Int32(kPriority, record.Priority),
      TCEPropValue::Int32(kReminderSet, record.ReminderSet),
      TCEPropValue::Int32(kReminderMinutes, record.ReminderMinutes),
      TCEPropValue::Int16(kValue0004, record.Value0004),
      TCEPropValue::Int16(0x0005, 0),
      TCEPropValue::FileTime(kStartDate, record.StartDate),
      TCEPropValue::FileTime(kDueDate, record.DueDate),
      TCEPropValue::Int16(kComplete, record.Complete),
      TCEPropValue::Int16(kValue4126, record.Value4126),
      TCEPropValue::Text(kText4509, record.Text4509),
      TCEPropValue::Int16(0x0003, 0),
      TCEPropValue::Int32(0x450A, 13),
      TCEPropValue::Int32(0x0002, 0),
  };
}

}  // namespace zelvane
