/*
 * Converts appointment records to and from lists of property values identified by number, with the
 * recurrence rule packed into one binary block. EncodeAppointment embeds the result of
 * EncodeRecurrence, and DecodeAppointment hands the same property to DecodeRecurrence. The block
 * has no field names or offsets: both sides must handle the same fields in the same order and
 * width, so a change to one needs the matching change in the other. The decoder accepts somewhat
 * more than the encoder writes, such as pattern 4 and filled instance lists.
 */
#include "exchange/handheld/ce_appointments.h"

#include <cmath>

#include "exchange/handheld/rapi_library.h"

namespace zelvane {
namespace {

constexpr std::uint16_t kVersion = 0x3004;
constexpr std::uint32_t kVersion2 = 0x3005;
// This table and kPatterns are indexed together by the recurrence kind and must stay in step.
// Index 3, for example, gives 0x200C with pattern 3, which DecodeRecurrence reads as
// kCEMonthlyNth.
constexpr std::uint16_t kFrequencies[] = {0x200A, 0x200B, 0x200C, 0x200C, 0x200D, 0x200D};
constexpr std::uint16_t kPatterns[] = {0, 1, 2, 3, 2, 3};
constexpr std::uint32_t kEndTypes[] = {0x2021, 0x2022, 0x2023};
constexpr std::int32_t kMinutesPerDay = 1440;

// Low byte first: 0x3004 is stored as 04 30.
void PutU16(QByteArray& out, std::uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>(v >> 8));
}
void PutU32(QByteArray& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

class TReader {
 public:
  explicit TReader(const QByteArray& bytes) : m_bytes(bytes) {}
  // Reads a little-endian number of up to 4 bytes. Too few bytes left gives nullopt and leaves the
  // position where it was.
  std::optional<std::uint32_t> U(int size) {
    if (m_at + size > m_bytes.size()) return std::nullopt;
    std::uint32_t value = 0;
    // The step through uint8_t matters: where char is signed, a byte such as 0xDF would otherwise
    // widen to a negative number and set all the higher bits.
    for (int i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(m_bytes[m_at + i])) << (8 * i);
    m_at += size;
    return value;
  }

 private:
  // Only a reference is held, so the byte array must outlive the reader.
  const QByteArray& m_bytes;
  qsizetype m_at = 0;
};

// The block stores daily intervals in minutes and yearly ones in months: every 2 days is 2880,
// every 2 years is 24. Weekly and monthly intervals stay as they are. DecodeRecurrence divides by
// the same factors.
std::uint32_t Period(const TCERecurrence& r) {
  switch (r.Kind) {
    case kCEDaily: return static_cast<std::uint32_t>(r.Interval * kMinutesPerDay);
    case kCEYearlyOnDay:
    case kCEYearlyNth: return static_cast<std::uint32_t>(r.Interval * 12);
    default: return static_cast<std::uint32_t>(r.Interval);
  }
}

enum : std::uint16_t {
  kSubject = 0x0037,
  kText4208 = 0x4208,
  kDate420D = 0x420D,
  kValue4213 = 0x4213,
  kReminderMinutes = 0x4501,
  kFlag4215 = 0x4215,
  kText4509 = 0x4509,
  kReminderSet = 0x4503,
  kValue000F = 0x000F,
  kValue0004 = 0x0004,
  kNotes = 0x0017,
  kValue0016 = 0x0016,
  kRecurring = 0x4223,
  kRecurrence = 0x4015,
};

}  // namespace

QByteArray EncodeRecurrence(const TCERecurrence& r) {
  // Clamped so that an unexpected kind cannot index past the ends of the two tables.
  const auto kind = static_cast<std::size_t>(std::clamp<std::int32_t>(r.Kind, 0, 5));
  QByteArray out;
  PutU16(out, kVersion);
  PutU16(out, kVersion);
  PutU16(out, kFrequencies[kind]);
  PutU16(out, kPatterns[kind]);
  PutU16(out, 0);
  PutU32(out, 0);
  PutU32(out, Period(r));
  PutU32(out, 0);
  // The pattern decides how many values follow, so the block's length varies: 68 bytes for pattern
  // 0, 72 for 1 and 2, 76 for 3.
  switch (kPatterns[kind]) {
    case 1:
    case 2: PutU32(out, static_cast<std::uint32_t>(r.DayMaskOrDay)); break;
    case 3:
      PutU32(out, static_cast<std::uint32_t>(r.DayMaskOrDay));
      PutU32(out, static_cast<std::uint32_t>(r.WeekNumber));
      break;
    default: break;
  }
  PutU32(out, kEndTypes[std::clamp(r.EndKind, 0, 2)]);
  PutU32(out, static_cast<std::uint32_t>(r.Occurrences));
  PutU32(out, 0);
  // This zero and the next are the lengths of the two instance lists that DecodeRecurrence steps
  // over; with both empty, the start date follows directly.
  PutU32(out, 0);
  PutU32(out, 0);
  PutU32(out, static_cast<std::uint32_t>(DateTimeToCEMinutes(std::trunc(r.StartDate))));
  // The end date counts only when EndKind is 0. For the other kinds a fixed number fills the
  // field, and DecodeRecurrence ignores it and sets EndDate to 0.
  PutU32(out, static_cast<std::uint32_t>(r.EndKind == 0 ? DateTimeToCEMinutes(std::trunc(r.EndDate)) : 0x5AE980DF));
  PutU32(out, kVersion2);
  PutU32(out, kVersion2);
  PutU32(out, static_cast<std::uint32_t>(r.StartTime));
  PutU32(out, static_cast<std::uint32_t>(r.EndTime));
  PutU16(out, 0);
  return out;
}

std::optional<TCERecurrence> DecodeRecurrence(const QByteArray& blob) {
  TReader in(blob);
  TCERecurrence r;
  const auto reader = in.U(2);
  const auto writer = in.U(2);
  const auto frequency = in.U(2);
  const auto pattern = in.U(2);
  // The last two calls only move past unused fields; || evaluates left to right, so they run in
  // block order.
  if (!reader || !writer || !frequency || !pattern || !in.U(2) || !in.U(4)) return std::nullopt;
  const auto period = in.U(4);
  if (!period || !in.U(4)) return std::nullopt;
  switch (*frequency) {
    case 0x200A: r.Kind = kCEDaily; break;
    case 0x200B: r.Kind = kCEWeekly; break;
    // The frequency alone does not settle the kind: monthly and yearly rules each come in two
    // forms, told apart by pattern 3.
    case 0x200C: r.Kind = *pattern == 3 ? kCEMonthlyNth : kCEMonthlyOnDay; break;
    case 0x200D: r.Kind = *pattern == 3 ? kCEYearlyNth : kCEYearlyOnDay; break;
    default: return std::nullopt;
  }
  if (*pattern == 1 || *pattern == 2 || *pattern == 3 || *pattern == 4) {
    const auto value = in.U(4);
    if (!value) return std::nullopt;
    r.DayMaskOrDay = static_cast<std::int32_t>(*value);
    if (*pattern == 3) {
      const auto week = in.U(4);
      if (!week) return std::nullopt;
      r.WeekNumber = static_cast<std::int32_t>(*week);
    }
  }
  switch (r.Kind) {
    case kCEDaily: r.Interval = static_cast<std::int32_t>(*period / kMinutesPerDay); break;
    case kCEYearlyOnDay:
    case kCEYearlyNth: r.Interval = static_cast<std::int32_t>(*period / 12); break;
    default: r.Interval = static_cast<std::int32_t>(*period);
  }
  const auto endType = in.U(4);
  const auto count = in.U(4);
  if (!endType || !count || !in.U(4)) return std::nullopt;
  r.EndKind = *endType == 0x2021 ? 0 : *endType == 0x2022 ? 1 : 2;
  r.Occurrences = static_cast<std::int32_t>(*count);
  // Deleted and modified instances: skipped (none are written).
  for (int list = 0; list < 2; ++list) {
    const auto n = in.U(4);
    // The count comes from the block itself, so it is limited before it drives the loop. Each
    // entry is 4 bytes, and all must be consumed for the dates after the lists to be read from the
    // right place.
    if (!n || *n > 100000) return std::nullopt;
    for (std::uint32_t i = 0; i < *n; ++i) {
      if (!in.U(4)) return std::nullopt;
    }
  }
  const auto start = in.U(4);
  const auto end = in.U(4);
  if (!start || !end || !in.U(4) || !in.U(4)) return std::nullopt;
  const auto startTime = in.U(4);
  const auto endTime = in.U(4);
  if (!startTime || !endTime) return std::nullopt;
  r.StartDate = CEMinutesToDateTime(static_cast<std::int32_t>(*start));
  r.EndDate = r.EndKind == 0 ? CEMinutesToDateTime(static_cast<std::int32_t>(*end)) : 0;
  // Wraps a time past midnight into one day: 1500 minutes becomes 60, which is 1:00. The remainder
  // is taken while the value is unsigned, so it cannot be negative.
  r.StartTime = static_cast<std::int32_t>(*startTime % kMinutesPerDay);
  r.EndTime = static_cast<std::int32_t>(*endTime % kMinutesPerDay);
  return r;
}

TCEPropValues TCEAppointments::EncodeAppointment(const TCEAppointmentRecord& record) {
  // ReminderMinutes2 goes out unless it is 0, so 15 and 30 in the two fields send 30. Flag4215 is
  // sent as 1 or 2, not 1 or 0; decoding takes only 1 as true.
  TCEPropValues props = {
      TCEPropValue::Text(kSubject, record.Subject),
      TCEPropValue::Text(kText4208, record.Text4208),
      TCEPropValue::FileTime(kDate420D, record.Date420D),
      TCEPropValue::Int32(kValue4213, record.Value4213),
      TCEPropValue::Int32(kReminderMinutes, record.ReminderMinutes2 != 0 ? record.ReminderMinutes2
                                                                         : record.ReminderMinutes),
      TCEPropValue::Int32(kFlag4215, record.Flag4215 ? 1 : 2),
  };
  if (!record.Text4509.isEmpty()) props.push_back(TCEPropValue::Text(kText4509, record.Text4509));
  props.push_back(TCEPropValue::Int16(kReminderSet, record.ReminderSet));
  props.push_back(TCEPropValue::Int16(kValue000F, record.Value000F));
  props.push_back(TCEPropValue::Int16(kValue0004, record.Value0004));
  props.push_back(TCEPropValue::AnsiBlob(kNotes, record.NotesText));
  props.push_back(TCEPropValue::BlobInteger(kValue0016, record.Value0016));
  props.push_back(TCEPropValue::Int16(kRecurring, record.Recurring ? 1 : 0));
  // The block is sent only for recurring appointments; for others the Recurrence field is not
  // looked at.
  if (record.Recurring) props.push_back(TCEPropValue::Blob(kRecurrence, EncodeRecurrence(record.Recurrence)));
  return props;
}

TCEAppointmentRecord TCEAppointments::DecodeAppointment(const TCEPropValues& props) {
  TCEAppointmentRecord record;
  // The order of the properties does not matter. An absent one leaves its field at the default, an
  // unknown one is passed over, and of two with the same id the later wins.
  for (const TCEPropValue& value : props) {
    switch (value.Id()) {
      case kSubject: record.Subject = value.AsText(); break;
      case kText4208: record.Text4208 = value.AsText(); break;
      case kDate420D: record.Date420D = value.AsDateTime(); break;
      case kValue4213: record.Value4213 = value.AsInteger(); break;
      case kReminderMinutes:
        // One property fills both fields, so a decoded record encodes to the same minutes again.
        record.ReminderMinutes = value.AsInteger();
        record.ReminderMinutes2 = value.AsInteger();
        break;
      case kFlag4215: record.Flag4215 = value.AsInteger() == 1; break;
      case kText4509: record.Text4509 = value.AsText(); break;
      case kReminderSet: record.ReminderSet = static_cast<std::int16_t>(value.AsInteger()); break;
      case kValue000F: record.Value000F = static_cast<std::int16_t>(value.AsInteger()); break;
      case kValue0004: record.Value0004 = static_cast<std::int16_t>(value.AsInteger()); break;
      case kNotes: record.NotesText = value.AsText(); break;
      case kValue0016: record.Value0016 = value.AsBlobInteger(); break;
      case kRecurring: record.Recurring = value.AsInteger() == 1; break;
      case kRecurrence:
        // A block that cannot be decoded leaves Recurrence at its default, and the rest of the
        // record is still returned.
        if (std::optional<TCERecurrence> recurrence = DecodeRecurrence(value.Data)) record.Recurrence = *recurrence;
        break;
      default: break;
    }
  }
  return record;
}

}  // namespace zelvane
