// engine/storage/table/record_field_value.h
// One field of a memory-form record as a typed value (TVSXVariant): read,
// written with conversion to the field's type, and compared between two
// records. The field is given by its definition (type, size, offset) and its
// null bit, the field's position in the table's field list, so a cursor can
// address a shown field through its table field.
//
//  * ReadFieldValue: a NULL field makes value NULL, keeping value's type;
//    otherwise value gets a copy of the field's MemoryDataSize bytes with the
//    field's base type.
//  * WriteFieldValue: a NULL value sets the null bit and writes nothing.
//    Otherwise the null bit is cleared and the value, converted to the field's
//    base type (ConvertValue; the caller's value is not changed), fills the
//    field; the rest of the field is zero-filled, so an empty text is an empty
//    text and equal values give equal bytes. A converted value longer than
//    MemoryDataSize raises 20056 "Buffer size exceeded" (the null bit is
//    already clear then); conversion errors pass unchanged.
//  * CompareFieldValues: CompareValueBuffers of the two records' values
//    (0 equal, 1 less, 2 greater, 3 only the first NULL, 4 only the second,
//    5 both), texts compared no further than the field's size, so a value
//    without its terminator is never read past. Types without an order (the
//    BLOB types, VARBYTES) raise 30047.
// Threads: pure functions over the caller's buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vsx {

class TVSXFieldDef;
class TVSXVariant;

void ReadFieldValue(const TVSXFieldDef& field, std::int32_t nullBit, const std::byte* record, TVSXVariant& value);
void WriteFieldValue(const TVSXFieldDef& field, std::int32_t nullBit, std::byte* record, const TVSXVariant& value);
int CompareFieldValues(const TVSXFieldDef& field, std::int32_t nullBit, const std::byte* recordA,
                       const std::byte* recordB, bool caseInsensitive);

}  // namespace vsx
