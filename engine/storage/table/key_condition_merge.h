// engine/storage/table/key_condition_merge.h
// Merging the key conditions a table search collected (table_search.h):
// conditions on the same index that one implies, or that together imply a
// narrower one, become one; conditions that no row can meet together end the
// search before any row is read (ID > 5 AND ID > 9 is ID > 9; ID = 3 AND
// ID > 5 is nothing; A >= 4 AND A <= 4 over the same columns is A = 4).
//
// For each index, in the order in which the indexes first occur, its
// conditions are taken in array order and each is compared with the ones
// already accepted for that index; the first accepted one it merges with
// decides (MergeOutcome), and one that merges with none is accepted itself.
// rc is CompareKeys of the accepted key with the new one over the smaller
// key-field count. A pair is not merged when one is "=" and the other "<" or
// ">" and the "=" has fewer key fields, nor when either compares string
// columns over a given length only (PartialKey: a prefix cannot be ordered
// against a whole value). Of identical conditions (index, kind, key fields,
// equal keys) only the last stays. The result holds the key conditions
// grouped by index, then the expression items, in their order.
//
// A condition dropped by a merge leaves its expression nodes where they are,
// so the rows are still tested against them; a condition that becomes a copy
// of another takes over that one's nodes.
// Threads: no state.
#pragma once

#include <cstdint>
#include <functional>

namespace vsx {

class TVSXScanSearchCondition;
class TVSXScanSearchConditionArray;

enum class TVSXMergeOutcome : std::uint8_t {
  Empty,            // no row can pass both
  Keep,             // the new one is dropped
  New,              // the accepted one becomes a copy of the new one
  Shorter,          // ... of the one with fewer key fields (the accepted on a tie)
  Longer,           // ... of the one with more key fields (the accepted on a tie)
  LongerMadeEqual,  // Longer, then made "="
  Both,             // both stay
};

// The merge table: accepted and new kinds (sckEqual .. sckGreaterOrEqual),
// rc, and the key-field counts of both.
TVSXMergeOutcome MergeOutcome(std::uint8_t acceptedKind, std::uint8_t newKind, int rc, std::int32_t acceptedFields,
                              std::int32_t newFields) noexcept;

// Compares the keys of two conditions on one index over keyFieldCount columns.
using TVSXConditionKeyCompare =
    std::function<int(const TVSXScanSearchCondition& a, const TVSXScanSearchCondition& b, std::int32_t keyFieldCount)>;

// Merges source into merged (which must be empty); false when no row can
// pass (merged is then incomplete and must not be used). The merged key
// conditions borrow their keys from source's (ShareKeyOf): source must
// outlive merged's use of them.
bool MergeKeyConditions(const TVSXScanSearchConditionArray& source, TVSXScanSearchConditionArray& merged,
                        const TVSXConditionKeyCompare& compareKeys);

}  // namespace vsx
