// Field values of the record of the current state: data fields through the
// cursor (its time stamps converted to the field-data form), calculated and
// lookup fields in the buffer's calculated-fields area.
#include <cmath>
#include <cstring>

#include "engine/sql/components/dataset.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/time_stamp.h"
#include "platform/data_access/field.h"

namespace vsx {
namespace {

constexpr double kMSecsPerDay = 86400000.0;

// The cursor's time stamp as the field-data form of ftDateTime: milliseconds
// since the start of day 0.
double TimeStampToFieldDateTime(const TVSXTimeStamp& stamp) {
  // Date 2 with Time 1500 gives 2 * 86400000 + 1500 = 172801500.
  return static_cast<double>(stamp.Date) * kMSecsPerDay + static_cast<double>(stamp.Time);
}

// Rounding to a whole millisecond comes first, so 86399999.6 becomes day 1, time 0, and not day 0
// with a full day's milliseconds. The floor keeps the time from going negative before day 0: -1
// gives day -1 and time 86399999, where truncation would give day 0 and time -1.
TVSXTimeStamp FieldDateTimeToTimeStamp(double milliseconds) {
  const double rounded = std::round(milliseconds);
  const double days = std::floor(rounded / kMSecsPerDay);
  return {static_cast<std::int32_t>(days), static_cast<std::int32_t>(rounded - days * kMSecsPerDay)};
}

// Takes hours, minutes and seconds off the time in turn: 3723004 is 1 hour, 2 minutes, 3 seconds
// and 4 in Fractions, which holds milliseconds here. A day count that is no valid date returns the
// result as constructed, without the time.
platform::TSQLTimeStamp TimeStampToSQL(const TVSXTimeStamp& stamp) {
  platform::TSQLTimeStamp result;
  platform::DateParts date{};
  if (!platform::TryDayCountToDate(stamp.Date, date)) return result;
  result.Year = static_cast<std::int16_t>(date.year);
  result.Month = static_cast<std::uint16_t>(date.month);
  result.Day = static_cast<std::uint16_t>(date.day);
  std::int32_t ms = stamp.Time;
  result.Hour = static_cast<std::uint16_t>(ms / 3600000);
  ms %= 3600000;
  result.Minute = static_cast<std::uint16_t>(ms / 60000);
  ms %= 60000;
  result.Second = static_cast<std::uint16_t>(ms / 1000);
  result.Fractions = static_cast<std::uint32_t>(ms % 1000);
  return result;
}

// The reverse of TimeStampToSQL: 1:02:03 with Fractions 4 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4
// = 3723004.
TVSXTimeStamp SQLToTimeStamp(const platform::TSQLTimeStamp& value) {
  TVSXTimeStamp stamp{};
  stamp.Date = static_cast<std::int32_t>(platform::DateToDayCount(value.Year, value.Month, value.Day));
  stamp.Time = ((value.Hour * 60 + value.Minute) * 60 + value.Second) * 1000 + static_cast<std::int32_t>(value.Fractions);
  return stamp;
}

bool IsTimeStampType(platform::TFieldType type) { return type == platform::ftDateTime || type == platform::ftTimeStamp; }

bool IsCalculated(const platform::TField& field) noexcept {
  return field.FieldKind() == platform::fkCalculated || field.FieldKind() == platform::fkLookup;
}

}  // namespace

bool TVSXDataSet::GetFieldData(platform::TField* field, void* buffer) {
  // Browsing is what nearly every read is in: its record without the switch.
  std::byte* record = State() == platform::dsBrowse ? (IsEmpty() ? nullptr : ActiveBuffer()) : GetActiveRecBuf();
  if (record == nullptr || !Active()) return false;
  if (m_cursor == nullptr) RaiseNilPointer(10050);
  TVSXCursor& cursor = *m_cursor;
  if (IsCalculated(*field)) return ReadCalcFieldData(field, record + cursor.CalcFieldsOffset, buffer);
  // Field numbers start at 1 and the cursor's at 0, so FieldNo 1 is the cursor's field 0.
  const std::int32_t fieldNo = field->FieldNo() - 1;
  // With a null buffer there is nowhere to put a converted value, so the call goes straight to the
  // cursor, as it does for types that need no conversion.
  if (buffer == nullptr || !IsTimeStampType(field->DataType())) return cursor.GetFieldData(fieldNo, buffer, record);
  TVSXTimeStamp stamp{};
  // Read into a local because the cursor's form differs from the caller's; on false the caller's
  // buffer stays untouched.
  if (!cursor.GetFieldData(fieldNo, &stamp, record)) return false;
  if (field->DataType() == platform::ftDateTime) {
    const double milliseconds = TimeStampToFieldDateTime(stamp);
    std::memcpy(buffer, &milliseconds, sizeof milliseconds);
  } else {
    const platform::TSQLTimeStamp value = TimeStampToSQL(stamp);
    std::memcpy(buffer, &value, sizeof value);
  }
  return true;
}

void TVSXDataSet::SetFieldData(platform::TField* field, const void* buffer) {
  const platform::TDataSetState state = State();
  // The range test rests on the order of the state enumeration: moving a state into or out of
  // dsEdit to dsNewValue changes what may be written.
  const bool writable = (state >= platform::dsEdit && state <= platform::dsNewValue) || state == platform::dsInternalCalc;
  if (!writable) throw EVSXException(10007, "Dataset not in edit or insert mode");
  // While a search key is being filled, a field needs a non-negative number and must belong to the
  // index. An empty m_indexFields skips the index test.
  if (state == platform::dsSetKey && (field->FieldNo() < 0 || (!m_indexFields.empty() && !GetIsIndexField(field))))
    throw EVSXException::CreateFmt(20019, "Field %s is not in the current index", {field->DisplayName()});
  TVSXCursor& cursor = RequireCursor(10051);
  std::byte* record = GetActiveRecBuf();
  if (record == nullptr) RaiseNilPointer(10051);
  if (IsCalculated(*field)) {
    WriteCalcFieldData(field, record + cursor.CalcFieldsOffset, buffer);
  } else {
    // Validation runs before the store, so an exception from it leaves the record unchanged.
    field->Validate(buffer);
    const std::int32_t fieldNo = field->FieldNo() - 1;
    if (buffer == nullptr || !IsTimeStampType(field->DataType())) {
      cursor.SetFieldData(fieldNo, buffer, record);
    } else {
      TVSXTimeStamp stamp{};
      if (field->DataType() == platform::ftDateTime) {
        double milliseconds;
        std::memcpy(&milliseconds, buffer, sizeof milliseconds);
        stamp = FieldDateTimeToTimeStamp(milliseconds);
      } else {
        platform::TSQLTimeStamp value;
        std::memcpy(&value, buffer, sizeof value);
        stamp = SQLToTimeStamp(value);
      }
      cursor.SetFieldData(fieldNo, &stamp, record);
    }
  }
  // Values written while calculating or filtering are not announced as changes; dsInternalCalc is
  // not excluded and does send the event.
  if (state != platform::dsCalcFields && state != platform::dsFilter && state != platform::dsNewValue)
    DataEvent(platform::deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

}  // namespace vsx
