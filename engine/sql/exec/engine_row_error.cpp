/*
 * Builds and throws the exception that carries a cursor's failure code, with its wording taken
 * from CursorResultText.
 */
#include "engine/sql/exec/engine_row_error.h"

#include "engine/storage/table/cursor_result.h"

namespace vsx {

std::string EVSXEngineError::TextOf(std::int32_t errorCode, std::string_view text) {
  return CursorResultText(errorCode, text);
}

// The base class is built before the members, so the message cannot use m_errorText and the text
// is looked up twice.
EVSXEngineError::EVSXEngineError(std::int32_t errorCode, std::string_view text)
    : platform::EDatabaseError("Vorsalix Engine Error # " + std::to_string(errorCode) + " " +
                               TextOf(errorCode, text)),
      m_errorCode(errorCode),
      m_errorText(TextOf(errorCode, text)) {}

void CheckEngineError(std::int32_t code, std::string_view text) {
  if (code != kCursorResultOK) RaiseEngineError(code, text);
}

void RaiseEngineError(std::int32_t code, std::string_view text) { throw EVSXEngineError(code, text); }

}  // namespace vsx
