// platform/data_access/boolean_field.h
// TBooleanField (ftBoolean): a 16-bit Boolean, 0 false and any other value
// true (written as -1).
//
// Contract (beyond TField's)
//  * DisplayValues "yes;no" names the true and false texts (default "True"
//    and "False"); AsString gives them, and SetAsString reads a text that
//    starts a name (any case) as that value: "t" is true with the defaults.
//    The empty text is false when the false text is empty, true when the
//    true text is, and NULL otherwise. Anything else raises "'%s' is not a
//    valid boolean value for field '%s'".
//  * As an integer a Boolean is 1 or 0 (reading) and any non-zero (writing).
// Threads: as its dataset.
#pragma once

#include <string>

#include "platform/data_access/field.h"

namespace platform {

class TBooleanField : public TField {
 public:
  explicit TBooleanField(TComponent* owner);
  std::string ClassName() const override { return "TBooleanField"; }

  const std::string& DisplayValues() const noexcept { return m_displayValues; }
  void SetDisplayValues(const std::string& values);
  void ResetProperties() override;
  bool GetValue(bool& value) const;

  bool GetAsBoolean() const override;
  void SetAsBoolean(bool value) override;
  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
  std::int32_t GetAsInteger() const override;
  void SetAsInteger(std::int32_t value) override { SetAsBoolean(value != 0); }
  TPlatformVariant GetAsVariant() const override;

 protected:
  void SetVarValue(const TPlatformVariant& value) override;
  int DefaultWidth() const override { return 5; }

 private:
  std::string m_displayValues;
  std::string m_trueText;
  std::string m_falseText;
};

}  // namespace platform
