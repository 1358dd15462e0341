// platform/data_access/date_time_fields.h
// Date and time fields: TDateTimeField (ftDateTime), TDateField (ftDate),
// TTimeField (ftTime) and TSQLTimeStampField (ftTimeStamp), and the
// conversions between TDateTime and their field-data forms
// (platform/field_data_form.h).
//
// Contract (beyond TField's)
//  * Fields read and write TDateTime through the dataset's non-native form
//    (TDataSet::DataConvert), so a dataset with a form of its own (the
//    engine's time stamps) converts in one place.
//  * A date field keeps the day (the time part is dropped), a time field the
//    time of day to the millisecond, a date-time field both to the
//    millisecond.
//  * Text: DisplayFormat (FormatDateTime letters) in DisplayText; otherwise
//    ShortDateFormat for dates, LongTimeFormat for times, and "c" (date, then
//    the time unless it is midnight) for date-times. SetAsString("") clears;
//    other texts are read by StrToDate / StrToTime / StrToDateTime (raising
//    EConvertError "'%s' is not a valid date" and the like).
// Threads: as their dataset; the conversions are pure functions.
#pragma once

#include <cstdint>
#include <string>

#include "platform/data_access/field.h"

namespace platform {

// Native forms of the date and time field types (field_data_form.h).
std::int32_t DateTimeToFieldDate(TDateTime value);  // day number, 1 = 0001-01-01
TDateTime FieldDateToDateTime(std::int32_t day);
std::int32_t DateTimeToFieldTime(TDateTime value);  // milliseconds since midnight
TDateTime FieldTimeToDateTime(std::int32_t milliseconds);
double DateTimeToFieldDateTime(TDateTime value);  // milliseconds since day 0, whole
TDateTime FieldDateTimeToDateTime(double milliseconds);
// Raise EConvertError for a date or time that does not exist.
TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime value);
TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& value);

class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TComponent* owner);
  std::string ClassName() const override { return "TDateTimeField"; }

  std::string DisplayFormat;
  void ResetProperties() override;
  bool GetValue(TDateTime& value) const;

  TDateTime GetAsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  double GetAsFloat() const override { return GetAsDateTime(); }
  void SetAsFloat(double value) override { SetAsDateTime(value); }
  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
  TSQLTimeStamp GetAsSQLTimeStamp() const override { return DateTimeToSQLTimeStamp(GetAsDateTime()); }
  void SetAsSQLTimeStamp(const TSQLTimeStamp& value) override { SetAsDateTime(SQLTimeStampToDateTime(value)); }
  TPlatformVariant GetAsVariant() const override;

 protected:
  TDateTimeField(TComponent* owner, TFieldType type);
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const TPlatformVariant& value) override;
  int DefaultWidth() const override { return 18; }
};

class TDateField : public TDateTimeField {
 public:
  explicit TDateField(TComponent* owner) : TDateTimeField(owner, ftDate) {}
  std::string ClassName() const override { return "TDateField"; }

 protected:
  int DefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
 public:
  explicit TTimeField(TComponent* owner) : TDateTimeField(owner, ftTime) {}
  std::string ClassName() const override { return "TTimeField"; }

 protected:
  int DefaultWidth() const override { return 10; }
};

class TSQLTimeStampField : public TField {
 public:
  explicit TSQLTimeStampField(TComponent* owner);
  std::string ClassName() const override { return "TSQLTimeStampField"; }

  std::string DisplayFormat;
  void ResetProperties() override;
  bool GetValue(TSQLTimeStamp& value) const;

  TSQLTimeStamp GetAsSQLTimeStamp() const override;
  void SetAsSQLTimeStamp(const TSQLTimeStamp& value) override;
  TDateTime GetAsDateTime() const override;
  void SetAsDateTime(TDateTime value) override { SetAsSQLTimeStamp(DateTimeToSQLTimeStamp(value)); }
  double GetAsFloat() const override { return GetAsDateTime(); }
  void SetAsFloat(double value) override { SetAsDateTime(value); }
  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
  TPlatformVariant GetAsVariant() const override;

 protected:
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const TPlatformVariant& value) override;
  int DefaultWidth() const override { return 18; }
};

}  // namespace platform
