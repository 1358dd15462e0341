/*
 * Holds the parts of a key layout that do not depend on its kind: the column list, zeroed key
 * buffers and the order of references that breaks ties between equal keys.
 */
#include "engine/storage/btree/btree_key_ref.h"

#include <algorithm>

#include "engine/storage/base/byte_codec.h"

namespace vsx {

void TVSXBTreeKeyRef::SetKeyColumnCount(std::int32_t count) {
  m_columns.resize(static_cast<std::size_t>(std::max(count, 0)));
}

EngineBuffer TVSXBTreeKeyRef::AllocKey() const {
  return EngineBuffer(std::max(m_keySize, 1), /*zeroed=*/true);
}

EngineBuffer TVSXBTreeKeyRef::AllocFullKey() const {
  return EngineBuffer(std::max(m_fullKeySize, 1), /*zeroed=*/true);
}

int CompareRefs(const std::byte* ref1, const std::byte* ref2, std::int32_t size) noexcept {
  // Both numbers are stored low byte first, so comparing bytes would misorder them: page 256
  // begins with 0 and would sort before page 1.
  if (size == 6) {
    const std::int32_t page1 = codec::LoadI32LE(ref1);
    const std::int32_t page2 = codec::LoadI32LE(ref2);
    if (page1 != page2) return page1 < page2 ? -1 : 1;
    const std::uint16_t slot1 = codec::LoadU16LE(ref1 + 4);
    const std::uint16_t slot2 = codec::LoadU16LE(ref2 + 4);
    return slot1 == slot2 ? 0 : (slot1 < slot2 ? -1 : 1);
  }
  for (std::int32_t i = 0; i < size; ++i)
    if (ref1[i] != ref2[i]) return ref1[i] < ref2[i] ? -1 : 1;
  return 0;
}

}  // namespace vsx
