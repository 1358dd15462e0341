// Base64 text reaches the decoder from SQL (MIMETOBIN), so any bytes must
// decode without reading or writing out of bounds, never yield more than three
// bytes per four kept symbols, and ignore everything outside the alphabet.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/storage/base/string_format_mime64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vsx::TStringFormat_MIME64 format;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string decoded = format.Decode(text);

  std::string kept;
  for (char c : text)
    if (vsx::TStringFormat_MIME64::kCharTable.find(c) != std::string::npos) kept.push_back(c);
  if (decoded.size() > (kept.size() + 3) / 4 * 3) std::abort();
  if (format.Decode(kept) != decoded) std::abort();
  // Zero-terminated form stops at the first NUL.
  const std::string untilNul(text.c_str());
  if (format.Decode(text.c_str(), -1) != format.Decode(untilNul)) std::abort();
  return 0;
}
