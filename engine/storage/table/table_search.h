// engine/storage/table/table_search.h
// TVSXTableSearch: one run of TVSXTableData::FindRecords, the search every
// table kind shares. It finds the first row, in the cursor's order and
// direction, that passes all the cursor's restrictions (and the Locate
// expression and FindKey condition given), from the start or from the
// cursor's position; with CollectAll it visits every passing row into the
// record bitmap instead and finds nothing.
//
// Steps
//  1. No rows: nothing. A bitmap that is stale, built for another order, or
//     to be collected anew is reset; a complete one answers alone (FindNext
//     from the position, by key path in index mode: the path of the
//     cursor's position comes from its index position cache when that still
//     holds it, else from reading the row and searching the index).
//  2. The restrictions become scan conditions (scan_search_condition.h), in
//     this order: the FindKey condition (no active index: 20258), the Locate
//     expression, the filter, the SQL search condition, the range bounds on
//     the active index, and, moving from a row of a cursor with a distinct
//     key, "beyond the current key" on the active index. Expressions add the
//     key conditions their AND-terms offer for the table's indexes; a prefix
//     search (PartialKey) becomes a range that holds every row of the
//     prefix, its node left to test them (partial_key_range.h).
//  3. The key conditions are merged (key_condition_merge.h); a merge that
//     leaves no row ends the search before any row is read.
//  4. The access path: an "=" on a unique one-column index at once; else
//     the only key condition when it is on the active index; else the
//     cheapest index range (a condition, or two bounding ones on one index)
//     by estimated pages read, when cheaper than the table's rows and than
//     reading the remaining rows in order; else, when an expression offers
//     alternative keys (an IN list), the cheapest set of them by the same
//     estimate, each key's rows read in turn; else no index.
//  5. The nodes of the chosen conditions leave their expressions for the
//     scan (the index range answers for them) and come back afterwards,
//     however the scan ends; the other conditions taken from expressions are
//     dropped (their nodes stay and are evaluated per row).
//  6. The scan: alternative keys gather their passing rows as a range on
//     another index does (below), also on the active index; without a
//     range, rows in the cursor's order; a range on the
//     active index in index order; a range on another index picks the
//     passing row nearest the cursor in physical order, or in the active
//     index's order (key paths). A scan from the start that sees every
//     passing row leaves the bitmap complete; a distinct key then keeps the
//     first row of each run of equal keys.
// A row passes when the remaining key conditions hold, every expression's
// remaining AND-list is true and the dataset's record filter accepts a copy
// of it (the row and its TVSXRecordID in a cursor record buffer).
//
// NULL and index ranges: a comparison x < 5 is false for a NULL x, yet NULL
// keys order before every value in an ascending column (after, in a
// descending one), inside such a range. When the chosen range came from an
// expression and is open towards the NULLs of its first column, it is closed
// by a bound just past NULL, so that the range answers exactly for the
// comparison it replaces; unless the comparison holds for NULL (NullKeysMatch:
// S < 'x' where NULL counts below every value), whose range keeps them.
//
// Errors: 20258 above; "Cannot find record position in index %d, RecordID =
//  %d %d" 10387 / 10415 / 10386 / 10414 for the cursor's row and 10432 for a
//  passing row when ordering by another active index; the errors of the
//  indexes, the record manager and the expressions pass through. Buffers,
//  paths and scan states are freed and expression nodes put back on every
//  path.
// Threads: under the table's database lock, for one cursor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/table/index_position_cache.h"
#include "engine/storage/table/record_forms.h"
#include "engine/storage/table/scan_search_condition.h"

namespace vsx {

class TVSXAbstractExpression;
class TVSXBaseIndexManager;
class TVSXBaseRecordManager;
class TVSXCursor;
class TVSXIndex;
class TVSXKeyPath;
class TVSXRecordBitmap;
class TVSXTableData;

struct TVSXSearchRequest {
  TVSXAbstractExpression* LocateExpression = nullptr;
  bool CollectAll = false;
  TVSXRecordBitmap* Bitmap = nullptr;
  bool Forward = true;
  bool FromStart = true;
  const TVSXScanSearchCondition* FindKeyCondition = nullptr;
  const std::byte* DistinctKey = nullptr;
};

class TVSXTableSearch {
 public:
  TVSXTableSearch(TVSXTableData& table, TVSXCursor& cursor, const TVSXSearchRequest& request);
  ~TVSXTableSearch();
  TVSXTableSearch(const TVSXTableSearch&) = delete;
  TVSXTableSearch& operator=(const TVSXTableSearch&) = delete;

  bool Run(TVSXRecordID& found);

 private:
  bool AnswerFromBitmap(TVSXRecordID& found);
  void CollectConditions();
  void AddKeyCondition(std::int32_t indexID, std::uint8_t kind, const std::byte* key, std::int32_t keyFieldCount);
  bool MergeConditions();
  void ChooseAccessPath();
  bool IsBoundingPair(std::int32_t first, std::int32_t second) const;
  double RangeCost(std::int32_t first, std::int32_t second);
  double EntriesCost(TVSXIndex& index, double rows, bool readsRows);
  double ReadAllCost(const TVSXIndex& index);
  void ChooseKeyAlternatives();
  // The conditions the index scan starts from: the chosen one, or each key
  // of the chosen alternatives; and the index they are on.
  std::vector<const TVSXScanSearchCondition*> StartConditions() const;
  std::int32_t ScanIndexID() const;
  void TakeChosenPair(std::int32_t first, std::int32_t second);
  void CloseNullEnd();
  bool Scan(TVSXRecordID& found);
  bool ScanRows(TVSXRecordID& found);
  bool ScanActiveIndex(TVSXRecordID& found);
  bool ScanOtherIndex(TVSXRecordID& found);
  bool ScanOtherIndexInActiveOrder(TVSXRecordID& found);
  void FinishDistinctKeys();

  // The row at recordID into m_row; false when there is none.
  bool ReadRowAt(const TVSXRecordID& recordID);
  bool NeedsRowChecks() const;
  bool RowPasses(const TVSXRecordID& recordID);
  bool KeyMatches(const TVSXScanSearchCondition& condition, const std::byte* row);
  bool IsChosen(std::int32_t position) const noexcept { return position == m_start || position == m_stop; }
  TVSXIndex& Index(std::int32_t indexID) const;
  const TVSXScanSearchCondition* StopCondition() const;
  void IncludeRowPath(std::int32_t indexID, const TVSXRecordID& recordID, const TVSXIndexPositionCache& cache);
  [[noreturn]] void RaisePositionError(int code, const TVSXRecordID& recordID) const;

  TVSXTableData& m_table;
  TVSXCursor& m_cursor;
  TVSXSearchRequest m_request;
  std::int32_t m_session;
  TVSXBaseRecordManager& m_records;
  TVSXBaseIndexManager* m_indexes;
  std::int32_t m_keySize;
  TVSXScanSearchConditionArray m_collected;
  TVSXScanSearchConditionArray m_merged;
  std::int32_t m_start = -1;
  std::int32_t m_stop = -1;
  std::vector<std::unique_ptr<TVSXKeyAlternatives>> m_alternatives;
  std::int32_t m_alternative = -1;
  bool m_nodesOut = false;
  EngineBuffer m_row;
  EngineBuffer m_filterRow;
  TVSXIndexPositionCache m_localCache;
};

}  // namespace vsx
