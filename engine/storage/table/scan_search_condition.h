// engine/storage/table/scan_search_condition.h
// The scan conditions that a table search collects from its restrictions
// (filters, SQL search conditions, ranges, locate and key searches).
//
// TVSXScanSearchCondition is either
//  * an expression item: Expression set, to be turned into index conditions
//    (Kind 0, no key, IndexID -1); or
//  * an index condition: IndexID of an index, Kind (sckEqual ... sckGreaterOrEqual,
//    the row's key compared with the condition's key), KeyRecord (a
//    memory-form record holding the key values) over the first KeyFieldCount
//    columns of the index; PartialKey compares string keys over the length of
//    the search value only; FromExpression marks a condition that an
//    expression node built from a comparison.
// Owners and Nodes are parallel: Nodes[k] is a comparison node taken over
// from the AND list of expression Owners[k]; both only borrow.
// Key ownership: the condition owns KeyRecord (engine memory) unless the key
// was borrowed (BorrowKey), which the owner must keep alive as long as the
// condition uses it.
//
// TVSXKeyAlternatives: "=" key conditions on one index of which a row meets
// at least one (an IN list): a search may read each key's entries in turn
// instead of every row. They stand for no node: the term stays in its
// expression and decides each row read.
//
// TVSXScanSearchConditionArray owns its conditions, in order.
//  * Delete(I): I outside 0..Count-1 raises 10413 "Invalid item number -
//    ItemNo = %d, ItemCount = %d".
//  * AddCondition(C): a condition with neither an expression nor an index
//    raises 10388 "Invalid scan condition - indexID = %d, count = %d"; else a
//    copy (Assign) is appended and the caller keeps C. AddSharing(C) the
//    same, but the copy borrows C's key (ShareKeyOf), so C must outlive it.
//  * AddEmpty(): a new condition appended for the caller to fill in place,
//    which spares building one aside and copying it; the caller gives it an
//    index or an expression, or deletes it again, before the array is used.
//  * CollectConditions(IndexDefs, SessionID): every expression item present
//    at the start appends its index conditions; then, when there are
//    expressions, every index condition is extended (ExtendCondition) by all
//    of them over the next columns of its index.
//  * ExtendCondition(I, IndexDef, Expressions): only for indexes of two or
//    more columns: passes over the expressions, each asked in turn to extend
//    the condition; a pass in which one did starts again from the first; a
//    pass in which none did ends it. Each success covers one more column, so
//    at most one pass per column is made.
//  * RemoveOtherConditions(I1, I2): deletes every condition built from an
//    expression except those at I1 and I2 and the last one; I1 and I2 move
//    down with the conditions deleted before them.
//  * RemoveUsedConditionNodes / RestoreConditionNodes(I1, I2): the nodes the
//    conditions at I1 and I2 took over leave their expressions for a scan and
//    come back afterwards (each once, also when I1 = I2 or both hold them).
//    NodesLeave(P, I1, I2) tells whether those of the condition at P leave:
//    always, but for nodes that need a pair, which leave only when the other
//    chosen condition holds the same nodes. Positions outside 0..255 never
//    match.
// Threads: one owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/btree/search_condition_kind.h"

namespace vsx {

class TVSXAbstractExpression;
class TVSXExprNode;
class TVSXIndexDef;
class TVSXIndexDefs;

class TVSXScanSearchCondition {
 public:
  TVSXScanSearchCondition() = default;
  TVSXScanSearchCondition(const TVSXScanSearchCondition&) = delete;
  TVSXScanSearchCondition& operator=(const TVSXScanSearchCondition&) = delete;

  // Copies everything; the key into a new block of this condition's own.
  void Assign(const TVSXScanSearchCondition& source);
  // Copies everything but the key, which it borrows from source: source must
  // keep its key as long as this condition uses it.
  void ShareKeyOf(const TVSXScanSearchCondition& source);

  std::byte* KeyRecord() const noexcept { return m_borrowedKey != nullptr ? m_borrowedKey : m_ownedKey.data(); }
  std::int32_t KeyRecordSize() const noexcept { return m_keyRecordSize; }
  bool BorrowedKey() const noexcept { return m_borrowedKey != nullptr; }
  // A new zero-filled key of size bytes owned by the condition (none for 0).
  std::byte* NewKey(std::int32_t size);
  // Uses key without owning it.
  void BorrowKey(std::byte* key, std::int32_t size) noexcept;
  void FreeKey() noexcept;

  TVSXAbstractExpression* Expression = nullptr;
  std::uint8_t Kind = sckNone;
  std::int32_t KeyFieldCount = 0;
  std::int32_t IndexID = -1;
  bool FromExpression = false;
  bool PartialKey = false;
  // The term holds for a row whose key is NULL (a comparison that puts NULL
  // below every value, seen as < or <= from the field): a scan keeps the
  // NULL keys instead of closing the range before them.
  bool NullKeysMatch = false;
  // The nodes answer for a term with two bounds (BETWEEN), which the index
  // decides only when both bounds are the scan's chosen pair: with one bound
  // alone the nodes stay and test each row.
  bool NodesNeedPair = false;
  std::vector<TVSXAbstractExpression*> Owners;
  std::vector<TVSXExprNode*> Nodes;

 private:
  void CopyAllButKey(const TVSXScanSearchCondition& source);

  EngineBuffer m_ownedKey;
  std::byte* m_borrowedKey = nullptr;
  std::int32_t m_keyRecordSize = 0;
};

class TVSXScanSearchConditionArray {
 public:
  TVSXScanSearchConditionArray() = default;
  TVSXScanSearchConditionArray(const TVSXScanSearchConditionArray&) = delete;
  TVSXScanSearchConditionArray& operator=(const TVSXScanSearchConditionArray&) = delete;

  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(m_items.size()); }
  TVSXScanSearchCondition& Item(std::int32_t index) const;
  TVSXScanSearchCondition& operator[](std::int32_t index) const { return Item(index); }

  void Delete(std::int32_t index);
  TVSXScanSearchCondition& AddExpression(TVSXAbstractExpression* expression);
  TVSXScanSearchCondition& AddCondition(const TVSXScanSearchCondition& condition);
  TVSXScanSearchCondition& AddSharing(const TVSXScanSearchCondition& condition);
  TVSXScanSearchCondition& AddEmpty();

  void ExtendCondition(std::int32_t index, const TVSXIndexDef& indexDef,
                       std::span<TVSXAbstractExpression* const> expressions);
  void CollectConditions(const TVSXIndexDefs& indexDefs, std::int32_t sessionID);
  void RemoveOtherConditions(std::int32_t& index1, std::int32_t& index2);
  bool NodesLeave(std::int32_t position, std::int32_t index1, std::int32_t index2) const;
  void RemoveUsedConditionNodes(std::int32_t index1, std::int32_t index2);
  void RestoreConditionNodes(std::int32_t index1, std::int32_t index2);

 private:
  void CheckAddable(const TVSXScanSearchCondition& condition) const;
  TVSXScanSearchCondition& Append(std::unique_ptr<TVSXScanSearchCondition> item);

  std::vector<std::unique_ptr<TVSXScanSearchCondition>> m_items;
};

struct TVSXKeyAlternatives {
  std::int32_t IndexID = -1;
  TVSXScanSearchConditionArray Keys;
};

}  // namespace vsx
