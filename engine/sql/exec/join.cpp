#include "engine/sql/exec/join.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <utility>

#include "engine/sql/exec/integer_keys.h"
#include "engine/sql/values/value_bytes.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/btree/search_condition_kind.h"
#include "engine/storage/table/index_defs.h"
#include "engine/storage/table/meta_object_def.h"
#include "engine/storage/table/record_forms.h"
#include "platform/collation.h"

namespace vsx {

namespace {

// A table leaf's rows before its filter: the filter's expression is set
// aside for the count, so the table answers from its row count instead of
// testing every row.
std::int64_t UnfilteredRowCount(TVSXAOBase& child) {
  if (!child.IsTableLeaf() || !child.ResultTable()) return child.GetRecordCount();
  TVSXCursor& cursor = child.ResultTable()->Cursor();
  TVSXAbstractExpression* const filter = cursor.SQLFilter;
  cursor.SQLFilter = nullptr;
  try {
    const std::int64_t count = child.GetRecordCount();
    cursor.SQLFilter = filter;
    return count;
  } catch (...) {
    cursor.SQLFilter = filter;
    throw;
  }
}

}  // namespace

namespace {

constexpr std::size_t kDefaultInnerCopyBytes = std::size_t{32} << 20;
constexpr std::size_t kDefaultRunRows = 256;
std::atomic<std::size_t> g_innerCopyBytes{0};
std::atomic<std::size_t> g_runRows{0};

std::size_t InnerCopyBytes() noexcept {
  const std::size_t bytes = g_innerCopyBytes.load(std::memory_order_relaxed);
  return bytes == 0 ? kDefaultInnerCopyBytes : bytes;
}

std::size_t RunRows() noexcept {
  const std::size_t rows = g_runRows.load(std::memory_order_relaxed);
  return rows == 0 ? kDefaultRunRows : rows;
}

}  // namespace

void TVSXAOJoin::SetCopyBounds(std::size_t copyBytes, std::size_t runRows) noexcept {
  g_innerCopyBytes.store(copyBytes, std::memory_order_relaxed);
  g_runRows.store(runRows, std::memory_order_relaxed);
}

TVSXAOJoin::TKeyColumn TVSXAOJoin::KeyColumnOf(TVSXResultTable* table, std::int32_t tableFieldNo) {
  if (!table || tableFieldNo < 0 || tableFieldNo >= table->FieldCount()) return {};
  const TVSXFieldDef& field = table->Field(tableFieldNo);
  if (!IsPlainIntegerBaseType(field.BaseType())) return {};
  return {table, tableFieldNo, field.BaseType(), static_cast<std::size_t>(field.MemoryOffset())};
}

bool TVSXAOJoin::ReadIntegerKey(const TKeyColumn& column, std::int64_t& key) const {
  const std::byte* record = column.Table->CurrentRowBytes();
  if (!column.Table->HasRow() || !record || IsFieldNull(column.FieldNo, record)) return false;
  key = LoadIntegerValue(column.BaseType, record + column.Offset);
  return true;
}

TVSXAOJoin::TVSXAOJoin(std::unique_ptr<TVSXAOBase> left, std::unique_ptr<TVSXAOBase> right, std::uint8_t kind,
                       bool natural, const TVSXFields* leftFields, const TVSXFields* rightFields,
                       std::unique_ptr<TVSXExpression> onCondition)
    : TVSXAOBase(std::move(left), std::move(right), "", ""), m_kind(kind), m_onCondition(std::move(onCondition)) {
  if (!m_left || !m_right) RaiseNilPointer(10327);
  const bool noLists = (!leftFields || leftFields->empty()) && (!rightFields || rightFields->empty());
  if (m_kind == jkInner && !m_onCondition && noLists && !natural) m_kind = jkCross;
  if (m_kind != jkCross && !natural) {
    const std::size_t leftCount = leftFields ? leftFields->size() : 0;
    const std::size_t rightCount = rightFields ? rightFields->size() : 0;
    if (leftCount != rightCount)
      throw EVSXException::CreateFmt(10330, "Error - different list lengths. L1 = %d, L2 = %d",
                                     {leftCount, rightCount});
  }
  for (TVSXAOBase* child : {m_left.get(), m_right.get()})
    for (std::int32_t n = 0; n < child->LinkCount(); ++n) AddLink(LinkFrom(*child, n, false));
  if (natural) {
    FindNaturalKeys();
  } else if (m_kind != jkCross && leftFields && rightFields) {
    FindKeys(*leftFields, *rightFields);
  }
  OrderChildrenOnKeys();
  MakeUniqueFieldNames();
  m_materialized = false;
}

void TVSXAOJoin::ReorderLinks(std::span<const std::int32_t> order) {
  PermuteLinks(order);
  std::vector<std::int32_t> placeOf(order.size(), -1);
  for (std::size_t k = 0; k < order.size(); ++k) placeOf[static_cast<std::size_t>(order[k])] = static_cast<std::int32_t>(k);
  for (std::int32_t& key : m_leftKeys) key = placeOf[static_cast<std::size_t>(key)];
  for (std::int32_t& key : m_rightKeys) key = placeOf[static_cast<std::size_t>(key)];
  MakeUniqueFieldNames();
}

void TVSXAOJoin::RenameLinks(std::span<const std::string> names) {
  std::vector<std::string> before;
  for (std::size_t k = 0; k < names.size() && k < static_cast<std::size_t>(LinkCount()); ++k) {
    std::string& name = MutableLink(static_cast<std::int32_t>(k)).Name;
    before.push_back(name);
    name = names[k];
  }
  // The parent's key order names this join's columns.
  for (std::size_t n = 0; n < OrderByFields().size(); ++n) {
    for (std::size_t k = 0; k < before.size(); ++k) {
      if (!SameDefinitionName(OrderByFields()[n], before[k])) continue;
      ReplaceOrderByField(n, platform::AnsiUpperCase(names[k]));
      break;
    }
  }
}

void TVSXAOJoin::FindNaturalKeys() {
  const std::int32_t leftCount = m_left->LinkCount();
  for (std::int32_t r = leftCount; r < LinkCount(); ++r) {
    for (std::int32_t l = 0; l < leftCount; ++l) {
      if (!SameDefinitionName(Link(l).Name, Link(r).Name)) continue;
      m_leftKeys.push_back(l);
      m_rightKeys.push_back(r);
      MutableLink(l).Hidden = false;
      MutableLink(r).Hidden = false;
      m_left->FindFields(m_left->Link(Link(l).SourceFieldNo).Name, "", true, nullptr, false, false);
      m_right->FindFields(m_right->Link(Link(r).SourceFieldNo).Name, "", true, nullptr, false, false);
    }
  }
}

void TVSXAOJoin::FindKeys(const TVSXFields& leftFields, const TVSXFields& rightFields) {
  // The children must deliver the keys (markVisible), but this join's own
  // key columns stay as they were (keepHidden): the join reads its keys
  // from its children, and its result holds only the columns asked of it.
  auto find = [&](const TVSXFields& list, std::vector<std::int32_t>& keys, int code) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const TVSXSelectListItem& item = list[i];
      TVSXIntegerArray found(0, 4, 64);
      const std::int32_t count = FindFields(item.FieldName, item.TableName, true, &found, true, false);
      if (count != 1 || found.Count() != 1)
        throw EVSXException::CreateFmt(
            code, "Invalid field for join operation. Table name = '%s', FieldName = '%s', i = %d, FieldExists = %d",
            {item.TableName, item.FieldName, i, count});
      keys.push_back(found[0]);
    }
  };
  find(leftFields, m_leftKeys, 10331);
  find(rightFields, m_rightKeys, 10332);
  if (m_leftKeys.size() != m_rightKeys.size())
    throw EVSXException::CreateFmt(10332, "Error - different list lengths. L1 = %d, L2 = %d",
                                   {m_leftKeys.size(), m_rightKeys.size()});
  for (std::size_t i = 0; i < m_leftKeys.size(); ++i) {
    const bool firstLeft = Link(m_leftKeys[i]).SourceOperator == m_left.get();
    const bool secondLeft = Link(m_rightKeys[i]).SourceOperator == m_left.get();
    if (firstLeft == secondLeft)
      throw EVSXException::CreateFmt(
          10334, "Both join fields are from the same table. Field1 = '%s', Field2 = '%s', No1 = %d, No2 = %d.",
          {leftFields[i].FieldName, rightFields[i].FieldName, m_leftKeys[i], m_rightKeys[i]});
    if (!firstLeft) std::swap(m_leftKeys[i], m_rightKeys[i]);
  }
}

void TVSXAOJoin::OrderChildrenOnKeys() {
  if (m_leftKeys.empty()) return;
  std::vector<std::string> leftNames;
  std::vector<std::string> rightNames;
  for (std::size_t i = 0; i < m_leftKeys.size(); ++i) {
    leftNames.push_back(m_left->Link(Link(m_leftKeys[i]).SourceFieldNo).Name);
    rightNames.push_back(m_right->Link(Link(m_rightKeys[i]).SourceFieldNo).Name);
  }
  m_left->SetOrderBy(JoinNameList(leftNames), "", "");
  m_right->SetOrderBy(JoinNameList(rightNames), "", "");
}

void TVSXAOJoin::Execute(bool isRoot, TVSXAO* outerOperator, TVSXCursor* outerCursor) {
  PlanKeyLookup();
  if (m_onCondition) m_onCondition->BindToOperators(this, outerOperator, outerCursor);
  try {
    TVSXAOBase::Execute(isRoot, outerOperator, outerCursor);
  } catch (...) {
    FreeInnerRows();
    throw;
  }
  FreeInnerRows();
}

// The smaller input drives an INNER or FULL join. The links name their
// children, so the output columns keep the statement's order.
void TVSXAOJoin::BeforeMaterialize() {
  // A result table needs a column: when none is asked of the join (a
  // COUNT(*) over it), its keys make up the result.
  bool anyShown = false;
  for (std::int32_t i = 0; i < LinkCount() && !anyShown; ++i) anyShown = !Link(i).Hidden;
  if (!anyShown)
    for (const std::vector<std::int32_t>* keys : {&m_leftKeys, &m_rightKeys})
      for (const std::int32_t key : *keys) MutableLink(key).Hidden = false;
  if (m_lookup) {
    // The driving table is read from start to end: one read scope for all
    // of it (the inner's reads nest inside it, each in its own).
    if (Outer().IsTableLeaf() && Outer().ResultTable()) Outer().ResultTable()->Cursor().HoldReads(true);
    // Reading the inner's keys once in index order costs less than a search
    // from the index's root per driving row, unless the inner is many times
    // larger.
    // The inner's count without its filter: counting a filtered table reads
    // it whole, and the build reads it once more. An upper bound errs
    // towards the searches per row.
    m_innerEstimate = UnfilteredRowCount(Inner());
    // A filtered driving table is not counted either: while it may keep few
    // rows, its first rows search the index, and only past a number of
    // searches that the inner's size bounds is the key table built.
    TVSXAOBase& outer = Outer();
    const bool outerFiltered =
        outer.IsTableLeaf() && outer.ResultTable() && outer.ResultTable()->Cursor().IsFiltered();
    const std::int64_t outerEstimate = outerFiltered ? UnfilteredRowCount(outer) : outer.GetRecordCount();
    m_hashInner = m_scanBuild ||
                  (m_innerTableFields.size() == 1 && m_innerEstimate <= kKeyTablePerDrivingRow * outerEstimate);
    m_searchesBeforeBuild = 0;
    if (m_hashInner && !m_scanBuild && outerFiltered) {
      m_searchesBeforeBuild = std::max(kSearchesBeforeBuild, m_innerEstimate / kInnerRowsPerSearch);
      m_hashInner = false;
    }
    m_hashBuilt = false;
    m_innerRows.clear();
    m_innerCopies.clear();
    return;
  }
  if ((m_kind == jkInner || m_kind == jkFull) && m_right->GetRecordCount() < m_left->GetRecordCount()) SwapSides();
  // A merge or a nested loop reads its driving table once from start to
  // end: one read scope for all of it, as the lookup's (the inner's reads
  // still take their own).
  if (Outer().IsTableLeaf() && Outer().ResultTable()) Outer().ResultTable()->Cursor().HoldReads(true);
}

void TVSXAOJoin::SwapSides() noexcept {
  SwapChildren();
  std::swap(m_leftKeys, m_rightKeys);
  m_sidesSwapped = !m_sidesSwapped;
}

void TVSXAOJoin::FreeInnerRows() noexcept {
  std::vector<TInnerRow>().swap(m_innerRows);
  std::vector<std::byte>().swap(m_innerCopies);
  std::vector<std::uint32_t>().swap(m_keyStarts);
  m_hashBuilt = false;
  EndRun();
  m_runs = false;
  std::vector<TRunRow>().swap(m_runRows);
  std::vector<std::byte>().swap(m_runOuterCopies);
}

// The next run chooses its sides from the statement's order, as the first
// run did.
void TVSXAOJoin::ForgetRunChoices() {
  if (m_sidesSwapped) SwapSides();
  FreeInnerRows();
  m_outerKeyColumn = {};
}

int TVSXAOJoin::KeyIndexOn(TVSXAOBase& child, const std::vector<std::string>& names) {
  if (!child.IsTableLeaf() || !child.ResultTable()) return 0;
  TVSXResultTable& table = *child.ResultTable();
  const std::vector<std::string> directions(names.size(), "ASC");
  const std::vector<std::string> cases(names.size(), "CASE");
  if (!table.HasIndexOn(names, directions, cases)) return 0;
  const TVSXIndexDefs* defs = table.Cursor().IndexDefs.get();
  if (!defs) return 1;
  for (std::int32_t i = 0; i < defs->GetCount(); ++i) {
    const TVSXIndexDef& def = defs->GetIndexDef(i);
    if (!(def.Unique() || def.Primary()) || def.GetColumnCount() != static_cast<std::int32_t>(names.size())) continue;
    bool same = true;
    for (std::int32_t c = 0; c < def.GetColumnCount() && same; ++c)
      same = SameDefinitionName(def.GetColumn(c).FieldName, names[static_cast<std::size_t>(c)]);
    if (same) return 2;
  }
  return 1;
}

void TVSXAOJoin::PlanKeyLookup() {
  m_lookup = false;
  if (m_leftKeys.empty() || (m_kind != jkInner && m_kind != jkLeft && m_kind != jkRight)) return;
  std::vector<std::string> leftNames;
  std::vector<std::string> rightNames;
  for (std::size_t i = 0; i < m_leftKeys.size(); ++i) {
    const TVSXFieldLink& left = Link(m_leftKeys[i]);
    const TVSXFieldLink& right = Link(m_rightKeys[i]);
    // Integer keys only: the inner key written into a key buffer then holds
    // exactly the outer value, and the index orders as the join compares
    // (text may be indexed by a prefix or without regard to case).
    if (!IsIntegerAdvancedType(left.DataType) || !IsIntegerAdvancedType(right.DataType)) return;
    leftNames.push_back(m_left->Link(left.SourceFieldNo).Name);
    rightNames.push_back(m_right->Link(right.SourceFieldNo).Name);
  }
  const int onLeft = m_kind == jkLeft ? 0 : KeyIndexOn(*m_left, leftNames);
  const int onRight = m_kind == jkRight ? 0 : KeyIndexOn(*m_right, rightNames);
  m_scanBuild = false;
  bool innerIsRight = onRight != 0;
  if (onLeft == 0 && onRight == 0) {
    // No index serves the key: the inner table's keys are read in one scan
    // of it in its own order; neither side is sorted.
    if (m_leftKeys.size() != 1) return;
    const bool leftTable = m_left->IsTableLeaf() && m_left->ResultTable();
    const bool rightTable = m_right->IsTableLeaf() && m_right->ResultTable();
    if (m_kind == jkLeft || m_kind == jkRight) {
      innerIsRight = m_kind == jkLeft;
      if (!(innerIsRight ? rightTable : leftTable)) return;
    } else if (leftTable && rightTable) {
      innerIsRight = UnfilteredRowCount(*m_right) <= UnfilteredRowCount(*m_left);
    } else if (leftTable || rightTable) {
      innerIsRight = rightTable;
    } else {
      return;
    }
    m_scanBuild = true;
  } else if (onLeft != 0 && onRight != 0) {
    innerIsRight = onLeft != onRight ? onRight > onLeft : UnfilteredRowCount(*m_right) >= UnfilteredRowCount(*m_left);
  }
  if (m_kind == jkInner && !innerIsRight) {
    // The links name their children: the output columns keep their order.
    SwapSides();
    std::swap(leftNames, rightNames);
  }
  m_lookup = true;
  m_lookupUnique = (m_kind == jkRight ? onLeft : innerIsRight ? onRight : onLeft) == 2;
  TVSXAOBase& inner = Inner();
  const std::vector<std::int32_t>& innerKeys = m_kind == jkRight ? m_leftKeys : m_rightKeys;
  m_innerTableFields.clear();
  for (const std::int32_t key : innerKeys)
    m_innerTableFields.push_back(inner.Link(Link(key).SourceFieldNo).SourceFieldNo);
  // The driving side is read in its own order.
  Outer().SetOrderBy("", "", "");
  if (m_scanBuild) Inner().SetOrderBy("", "", "");
}

// Copies are worth their memory only while they are few; a BLOB value
// would be read through its reference, which a copy must not outlive.
bool TVSXAOJoin::CopiesInnerRows() {
  TVSXResultTable& table = *Inner().ResultTable();
  for (std::int32_t i = 0; i < table.FieldCount(); ++i)
    if (IsBLOBBaseType(table.Field(i).BaseType())) return false;
  return m_innerEstimate >= 0 && static_cast<std::uint64_t>(m_innerEstimate) * table.RowBytes() <= InnerCopyBytes();
}

void TVSXAOJoin::BuildInnerRows() {
  m_hashBuilt = true;
  m_innerRows.clear();
  m_keyStarts.clear();
  m_innerCopies.clear();
  TVSXResultTable& table = *Inner().ResultTable();
  TVSXCursor& cursor = table.Cursor();
  const bool copies = CopiesInnerRows();
  m_copiesOff = !copies;
  // Without copies, the key alone: a read in the key index's order reads
  // its leaves, not the rows. The inner's filter is set aside for it: each
  // partner is read by position later, and that read tests the filter (a
  // row it refuses is passed over), so no row is read twice. Copies are
  // made from rows the filter passed; unfiltered, they are read in the
  // table's own order: no index walk, no row met out of its page's turn.
  // (A filtered table's own order costs more per row than its index walk:
  // the filter's search runs per row.)
  // Only a filter that reads nothing but the row is set aside: one that
  // counts or orders the rows it tests (ROWNUM, RAND, subqueries) tests
  // them all, in the index's order, as before.
  std::vector<std::int32_t> keyOnly;
  TVSXAbstractExpression* const filter = cursor.SQLFilter;
  const bool keysOnly = !copies && !m_scanBuild && (!filter || filter->ReadsOnlyRowOf(cursor));
  if (keysOnly) keyOnly = m_innerTableFields;
  if (copies && !cursor.IsFiltered() && table.HasActiveIndex()) {
    cursor.SetIndexName("");
    cursor.ResetRecordBitmap();
  }
  // The build reads the inner table alone from start to end: one read scope
  // for all of it, nested inside the driving table's (nothing reads the
  // driving table until it ends).
  cursor.HoldReads(true);
  if (keysOnly) cursor.SQLFilter = nullptr;
  std::swap(cursor.KeyOnlyFields, keyOnly);
  auto restore = [&]() noexcept {
    cursor.HoldReads(false);
    std::swap(cursor.KeyOnlyFields, keyOnly);
    cursor.SQLFilter = filter;
  };
  // The key straight from the row's bytes where its type allows.
  const TKeyColumn direct = KeyColumnOf(&table, m_innerTableFields[0]);
  try {
    for (table.First(); !table.Eof(); table.Next()) {
      std::int64_t key = 0;
      if (direct.Table) {
        if (!ReadIntegerKey(direct, key)) continue;
      } else {
        table.GetFieldValue(m_rightValue, m_innerTableFields[0]);
        if (m_rightValue.IsNull()) continue;
        key = m_rightValue.GetAsLargeint();
      }
      TInnerRow& row = m_innerRows.emplace_back();
      row.Key = key;
      row.Position = table.SavePosition().Position;
      if (!copies) continue;
      row.Copy = m_innerCopies.size();
      m_innerCopies.insert(m_innerCopies.end(), table.CurrentRowBytes(), table.CurrentRowBytes() + table.RowBytes());
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  // Partners of one key keep the inner's order. Keys read in their index's
  // order are sorted already: one pass tells.
  const auto byKey = [](const TInnerRow& a, const TInnerRow& b) { return a.Key < b.Key; };
  if (!std::is_sorted(m_innerRows.begin(), m_innerRows.end(), byKey))
    std::stable_sort(m_innerRows.begin(), m_innerRows.end(), byKey);
  IndexKeysByOffset();
}

void TVSXAOJoin::IndexKeysByOffset() {
  m_keyStarts.clear();
  const std::size_t count = m_innerRows.size();
  if (count == 0 || count >= std::numeric_limits<std::uint32_t>::max()) return;
  m_leastKey = m_innerRows.front().Key;
  // In unsigned arithmetic: the span of two extreme keys overflows a signed
  // one.
  const std::uint64_t span = static_cast<std::uint64_t>(m_innerRows.back().Key) - static_cast<std::uint64_t>(m_leastKey);
  if (span >= kKeySpanPerRow * count) return;
  m_keyStarts.resize(static_cast<std::size_t>(span) + 2);
  std::size_t at = 0;
  for (std::size_t offset = 0; offset < m_keyStarts.size(); ++offset) {
    while (at < count && static_cast<std::uint64_t>(m_innerRows[at].Key) - static_cast<std::uint64_t>(m_leastKey) < offset)
      ++at;
    m_keyStarts[offset] = static_cast<std::uint32_t>(at);
  }
}

void TVSXAOJoin::FindPartners(std::int64_t key, std::size_t& from, std::size_t& to) const {
  if (!m_keyStarts.empty()) {
    const std::uint64_t offset = static_cast<std::uint64_t>(key) - static_cast<std::uint64_t>(m_leastKey);
    if (key < m_leastKey || offset + 1 >= m_keyStarts.size()) {
      from = to = 0;
      return;
    }
    from = m_keyStarts[static_cast<std::size_t>(offset)];
    to = m_keyStarts[static_cast<std::size_t>(offset) + 1];
    return;
  }
  const auto [first, last] = std::equal_range(m_innerRows.begin(), m_innerRows.end(), TInnerRow{key, {}, kNoCopy},
                                              [](const TInnerRow& a, const TInnerRow& b) { return a.Key < b.Key; });
  from = static_cast<std::size_t>(first - m_innerRows.begin());
  to = static_cast<std::size_t>(last - m_innerRows.begin());
}

bool TVSXAOJoin::ReadOuterKey(std::int64_t& key) {
  if (m_outerKeyColumn.Table) return ReadIntegerKey(m_outerKeyColumn, key);
  GetFieldValue(m_leftValue, (m_kind == jkRight ? m_rightKeys : m_leftKeys)[0], true);
  if (m_leftValue.IsNull()) return false;
  key = m_leftValue.GetAsLargeint();
  return true;
}

bool TVSXAOJoin::RunsServe() {
  if (!m_copiesOff || m_innerRows.empty() || m_kind == jkFull || m_kind == jkCross) return false;
  TVSXAOBase& outer = Outer();
  if (!outer.IsTableLeaf() || !outer.ResultTable()) return false;
  // A row's BLOB value is read through a cache entry filed in its bytes,
  // which a copy must not outlive: the driving rows of a run are copies.
  const TVSXResultTable& table = *outer.ResultTable();
  for (std::int32_t i = 0; i < table.FieldCount(); ++i)
    if (IsBLOBBaseType(table.Field(i).BaseType())) return false;
  return true;
}

void TVSXAOJoin::StartRun() {
  TVSXAOBase& outer = Outer();
  TVSXResultTable& outerTable = *outer.ResultTable();
  const std::size_t outerBytes = outerTable.RowBytes();
  m_runRows.clear();
  m_runOuterCopies.clear();
  // The driving rows first, read on under the driving table's scope.
  const std::size_t runRows = RunRows();
  while (m_runRows.size() < runRows && !outer.Eof()) {
    TRunRow& row = m_runRows.emplace_back();
    row.Position = outerTable.SavePosition().Position;
    row.Copy = m_runOuterCopies.size();
    m_runOuterCopies.insert(m_runOuterCopies.end(), outerTable.CurrentRowBytes(),
                            outerTable.CurrentRowBytes() + outerBytes);
    std::int64_t key = 0;
    if (ReadOuterKey(key)) FindPartners(key, row.From, row.To);
    outer.Next();
  }
  m_runResume = outer.Eof() ? TVSXResultPosition{} : outerTable.SavePosition();
  // Then the run's joined rows, from the driving rows' copies: only the
  // inner table reads meanwhile, under one read scope nested in the
  // driving table's.
  m_runSize = m_runRows.size();
  m_runAt = 0;
  outerTable.ShowRowCopy(m_runOuterCopies.data() + m_runRows[0].Copy, m_runRows[0].Position);
  Inner().ResultTable()->Cursor().HoldReads(true);
  m_innerHeld = true;
}

void TVSXAOJoin::EndRun() noexcept {
  m_runSize = 0;
  if (!m_innerHeld) return;
  m_innerHeld = false;
  try {
    Inner().ResultTable()->Cursor().HoldReads(false);
  } catch (...) {
    // The hold goes with the table's cursor.
  }
}

void TVSXAOJoin::AdvanceOuter() {
  if (m_runSize == 0) {
    Outer().Next();
    return;
  }
  TVSXResultTable& outerTable = *Outer().ResultTable();
  if (++m_runAt < m_runSize) {
    const TRunRow& row = m_runRows[m_runAt];
    outerTable.ShowRowCopy(m_runOuterCopies.data() + row.Copy, row.Position);
    return;
  }
  // The run is over: the driving side stands where its reading stopped.
  EndRun();
  outerTable.RestorePosition(m_runResume);
}

void TVSXAOJoin::ReadHashedInner() {
  TVSXResultTable& table = *Inner().ResultTable();
  if (m_hashAt == m_hashEnd) {
    table.RestorePosition(TVSXResultPosition{});
    return;
  }
  const TInnerRow& row = m_innerRows[m_hashAt];
  if (row.Copy != kNoCopy) {
    table.ShowRowCopy(m_innerCopies.data() + row.Copy, row.Position);
    return;
  }
  // A row the inner's filter refuses reads as none: the next partner.
  for (;;) {
    table.RestorePosition(TVSXResultPosition{m_innerRows[m_hashAt].Position, false, false, true});
    if (table.HasRow() || ++m_hashAt == m_hashEnd) return;
  }
}

bool TVSXAOJoin::SeekInner() {
  TVSXResultTable& table = *Inner().ResultTable();
  const std::vector<std::int32_t>& outerKeys = m_kind == jkRight ? m_rightKeys : m_leftKeys;
  if (m_searchesBeforeBuild > 0 && --m_searchesBeforeBuild == 0) m_hashInner = true;
  if (m_hashInner) {
    if (!m_hashBuilt) {
      BuildInnerRows();
      m_runs = RunsServe();
      // The outer key straight from the row the outer side reads, when its
      // link names a table's field.
      const TVSXFieldLink& link = Link(outerKeys[0]);
      m_outerKeyColumn = {};
      if (link.SourceOperator == &Outer() && link.SourceFieldNo >= 0 && link.SourceFieldNo < Outer().LinkCount()) {
        const TVSXFieldLink& source = Outer().Link(link.SourceFieldNo);
        if (source.SourceTable && source.SourceTable == Outer().ResultTable())
          m_outerKeyColumn = KeyColumnOf(source.SourceTable, source.SourceFieldNo);
      }
    }
    if (m_runs) {
      if (m_runSize == 0) StartRun();
      const TRunRow& row = m_runRows[m_runAt];
      m_hashAt = row.From;
      m_hashEnd = row.To;
      ReadHashedInner();
      return !Inner().Eof();
    }
    std::int64_t key = 0;
    if (!ReadOuterKey(key)) return false;
    FindPartners(key, m_hashAt, m_hashEnd);
    ReadHashedInner();
    return !Inner().Eof();
  }
  try {
    for (std::size_t i = 0; i < outerKeys.size(); ++i) {
      GetFieldValue(m_leftValue, outerKeys[i], true);
      // A NULL key pairs with nothing.
      if (m_leftValue.IsNull()) return false;
      table.SetFieldValue(m_leftValue, m_innerTableFields[i]);
      // A value the inner column cannot hold equals none of its values.
      table.GetFieldValue(m_rightValue, m_innerTableFields[i]);
      if (m_rightValue.Compare(m_leftValue, true, false, false) != 0) return false;
    }
  } catch (const EVSXException&) {
    return false;
  }
  TVSXCursor& cursor = table.Cursor();
  if (!cursor.FindKey(sckEqual)) {
    table.RestorePosition(TVSXResultPosition{});
    return false;
  }
  table.RestorePosition(TVSXResultPosition{cursor.CurrentPosition, false, false, true});
  return !Inner().Eof();
}

std::int64_t TVSXAOJoin::InternalGetRecordCount() {
  if (m_materialized) return TVSXAOBase::InternalGetRecordCount();
  return m_kind == jkCross ? m_left->GetRecordCount() * m_right->GetRecordCount() : 0;
}

int TVSXAOJoin::CompareOuterInner(bool& outerNull, bool& anyNull) {
  const bool outerIsLeft = m_kind != jkRight;
  outerNull = false;
  anyNull = false;
  for (std::size_t i = 0; i < m_leftKeys.size(); ++i) {
    int code = 0;
    try {
      GetFieldValue(m_leftValue, m_leftKeys[i], true);
      GetFieldValue(m_rightValue, m_rightKeys[i], true);
      code = m_leftValue.Compare(m_rightValue, true, false, false);
    } catch (const EVSXException& e) {
      throw EVSXException::CreateFmt(10328, "Cannot compare values for fields: %s, %s. Error: %s",
                                     {Link(m_leftKeys[i]).Name, Link(m_rightKeys[i]).Name, std::string(e.what())});
    }
    if (code == 5 || code == 3 || code == 4) {
      anyNull = true;
      if (code == 5 || (code == 3) == outerIsLeft) outerNull = true;
    }
    // NULL is the least value: 3 (left NULL) orders as less, 4 as greater.
    int order = code == 1 || code == 3 ? -1 : code == 2 || code == 4 ? 1 : 0;
    if (!outerIsLeft) order = -order;
    if (order != 0 || code == 5) return order;
  }
  return 0;
}

bool TVSXAOJoin::OnConditionHolds() {
  if (!m_onCondition) return true;
  m_leftNull = false;
  m_rightNull = false;
  return m_onCondition->EvaluateAsBoolean();
}

void TVSXAOJoin::StepInner() {
  if (m_lookup && m_hashInner) {
    if (m_hashAt != m_hashEnd) ++m_hashAt;
    ReadHashedInner();
    ++m_innerOrdinal;
    return;
  }
  Inner().Next();
  ++m_innerOrdinal;
}

bool TVSXAOJoin::StartInnerScan() {
  if (m_lookup) return SeekInner();
  TVSXAOBase& inner = Inner();
  TVSXResultTable* innerTable = inner.ResultTable();
  if (m_leftKeys.empty()) {
    inner.First();
    m_innerOrdinal = 0;
    return true;
  }
  bool outerNull = false;
  bool anyNull = false;
  // An outer key with a NULL pairs with nothing; whether it is NULL does not
  // depend on the inner row.
  if (Outer().Eof()) return false;
  // Inner rows the last scan passed have keys below this outer row's: the
  // scan goes on from where it stopped.
  const bool movedOn = OuterKeyMovedOn();
  if (m_groupStart.Valid && movedOn) {
    // The inner cursor stands where the last outer row's scan stopped.
  } else if (m_groupStart.Valid) {
    innerTable->RestorePosition(m_groupStart);
    m_innerOrdinal = m_groupStartOrdinal;
  } else {
    inner.First();
    m_innerOrdinal = 0;
  }
  while (!inner.Eof()) {
    const int order = CompareOuterInner(outerNull, anyNull);
    if (outerNull) return false;
    if (order <= 0) break;
    StepInner();
  }
  // Later outer rows have keys no smaller: the inner rows before stay behind.
  if (!inner.Eof()) {
    m_groupStart = innerTable->SavePosition();
    m_groupStartOrdinal = m_innerOrdinal;
  }
  return !inner.Eof();
}

bool TVSXAOJoin::OuterKeyMovedOn() {
  const std::vector<std::int32_t>& keys = m_kind == jkRight ? m_rightKeys : m_leftKeys;
  const bool hadKey = m_outerKeyValid && m_outerKey.size() == keys.size();
  m_outerKeyValid = false;
  if (m_outerKey.size() != keys.size()) m_outerKey = std::vector<TVSXVariant>(keys.size());
  bool movedOn = false;
  bool comparable = hadKey;
  try {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      GetFieldValue(m_leftValue, keys[i], true);
      if (comparable && !movedOn) {
        const int code = m_leftValue.Compare(m_outerKey[i], true, false, false);
        if (code == 1 || code >= 3) comparable = false;
        if (code == 2) movedOn = true;
      }
      m_outerKey[i].Assign(m_leftValue, true);
    }
  } catch (const EVSXException&) {
    // The scan then starts from the group's start, which compares again and
    // reports the fault with its fields' names.
    return false;
  }
  m_outerKeyValid = true;
  return comparable && movedOn;
}

void TVSXAOJoin::MarkInnerMatched() {
  if (m_kind != jkFull) return;
  const auto at = static_cast<std::size_t>(m_innerOrdinal);
  if (at >= m_innerMatched.size()) m_innerMatched.resize(std::max<std::size_t>(at + 1, m_innerMatched.size() * 2));
  m_innerMatched[at] = true;
}

void TVSXAOJoin::EmitOuterAlone() {
  const bool outerIsLeft = m_kind != jkRight;
  m_leftNull = !outerIsLeft;
  m_rightNull = outerIsLeft;
}

void TVSXAOJoin::InternalFirst() {
  m_phase = Phase::OuterRows;
  m_atEnd = false;
  m_scanning = false;
  m_advanceOuter = false;
  m_matchCount = 0;
  m_groupStart = TVSXResultPosition{};
  m_groupStartOrdinal = 0;
  m_outerKeyValid = false;
  m_innerMatched.clear();
  m_leftNull = false;
  m_rightNull = false;
  EndRun();
  m_left->First();
  m_right->First();
  m_innerOrdinal = 0;
  InternalNext();
}

void TVSXAOJoin::InternalNext() {
  const bool keepOuter = m_kind >= jkLeft;
  const bool keepInner = m_kind == jkFull;
  TVSXAOBase& outer = Outer();
  TVSXAOBase& inner = Inner();
  while (m_phase == Phase::OuterRows) {
    m_leftNull = false;
    m_rightNull = false;
    if (m_advanceOuter) {
      AdvanceOuter();
      m_advanceOuter = false;
      m_scanning = false;
    }
    if (outer.Eof()) {
      m_phase = keepInner ? Phase::UnmatchedInner : Phase::Done;
      m_scanning = false;
      break;
    }
    if (!m_scanning) {
      m_matchCount = 0;
      m_scanning = true;
      m_candidates = StartInnerScan();
    } else if (m_lookup && m_lookupUnique) {
      m_candidates = false;  // the one partner was seen
    } else {
      StepInner();
    }
    while (m_candidates && !inner.Eof()) {
      // The lookup's table holds exactly the outer key's partners.
      if (!m_leftKeys.empty() && !(m_lookup && m_hashInner)) {
        bool outerNull = false;
        bool anyNull = false;
        if (CompareOuterInner(outerNull, anyNull) != 0 || anyNull) break;
      }
      if (OnConditionHolds()) {
        ++m_matchCount;
        MarkInnerMatched();
        return;
      }
      StepInner();
    }
    m_advanceOuter = true;
    if (keepOuter && m_matchCount == 0) {
      EmitOuterAlone();
      return;
    }
  }
  if (m_phase == Phase::UnmatchedInner) {
    if (!m_scanning) {
      m_scanning = true;
      inner.First();
      m_innerOrdinal = 0;
    } else {
      StepInner();
    }
    while (!inner.Eof() && static_cast<std::size_t>(m_innerOrdinal) < m_innerMatched.size() &&
           m_innerMatched[static_cast<std::size_t>(m_innerOrdinal)])
      StepInner();
    if (!inner.Eof()) {
      // The outer side is missing: the left one for FULL (outer = left).
      m_leftNull = true;
      m_rightNull = false;
      return;
    }
    m_phase = Phase::Done;
  }
  m_atEnd = true;
}

}  // namespace vsx
