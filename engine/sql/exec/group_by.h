// engine/sql/exec/group_by.h
// TVSXAOGroupBy: grouped and aggregated rows over one source (its left
// child). Its links are one hidden copy of each source link, in the same
// order, then the computed columns its select list adds (aggregates
// included: it is the grouping operator, the only place aggregates run).
//
// Grouping. Each GROUP BY entry names one source column (qualified or not);
// an entry that names none may name a select item by its alias: a plain item
// stands for its column, an item computed without aggregates is computed
// below the grouping (a projection step wraps the source) and grouped by
// its value. The group columns become visible; the source is sorted on them
// (ascending, case-sensitive), so that each group's rows arrive together.
// Rows are in one group when every group column compares equal (NULL equals
// NULL); a column read straight from the source's table whose stored bytes
// equal the group's first row's is equal without a comparison of values
// (not for floating-point types, where equal bytes may still differ as
// values; for integers, other bytes are another group without one either). Each group gives one row: the source stands on the group's last row
// (its group columns give the key) and the aggregates hold the whole group.
// The scan reads every source row once and never moves back: the source
// keeps the row before the current one (TVSXResultTable::KeepPreviousRow),
// which is shown while the group's row is read; no second cursor is opened.
//
// Over no rows: with computed columns one row (aggregates at their reset
// values: COUNT 0, the others NULL; the group columns NULL), else none.
// Without GROUP BY entries the whole input is one group and gives exactly
// one row, also when empty; when every aggregate column is COUNT(*), the
// count is the source's record count, without a scan.
//
// Over a table whose rows arrive in the order of an index holding every
// group column whole, with nothing computed from other fields (COUNT(*),
// COUNT, MIN or MAX of a group column), the rows are read from the index's
// keys alone (the leaf's cursor is told which fields it needs).
//
// Counting groups: when every aggregate is COUNT(*) and nothing else reads a
// field outside the group columns, a group's rows are counted, not fed to
// the aggregates one by one. Over a table no index of which orders the
// group columns, when these are all integers, the rows are not sorted: one
// scan in the table's own order counts them per key in a hash table (a key
// is the columns' values, NULL as a value of its own), and the groups come
// out in the order of their keys as above, each read back from one of its
// rows (one row read per group).
//
// Either way the groups come in the order of their keys: an ORDER BY that
// asks for that order (the group columns first to last, or their first
// ones, ascending, case-sensitive; no DISTINCT or TOP) is met without an
// index of the result.
//
// The filter (HAVING) is tested on each output row; its aggregates run with
// the columns'. SELECT DISTINCT removes duplicate output rows.
//
// Errors (EVSXException): 20245 "Invalid field for 'GROUP BY.' Table name =
// '%s', FieldName = '%s', i = %d, FieldExists = %d" (an entry naming no
// column, or several); 10340 "Cannot compare values for fields: %s, %s.
// Error: %s"; from SetSelectList: 10341 "Cannot find field %s in table %s";
// 10342 "Field is not included in GROUP BY list. Table name = '%s', Field
// name = '%s', FieldNo = %d, Found field name = '%s'"; 20269 "Expression
// (Name="%s", DisplayName="%s") cannot be used with GROUP BY. Possibly
// expression is not aggregate, but it uses fields not included into group
// fields".
// Ownership: owns the source until it materialises.
// Threads: one statement's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/sql/exec/operator_base.h"

namespace vsx {

class TVSXAOGroupBy : public TVSXAOBase {
 public:
  // The source is required. groupFields: the GROUP BY list, or null; items: the select list, whose
  // aliases GROUP BY may name (an item computed for GROUP BY is turned into
  // a reference to the computed column).
  TVSXAOGroupBy(std::unique_ptr<TVSXAOBase> source, const TVSXFields* groupFields,
                std::span<TVSXSelectListItem> items);

  void SetSelectList(std::span<TVSXSelectListItem> items, bool distinct) override;
  void Execute(bool isRoot, TVSXAO* outerOperator, TVSXCursor* outerCursor) override;

  bool WholeInput() const noexcept { return m_wholeInput; }
  // The group columns' link numbers and their names joined with ';'.
  const std::vector<std::int32_t>& GroupFields() const noexcept { return m_groupFields; }
  const std::string& GroupFieldNames() const noexcept { return m_groupFieldNames; }

 protected:
  void InternalFirst() override;
  void InternalNext() override;
  bool InternalEof() override { return m_atEnd; }
  std::int64_t InternalGetRecordCount() override { return m_left->GetRecordCount(); }
  void BeforeMaterialize() override;
  void ForgetRunChoices() override;

 private:
  void ComputeAliasedItems(const TVSXFields& groupFields, std::span<TVSXSelectListItem> items);
  void FindGroupFields(const TVSXFields& groupFields, std::span<TVSXSelectListItem> items);
  void CheckSelectItems(std::span<const TVSXSelectListItem> items);
  void CheckComputedColumns();
  // Aggregates of the computed columns and of the filter, listed once per
  // run (CollectAggregates) rather than found among every link per row.
  void CollectAggregates();
  void ResetAggregates();
  void AccumulateAggregates();
  bool OnlyCountStar();
  // Every aggregate (if any) is COUNT(*) and nothing else reads a field
  // outside the group columns.
  bool CountsRowsOnly();
  void SetCountStar(std::int64_t count);
  // Counting in a hash table (above) instead of reading the rows sorted.
  bool ChoosesHashGroups();
  // ORDER BY asks for the groups' own order (ascending, case-sensitive, by
  // the group columns or their first ones).
  bool OrderIsGroupOrder();
  void BuildHashGroups();
  // Puts the groups in the order of their keys.
  void SortHashGroups();
  void NextHashGroup();
  // Whether the group columns are all this grouping reads of its source:
  // every computed column and the filter read no other field, aggregates'
  // arguments included.
  bool ReadsOnlyGroupColumns();
  void NextWholeInput();
  void NextGroup();
  void ReadGroupKey();
  bool SameGroup();
  // Which group columns a row's bytes decide (m_rawKey), chosen at the
  // start of each scan; CompareRawKey: 1 when column k's bytes in row
  // equal the group's first row's, -1 when they differ and that makes the
  // values differ (integers), else 0 (the values must be compared).
  void ChooseRawKeyFields();
  int CompareRawKey(std::size_t k, const std::byte* row) const;

  bool m_wholeInput = true;
  std::vector<std::int32_t> m_groupFields;
  std::string m_groupFieldNames;
  // Iteration.
  bool m_atEnd = true;
  bool m_firstCall = false;
  bool m_sourceDone = false;
  std::vector<TVSXVariant> m_key;
  TVSXVariant m_value;
  std::vector<TVSXExpression*> m_aggregates;
  // Per group column: where its value lies in the source's record (Size 0:
  // compared as values only), and the group's first row's bytes there.
  struct TRawKeyField {
    std::int32_t TableFieldNo = -1;
    std::int32_t Offset = 0;
    std::int32_t Size = 0;
    bool BytesDecide = false;  // other bytes are another value
    bool Null = false;
    std::vector<std::byte> Bytes;
  };
  std::vector<TRawKeyField> m_rawKey;
  bool m_countRows = false;   // CountsRowsOnly, decided at Execute
  bool m_hashGroups = false;  // ChoosesHashGroups, decided at the first Execute
  // The hash table's groups: a key (per column a NULL flag byte, then the
  // value big-endian with its sign bit flipped, so that the bytes order as
  // the values, NULL first), the row count and one row of the group.
  struct THashGroup {
    std::string Key;
    std::int64_t Count = 0;
    TVSXResultPosition Row;
  };
  std::vector<THashGroup> m_hashGroupList;
  std::size_t m_hashAt = 0;
};

}  // namespace vsx
