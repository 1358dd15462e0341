// engine/sql/exec/command_assign_value.h
// AssignValueToField: an engine value written into a dataset field, as the
// row-changing statements do: null pointer 30359 "Value is Null"; a NULL
// value clears the field; otherwise by the field's type: integer types take
// a 32-bit integer, date, time, date-time and timestamp fields a date, a
// time or both, BLOB and graphic fields all the value's bytes, memo fields
// its bytes without the stored terminator as text, large integers a 64-bit
// integer, every other field the value as a variant.
// Threads: the caller's.
#pragma once

namespace platform {
class TField;
}

namespace vsx {

class TVSXVariant;

void AssignValueToField(const TVSXVariant* value, platform::TField& field);

}  // namespace vsx
