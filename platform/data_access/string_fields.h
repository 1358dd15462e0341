// platform/data_access/string_fields.h
// Text fields: TStringField (ftString, ftFixedChar; 8-bit Windows-1252 text),
// TWideStringField (ftWideString; UTF-16) and TGuidField (ftGuid, a GUID's
// 38-character text); both others derive from TStringField, as in the class
// library.
//
// Contract (beyond TField's)
//  * Size is the most characters the field holds (default 20; 0-8192);
//    longer texts are cut to Size. The empty text is written as it is; the
//    engine stores it as NULL.
//  * The numeric, Boolean and date getters and setters go through the text
//    (StrToInt, StrToFloat, the date readers; Booleans as "T"/"F", reading
//    T, t, Y or y as true), so they raise EConvertError for a text that is
//    not such a value. A NULL field reads as "" and as 0.
//  * FixedChar (ftFixedChar) fields read without their trailing blanks.
// Threads: as their dataset.
#pragma once

#include <string>

#include "platform/data_access/field.h"

namespace platform {

class TStringField : public TField {
 public:
  explicit TStringField(TComponent* owner);
  std::string ClassName() const override { return "TStringField"; }

  bool FixedChar() const noexcept { return DataType() == ftFixedChar; }
  void SetFixedChar(bool value);
  // The value, or false for NULL.
  virtual bool GetValue(std::string& value) const;

  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
  std::int32_t GetAsInteger() const override;
  void SetAsInteger(std::int32_t value) override;
  std::int64_t GetAsLargeint() const override;
  void SetAsLargeint(std::int64_t value) override;
  double GetAsFloat() const override;
  void SetAsFloat(double value) override;
  bool GetAsBoolean() const override;
  void SetAsBoolean(bool value) override;
  TDateTime GetAsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  TPlatformVariant GetAsVariant() const override;

 protected:
  void SetVarValue(const TPlatformVariant& value) override;
  void CheckTypeSize(int size) const override;
  int DefaultWidth() const override { return Size(); }
};

// Shares the text conversions of TStringField, over UTF-16 text.
class TWideStringField : public TStringField {
 public:
  explicit TWideStringField(TComponent* owner);
  std::string ClassName() const override { return "TWideStringField"; }

  bool GetValue(std::u16string& value) const;
  // The text in Windows-1252 ('?' for characters it cannot hold).
  bool GetValue(std::string& value) const override;
  std::u16string GetAsWideString() const override;
  void SetAsWideString(const std::u16string& value) override;
  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
  TPlatformVariant GetAsVariant() const override;

 protected:
  void SetVarValue(const TPlatformVariant& value) override;
};

class TGuidField : public TStringField {
 public:
  explicit TGuidField(TComponent* owner);
  std::string ClassName() const override { return "TGuidField"; }

 protected:
  // Always 38 characters, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
  void CheckTypeSize(int size) const override;
};

}  // namespace platform
