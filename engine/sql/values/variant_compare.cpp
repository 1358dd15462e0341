// Comparison of two TVSXVariant values.
#include "engine/sql/values/compare_values.h"
#include "engine/sql/values/variant.h"

namespace vsx {

int TVSXVariant::Compare(const TVSXVariant& other, bool rawNullCodes, bool caseInsensitive,
                         bool limitToLength) const {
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

}  // namespace vsx
