// platform/field_value.h
// TFieldValue: the part of a dataset field that copying values between two
// fields needs (vsx::CopyFieldValue). The dataset's field classes implement
// it; tests implement it with plain members.
//
// Contract
//  * Each call either does its whole work or throws (platform::Exception or a
//    class derived from it); a failed setter leaves the field as it was.
//  * Bytes and BLOB contents are passed by value; the field keeps no reference
//    to the caller's buffers.
//  * Assign is the class library's field assignment (Dest.Assign(Source)):
//    the value converted to the destination's type, a null source clearing it.
// Threads: a field belongs to one dataset and is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/field_type.h"

namespace platform {

class TFieldValue {
 public:
  virtual ~TFieldValue() = default;

  virtual TFieldType DataType() const = 0;
  bool IsBlob() const { return IsBlobFieldType(DataType()); }
  virtual bool IsNull() const = 0;
  virtual void Clear() = 0;

  virtual std::int32_t GetAsInteger() const = 0;
  virtual std::int64_t GetAsLargeint() const = 0;
  virtual void SetAsLargeint(std::int64_t value) = 0;

  virtual std::u16string GetAsWideString() const = 0;
  virtual void SetAsWideString(const std::u16string& value) = 0;

  // The raw value of a bytes field (ftBytes, ftVarBytes), without its length prefix.
  virtual std::vector<std::byte> GetAsBytes() const = 0;
  // The data setter in non-native format: the bytes become the field's value.
  virtual void SetAsBytes(std::span<const std::byte> value) = 0;

  // Whole contents of a BLOB field.
  virtual std::vector<std::byte> ReadBlob() const = 0;
  virtual void WriteBlob(std::span<const std::byte> contents) = 0;

  virtual void Assign(const TFieldValue& source) = 0;

 protected:
  TFieldValue() = default;
  TFieldValue(const TFieldValue&) = default;
  TFieldValue& operator=(const TFieldValue&) = default;
};

}  // namespace platform
