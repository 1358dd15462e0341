// engine/sql/exec/command_assign_value.h
// AssignValueToField: an engine value written into a dataset field, as the
// row-changing statements do: null pointer 30359 "Value is Null"; a NULL
// value clears the field; otherwise by the field's type: integer types take
// a 32-bit integer, date, time, date-time and timestamp fields a date, a
// time or both, BLOB and graphic fields all the value's bytes, memo fields
// its bytes without the stored terminator as text, large integers a 64-bit
// integer, every other field the value as a variant.
//
// CutTextToField(Value, Field, Cut): a value bound for a text column (CHAR,
// VARCHAR and their wide kinds) whose text, converted to the column's type,
// is longer than the column holds is cut to the column's width, as a text
// field of a dataset cuts what it is given: true and Cut holds the first
// characters; false (Cut untouched) for any other value or column.
// Threads: the caller's.
#pragma once

namespace platform {
class TField;
}

namespace vsx {

class TVSXFieldDef;
class TVSXVariant;

void AssignValueToField(const TVSXVariant* value, platform::TField& field);
bool CutTextToField(const TVSXVariant& value, const TVSXFieldDef& field, TVSXVariant& cut);

}  // namespace vsx
