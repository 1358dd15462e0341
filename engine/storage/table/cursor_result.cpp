/*
 * Maps a cursor's result code to its message by a plain switch that keeps no state.
 */
#include "engine/storage/table/cursor_result.h"

namespace vsx {

// The text argument matters for kCursorErrorWithText alone; for the other codes it is ignored.
std::string CursorResultText(std::int32_t result, std::string_view text) {
  switch (result) {
    case kCursorErrorAdding:
      return "Error adding record";
    case kCursorErrorUpdating:
      return "Error updating record";
    case kCursorErrorDeleting:
      return "Error deleting record";
    case kCursorUpdateModifiedByOther:
      return "Error updating record - record was modified by other process";
    case kCursorDeleteModifiedByOther:
      return "Error deleting record - record was modified by other process";
    case kCursorUpdateDeletedByOther:
      return "Error updating record - record was deleted by other process";
    case kCursorDeleteDeletedByOther:
      return "Error deleting record - record was deleted by other process";
    // The view is copied into a new string, so the result doesn't depend on the lifetime of the
    // caller's buffer.
    case kCursorErrorWithText:
      return std::string(text);
    case kCursorUpdateInTemporaryMode:
      return "Cannot update record in temporary mode";
    case kCursorDeleteInTemporaryMode:
      return "Cannot delete record in temporary mode";
    case kCursorCancelInTemporaryMode:
      return "Cannot cancel operation in temporary mode";
    case kCursorRecordLocked:
      return "Record is locked";
    case kCursorTableLocked:
      return "Table is locked";
    // kCursorResultOK has no case and ends here too. A code added to the header without a case
    // would silently give an empty message.
    default:
      return {};
  }
}

}  // namespace vsx
