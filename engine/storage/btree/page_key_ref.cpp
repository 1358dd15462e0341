/*
 * Describes the page maps' key, one 4-byte integer, and orders entries by it alone.
 */
#include "engine/storage/btree/page_key_ref.h"

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

TVSXPageKeyRef::TVSXPageKeyRef() {
  m_keySize = 4;
  m_fullKeySize = 4;
  m_refSize = 2;
  SetKeyColumnCount(1);
  m_columns[0] = TVSXKeyColumn{0, 0, 0, 0, 4, 4, 0, btInteger, false, false};
  m_columnCount = 1;
}

// The reference is not compared, so one page number matches whatever its value is.
int TVSXPageKeyRef::CompareSearchKey(const std::byte* key1, const std::byte* key2, const std::byte*,
                                     const std::byte*, std::int32_t, bool) {
  return CompareFullKeys(key1, key2);
}

int TVSXPageKeyRef::CompareFullKeys(const std::byte* key1, const std::byte* key2) {
  const std::int32_t a = codec::LoadI32LE(key1);
  const std::int32_t b = codec::LoadI32LE(key2);
  // Compared without subtracting, since -2147483648 minus 1 would overflow.
  return a == b ? 0 : (a < b ? -1 : 1);
}

}  // namespace vsx
