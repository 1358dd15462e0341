// engine/sql/exec/join.h
// TVSXAOJoin: the rows of two operators joined: CROSS (every pair), INNER,
// LEFT, RIGHT and FULL [OUTER]. Its links are copies of the left child's
// links followed by the right child's, named uniquely (ID, NAME, ID_1, ...);
// they keep that order when Execute lets the smaller input of an INNER or
// FULL join drive it (the links follow the children, not their places).
//
// Key pairs (from the field lists, or the equally named columns of a
// NATURAL join) make it a merge: both inputs are sorted on their keys
// (ascending, case-sensitive; NULL is the least value), and each row of the
// driving (outer) input meets only the inner rows of an equal key, found
// from the saved start of the inner group, never from the inner's first
// row; an outer row whose key is greater than the one before goes on from
// where the inner scan stopped, without going back. A key with a NULL never
// pairs. Without keys it is a nested loop.
//
// Lookup by key: an INNER, LEFT or RIGHT join whose keys are integer
// columns, where the inner side is a table with an index over exactly its
// key columns (ascending), reads the driving side in its own order and finds
// each outer row's partners through that index (one search per outer row,
// then steps while the key stays equal; one row at most when the index is
// unique). With a one-column key and an inner side at most
// kKeyTablePerDrivingRow times the driving one, the inner's keys are read
// once from its index into a table of row positions sorted by key, and each
// outer row reads its partners by position (no search per row), a run of
// driving rows at a time, the run's partners under one read scope (below,
// Runs); when the
// inner rows hold no BLOB and their copies fit in a bound (SetCopyBounds), the build
// reads them whole and each partner is a copy put in front (no read, lock,
// page or decode per outer row): a partner's row is then as it was when the
// join started. Execute chooses before the inputs run, so the driving side is
// never sorted: the inner is the side whose index is unique when only one
// is, else the larger one (the smaller drives). LEFT looks up the right
// side only, RIGHT the left side only; FULL always merges. The sizes for
// that choice are the tables' row counts, their filters aside (counting a
// filtered table would read it whole once more); a filtered driving table
// searches the index for its first rows (kSearchesBeforeBuild, or a
// kInnerRowsPerSearch-th of the inner's rows) and builds the key table only
// when it has more, so a filter that keeps few rows never pays for it. The key table is read in
// the key index's order when only the keys are read (its leaves, not the
// rows; an inner filter that reads nothing but the row is then set aside,
// and each partner's read by position tests it, passing over a row it
// refuses) or when copies are made
// of filtered rows, else (unfiltered rows copied whole) in the table's own
// order; the partners of one key keep the order they were read in.
//
// Key table by scan: a one-column integer key that no index serves, where
// the inner is a table (the smaller of two for INNER), builds the key table
// from one scan of the inner table in its own order, so neither side is
// sorted; outer kinds as above.
//
// The ON condition of an outer join (OnCondition) is tested for every
// candidate pair. The outer input is the right child for RIGHT joins, else the left;
// LEFT and RIGHT emit an outer row without partner once with the other side
// NULL; FULL also emits each inner row that met no partner, left side NULL.
// The join materialises when it executes, so it is read once.
//
// Errors (EVSXException): 10328 "Cannot compare values for fields: %s, %s.
// Error: %s"; 10330 "Error - different list lengths. L1 = %d, L2 = %d"
// (field lists); 10331 / 10332 "Invalid field for join operation. Table
// name = '%s', FieldName = '%s', i = %d, FieldExists = %d" (a left / right
// entry that does not name exactly one column); 10332 "Error - different
// list lengths. L1 = %d, L2 = %d" (keys found); 10334 "Both join fields are
// from the same table. Field1 = '%s', Field2 = '%s', No1 = %d, No2 = %d.".
// Threads: one statement's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/sql/exec/operator_base.h"

namespace vsx {

enum TVSXJoinKind : std::uint8_t {
  jkCross = 0,
  jkInner = 1,
  jkLeft = 2,
  jkRight = 3,
  jkFull = 4,
};

class TVSXAOJoin : public TVSXAOBase {
 public:
  // The field lists may be null only for CROSS.
  TVSXAOJoin(std::unique_ptr<TVSXAOBase> left, std::unique_ptr<TVSXAOBase> right, std::uint8_t kind, bool natural,
             const TVSXFields* leftFields, const TVSXFields* rightFields, std::unique_ptr<TVSXExpression> onCondition);

  void Execute(bool isRoot, TVSXAO* outerOperator, TVSXCursor* outerCursor) override;
  bool IsOuterJoin() const override { return m_kind >= jkLeft; }

  // The links in another order (link k becomes the link that was
  // order[k]), named afresh in that order; the key pairs follow them. For
  // the FROM list's planner (join_order.h), right after construction.
  void ReorderLinks(std::span<const std::int32_t> order);
  // Renames link k to names[k] (names stay unique).
  void RenameLinks(std::span<const std::string> names);

  // Process-wide bounds of the lookup's copies: the inner's rows are copied
  // whole while they take at most copyBytes (0: the default, 32 MiB), and a
  // run reads at most runRows driving rows (0: the default, 256). Tests set
  // them small to send every keyed lookup through runs of a few rows.
  static void SetCopyBounds(std::size_t copyBytes, std::size_t runRows) noexcept;

  std::uint8_t Kind() const noexcept { return m_kind; }
  bool HasKeys() const noexcept { return !m_leftKeys.empty(); }
  const std::vector<std::int32_t>& LeftKeys() const noexcept { return m_leftKeys; }
  const std::vector<std::int32_t>& RightKeys() const noexcept { return m_rightKeys; }

 protected:
  void InternalFirst() override;
  void InternalNext() override;
  bool InternalEof() override { return m_atEnd; }
  std::int64_t InternalGetRecordCount() override;
  void BeforeMaterialize() override;
  void ForgetRunChoices() override;

 private:
  // The inputs trade places with their keys (the smaller or the indexed
  // side chosen as the run's inner); a kept plan's next run puts them back.
  void SwapSides() noexcept;
  // The key table and its copies, no longer needed once the rows are made.
  void FreeInnerRows() noexcept;
  void FindKeys(const TVSXFields& leftFields, const TVSXFields& rightFields);
  void FindNaturalKeys();
  void OrderChildrenOnKeys();
  TVSXAOBase& Outer() const { return m_kind == jkRight ? *m_right : *m_left; }
  TVSXAOBase& Inner() const { return m_kind == jkRight ? *m_left : *m_right; }
  // The outer row's key against the inner row's: -1, 0, 1 (NULL least);
  // anyNull when a NULL took part.
  int CompareOuterInner(bool& outerNull, bool& anyNull);
  bool OnConditionHolds();
  // Starts the inner scan for a new outer row; false when no inner row can
  // pair with it.
  bool StartInnerScan();
  // Reads the outer row's key into m_outerKey; true when it is greater than
  // the key read before (m_outerKey's former value), so that no inner row the
  // last scan passed can pair with it.
  bool OuterKeyMovedOn();
  void StepInner();
  void MarkInnerMatched();
  void EmitOuterAlone();
  // Chooses the lookup by key (above) before the children execute.
  void PlanKeyLookup();
  // The other key's index on child (a table leaf): 0 none, 1 an index,
  // 2 a unique one.
  static int KeyIndexOn(TVSXAOBase& child, const std::vector<std::string>& names);
  // Positions the inner side on the first row whose key equals the outer
  // row's; false when none can pair.
  bool SeekInner();
  void BuildInnerRows();
  // Puts the inner side on the partner m_hashAt names (none at the end).
  void ReadHashedInner();
  bool CopiesInnerRows();
  // An integer key column read from its table's current row bytes (Table
  // null: not such a column; the key is then read as a value).
  struct TKeyColumn {
    TVSXResultTable* Table = nullptr;
    std::int32_t FieldNo = -1;
    std::uint8_t BaseType = 0;
    std::size_t Offset = 0;
  };
  static TKeyColumn KeyColumnOf(TVSXResultTable* table, std::int32_t tableFieldNo);
  // False for NULL (or no row).
  bool ReadIntegerKey(const TKeyColumn& column, std::int64_t& key) const;

  std::uint8_t m_kind;
  bool m_sidesSwapped = false;
  std::vector<std::int32_t> m_leftKeys;
  std::vector<std::int32_t> m_rightKeys;
  std::unique_ptr<TVSXExpression> m_onCondition;
  TVSXVariant m_leftValue;
  TVSXVariant m_rightValue;

  // Iteration.
  enum class Phase : std::uint8_t { OuterRows, UnmatchedInner, Done };
  Phase m_phase = Phase::Done;
  bool m_atEnd = true;
  bool m_scanning = false;      // the inner scan of the current outer row runs
  bool m_advanceOuter = false;  // the outer row is finished; move on first
  bool m_candidates = false;
  std::int32_t m_matchCount = 0;
  std::int64_t m_innerOrdinal = 0;  // the inner row's place in its order
  TVSXResultPosition m_groupStart;
  std::vector<TVSXVariant> m_outerKey;  // the last outer row's key, when valid
  bool m_outerKeyValid = false;
  std::int64_t m_groupStartOrdinal = 0;
  std::vector<bool> m_innerMatched;  // FULL: inner rows that met a partner
  bool m_lookup = false;             // lookup by key (not a merge)
  bool m_lookupUnique = false;       // the inner's index is unique
  std::vector<std::int32_t> m_innerTableFields;  // the inner's key fields, table numbering
  // The inner's rows by key (the lookup's table), in the inner's order
  // within a key; Copy: the row's bytes in m_innerCopies, or kNoCopy.
  static constexpr std::size_t kNoCopy = static_cast<std::size_t>(-1);
  static constexpr std::int64_t kKeyTablePerDrivingRow = 4;
  static constexpr std::int64_t kSearchesBeforeBuild = 16;
  static constexpr std::int64_t kInnerRowsPerSearch = 32;
  struct TInnerRow {
    std::int64_t Key = 0;
    TVSXRecordID Position;
    std::size_t Copy = kNoCopy;
  };
  bool m_hashInner = false;  // the lookup reads m_innerRows
  std::int64_t m_innerEstimate = 0;  // the inner's rows, its filter aside
  bool m_scanBuild = false;  // no index serves the key: m_innerRows from a scan
  TKeyColumn m_outerKeyColumn;
  std::int64_t m_searchesBeforeBuild = 0;  // searches left before the key table
  bool m_hashBuilt = false;
  std::vector<TInnerRow> m_innerRows;
  std::vector<std::byte> m_innerCopies;
  // Keys that lie close together (counters): entry k is the first of
  // m_innerRows whose key is at least m_leastKey + k, the last entry their
  // count, so that a key's partners are found by its offset, not by a
  // binary search whose steps each miss the cache on a large table. Empty:
  // the keys are spread too thinly for it.
  static constexpr std::uint64_t kKeySpanPerRow = 4;
  std::int64_t m_leastKey = 0;
  std::vector<std::uint32_t> m_keyStarts;
  // Builds m_keyStarts from the sorted m_innerRows when the keys suit.
  void IndexKeysByOffset();
  // The partners of key: [from, to) in m_innerRows.
  void FindPartners(std::int64_t key, std::size_t& from, std::size_t& to) const;
  std::size_t m_hashAt = 0;
  std::size_t m_hashEnd = 0;

  // Runs: where partners are read by position (the inner's rows not copied
  // whole) and the driving side is a table without BLOB columns, its next
  // rows (a run's bound) are read and kept as copies, and the run's joined
  // rows are made from the copies while the inner's partners are read under
  // one read scope of the inner table (instead of one per partner), nested
  // in the driving table's: only the inner reads meanwhile. Then the driving
  // side goes on from where its reading stopped. Both sides are read within
  // the statement's hold of their tables, as before.
  struct TRunRow {
    TVSXRecordID Position;
    std::size_t Copy = 0;  // in m_runOuterCopies
    std::size_t From = 0;  // the partners in m_innerRows
    std::size_t To = 0;
  };
  bool ReadOuterKey(std::int64_t& key);
  bool RunsServe();
  // Reads a run from the driving side's current row on, shows its first
  // row and holds the inner's reads.
  void StartRun();
  // Lets the inner's reads go; no run is shown.
  void EndRun() noexcept;
  // The driving side's next row: the run's next copy, else the table's.
  void AdvanceOuter();
  bool m_copiesOff = false;  // the key table keeps positions, not copies
  bool m_runs = false;
  bool m_innerHeld = false;
  std::vector<TRunRow> m_runRows;
  std::size_t m_runAt = 0;
  std::size_t m_runSize = 0;  // 0: no run is shown
  TVSXResultPosition m_runResume;
  std::vector<std::byte> m_runOuterCopies;
};

}  // namespace vsx
