// engine/storage/base/value_copy.h
// Copying one typed value into fresh engine memory, and one dataset field's
// value into another.
//
// CopyValueToNewMemory(BaseType, Data, Dest, Size)
//  * Base types 1 and 3: Data is zero-terminated 8-bit text (const char*);
//    Size = length + 1, the text is copied with its terminator.
//  * Base types 2 and 4: Data is zero-terminated UTF-16 text (const char16_t*);
//    Size = (length + 1) * 2, copied likewise.
//  * Any other base type: Size = GetBaseTypeDataSize(BaseType, 0) bytes are
//    copied from Data.
//  Dest is a new block of EngineMemoryManager(); the caller frees it with
//  FreeAndNillMem. On any failure Dest is nullptr, Size 0 and nothing stays
//  allocated: an unknown base type raises 30050 (GetBaseTypeDataSize), a
//  missing Data or a failed copy 30054 "Cannot copy data into new memory",
//  a failed allocation the memory manager's error.
//
// CopyFieldValue(Source, Dest): copies a field's value into another field
// (rows copied between datasets), by the first rule that applies:
//  1. Source ftVarBytes: when the two values differ (null state or bytes),
//     Dest takes Source's bytes (or is cleared when Source is null).
//  2. Source ftLargeint: null clears Dest, else Dest's 64-bit value := Source's.
//  3. Both BLOB fields: Source's contents go to Dest, without the 8-byte
//     graphic header when Source holds more than 7 bytes that begin with one:
//       offset 0 size 2  1        offset 2 size 2  0x0100
//       offset 4 size 4  contents size - 8          (little-endian)
//  4. Source ftWideString, Dest a BLOB: the UTF-16LE code units, no terminator.
//  5. Dest ftWideString, Source a BLOB: the BLOB read as UTF-16LE (size div 2 units).
//  6. Dest ftLargeint: null clears Dest, else Dest := Source's 32-bit integer value.
//  7. Otherwise Dest.Assign(Source).
//  Errors: whatever the fields raise passes to the caller unchanged; nothing is
//  copied half (each rule ends in one setter call) and buffers are released.
// Threads: as the fields allow; the routines keep no state.
#pragma once

#include <cstdint>

#include "platform/field_value.h"

namespace vsx {

void CopyValueToNewMemory(std::uint8_t baseType, const void* data, void*& dest, std::int32_t& size);

void CopyFieldValue(const platform::TFieldValue& source, platform::TFieldValue& dest);

}  // namespace vsx
