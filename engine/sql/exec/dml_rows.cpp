/*
 * Moves rows and values between a table cursor and the statements that change them. A caller puts
 * its own record buffer in place with TVSXRowBuffer, loads a row by position with ReadRowAt or
 * only marks it with PlaceAtRow, writes values through WriteFieldValue and then has CheckRowResult
 * turn a failed outcome into an exception. What they share lives in the cursor: CurrentRecord,
 * CurrentPosition, and the pair LastResult and LastErrorText. BLOB and MEMO values take a path of
 * their own through a stream, other values end in SetFieldValue.
 */
#include "engine/sql/exec/dml_rows.h"

#include <string>

#include "engine/sql/exec/command_assign_value.h"
#include "engine/sql/exec/engine_row_error.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/stream_exact.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/cursor_result.h"
#include "engine/storage/table/local_blob_stream.h"
#include "engine/storage/table/navigation_info.h"
#include "platform/data_access/database_error.h"

namespace vsx {
namespace {

// The bytes of a text up to and with its terminator; other values whole.
std::int32_t UsedTextSize(const TVSXVariant& value) {
  const std::int32_t size = value.Size();
  const std::byte* data = value.Data();
  if (!data) return size;
  const std::int32_t unit = IsWideStringBaseType(value.DataType()) ? 2 : IsStringBaseType(value.DataType()) ? 1 : 0;
  if (unit == 0) return size;
  // Goes by whole units, so one zero byte inside a wide character is not taken for the end: the
  // wide bytes 41 00 42 00 00 00 give 6. A text without a terminator keeps its full size.
  for (std::int32_t at = 0; at + unit <= size; at += unit) {
    bool zero = true;
    for (std::int32_t k = 0; k < unit; ++k) zero = zero && data[at + k] == std::byte{0};
    if (zero) return at + unit;
  }
  return size;
}

// A BLOB or MEMO field's value goes through the cursor's BLOB stream into
// CurrentRecord: the record holds only a reference. A text keeps its
// characters, not its terminator; an empty value makes the field NULL, as
// an empty literal does. False for other fields.
bool WriteBLOBValue(TVSXCursor& cursor, const TVSXVariant& value, std::int32_t tableFieldNo, bool inserting) {
  const std::uint8_t type = cursor.TableFieldDefs->GetFieldDef(tableFieldNo).BaseType();
  if (!IsBLOBBaseType(type)) return false;
  // Declared out here because bytes may point into it until the write below is done.
  std::string text;
  const std::byte* bytes = value.Data();
  std::int32_t size = value.Size();
  if (value.IsString() || value.IsWideString()) {
    // Takes the terminator off: a narrow "AB" gives 3 - 1 = 2, a wide one 6 - 2 = 4. An empty text
    // gives 0 and so falls into the NULL case below.
    size = UsedTextSize(value) - (value.IsWideString() ? 2 : 1);
  } else if (type != btBlob && !value.IsBLOB()) {
    // A value that is neither text nor BLOB, such as a number, goes into a field other than btBlob
    // as its text; a btBlob field gets the value's own bytes.
    text = value.GetAsString();
    bytes = reinterpret_cast<const std::byte*>(text.data());
    size = static_cast<std::int32_t>(text.size());
  }
  if (size <= 0) {
    // An empty value replaces the old one as an empty literal does: the
    // stream would keep the old value when nothing is written to it.
    const TVSXVariant none(type);
    cursor.SetFieldValue(none, tableFieldNo, true, cursor.CurrentRecord);
    return true;
  }
  // OpenBLOB wants the index within FieldDefs, not the table field number. A field that FieldDefs
  // does not contain cannot be opened and raises below.
  std::int32_t shownNo = -1;
  for (std::int32_t i = 0; cursor.FieldDefs && i < cursor.FieldDefs->GetCount(); ++i)
    if (cursor.FieldDefs->GetFieldDef(i).FieldNo() == tableFieldNo) shownNo = i;
  if (shownNo < 0) RaiseNilPointer(30546);
  TVSXStream* stream = cursor.OpenBLOB(inserting, !inserting, shownNo, TVSXLocalBLOBStream::kModeWrite, false);
  if (!stream) throw EVSXException(30546, "Table is locked");
  try {
    if (size > 0) WriteStreamExact(bytes, size, *stream, 30546);
  } catch (...) {
    // The stream is closed after a failed write too. An error from this close is dropped, so the
    // rethrow passes on the write's own error.
    try {
      cursor.CloseBLOB(shownNo);
    } catch (...) {
    }
    throw;
  }
  // Stands outside the try, so a failure while closing after a good write reaches the caller.
  cursor.CloseBLOB(shownNo);
  return true;
}

}  // namespace

// The cursor's old CurrentRecord is saved in the initialisers, before the body replaces it.
TVSXRowBuffer::TVSXRowBuffer(TVSXCursor& cursor)
    : m_cursor(cursor), m_buffer(cursor.AllocRecordBuffer()), m_previous(cursor.CurrentRecord) {
  m_cursor.CurrentRecord = m_buffer;
}

// CurrentRecord is put back before the buffer is freed, so the cursor is not left pointing at
// freed memory. Nested buffers on one cursor must end in reverse order, as scopes do.
TVSXRowBuffer::~TVSXRowBuffer() {
  m_cursor.CurrentRecord = m_previous;
  m_cursor.FreeRecordBuffer(m_buffer);
}

// A cursor without table field definitions is reported like an unknown name.
std::int32_t TableFieldNo(const TVSXCursor& cursor, std::string_view name) {
  const std::int32_t fieldNo = cursor.TableFieldDefs ? cursor.TableFieldDefs->IndexOfName(name) : -1;
  if (fieldNo < 0) platform::DatabaseErrorFmt(platform::db_text::kFieldNotFound, {std::string(name)});
  return fieldNo;
}

bool ReadRowAt(TVSXCursor& cursor, const TVSXRecordID& position) {
  cursor.CurrentPosition = position;
  cursor.Bof = false;
  cursor.Eof = false;
  if (cursor.GetRecord(grmCurrent) != grrRecordRead) return false;
  // The position is stored into the record only after a successful read; on false the caller must
  // not rely on the buffer.
  position.Store(std::span<std::byte, TVSXRecordID::kSize>(cursor.CurrentRecord + cursor.RecordPositionOffset,
                                                           TVSXRecordID::kSize));
  return true;
}

// Writes only the kSize position bytes; the field bytes keep whatever the buffer held before, so
// they must not be read as this row's values.
void PlaceAtRow(TVSXCursor& cursor, const TVSXRecordID& position) {
  cursor.CurrentPosition = position;
  cursor.Bof = false;
  cursor.Eof = false;
  position.Store(std::span<std::byte, TVSXRecordID::kSize>(cursor.CurrentRecord + cursor.RecordPositionOffset,
                                                           TVSXRecordID::kSize));
}

bool HasBLOBFields(const TVSXCursor& cursor) {
  // With no definitions to look at the answer is true, so false means that each field was checked.
  if (!cursor.TableFieldDefs) return true;
  for (std::int32_t i = 0; i < cursor.TableFieldDefs->GetCount(); ++i)
    if (IsBLOBBaseType(cursor.TableFieldDefs->GetFieldDef(i).BaseType())) return true;
  return false;
}

void WriteFieldValue(TVSXCursor& cursor, const TVSXVariant* value, std::int32_t tableFieldNo, bool inserting) {
  if (!value) throw EVSXException(30359, "Value is Null");
  // A NULL skips the stream and reaches SetFieldValue below with its size unchanged.
  if (!value->IsNull() && WriteBLOBValue(cursor, *value, tableFieldNo, inserting)) return;
  TVSXVariant cut;
  if (CutTextToField(*value, cursor.TableFieldDefs->GetFieldDef(tableFieldNo), cut)) {
    cursor.SetFieldValue(cut, tableFieldNo, true, cursor.CurrentRecord);
    return;
  }
  // A text read from a column carries the column's whole width; only its
  // characters must fit the target column.
  const std::int32_t used = value->IsNull() ? value->Size() : UsedTextSize(*value);
  if (used >= value->Size()) {
    cursor.SetFieldValue(*value, tableFieldNo, true, cursor.CurrentRecord);
    return;
  }
  // Passes on the used part only: a 21-byte value holding "AB" and its terminator goes on as 3
  // bytes.
  TVSXVariant text;
  text.SetData(value->Data(), used, value->DataType(), false);
  cursor.SetFieldValue(text, tableFieldNo, true, cursor.CurrentRecord);
}

void CheckRowResult(const TVSXCursor& cursor) {
  if (cursor.LastResult == kCursorResultOK) return;
  RaiseEngineError(cursor.LastResult, cursor.LastErrorText);
}

void CancelQuietly(TVSXCursor& cursor, bool wasInsert) noexcept {
  // Saved first and put back at the end, because Cancel may overwrite both.
  const std::int32_t result = cursor.LastResult;
  std::string text = cursor.LastErrorText;
  try {
    cursor.Cancel(wasInsert);
  } catch (...) {
  }
  cursor.LastResult = result;
  cursor.LastErrorText = std::move(text);
}

// A code not listed here ends the statement at its first failure.
bool MayPassOnRetry(std::int32_t code) noexcept {
  switch (code) {
    case kCursorUpdateModifiedByOther:
    case kCursorDeleteModifiedByOther:
    case kCursorUpdateDeletedByOther:
    case kCursorDeleteDeletedByOther:
    case kCursorRecordLocked:
    case kCursorTableLocked: return true;
    default: return false;
  }
}

}  // namespace vsx
