// platform/data_access/bytes_fields.h
// Byte-string fields: TBytesField (ftBytes) and TVarBytesField (ftVarBytes),
// Size bytes each (default 16).
//
// Contract (beyond TField's)
//  * The value is the field's Size bytes (field_data_form.h keeps one more
//    byte after them, which reads as 0). A shorter value is padded with
//    zero bytes; a longer one raises "Invalid variant type or size for
//    field '%s'".
//  * As a variant the value is an array of bytes (varArray | varByte); as a
//    string, one character per byte.
//  * DisplayText is "(BYTES)" / "(VARBYTES)" ("(Bytes)" / "(VarBytes)" when
//    NULL), as the class library shows binary fields.
// Threads: as their dataset.
#pragma once

#include <string>
#include <vector>

#include "platform/data_access/field.h"

namespace platform {

class TBinaryField : public TField {
 public:
  std::string ClassName() const override { return "TBinaryField"; }
  bool GetValue(std::vector<std::byte>& value) const;

  std::vector<std::byte> GetAsBytes() const override;
  void SetAsBytes(std::span<const std::byte> value) override;
  std::string GetAsString() const override;
  void SetAsString(const std::string& value) override;
  TPlatformVariant GetAsVariant() const override;

 protected:
  TBinaryField(TComponent* owner, TFieldType type);
  void GetText(std::string& text, bool displayText) const override;
  void SetVarValue(const TPlatformVariant& value) override;
  void CheckTypeSize(int size) const override;
};

class TBytesField : public TBinaryField {
 public:
  explicit TBytesField(TComponent* owner) : TBinaryField(owner, ftBytes) {}
  std::string ClassName() const override { return "TBytesField"; }
};

class TVarBytesField : public TBinaryField {
 public:
  explicit TVarBytesField(TComponent* owner) : TBinaryField(owner, ftVarBytes) {}
  std::string ClassName() const override { return "TVarBytesField"; }
};

}  // namespace platform
