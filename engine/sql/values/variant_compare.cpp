// Comparison of two TVSXVariant values.
#include "engine/sql/values/compare_values.h"
#include "engine/sql/values/variant.h"

namespace vsx {

int TVSXVariant::Compare(const TVSXVariant& other, bool rawNullCodes, bool caseInsensitive,
                         bool limitToLength) const {
  // Two values of one integer-coded type (a column against a constant of its
  // type, the common case of a search) compare as numbers without the
  // general promotion; a LOGICAL compares by truth, as the general path does.
  if (m_dataType == other.m_dataType && !IsNull() && !other.IsNull()) {
    std::int64_t a = 0;
    std::int64_t b = 0;
    if (IntegerOrderKey(m_dataType, m_data, m_size, a) && IntegerOrderKey(m_dataType, other.m_data, other.m_size, b))
      return OrderCode(a, b);
  }
  const std::int32_t length = limitToLength ? other.GetStringLength() : -1;
  // Each value's own size bounds what is read of it (a BYTES value has no
  // terminator, and a borrowed field value ends where its field ends).
  const int code = CompareSizedValueBuffers(m_data, m_data ? m_size : -1, other.m_data, other.m_data ? other.m_size : -1,
                                            m_dataType, other.m_dataType, IsNull(), other.IsNull(), length,
                                            caseInsensitive);
  if (rawNullCodes) return code;
  switch (code) {
    case 3:
      return 1;
    case 4:
      return 2;
    case 5:
      return 0;
    default:
      return code;
  }
}

int TVSXVariant::TextEquality(const TVSXVariant& other, bool caseInsensitive) const noexcept {
  const auto ansi = [](std::uint8_t type) { return type == btChar || type == btString; };
  if (IsNull() || other.IsNull() || !ansi(m_dataType) || !ansi(other.m_dataType)) return -1;
  return AsciiTextsEqual(m_data, m_size, other.m_data, other.m_size, caseInsensitive);
}

}  // namespace vsx
