// engine/storage/btree/page_key_ref.h
// TVSXPageKeyRef: the fixed key layout of the page maps (page_index.h). The
// key is a page number, signed 32-bit little-endian, without a null flag
// (KeySize 4, FullKeySize 4); the leaf reference is an unsigned 16-bit count
// (RefSize 2). One column {KeyOffset 0, FullOffset 0, KeyColumnSize 4,
// FullColumnSize 4, PadSize 0, base type INTEGER, ascending}.
// Comparisons order page numbers as signed integers; every other argument is
// ignored. Threads: immutable after construction.
#pragma once

#include "engine/storage/btree/btree_key_ref.h"

namespace vsx {

class TVSXPageKeyRef final : public TVSXBTreeKeyRef {
 public:
  TVSXPageKeyRef();

  int CompareSearchKey(const std::byte* key1, const std::byte* key2, const std::byte* ref2,
                       const std::byte* record1Ref, std::int32_t sessionID, bool leafMode) override;
  int CompareFullKeys(const std::byte* key1, const std::byte* key2) override;
};

}  // namespace vsx
