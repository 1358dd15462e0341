// engine/storage/table/cursor_result.h
// A cursor's LastResult: the outcome of its last Edit, Post or Delete, read
// by the dataset, which raises its engine error with the code (the texts
// belong to that error). Record-level outcomes are reported so, never
// raised.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vsx {

inline constexpr std::int32_t kCursorResultOK = 0;
inline constexpr std::int32_t kCursorErrorAdding = -1;             // the table refused the new row
inline constexpr std::int32_t kCursorErrorUpdating = -2;           // the table refused the changed row
inline constexpr std::int32_t kCursorErrorDeleting = -3;           // the table refused the deletion
inline constexpr std::int32_t kCursorUpdateModifiedByOther = -4;   // the stored row changed since read
inline constexpr std::int32_t kCursorDeleteModifiedByOther = -5;
inline constexpr std::int32_t kCursorUpdateDeletedByOther = -6;    // the row cannot be read again
inline constexpr std::int32_t kCursorDeleteDeletedByOther = -7;
inline constexpr std::int32_t kCursorErrorWithText = -8;           // the text is in LastErrorText
inline constexpr std::int32_t kCursorUpdateInTemporaryMode = -9;
inline constexpr std::int32_t kCursorDeleteInTemporaryMode = -10;
inline constexpr std::int32_t kCursorCancelInTemporaryMode = -11;  // no cursor sets it
inline constexpr std::int32_t kCursorRecordLocked = -12;
inline constexpr std::int32_t kCursorTableLocked = -13;

// The text of a record-level outcome, as the engine errors report it: Text
// for kCursorErrorWithText, nothing for OK or an unknown code.
std::string CursorResultText(std::int32_t result, std::string_view text);

}  // namespace vsx
