// platform/data_access/numeric_fields.h
// Number fields: TIntegerField and its kinds TSmallintField, TWordField,
// TAutoIncField (16- and 32-bit integers), TLargeintField (64-bit),
// TFloatField and TCurrencyField (doubles).
//
// Contract (beyond TField's)
//  * MinValue/MaxValue bound what a setter accepts; both 0 means the type's
//    own range (Smallint -32768..32767, Word 0..65535, Integer 32 bits).
//    Outside it: "%g is not a valid value for field '%s'. The allowed range
//    is %g to %g". Floats set to an integer field are rounded (halves away
//    from zero).
//  * SetAsString("") clears the field; other texts must read as the type
//    ("'%s' is not a valid integer value for field '%s'", "... floating
//    point value ..."), with the decimal separator in force.
//  * Text and DisplayText use EditFormat and DisplayFormat (FormatFloat
//    pictures, platform/float_format.h); with none, integers are written in
//    decimal and floats by FloatToStrF general with Precision digits
//    (currency fields: the currency style in DisplayText).
//  * Reading a value outside the 32-bit range as an integer raises the range
//    error instead of cutting it.
// Threads: as their dataset.
#pragma once

#include <cstdint>
#include <string>

#include "platform/data_access/field.h"

namespace platform {

class TNumericField : public TField {
 public:
  using TField::TField;
  std::string ClassName() const override { return "TNumericField"; }
  std::string DisplayFormat;
  std::string EditFormat;
  void ResetProperties() override;

 protected:
  // The picture for the text asked for, "" for none.
  const std::string& FormatFor(bool displayText) const {
    return displayText || EditFormat.empty() ? DisplayFormat : EditFormat;
  }
};

class TIntegerField : public TNumericField {
 public:
  explicit TIntegerField(TComponent* owner);
  std::string ClassName() const override { return "TIntegerField"; }

  std::int32_t MinValue = 0;
  std::int32_t MaxValue = 0;
  void ResetProperties() override;
  bool GetValue(std::int32_t& value) const;

  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
  std::int32_t GetAsInteger() const override;
  void SetAsInteger(std::int32_t value) override;
  double GetAsFloat() const override;
  void SetAsFloat(double value) override;
  TPlatformVariant GetAsVariant() const override;

 protected:
  TIntegerField(TComponent* owner, TFieldType type, std::int64_t minRange, std::int64_t maxRange);
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const TPlatformVariant& value) override;

 private:
  void CheckRange(std::int64_t value) const;
  std::int64_t m_minRange;
  std::int64_t m_maxRange;
};

class TSmallintField : public TIntegerField {
 public:
  explicit TSmallintField(TComponent* owner) : TIntegerField(owner, ftSmallint, -32768, 32767) {}
  std::string ClassName() const override { return "TSmallintField"; }
};

class TWordField : public TIntegerField {
 public:
  explicit TWordField(TComponent* owner) : TIntegerField(owner, ftWord, 0, 65535) {}
  std::string ClassName() const override { return "TWordField"; }
};

class TAutoIncField : public TIntegerField {
 public:
  explicit TAutoIncField(TComponent* owner) : TIntegerField(owner, ftAutoInc, INT32_MIN, INT32_MAX) {}
  std::string ClassName() const override { return "TAutoIncField"; }
};

class TLargeintField : public TNumericField {
 public:
  explicit TLargeintField(TComponent* owner);
  std::string ClassName() const override { return "TLargeintField"; }

  std::int64_t MinValue = 0;
  std::int64_t MaxValue = 0;
  void ResetProperties() override;
  bool GetValue(std::int64_t& value) const;

  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
  std::int32_t GetAsInteger() const override;
  void SetAsInteger(std::int32_t value) override { SetAsLargeint(value); }
  std::int64_t GetAsLargeint() const override;
  void SetAsLargeint(std::int64_t value) override;
  double GetAsFloat() const override;
  void SetAsFloat(double value) override;
  TPlatformVariant GetAsVariant() const override;

 protected:
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const TPlatformVariant& value) override;
};

class TFloatField : public TNumericField {
 public:
  explicit TFloatField(TComponent* owner);
  std::string ClassName() const override { return "TFloatField"; }

  double MinValue = 0;
  double MaxValue = 0;
  // Significant digits of the text without a format (2-15).
  int Precision = 15;
  // Shown in the currency style.
  bool Currency = false;
  void ResetProperties() override;
  bool GetValue(double& value) const;

  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
  std::int32_t GetAsInteger() const override;
  void SetAsInteger(std::int32_t value) override { SetAsFloat(value); }
  double GetAsFloat() const override;
  void SetAsFloat(double value) override;
  TPlatformVariant GetAsVariant() const override;

 protected:
  TFloatField(TComponent* owner, TFieldType type);
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const TPlatformVariant& value) override;
};

class TCurrencyField : public TFloatField {
 public:
  explicit TCurrencyField(TComponent* owner);
  std::string ClassName() const override { return "TCurrencyField"; }
  void ResetProperties() override;
};

}  // namespace platform
