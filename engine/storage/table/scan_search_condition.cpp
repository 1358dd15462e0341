/*
 * Holds the candidate conditions of a search, each with its key bytes owned or borrowed, and
 * narrows them to the chosen ones. CollectConditions lets the expression items append index
 * conditions and then extends those over further index columns. Once one or two positions are
 * chosen, the other methods drop unchosen conditions, have expressions remove the nodes the chosen
 * ones cover, or put such nodes back. Positions are plain indexes into the array, so a deletion
 * shifts them, and RemoveOtherConditions corrects the caller's two as it goes.
 */
#include "engine/storage/table/scan_search_condition.h"

#include <cstring>
#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/index_defs.h"
#include "engine/storage/table/sql_seam.h"

namespace vsx {
namespace {

// Only positions 0..255 can be chosen conditions.
bool IsChosen(std::int32_t position, std::int32_t index1, std::int32_t index2) noexcept {
  // The lower bound lets -1 stand for no choice: position -1 is not chosen even when index1 or
  // index2 is -1 too.
  return position >= 0 && position <= 255 && (position == index1 || position == index2);
}

}  // namespace

// Drops the former key first, borrowed or owned, so a condition has one key source at a time. A
// size of 0 or less allocates nothing.
std::byte* TVSXScanSearchCondition::NewKey(std::int32_t size) {
  FreeKey();
  if (size > 0) m_ownedKey = EngineBuffer(size, true);
  m_keyRecordSize = size;
  return KeyRecord();
}

// Only the pointer is kept, so the caller's buffer must stay alive as long as this condition uses
// the key.
void TVSXScanSearchCondition::BorrowKey(std::byte* key, std::int32_t size) noexcept {
  FreeKey();
  m_borrowedKey = key;
  m_keyRecordSize = size;
}

void TVSXScanSearchCondition::FreeKey() noexcept {
  m_ownedKey = EngineBuffer();
  m_borrowedKey = nullptr;
  m_keyRecordSize = 0;
}

void TVSXScanSearchCondition::Assign(const TVSXScanSearchCondition& source) {
  if (&source == this) return;
  FreeKey();
  const std::byte* key = source.KeyRecord();
  if (key != nullptr && source.m_keyRecordSize > 0)
    std::memcpy(NewKey(source.m_keyRecordSize), key, static_cast<std::size_t>(source.m_keyRecordSize));
  // NewKey has set the size only if there were bytes to copy; this keeps the source's size also
  // when its key is null.
  m_keyRecordSize = source.m_keyRecordSize;
  CopyAllButKey(source);
}

// Unlike Assign, no key bytes are copied: both conditions then point at one buffer, so a change
// made through either shows in both, and the source's key must outlive this use of it.
void TVSXScanSearchCondition::ShareKeyOf(const TVSXScanSearchCondition& source) {
  if (&source == this) return;
  BorrowKey(source.KeyRecord(), source.m_keyRecordSize);
  CopyAllButKey(source);
}

// Assign and ShareKeyOf both rely on this list, so a field added to the condition has to be added
// here or copies silently lose it.
void TVSXScanSearchCondition::CopyAllButKey(const TVSXScanSearchCondition& source) {
  Kind = source.Kind;
  KeyFieldCount = source.KeyFieldCount;
  IndexID = source.IndexID;
  Expression = source.Expression;
  FromExpression = source.FromExpression;
  PartialKey = source.PartialKey;
  NullKeysMatch = source.NullKeysMatch;
  NodesNeedPair = source.NodesNeedPair;
  Owners = source.Owners;
  Nodes = source.Nodes;
}

TVSXScanSearchCondition& TVSXScanSearchConditionArray::Item(std::int32_t index) const {
  if (index < 0 || index >= Count()) throw std::out_of_range("scan condition out of range");
  return *m_items[static_cast<std::size_t>(index)];
}

void TVSXScanSearchConditionArray::Delete(std::int32_t index) {
  if (index < 0 || index >= Count()) {
    throw EVSXException::CreateFmt(10413, "Invalid item number - ItemNo = %d, ItemCount = %d", {index, Count()});
  }
  m_items.erase(m_items.begin() + index);
}

TVSXScanSearchCondition& TVSXScanSearchConditionArray::AddExpression(TVSXAbstractExpression* expression) {
  auto item = std::make_unique<TVSXScanSearchCondition>();
  item->Expression = expression;
  return Append(std::move(item));
}

// A condition needs an expression or an index; -1 means no index. AddEmpty skips this check, since
// its caller gets a blank item to fill in.
void TVSXScanSearchConditionArray::CheckAddable(const TVSXScanSearchCondition& condition) const {
  if (condition.Expression == nullptr && condition.IndexID == -1) {
    throw EVSXException::CreateFmt(10388, "Invalid scan condition - indexID = %d, count = %d",
                                   {condition.IndexID, Count()});
  }
}

TVSXScanSearchCondition& TVSXScanSearchConditionArray::AddCondition(const TVSXScanSearchCondition& condition) {
  CheckAddable(condition);
  auto item = std::make_unique<TVSXScanSearchCondition>();
  item->Assign(condition);
  return Append(std::move(item));
}

TVSXScanSearchCondition& TVSXScanSearchConditionArray::AddSharing(const TVSXScanSearchCondition& condition) {
  CheckAddable(condition);
  auto item = std::make_unique<TVSXScanSearchCondition>();
  item->ShareKeyOf(condition);
  return Append(std::move(item));
}

TVSXScanSearchCondition& TVSXScanSearchConditionArray::AddEmpty() {
  return Append(std::make_unique<TVSXScanSearchCondition>());
}

// The items live behind pointers, so the returned reference stays good when the vector grows,
// until that item itself is deleted.
TVSXScanSearchCondition& TVSXScanSearchConditionArray::Append(std::unique_ptr<TVSXScanSearchCondition> item) {
  // A search holds a few conditions: room for them at once spares the
  // vector's growth step by step.
  if (m_items.capacity() == 0) m_items.reserve(4);
  m_items.push_back(std::move(item));
  return *m_items.back();
}

void TVSXScanSearchConditionArray::ExtendCondition(std::int32_t index, const TVSXIndexDef& indexDef,
                                                   std::span<TVSXAbstractExpression* const> expressions) {
  // A one-column index has no further column to add to the key.
  if (indexDef.GetColumnCount() < 2) return;
  TVSXScanSearchCondition& condition = Item(index);
  // A pass that extends the key starts over; every success covers one more
  // column, which bounds the passes even if an expression misreports.
  for (std::int32_t pass = 0; pass < indexDef.GetColumnCount(); ++pass) {
    bool extended = false;
    for (TVSXAbstractExpression* expression : expressions) {
      // The first expression that succeeds ends the pass, and the next pass asks all of them
      // again, because an expression that failed before may fit now that the key is one column
      // longer. With three columns there are at most three passes.
      if (expression->ApplyIndexToScanCondition(condition, indexDef)) {
        extended = true;
        break;
      }
    }
    if (!extended) return;
  }
}

void TVSXScanSearchConditionArray::CollectConditions(const TVSXIndexDefs& indexDefs, std::int32_t sessionID) {
  // The expressions append their conditions: walk only the items there were.
  const std::int32_t initialCount = Count();
  for (std::int32_t i = 0; i < initialCount; ++i) {
    if (TVSXAbstractExpression* expression = Item(i).Expression)
      expression->CollectScanConditions(indexDefs, *this, sessionID);
  }
  // Gathered only after the walk above, so expression items appended during it are included.
  std::vector<TVSXAbstractExpression*> expressions;
  for (const auto& item : m_items)
    if (item->Expression != nullptr) expressions.push_back(item->Expression);
  if (expressions.empty()) return;
  for (std::int32_t i = 0; i < Count(); ++i) {
    // Only index conditions are extended; the expression items serve as the source of further
    // columns.
    if (Item(i).Expression != nullptr) continue;
    if (const TVSXIndexDef* indexDef = indexDefs.FindByObjectID(Item(i).IndexID))
      ExtendCondition(i, *indexDef, expressions);
  }
}

void TVSXScanSearchConditionArray::RemoveOtherConditions(std::int32_t& index1, std::int32_t& index2) {
  std::int32_t i = 0;
  while (i < Count() - 1) {  // the last item is never examined
    // Besides the chosen positions, conditions that did not come from an expression are kept.
    if (IsChosen(i, index1, index2) || !Item(i).FromExpression) {
      ++i;
      continue;
    }
    Delete(i);
    // The items behind the deleted one move down by one: with 2 and 3 chosen, deleting position 0
    // makes them 1 and 2. A position of -1 is left alone.
    if (index1 > i) --index1;
    if (index2 > i) --index2;
    i = 0;
  }
}

// The positions must match the array as it stands now, so after RemoveOtherConditions pass the
// values it updated.
void TVSXScanSearchConditionArray::RemoveUsedConditionNodes(std::int32_t index1, std::int32_t index2) {
  for (std::int32_t i = 0; i < Count(); ++i)
    if (TVSXAbstractExpression* expression = Item(i).Expression)
      expression->RemoveConditionNodes(*this, index1, index2);
}

// Tells whether the chosen conditions cover the nodes of the one at position. A condition that
// needs a pair counts only if the other chosen one is a different item, needs a pair too and has
// the same nodes and owners; one bound of a term alone does not cover it.
bool TVSXScanSearchConditionArray::NodesLeave(std::int32_t position, std::int32_t index1, std::int32_t index2) const {
  if (!IsChosen(position, index1, index2) || position >= Count()) return false;
  const TVSXScanSearchCondition& condition = Item(position);
  if (!condition.NodesNeedPair) return true;
  const std::int32_t other = position == index1 ? index2 : index1;
  if (other == position || !IsChosen(other, index1, index2) || other >= Count()) return false;
  const TVSXScanSearchCondition& pair = Item(other);
  return pair.NodesNeedPair && pair.Nodes == condition.Nodes && pair.Owners == condition.Owners;
}

void TVSXScanSearchConditionArray::RestoreConditionNodes(std::int32_t index1, std::int32_t index2) {
  // The same condition chosen twice gives its nodes back once, and so do two
  // that hold the same nodes (the bounds of one term).
  const std::int32_t positions[2] = {index1, index1 == index2 ? -1 : index2};
  for (std::int32_t position : positions) {
    if (!NodesLeave(position, index1, index2)) continue;
    const TVSXScanSearchCondition& condition = Item(position);
    // A complete pair passes NodesLeave at both positions; index1 has already given the nodes
    // back, so index2 is skipped to avoid appending them twice.
    if (position == index2 && condition.NodesNeedPair) continue;
    // Owners and Nodes run in parallel: node k goes back to owner k, and the loop stops at the
    // shorter list.
    for (std::size_t k = 0; k < condition.Nodes.size() && k < condition.Owners.size(); ++k)
      condition.Owners[k]->AppendConditionNode(condition.Nodes[k]);
  }
}

}  // namespace vsx
