// Date format texts and the texts read with them come from SQL: any bytes must
// give a value or a clean conversion error, and formatting the value read must
// never fail for a value the parser accepted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/storage/base/date_format.h"
#include "engine/storage/base/engine_error.h"
#include "platform/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // First byte: length of the format; the rest is the text to read.
  if (size == 0) return 0;
  const std::size_t formatLength = data[0] % (size);
  const std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view format = all.substr(0, formatLength);
  const std::string_view text = all.substr(std::min(formatLength, all.size()));
  const vsx::TDateFormater formater(format);
  (void)formater.GetMaxTextLength();
  (void)formater.GetResultType();
  platform::TDateTime value = 0;
  try {
    value = formater.TextToDateTime(text);
  } catch (const platform::Exception&) {
    return 0;  // EConvertError or the engine's 30129
  }
  const std::string written = formater.DateTimeToText(value);
  if (static_cast<std::int32_t>(written.size()) > formater.GetMaxTextLength()) __builtin_trap();
  return 0;
}
