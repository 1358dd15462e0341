// engine/sql/exec/engine_row_error.h
// EVSXEngineError: how a dataset and a SQL statement report a cursor's
// record-level failures (the cursor's LastResult,
// engine/storage/table/cursor_result.h), so a caller reads the same code
// whichever way the row was refused. It is an EDatabaseError, so the
// dataset's OnEditError, OnPostError and OnDeleteError handlers see it.
//
// Message: "Vorsalix Engine Error # " + the code in decimal + " " + ErrorText.
// ErrorText comes from the code's text ("Error adding record" for -1 ...
// "Table is locked" for -13); code -8 takes the text given; a code outside
// -1..-13 has an empty ErrorText, so its message ends with the blank.
// Threads: a plain value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data_access/database_error.h"

namespace vsx {

class EVSXEngineError : public platform::EDatabaseError {
 public:
  EVSXEngineError(std::int32_t errorCode, std::string_view text);

  std::int32_t ErrorCode() const noexcept { return m_errorCode; }
  const std::string& ErrorText() const noexcept { return m_errorText; }

  // The ErrorText of a code (text counts only for -8).
  static std::string TextOf(std::int32_t errorCode, std::string_view text);

 private:
  std::int32_t m_errorCode;
  std::string m_errorText;
};

// Raises EVSXEngineError(code, text) when code is not 0.
void CheckEngineError(std::int32_t code, std::string_view text);
[[noreturn]] void RaiseEngineError(std::int32_t code, std::string_view text);

}  // namespace vsx
