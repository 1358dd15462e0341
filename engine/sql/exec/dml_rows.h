// engine/sql/exec/dml_rows.h
// Cursor-level row work shared by INSERT, UPDATE and DELETE.
//
//  * TVSXRowBuffer: a record buffer of a cursor, freed at the end of its
//    scope; while it lives it is the cursor's CurrentRecord (the cursor's
//    previous one comes back at the end).
//  * TableFieldNo(Cursor, Name): the table field of that name
//    (case-insensitive); none: "Field '%s' not found", as a dataset says it.
//  * ReadRowAt(Cursor, Position): the row at a position (a bookmark of a
//    cursor over the same table) read into CurrentRecord; false when it is
//    gone.
//  * PlaceAtRow(Cursor, Position): the cursor placed on that row without
//    reading it: CurrentRecord holds only the position (for a delete, whose
//    table reads the stored row itself; the caller knows the row is there).
//  * HasBLOBFields(Cursor): whether a table field is a BLOB or MEMO.
//  * WriteFieldValue(Cursor, Value, TableFieldNo, Inserting): a computed
//    value written into CurrentRecord (a new row when Inserting, else the
//    row being edited; BLOB and MEMO fields are written through the
//    cursor's BLOB stream, a failed write 30546); a null pointer raises
//    30359 "Value is Null", a
//    NULL value clears the field, any other is converted by the field's type
//    (a text counts by its characters, not the width of its column; one
//    longer than a text column is cut to the column's width,
//    CutTextToField).
//  * CheckRowResult(Cursor): the outcome of the last Edit, Post or Delete;
//    a failure raises the dataset's engine error text, "Vorsalix Engine
//    Error # " + code + " " + text.
//  * CancelQuietly(Cursor, WasInsert): ends a failed edit or insert (its
//    locks given back); the failure being reported stays in LastResult and
//    LastErrorText, and a failure of the cancel itself is not reported.
//  * MayPassOnRetry(Code): the row was changed, deleted or locked by another
//    session, which a later attempt may not meet again.
// Threads: one statement's thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXCursor;
class TVSXVariant;

class TVSXRowBuffer {
 public:
  explicit TVSXRowBuffer(TVSXCursor& cursor);
  ~TVSXRowBuffer();
  TVSXRowBuffer(const TVSXRowBuffer&) = delete;
  TVSXRowBuffer& operator=(const TVSXRowBuffer&) = delete;

  std::byte* Data() const noexcept { return m_buffer; }

 private:
  TVSXCursor& m_cursor;
  std::byte* m_buffer = nullptr;
  std::byte* m_previous = nullptr;
};

std::int32_t TableFieldNo(const TVSXCursor& cursor, std::string_view name);
bool ReadRowAt(TVSXCursor& cursor, const TVSXRecordID& position);
void PlaceAtRow(TVSXCursor& cursor, const TVSXRecordID& position);
bool HasBLOBFields(const TVSXCursor& cursor);
void WriteFieldValue(TVSXCursor& cursor, const TVSXVariant* value, std::int32_t tableFieldNo, bool inserting);
void CheckRowResult(const TVSXCursor& cursor);
void CancelQuietly(TVSXCursor& cursor, bool wasInsert) noexcept;
bool MayPassOnRetry(std::int32_t code) noexcept;

}  // namespace vsx
