/*
 * Finds the next row that meets a cursor's conditions, or gathers the matching rows in a bitmap.
 * Run collects the conditions in m_collected, merges them into m_merged, and picks either a start
 * and stop condition (m_start, m_stop) or a list of alternative keys (m_alternative). One of four
 * scans then reads candidates into m_row and tests what the chosen conditions do not answer. A
 * complete bitmap answers later searches without a scan. Expressions are bound to m_row while
 * scanning, and the destructor binds them to the cursor's record again.
 */
#include "engine/storage/table/table_search.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/file/page_manager.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/index.h"
#include "engine/storage/table/key_condition_merge.h"
#include "engine/storage/table/partial_key_range.h"
#include "engine/storage/table/record_bitmap.h"
#include "engine/storage/table/sql_seam.h"
#include "engine/storage/table/table_data.h"

namespace vsx {
namespace {

// Fails with error 10015 when the table has no record manager, so m_records can be a reference and
// needs no later test.
TVSXBaseRecordManager& RecordsOf(const TVSXTableData& table) {
  TVSXBaseRecordManager* records = table.RecordManager();
  if (!records) RaiseNilPointer(10015);
  return *records;
}

// Equality counts as neither a lower nor an upper bound, which keeps it out of IsBoundingPair and
// CloseNullEnd.
bool IsLowerBound(std::uint8_t kind) noexcept {
  return kind == sckGreater || kind == sckGreaterOrEqual;
}
bool IsUpperBound(std::uint8_t kind) noexcept {
  return kind == sckLess || kind == sckLessOrEqual;
}

// comparison is the row's key against the condition's key, so sckGreater holds for a row above it.
// A kind outside these five restricts nothing and passes.
bool KindHolds(std::uint8_t kind, int comparison) noexcept {
  switch (kind) {
    case sckEqual: return comparison == 0;
    case sckLess: return comparison < 0;
    case sckGreater: return comparison > 0;
    case sckLessOrEqual: return comparison <= 0;
    case sckGreaterOrEqual: return comparison >= 0;
    default: return true;
  }
}

// Whether one of the first count conditions of array holds expression.
bool HoldsExpression(const TVSXScanSearchConditionArray& array, std::int32_t count,
                     const TVSXAbstractExpression* expression) {
  for (std::int32_t i = 0; i < count; ++i)
    if (array[i].Expression == expression) return true;
  return false;
}

}  // namespace

// m_row is at least as large as the table's row and the cursor's record buffer, and has at least
// one byte, so copying m_keySize bytes into it stays in bounds. An absent index manager is
// accepted: m_indexes is then null, and the steps that need it test for that.
TVSXTableSearch::TVSXTableSearch(TVSXTableData& table, TVSXCursor& cursor, const TVSXSearchRequest& request)
    : m_table(table),
      m_cursor(cursor),
      m_request(request),
      m_session(cursor.SessionID()),
      m_records(RecordsOf(table)),
      m_indexes(table.IndexManager()),
      m_keySize(std::max(table.GetRecordBufferSize(), 1)),
      m_row(std::max<std::int64_t>({m_keySize, cursor.RecordBufferSize, 1}), /*zeroed=*/true) {}

TVSXTableSearch::~TVSXTableSearch() {
  TVSXScanSearchConditionArray& conditions = m_merged;
  // The nodes taken out for the scan go back first, so the expressions are whole again before they
  // are bound to the cursor's record.
  if (m_nodesOut) {
    try {
      conditions.RestoreConditionNodes(m_start, m_stop);
    } catch (...) {
      // Putting a node back only relinks it; nothing is left to report.
    }
  }
  // The expressions stay bound to a live buffer, not to this scan's row;
  // one that both lists hold (the usual case) is bound once.
  for (std::int32_t i = 0; i < m_collected.Count(); ++i)
    if (TVSXAbstractExpression* expression = m_collected[i].Expression)
      if (!HoldsExpression(m_collected, i, expression)) expression->BindRecordBuffer(m_cursor.CurrentRecord, false);
  for (std::int32_t i = 0; i < m_merged.Count(); ++i)
    if (TVSXAbstractExpression* expression = m_merged[i].Expression)
      if (!HoldsExpression(m_collected, m_collected.Count(), expression) && !HoldsExpression(m_merged, i, expression))
        expression->BindRecordBuffer(m_cursor.CurrentRecord, false);
}

TVSXIndex& TVSXTableSearch::Index(std::int32_t indexID) const {
  if (!m_indexes) RaiseNilPointer(10380);
  return m_indexes->GetIndex(indexID);
}

// Null when the start condition has no partner, as for an equality, and also when alternative keys
// are scanned.
const TVSXScanSearchCondition* TVSXTableSearch::StopCondition() const {
  return m_stop >= 0 ? &m_merged[m_stop] : nullptr;
}

// True means that found holds a row. A CollectAll scan delivers its rows through the bitmap and
// returns false even when rows matched.
bool TVSXTableSearch::Run(TVSXRecordID& found) {
  TVSXRecordBitmap* bitmap = m_request.Bitmap;
  const std::int32_t activeIndex = m_cursor.IndexObjectID;
  // No row can match in an empty table, so a CollectAll bitmap is reset and marked complete
  // without looking at any condition.
  if (m_records.RecordCount() == 0) {
    if (bitmap && m_request.CollectAll) {
      m_table.ResetRecordBitmap(*bitmap, activeIndex);
      bitmap->Complete = true;
    }
    return false;
  }
  // A bitmap is reused only while it is current and belongs to the index active now. One gathered
  // under index 5 is reset once the cursor has moved to index 7, because its order would be that
  // of the wrong index.
  if (bitmap && (m_request.CollectAll || bitmap->IsStale() || bitmap->IndexID != activeIndex))
    m_table.ResetRecordBitmap(*bitmap, activeIndex);
  if (bitmap && bitmap->Complete) return AnswerFromBitmap(found);

  CollectConditions();
  // A false result from the merge ends the search before any row is read, and for CollectAll the
  // empty bitmap is then the full answer.
  if (!MergeConditions()) {
    if (bitmap && m_request.CollectAll) bitmap->Complete = true;
    return false;
  }
  // The path is settled before conditions are removed, because both removal steps are told the
  // chosen positions. Alternative keys are weighed only when no single condition or pair was
  // taken. CloseNullEnd comes after RemoveOtherConditions, so the bound it adds is not up for
  // removal there.
  ChooseAccessPath();
  if (m_start < 0) ChooseKeyAlternatives();
  m_merged.RemoveOtherConditions(m_start, m_stop);
  CloseNullEnd();
  // Set before the removal and not after it, so the destructor also puts nodes back if the removal
  // throws halfway.
  m_nodesOut = true;
  m_merged.RemoveUsedConditionNodes(m_start, m_stop);
  const bool result = Scan(found);
  // Reached only when Scan returned normally, so a scan that throws does not leave a partly filled
  // bitmap marked complete. FinishDistinctKeys tests this flag and therefore comes after it.
  if (bitmap && m_request.CollectAll) bitmap->Complete = true;
  FinishDistinctKeys();
  return result && !m_request.CollectAll;
}

// Answers a move from a complete bitmap. Without IndexMode the step goes by record position. With
// it, the current row is turned into a key path, the bitmap gives the neighbouring path, and the
// index turns that back into a record ID.
bool TVSXTableSearch::AnswerFromBitmap(TVSXRecordID& found) {
  const TVSXRecordBitmap& bitmap = *m_request.Bitmap;
  if (!bitmap.IndexMode) return bitmap.FindNext(m_request.FromStart, m_request.Forward, found, m_cursor.CurrentPosition);
  const std::int32_t indexID = m_cursor.IndexObjectID;
  TVSXIndexPositionCache* cache = m_cursor.IndexPositionCache.get();
  // The stamp ties a cached path to the table's state: once the change stamp has moved on, Matches
  // is asked with the new value and the path is looked up again.
  const std::int64_t stamp = m_records.ChangeStamp();
  TVSXKeyPath from;
  if (!m_request.FromStart) {
    // The path of the row this cursor answered last needs no row read and
    // no search from the index's root.
    if (cache && cache->Matches(indexID, m_cursor.CurrentPosition, stamp)) {
      from = cache->Path;
    } else if (!m_table.FindPathOfRecord(m_session, indexID, from, m_cursor.CurrentPosition)) {
      return false;
    }
  }
  TVSXKeyPath path;
  if (!bitmap.FindNextPath(m_request.FromStart, m_request.Forward, indexID, path, from)) return false;
  Index(indexID).GetRecordIDAtPath(m_session, path, found);
  // The row just answered is normally where the next move starts, so its path is kept for that
  // move.
  if (cache) cache->Store(indexID, found, stamp, path);
  return true;
}

// The key is borrowed only until AddCondition has copied it, so the caller's buffer need not
// outlive this call. CollectConditions relies on that when it passes a local buffer. The
// const_cast is there to fit BorrowKey's parameter.
void TVSXTableSearch::AddKeyCondition(std::int32_t indexID, std::uint8_t kind, const std::byte* key,
                                      std::int32_t keyFieldCount) {
  TVSXScanSearchCondition condition;
  condition.IndexID = indexID;
  condition.Kind = kind;
  condition.KeyFieldCount = keyFieldCount;
  condition.BorrowKey(const_cast<std::byte*>(key), m_keySize);
  m_collected.AddCondition(condition);  // copies the key
}

// Gathers everything a row has to meet: the key search, the locate expression, the cursor's two
// filters, its range and the step past the current key. Conditions that the expressions imply for
// indexes are added last, since they are drawn from the expressions already in the list.
void TVSXTableSearch::CollectConditions() {
  const std::int32_t activeIndex = m_cursor.IndexObjectID;
  if (m_request.FindKeyCondition) {
    if (activeIndex == -1)
      throw EVSXException(20258,
                          "No active index is set for Key search. Set Table.IndexName to the index on search fields.");
    m_collected.AddCondition(*m_request.FindKeyCondition);
  }
  if (m_request.LocateExpression) m_collected.AddExpression(m_request.LocateExpression);
  if (m_cursor.Filter) m_collected.AddExpression(m_cursor.Filter.get());
  if (m_cursor.SQLFilter) m_collected.AddExpression(m_cursor.SQLFilter);
  if (activeIndex != -1) {
    // An exclusive end becomes a strict comparison: a range from 10 to 20 with RangeEndExclusive
    // set gives >= 10 and < 20.
    if (m_cursor.RangeStart)
      AddKeyCondition(activeIndex, m_cursor.RangeStartExclusive ? sckGreater : sckGreaterOrEqual, m_cursor.RangeStart,
                      m_cursor.RangeStartFieldCount);
    if (m_cursor.RangeEnd)
      AddKeyCondition(activeIndex, m_cursor.RangeEndExclusive ? sckLess : sckLessOrEqual, m_cursor.RangeEnd,
                      m_cursor.RangeEndFieldCount);
    // Only a move from a row goes past its key: a search from the start
    // has no current key to pass.
    if (m_cursor.HasIndexFieldNames() && !m_cursor.Bof && !m_cursor.Eof && !m_request.FromStart) {
      const EngineBuffer empty(m_keySize, /*zeroed=*/true);
      // The strict comparison on the first IndexFieldNameCount columns skips further rows with the
      // same key. With keys 3, 3, 5, a forward move whose DistinctKey is 3 goes to 5.
      AddKeyCondition(activeIndex, m_request.Forward ? sckGreater : sckLess,
                      m_request.DistinctKey ? m_request.DistinctKey : empty.data(), m_cursor.IndexFieldNameCount);
    }
  }
  // Without an index manager there are no keys to derive, and the expressions are simply evaluated
  // row by row in ScanRows.
  if (!m_indexes) return;
  for (std::int32_t i = 0; i < m_collected.Count(); ++i)
    if (TVSXAbstractExpression* expression = m_collected[i].Expression)
      expression->CollectKeyAlternatives(m_indexes->IndexDefs(), m_alternatives, m_session);
  m_collected.CollectConditions(m_indexes->IndexDefs(), m_session);
  if (const TVSXBaseFieldManager* fields = m_table.FieldManager())
    WidenPartialKeys(m_collected, fields->FieldDefs(),
                     [this](std::int32_t indexID) -> const TVSXIndexDef& { return Index(indexID).IndexDef(); });
}

bool TVSXTableSearch::MergeConditions() {
  return MergeKeyConditions(m_collected, m_merged,
                            [this](const TVSXScanSearchCondition& a, const TVSXScanSearchCondition& b,
                                   std::int32_t keyFieldCount) {
                              // Conditions on no key fields have nothing to tell them apart, so
                              // they count as equal.
                              if (keyFieldCount <= 0) return 0;
                              return Index(a.IndexID).CompareKeys(a.KeyRecord(), b.KeyRecord(), keyFieldCount);
                            });
}

// Tests two neighbours in m_merged; first must be a key condition, which the caller has checked.
// On one index, >= 10 next to <= 20 is a pair, while = 10 next to <= 20 is not.
bool TVSXTableSearch::IsBoundingPair(std::int32_t first, std::int32_t second) const {
  if (second >= m_merged.Count()) return false;
  const TVSXScanSearchCondition& a = m_merged[first];
  const TVSXScanSearchCondition& b = m_merged[second];
  if (b.Expression != nullptr || b.IndexID != a.IndexID) return false;
  // Two bounds of one range; an "=" with a bound on one side answers alone.
  return (IsLowerBound(a.Kind) && IsUpperBound(b.Kind)) || (IsUpperBound(a.Kind) && IsLowerBound(b.Kind));
}

// Estimates, in pages, what reading rows entries of this index costs. With 4000 bytes of page data
// and 100 entries per page, an entry takes 4000 / 100 - 4 + 6 = 42 bytes, so 1000 rows cost 10.5.
// Reading those rows at 200 bytes each adds 50.
double TVSXTableSearch::EntriesCost(TVSXIndex& index, double rows, bool readsRows) {
  const double pageData = m_indexes->GetPageManager(index.IndexDef()).PageDataSize();
  // Avoids dividing by zero. The path then costs nothing here and ReadAllCost answers infinity, so
  // the index wins the comparison.
  if (pageData <= 0) return 0;
  // An entry is the key and the row's 6-byte position; the fan-out gives the
  // key's size as the node pages hold it (key and a 4-byte page number).
  const double entrySize = pageData / std::max(index.GetEntriesPerPage(), 1) - 4 + 6;
  double cost = rows * entrySize / pageData;
  if (readsRows) cost += rows * m_table.StoredRecordSize() / pageData;
  const std::int32_t activeIndex = m_cursor.IndexObjectID;
  // When another index is active, the rows found must also be located in it, so the entries are
  // charged a second time: 10.5 more in the example above.
  if (activeIndex != -1 && index.IndexDef().ObjectID() != activeIndex) cost += rows * entrySize / pageData;
  return cost;
}

// Prices one condition, or a pair when second is not -1; a lone condition is passed as both ends
// of the estimate. The estimate is capped at the row count, so 1200 estimated rows in a table of
// 1000 count as 1000.
double TVSXTableSearch::RangeCost(std::int32_t first, std::int32_t second) {
  const TVSXScanSearchCondition& a = m_merged[first];
  const TVSXScanSearchCondition& b = second >= 0 ? m_merged[second] : a;
  TVSXIndex& index = Index(a.IndexID);
  const std::int64_t rowCount = m_records.RecordCount();
  const double rows =
      static_cast<double>(std::min(index.EstimateRowsInRange(m_session, a, b, rowCount), rowCount));
  // Rows must be read when something is left that the index entry cannot answer. A filter callback
  // or another key condition counts as such; a remaining expression counts only if the priced
  // condition did not itself come from an expression.
  bool othersRemain = m_cursor.OnFilterRecord != nullptr;
  for (std::int32_t i = 0; i < m_merged.Count() && !othersRemain; ++i) {
    if (i == first || i == second) continue;
    const TVSXScanSearchCondition& c = m_merged[i];
    othersRemain = c.Expression != nullptr ? !a.FromExpression : true;
  }
  return EntriesCost(index, rows, othersRemain || a.IndexID != m_cursor.IndexObjectID);
}

// Prices the alternative to an index path: walking on from the current row and testing what comes.
// The index passed in supplies only the page size.
double TVSXTableSearch::ReadAllCost(const TVSXIndex& index) {
  const double pageData = m_indexes->GetPageManager(index.IndexDef()).PageDataSize();
  if (pageData <= 0) return std::numeric_limits<double>::infinity();
  // What reading the rows left in the scan's direction would cost.
  const std::int64_t rowCount = m_records.RecordCount();
  double remaining = static_cast<double>(rowCount);
  if (!m_request.FromStart) {
    const std::int64_t position = m_records.GetApproxRecNo(m_session, m_cursor.CurrentPosition);
    // At position 300 of 1000, a forward move has 700 rows left and a backward one 300. A negative
    // position leaves the full row count in place.
    if (position >= 0) remaining = static_cast<double>(m_request.Forward ? rowCount - position : position);
  }
  // With an active index a remaining row is charged as one page. Without one, rows are charged by
  // their bytes: 1000 rows of 200 bytes on 4000-byte pages cost 50.
  return m_cursor.IndexObjectID != -1 ? remaining : remaining * m_table.StoredRecordSize() / pageData;
}

// Weighs lists of keys on one index, where a row may match through one key or another. m_start
// stays -1 when a list is chosen, so m_alternative has to be tested before it.
void TVSXTableSearch::ChooseKeyAlternatives() {
  m_alternative = -1;
  const double rowCount = static_cast<double>(m_records.RecordCount());
  double bestCost = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < m_alternatives.size(); ++i) {
    const TVSXKeyAlternatives& alternatives = *m_alternatives[i];
    TVSXIndex& index = Index(alternatives.IndexID);
    double rows = 0;
    for (std::int32_t k = 0; k < alternatives.Keys.Count(); ++k) {
      const TVSXScanSearchCondition& key = alternatives.Keys[k];
      // A list costs the sum of its keys: estimates of 40, 60 and 100 rows make 200, which is
      // capped at the table's row count below.
      rows += static_cast<double>(index.EstimateRowsInRange(m_session, key, key, m_records.RecordCount()));
    }
    const double cost = EntriesCost(index, std::min(rows, rowCount), true);
    // A list must beat the best so far, reading the remaining rows, and one page per row of the
    // table. On equal cost the earlier list stays.
    if (cost < bestCost && cost < ReadAllCost(index) && cost < rowCount) {
      bestCost = cost;
      m_alternative = static_cast<std::int32_t>(i);
    }
  }
}

// Needs a chosen path, so either m_alternative or m_start must be set. The pointers lead into
// m_merged or the chosen key list, which must not change while a scan uses them.
std::vector<const TVSXScanSearchCondition*> TVSXTableSearch::StartConditions() const {
  if (m_alternative < 0) return {&m_merged[m_start]};
  const TVSXScanSearchConditionArray& keys = m_alternatives[static_cast<std::size_t>(m_alternative)]->Keys;
  std::vector<const TVSXScanSearchCondition*> starts;
  starts.reserve(static_cast<std::size_t>(keys.Count()));
  for (std::int32_t k = 0; k < keys.Count(); ++k) starts.push_back(&keys[k]);
  return starts;
}

std::int32_t TVSXTableSearch::ScanIndexID() const {
  return m_alternative >= 0 ? m_alternatives[static_cast<std::size_t>(m_alternative)]->IndexID
                            : m_merged[m_start].IndexID;
}

// Turns a chosen condition or pair into scan ends. For >= 10 and <= 20, a forward scan starts at
// >= 10 and stops at <= 20, and a backward one does the reverse. The pair may arrive in either
// order, and a lone condition is the start in both directions.
void TVSXTableSearch::TakeChosenPair(std::int32_t first, std::int32_t second) {
  if (second < 0) {
    m_start = first;
    m_stop = -1;
    return;
  }
  const TVSXScanSearchCondition& a = m_merged[first];
  const bool firstIsLower = Index(a.IndexID).CompareConditionKinds(a, m_merged[second]) < 0;
  const std::int32_t lower = firstIsLower ? first : second;
  const std::int32_t upper = firstIsLower ? second : first;
  m_start = m_request.Forward ? lower : upper;
  m_stop = m_request.Forward ? upper : lower;
}

// Goes from the surest choice to the estimated ones: equality on a unique one-column key, then a
// sole key condition on the active index, then the cheapest path by RangeCost. m_start stays -1
// when reading the rows in sequence looks better.
void TVSXTableSearch::ChooseAccessPath() {
  m_start = -1;
  m_stop = -1;
  if (!m_indexes) return;
  std::int32_t keyConditions = 0;
  std::int32_t onlyKey = -1;
  for (std::int32_t i = 0; i < m_merged.Count(); ++i) {
    const TVSXScanSearchCondition& c = m_merged[i];
    if (c.Expression != nullptr) continue;
    ++keyConditions;
    onlyKey = i;
    const TVSXIndexDef& def = Index(c.IndexID).IndexDef();
    // Only a full equality on a one-column index can promise a single row; a partial key or a
    // range may match several.
    if (c.Kind != sckEqual || c.PartialKey || c.KeyFieldCount < 1 || def.GetColumnCount() != 1) continue;
    bool unique = def.Unique() || def.Primary();
    if (!unique && m_table.FieldManager()) {
      const TVSXFieldDefs& fields = m_table.FieldManager()->FieldDefs();
      const std::int32_t fieldNo = fields.IndexOfName(def.GetColumn(0).FieldName);
      // An autoincrement column counts as unique even if its index is not declared so.
      unique = fieldNo >= 0 && IsAutoincAdvancedType(fields.GetFieldDef(fieldNo).AdvancedType());
    }
    if (unique) {
      TakeChosenPair(i, -1);
      return;
    }
  }
  if (keyConditions == 0) return;
  // onlyKey is the last key condition seen, which is the sole one when the count is 1. Its index
  // already gives the wanted order, so no estimate is made.
  if (keyConditions == 1 && m_merged[onlyKey].IndexID == m_cursor.IndexObjectID) {
    TakeChosenPair(onlyKey, -1);
    return;
  }
  const std::int64_t rowCount = m_records.RecordCount();
  std::int32_t best = -1;
  std::int32_t bestPair = -1;
  // Starting at the row count means a path must cost less than one page per row: in a table of
  // 1000 rows, a cost of 1000 is not taken.
  double bestCost = static_cast<double>(rowCount);
  for (std::int32_t i = 0; i < m_merged.Count(); ++i) {
    if (m_merged[i].Expression != nullptr) continue;
    // The second condition of a pair is weighed again alone on the next turn, but it replaces the
    // pair only if it is strictly cheaper.
    const std::int32_t pair = IsBoundingPair(i, i + 1) ? i + 1 : -1;
    const double cost = RangeCost(i, pair);
    if (cost < bestCost) {
      best = i;
      bestPair = pair;
      bestCost = cost;
    }
  }
  if (best < 0) return;
  if (ReadAllCost(Index(m_merged[best].IndexID)) < bestCost) return;
  TakeChosenPair(best, bestPair);
}

// Keeps a one-sided condition from an expression off the null keys, which it does not match. Nulls
// lie at the low end of an ascending column and the high end of a descending one. For x < 5 over
// the ascending keys null, null, 1, 4, 7, the added bound "greater than null" leaves 1 and 4.
void TVSXTableSearch::CloseNullEnd() {
  // A pair is already closed on both sides, and without a start condition there is no index range
  // to close.
  if (m_start < 0 || m_stop >= 0) return;
  const TVSXScanSearchCondition& chosen = m_merged[m_start];
  if (!chosen.FromExpression || chosen.NullKeysMatch || chosen.KeyFieldCount < 1 || !chosen.KeyRecord() ||
      !m_table.FieldManager())
    return;
  const TVSXIndexDef& def = Index(chosen.IndexID).IndexDef();
  if (def.GetColumnCount() < 1) return;
  const TVSXIndexColumn& column = def.GetColumn(0);
  const bool openTowardsNulls = column.Descending ? IsLowerBound(chosen.Kind) : IsUpperBound(chosen.Kind);
  if (!openTowardsNulls) return;
  const std::int32_t fieldNo = m_table.FieldManager()->FieldDefs().IndexOfName(column.FieldName);
  // If the condition's own key is null, a bound at null would not mark off a separate part of the
  // range.
  if (fieldNo < 0 || IsFieldNull(fieldNo, chosen.KeyRecord())) return;
  TVSXScanSearchCondition bound;
  bound.IndexID = chosen.IndexID;
  bound.Kind = column.Descending ? sckLess : sckGreater;
  // One field is enough: the bound separates nulls in the first column whatever the later columns
  // hold.
  bound.KeyFieldCount = 1;
  std::byte* key = bound.NewKey(chosen.KeyRecordSize());
  std::memcpy(key, chosen.KeyRecord(), static_cast<std::size_t>(chosen.KeyRecordSize()));
  SetFieldNull(fieldNo, key, true);
  // From here the position is used instead of chosen, which refers into the array that is about to
  // grow. On an ascending column, a forward scan now starts at the new bound and stops at the
  // chosen condition.
  const std::int32_t chosenAt = m_start;
  m_merged.AddCondition(bound);
  TakeChosenPair(chosenAt, m_merged.Count() - 1);
}

// Overwrites m_row, the buffer the expressions are bound to, so it must come before RowPasses for
// the same row. False means that no row was read at that position.
bool TVSXTableSearch::ReadRowAt(const TVSXRecordID& recordID) {
  TVSXNavigationInfo navigation;
  navigation.GetRecordMode = grmCurrent;
  navigation.RecordID = recordID;
  navigation.RecordBuffer = m_row.data();
  m_records.GetRecord(m_session, navigation);
  return navigation.Result == grrRecordRead;
}

// Lets a scan accept index entries without reading their rows. A key condition that came from an
// expression does not count by itself, because its node is still in the expression, which counts
// unless it is empty.
bool TVSXTableSearch::NeedsRowChecks() const {
  if (m_cursor.OnFilterRecord) return true;
  for (std::int32_t i = 0; i < m_merged.Count(); ++i) {
    if (IsChosen(i)) continue;
    const TVSXScanSearchCondition& c = m_merged[i];
    if (c.Expression != nullptr ? !c.Expression->IsEmpty() : !c.FromExpression) return true;
  }
  return false;
}

// The row is the left operand, as KindHolds expects. With no key fields the comparison counts as
// equal, so the strict kinds fail.
bool TVSXTableSearch::KeyMatches(const TVSXScanSearchCondition& condition, const std::byte* row) {
  const int comparison =
      condition.KeyFieldCount <= 0 ? 0 : Index(condition.IndexID).CompareKeys(row, condition.KeyRecord(),
                                                                              condition.KeyFieldCount);
  return KindHolds(condition.Kind, comparison);
}

// Tests the row now in m_row, so recordID must be the row read there. The chosen start and stop
// conditions are skipped because the index scan has applied them. The callback comes last and sees
// only rows that met the other conditions.
bool TVSXTableSearch::RowPasses(const TVSXRecordID& recordID) {
  for (std::int32_t i = 0; i < m_merged.Count(); ++i) {
    if (IsChosen(i)) continue;
    const TVSXScanSearchCondition& c = m_merged[i];
    if (c.Expression != nullptr) {
      if (!c.Expression->IsEmpty() && !c.Expression->EvaluateAsBoolean()) return false;
    } else if (!c.FromExpression && !KeyMatches(c, m_row.data())) {
      // A key condition taken from an expression is tested by its node,
      // which stays in the expression.
      return false;
    }
  }
  if (!m_cursor.OnFilterRecord) return true;
  // The dataset sees the row followed by its position in a cursor buffer.
  if (!m_filterRow) m_filterRow = EngineBuffer(std::max(m_cursor.RecordBufferSize, TVSXRecordID::kSize), true);
  std::byte* buffer = m_filterRow.data();
  // The buffer is reused from row to row, so it is cleared to keep bytes of the previous row from
  // showing through.
  std::memset(buffer, 0, static_cast<std::size_t>(m_filterRow.size()));
  // The data is cut where the position begins: with an offset of 120 and a row of 128 bytes, 120
  // are copied. The position itself is written only if it fits in the buffer.
  const std::int32_t dataSize = std::min(m_cursor.RecordPositionOffset, m_keySize);
  if (dataSize > 0) std::memcpy(buffer, m_row.data(), static_cast<std::size_t>(dataSize));
  if (m_cursor.RecordPositionOffset + TVSXRecordID::kSize <= m_filterRow.size())
    recordID.Store(std::span<std::byte, TVSXRecordID::kSize>(buffer + m_cursor.RecordPositionOffset,
                                                             TVSXRecordID::kSize));
  return m_cursor.OnFilterRecord(buffer);
}

// Adds a row to the bitmap in the form the bitmap uses. A cached path saves a search if it belongs
// to this row and the current change stamp; otherwise the search uses the key in m_row, which must
// still hold this row.
void TVSXTableSearch::IncludeRowPath(std::int32_t indexID, const TVSXRecordID& recordID,
                                     const TVSXIndexPositionCache& cache) {
  TVSXRecordBitmap* bitmap = m_request.Bitmap;
  if (!bitmap) return;
  if (!bitmap->IndexMode) {
    bitmap->Include(recordID);
    return;
  }
  if (cache.Matches(indexID, recordID, m_records.ChangeStamp())) {
    bitmap->IncludePath(indexID, cache.Path);
    return;
  }
  TVSXKeyPath path;
  if (Index(indexID).FindRecordPath(m_session, recordID, path, m_row.data())) bitmap->IncludePath(indexID, path);
}

bool TVSXTableSearch::Scan(TVSXRecordID& found) {
  // The expressions have to read from m_row before the first candidate is tested, since RowPasses
  // evaluates them on whatever buffer they are bound to.
  for (std::int32_t i = 0; i < m_merged.Count(); ++i)
    if (TVSXAbstractExpression* expression = m_merged[i].Expression) expression->BindRecordBuffer(m_row.data(), false);
  const std::int32_t activeIndex = m_cursor.IndexObjectID;
  // Rows of several keys come in no one order: they are gathered as rows of
  // another index are, also on the active index.
  if (m_alternative >= 0) return activeIndex == -1 ? ScanOtherIndex(found) : ScanOtherIndexInActiveOrder(found);
  // With no key to start from, the rows are read in sequence. After that the active index is
  // preferred to the two scans that must compare candidates for order.
  if (m_start < 0) return ScanRows(found);
  if (m_merged[m_start].IndexID == activeIndex) return ScanActiveIndex(found);
  if (activeIndex == -1) return ScanOtherIndex(found);
  return ScanOtherIndexInActiveOrder(found);
}

// Reads rows in physical order, or in the order of the active index, until one passes. The local
// cache stands in when the cursor has none of its own.
bool TVSXTableSearch::ScanRows(TVSXRecordID& found) {
  const std::int32_t activeIndex = m_cursor.IndexObjectID;
  TVSXIndexPositionCache* cache = m_cursor.IndexPositionCache ? m_cursor.IndexPositionCache.get() : &m_localCache;
  TVSXNavigationInfo navigation;
  navigation.GetRecordMode = m_request.Forward ? grmNext : grmPrior;
  navigation.IndexID = activeIndex;
  navigation.RecordBuffer = m_row.data();
  if (m_request.FromStart) {
    // A forward search starts before the first row and a backward one after the last.
    navigation.Bof = m_request.Forward;
    navigation.Eof = !m_request.Forward;
  } else {
    navigation.RecordID = m_cursor.CurrentPosition;
    // A row gone since leaves its key here for the index to go on from.
    if (m_cursor.CurrentRecord) std::memcpy(m_row.data(), m_cursor.CurrentRecord, static_cast<std::size_t>(m_keySize));
  }
  const bool checks = NeedsRowChecks();
  // Whether the row at navigation ends the search.
  auto takes = [&] {
    if (checks && !RowPasses(navigation.RecordID)) return false;
    if (activeIndex != -1) {
      IncludeRowPath(activeIndex, navigation.RecordID, *cache);
    } else if (m_request.Bitmap) {
      m_request.Bitmap->Include(navigation.RecordID);
    }
    return !m_request.CollectAll;
  };
  // In physical order the rows of a page are read under one pin; a filter
  // callback runs the caller's code, which may change the table, so its rows
  // are read one step at a time.
  if (activeIndex == -1 && !m_cursor.OnFilterRecord) {
    // The answer is turned round because takes says whether to stop, while the callback says
    // whether to go on.
    m_records.StepRows(m_session, navigation, [&] { return !takes(); });
  } else {
    do {
      m_table.ReadRow(m_session, navigation, m_records.ChangeStamp(), cache);
    } while (navigation.Result == grrRecordRead && !takes());
  }
  // A result other than grrRecordRead means the rows ran out. With CollectAll, takes does not stop
  // the loop, so the search ends here.
  if (navigation.Result != grrRecordRead) return false;
  found = navigation.RecordID;
  return true;
}

// Entries arrive in the order the cursor moves in, so the first one that passes is the answer.
bool TVSXTableSearch::ScanActiveIndex(TVSXRecordID& found) {
  const TVSXScanSearchCondition& start = m_merged[m_start];
  TVSXIndex& index = Index(start.IndexID);
  std::unique_ptr<TVSXIndexScanState> state = index.CreateScanState();
  TVSXRecordID recordID = m_cursor.CurrentPosition;
  bool first = m_request.FromStart;
  // Going on from a row needs its key in m_row; if the row cannot be read, the search ends without
  // a result.
  if (!first && !ReadRowAt(recordID)) return false;
  const bool checks = NeedsRowChecks();
  while (index.ScanNext(m_session, first, state.get(), recordID, m_row.data(), StopCondition(), &start,
                        m_request.Forward)) {
    // Cleared before the checks, so a rejected entry still moves the scan on instead of starting
    // it again.
    first = false;
    if (checks && (!ReadRowAt(recordID) || !RowPasses(recordID))) continue;
    if (TVSXRecordBitmap* bitmap = m_request.Bitmap) {
      if (bitmap->IndexMode) {
        bitmap->IncludePath(start.IndexID, state->CurrentPath);
      } else {
        bitmap->Include(recordID);
      }
    }
    if (!m_request.CollectAll) {
      found = recordID;
      return true;
    }
  }
  return false;
}

// Used when no index is active, so the wanted row is the nearest by position, although entries
// arrive in key order. From position 50 forward, entries at 80, 30 and 60 give 60: 30 lies behind,
// and 60 replaces 80.
bool TVSXTableSearch::ScanOtherIndex(TVSXRecordID& found) {
  const std::vector<const TVSXScanSearchCondition*> starts = StartConditions();
  TVSXIndex& index = Index(ScanIndexID());
  const bool fromStart = m_request.FromStart;
  const bool forward = m_request.Forward;
  TVSXRecordBitmap* bitmap = m_request.Bitmap;
  // A search from the start has to look at the matches anyway, so it fills the bitmap as well and
  // later moves can be answered from it.
  const bool completes = bitmap && fromStart;
  if (completes) m_table.ResetRecordBitmap(*bitmap, -1);
  // Entries of one key of a one-column index come in position order: from
  // the start, or from a row of that key, the first that passes is nearest.
  const bool oneKey = starts.size() == 1 && starts[0]->Kind == sckEqual && !starts[0]->PartialKey &&
                      index.IndexDef().GetColumnCount() == 1;
  const TVSXRecordID current = m_cursor.CurrentPosition;
  // If the current row has the searched key, its entry is the place to go on from, and m_row now
  // holds the key ScanNext continues with. There is a single start condition in this case, so
  // nothing overwrites m_row before the loop.
  const bool fromCurrent = oneKey && !fromStart && ReadRowAt(current) && KeyMatches(*starts[0], m_row.data());
  const bool nearestFirst = oneKey && (fromStart || fromCurrent);
  const bool checks = NeedsRowChecks();
  bool have = false;
  TVSXRecordID best;
  for (const TVSXScanSearchCondition* start : starts) {
    std::unique_ptr<TVSXIndexScanState> state = index.CreateScanState();
    bool first = !fromCurrent;
    TVSXRecordID recordID = current;
    while (index.ScanNext(m_session, first, state.get(), recordID, m_row.data(), StopCondition(), start, forward)) {
      first = false;
      if (checks && (!ReadRowAt(recordID) || !RowPasses(recordID))) continue;
      if (bitmap && (m_request.CollectAll || completes)) bitmap->Include(recordID);
      if (m_request.CollectAll) continue;
      // The first hit is already the nearest, but a bitmap being completed needs the remaining
      // entries too, so the scan then runs to its end.
      if (nearestFirst && !completes) {
        found = recordID;
        return true;
      }
      if (!fromStart) {
        // Not strict, so the current row itself is dropped along with those behind it.
        const int order = m_records.CompareRecordIDs(recordID, current);
        if (forward ? order <= 0 : order >= 0) continue;
      }
      const bool nearer = !have || (forward ? m_records.CompareRecordIDs(recordID, best) < 0
                                            : m_records.CompareRecordIDs(recordID, best) > 0);
      if (nearer) {
        best = recordID;
        have = true;
      }
    }
  }
  if (completes) bitmap->Complete = true;
  if (have) found = best;
  return have;
}

void TVSXTableSearch::RaisePositionError(int code, const TVSXRecordID& recordID) const {
  throw EVSXException::CreateFmt(code, "Cannot find record position in index %d, RecordID = %d %d",
                                 {m_cursor.IndexObjectID, recordID.PageNo, static_cast<std::int32_t>(recordID.SlotNo)});
}

// Scans one index while another sets the order. Candidates are located in the active index by
// their key, and the path nearest to the current row's in the scan direction wins, as positions do
// in ScanOtherIndex.
bool TVSXTableSearch::ScanOtherIndexInActiveOrder(TVSXRecordID& found) {
  const std::int32_t activeID = m_cursor.IndexObjectID;
  TVSXIndex& active = Index(activeID);
  const std::vector<const TVSXScanSearchCondition*> starts = StartConditions();
  TVSXIndex& index = Index(ScanIndexID());
  const bool fromStart = m_request.FromStart;
  const bool forward = m_request.Forward;
  TVSXRecordBitmap* bitmap = m_request.Bitmap;
  const bool completes = bitmap && fromStart;
  TVSXKeyPath currentPath;
  // The current path is the yardstick for the comparisons below, so it is checked both ways: the
  // row must be found in the active index, and the path must lead back to the same record ID. A
  // mismatch raises an error with its own code.
  if (!fromStart) {
    const TVSXRecordID current = m_cursor.CurrentPosition;
    TVSXNavigationInfo navigation;
    navigation.RecordID = current;
    navigation.RecordBuffer = m_row.data();
    m_records.GetRecord(m_session, navigation);
    if (navigation.Result != grrRecordRead) RaisePositionError(10387, current);
    if (!(navigation.RecordID == current)) RaisePositionError(10415, current);
    if (!active.FindRecordPath(m_session, current, currentPath, m_row.data())) RaisePositionError(10386, current);
    TVSXRecordID atPath;
    active.GetRecordIDAtPath(m_session, currentPath, atPath);
    if (!(atPath == current)) RaisePositionError(10414, current);
  }
  if (completes) m_table.ResetRecordBitmap(*bitmap, activeID);
  bool have = false;
  TVSXRecordID best;
  TVSXKeyPath bestPath;
  TVSXKeyPath path;
  for (const TVSXScanSearchCondition* start : starts) {
    std::unique_ptr<TVSXIndexScanState> state = index.CreateScanState();
    TVSXRecordID recordID = m_cursor.CurrentPosition;
    // The scan starts at the condition even for a move from a row, because that row's place in the
    // active index says nothing about its place in this one.
    bool first = true;
    while (index.ScanNext(m_session, first, state.get(), recordID, m_row.data(), StopCondition(), start, forward)) {
      first = false;
      // The row's key places it in the active index.
      if (!ReadRowAt(recordID) || !RowPasses(recordID)) continue;
      // A row missing from the active index cannot be placed in its order, so the search fails
      // instead of skipping it.
      if (!active.FindRecordPath(m_session, recordID, path, m_row.data())) RaisePositionError(10432, recordID);
      if (bitmap && (m_request.CollectAll || completes)) bitmap->IncludePath(activeID, path);
      if (m_request.CollectAll) continue;
      if (!fromStart) {
        const int order = active.ComparePaths(&path, &currentPath);
        if (forward ? order <= 0 : order >= 0) continue;
      }
      if (!have ||
          (forward ? active.ComparePaths(&path, &bestPath) < 0 : active.ComparePaths(&path, &bestPath) > 0)) {
        bestPath = path;
        best = recordID;
        have = true;
      }
    }
  }
  // Set after the last start condition has been scanned to its end, so an error raised on the way
  // leaves the bitmap incomplete.
  if (completes) bitmap->Complete = true;
  if (have) found = best;
  return have;
}

// Removes entries with repeated keys from a bitmap that a search from the start has completed,
// comparing the first IndexFieldNameCount columns. Moves answered from the bitmap then go from key
// to key, as the strict condition in CollectConditions makes them do in a scan.
void TVSXTableSearch::FinishDistinctKeys() {
  TVSXRecordBitmap* bitmap = m_request.Bitmap;
  if (!m_request.FromStart || !bitmap || !bitmap->Complete || !m_cursor.HasIndexFieldNames()) return;
  // The index can compare entries only if the bitmap holds key paths, and a bitmap of record
  // positions is left as it is.
  if (!bitmap->IndexMode || m_cursor.IndexObjectID == -1) return;
  Index(m_cursor.IndexObjectID).RemoveDuplicates(m_session, bitmap, m_cursor.IndexFieldNameCount);
}

}  // namespace vsx
