// engine/storage/table/record_field_data.h
// One field of a memory-form record in the field-data form of the dataset
// fields (platform/field_data_form.h), the form a cursor hands a dataset.
//
// GetRecordFieldData(FieldNo, FieldDefs, Dest, Record) -> Boolean
//  1. FieldNo outside 0..Count-1 raises 10000 "Invalid field number -
//     FieldNo = %d, FieldCount = %d"; a missing Record 10003 "Nil pointer
//     occured".
//  2. A NULL field answers false and leaves Dest alone.
//  3. A missing Dest answers true (the caller only asked whether there is a
//     value); so do the BLOB types (BLOB, GRAPHIC, MEMO, FORMATTEDMEMO,
//     WIDEMEMO), whose values go through BLOB streams.
//  4. The value goes out in the form of the field type that the SQL type maps
//     to (sql_types.h): integers widened to that type's width with their sign
//     (SHORTINT -> ftSmallint 16-bit, BYTE -> ftWord 16-bit, CARDINAL ->
//     ftLargeint 64-bit, the AUTOINC kinds -> ftAutoInc 32-bit), SINGLE and
//     EXTENDED as a double, every other type as its MemoryDataSize bytes
//     (DATETIME and TIMESTAMP as the engine's 8-byte time stamp).
// SetRecordFieldData(FieldNo, FieldDefs, Source, Record)
//  1. FieldNo outside 0..Count-1 raises 10004 (same text); a missing Record
//     10001 "Nil pointer occured".
//  2. The field becomes NULL (its value bytes left as they were) when Source
//     is missing, or when the type is CHAR, STRING or GUID and Source's first
//     byte is 0, or WIDECHAR or WIDESTRING and its first 16-bit unit is 0: an
//     empty text is stored as NULL.
//  3. Otherwise the null bit is cleared and the value taken from the field
//     type's form: integers keep their low bytes, doubles are narrowed to
//     SINGLE or EXTENDED, a text is copied up to its terminator (at most
//     MemoryDataSize - 1 characters) and the rest of the field zero-filled,
//     other types copy MemoryDataSize bytes. A BLOB type takes nothing from
//     Source (its value goes through BLOB streams): the field keeps its
//     reference and its null bit.
// Source and Dest hold FieldDataSize / CursorDataSize bytes of the field type.
// Threads: pure functions over the caller's buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vsx {

class TVSXFieldDefs;

bool GetRecordFieldData(std::int32_t fieldNo, const TVSXFieldDefs& fieldDefs, void* dest,
                        const std::byte* recordBuffer);
void SetRecordFieldData(std::int32_t fieldNo, const TVSXFieldDefs& fieldDefs, const void* source,
                        std::byte* recordBuffer);

}  // namespace vsx
