// platform/data_access/date_time_fields.cpp
#include "platform/data_access/date_time_fields.h"

#include <cmath>

#include "platform/date_time_text.h"
#include "platform/format_settings.h"

namespace platform {

// Converts TDateTime to and from the stored forms of dates and times, and implements the date-time
// and time stamp fields. Both field classes read through GetValue and write through one setter
// that ends in SetData, passing false for nativeFormat so that the dataset does the conversion.
// Text, variant and number access build on these two paths. A null field reads as zero, as empty
// text or as a null variant, depending on the getter.
std::int32_t DateTimeToFieldDate(TDateTime value) {
  return static_cast<std::int32_t>(std::trunc(value)) + kDateDelta;
}

// Gives midnight of the day: kDateDelta itself becomes 0. The time of day that DateTimeToFieldDate
// cut off does not come back.
TDateTime FieldDateToDateTime(std::int32_t day) { return static_cast<TDateTime>(day - kDateDelta); }

std::int32_t DateTimeToFieldTime(TDateTime value) {
  // The time of day is the fraction read without its sign (-1.25 is 06:00).
  const auto milliseconds = static_cast<std::int32_t>(std::round(std::fabs(value - std::trunc(value)) * kMSecsPerDay));
  // Rounding can reach a whole day: a fraction of 0.999999999 is 86,399,999.91 ms and rounds to
  // 86,400,000, which is no time of day, so it becomes 0.
  return milliseconds >= kMSecsPerDay ? 0 : milliseconds;
}

TDateTime FieldTimeToDateTime(std::int32_t milliseconds) {
  return static_cast<TDateTime>(milliseconds) / kMSecsPerDay;
}

// The day shift comes before the scaling, so the result counts from the field form's day 0; a
// value of 0.25 lies 21,600,000 ms after midnight of day kDateDelta. Rounding gives whole
// milliseconds.
double DateTimeToFieldDateTime(TDateTime value) { return std::round((value + kDateDelta) * kMSecsPerDay); }

TDateTime FieldDateTimeToDateTime(double milliseconds) { return milliseconds / kMSecsPerDay - kDateDelta; }

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value) {
  DateParts date;
  TimeParts time;
  DecodeDateTime(value, date, time);
  TSQLTimeStamp stamp;
  stamp.Year = static_cast<std::int16_t>(date.year);
  stamp.Month = static_cast<std::uint16_t>(date.month);
  stamp.Day = static_cast<std::uint16_t>(date.day);
  stamp.Hour = static_cast<std::uint16_t>(time.hour);
  stamp.Minute = static_cast<std::uint16_t>(time.minute);
  stamp.Second = static_cast<std::uint16_t>(time.second);
  stamp.Fractions = static_cast<std::uint32_t>(time.millisecond);
  return stamp;
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& value) {
  // A stamp with no date at all is a bare time of day: 18:00 gives 0.75. EncodeDate has no such
  // date to encode. If only some of the date parts are zero, the stamp still goes to EncodeDate.
  if (value.Year == 0 && value.Month == 0 && value.Day == 0) {
    return EncodeTime(value.Hour, value.Minute, value.Second, static_cast<int>(value.Fractions));
  }
  return ComposeDateTime(EncodeDate(value.Year, value.Month, value.Day),
                         EncodeTime(value.Hour, value.Minute, value.Second, static_cast<int>(value.Fractions)));
}

TDateTimeField::TDateTimeField(TComponent* owner) : TDateTimeField(owner, ftDateTime) {}

// TDateField and TTimeField come through here with ftDate and ftTime; that type later picks the
// parser in SetAsString and the format in GetText.
TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner) { SetDataType(type); }

void TDateTimeField::ResetProperties() {
  TField::ResetProperties();
  DisplayFormat.clear();
}

bool TDateTimeField::GetValue(TDateTime& value) const { return GetData(&value, false); }

// Null and a stored 0 look the same here; IsNull or GetAsVariant tells them apart.
TDateTime TDateTimeField::GetAsDateTime() const {
  TDateTime value = 0;
  return GetValue(value) ? value : 0;
}

void TDateTimeField::SetAsDateTime(TDateTime value) { SetData(&value, false); }

std::string TDateTimeField::GetAsString() const {
  std::string text;
  GetText(text, false);
  return text;
}

void TDateTimeField::SetAsString(const std::string& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  switch (DataType()) {
    case ftDate:
      SetAsDateTime(StrToDate(value));
      break;
    case ftTime:
      SetAsDateTime(StrToTime(value));
      break;
    default:
      SetAsDateTime(StrToDateTime(value));
      break;
  }
}

TPlatformVariant TDateTimeField::GetAsVariant() const {
  TDateTime value = 0;
  return GetValue(value) ? VarFromDateTime(value) : VarNull();
}

// SetAsVariant has already turned clear variants into Clear(). Strings go through SetAsString, so
// the field's type chooses the parser and empty text means null.
void TDateTimeField::SetVarValue(const TPlatformVariant& value) {
  if (VarIsStr(value)) {
    SetAsString(VarToStr(value));
  } else {
    SetAsDateTime(VarAsDateTime(value));
  }
}

void TDateTimeField::GetText(std::string& text, bool displayText) const {
  TDateTime value = 0;
  if (!GetValue(value)) {
    text.clear();
    return;
  }
  // Must stay alive until FormatDateTime returns, because format may be a view into its strings.
  // Using one snapshot also keeps the chosen format and the settings applied to it consistent.
  const auto settings = FormatSettingsSnapshot();
  std::string_view format = "c";  // date, then the time unless it is midnight
  if (displayText && !DisplayFormat.empty()) {
    format = DisplayFormat;
  } else if (DataType() == ftDate) {
    format = settings->ShortDateFormat;
  } else if (DataType() == ftTime) {
    format = settings->LongTimeFormat;
  }
  text = FormatDateTime(format, value, *settings);
}

TSQLTimeStampField::TSQLTimeStampField(TComponent* owner) : TField(owner) { SetDataType(ftTimeStamp); }

void TSQLTimeStampField::ResetProperties() {
  TField::ResetProperties();
  DisplayFormat.clear();
}

bool TSQLTimeStampField::GetValue(TSQLTimeStamp& value) const { return GetData(&value, false); }

TSQLTimeStamp TSQLTimeStampField::GetAsSQLTimeStamp() const {
  TSQLTimeStamp value;
  return GetValue(value) ? value : TSQLTimeStamp{};
}

// The check runs before SetData, so a refused stamp leaves the field's value as it was.
void TSQLTimeStampField::SetAsSQLTimeStamp(const TSQLTimeStamp& value) {
  SQLTimeStampToDateTime(value);  // refuses a stamp that names no moment
  SetData(&value, false);
}

TDateTime TSQLTimeStampField::GetAsDateTime() const {
  TSQLTimeStamp value;
  return GetValue(value) ? SQLTimeStampToDateTime(value) : 0;
}

std::string TSQLTimeStampField::GetAsString() const {
  std::string text;
  GetText(text, false);
  return text;
}

// Text is parsed to a TDateTime first and becomes a stamp in SetAsDateTime, so there is one parser
// whatever the text holds.
void TSQLTimeStampField::SetAsString(const std::string& value) {
  if (value.empty()) {
    Clear();
  } else {
    SetAsDateTime(StrToDateTime(value));
  }
}

TPlatformVariant TSQLTimeStampField::GetAsVariant() const {
  TSQLTimeStamp value;
  return GetValue(value) ? VarFromDateTime(SQLTimeStampToDateTime(value)) : VarNull();
}

void TSQLTimeStampField::SetVarValue(const TPlatformVariant& value) {
  if (VarIsStr(value)) {
    SetAsString(VarToStr(value));
  } else {
    SetAsDateTime(VarAsDateTime(value));
  }
}

void TSQLTimeStampField::GetText(std::string& text, bool displayText) const {
  TSQLTimeStamp value;
  if (!GetValue(value)) {
    text.clear();
    return;
  }
  // The fallback is wrapped in std::string so that both branches have one type; the temporary
  // lives until the call is over.
  text = FormatDateTime(displayText && !DisplayFormat.empty() ? DisplayFormat : std::string("c"),
                        SQLTimeStampToDateTime(value));
}

}  // namespace platform
