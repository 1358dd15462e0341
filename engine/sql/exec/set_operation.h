// engine/sql/exec/set_operation.h
// TVSXAOUnion: two query blocks combined by UNION, INTERSECT or EXCEPT
// (MINUS is EXCEPT), with or without ALL.
//
// Columns. The children execute while the operator is built, so that their
// output columns are known. Column pairs: without a field list, each output
// column of the left child meets the right child's column at the same place,
// or with CORRESPONDING the first right column of the same name (compared
// case-insensitively; a left column without one is dropped). A
// CORRESPONDING BY list pairs the columns of each name it gives; a name
// missing on either side is dropped. A UNION, and any set operation without
// ALL, drops a pair whose type cannot be converted (BYTES, VARBYTES, BLOB,
// GRAPHIC, GUID). Each pair gives one output column named as the left column
// (display name; the link name is made unique), typed as the left column,
// sized to the larger of the two.
//
// Rows. Except for UNION ALL both children are sorted on all their paired
// columns (ascending, case-sensitive, NULL as the least value, as the
// engine's indexes order them), and the operator walks both once, comparing
// rows with the same order. Memo columns are carried, not compared: they
// cannot be sorted on.
//  * UNION ALL: every left row, then every right row.
//  * UNION: a merge of both inputs; equal right rows are skipped.
//  * INTERSECT: every left row that equals some right row.
//  * EXCEPT: every left row that equals no right row.
// Without ALL, duplicates are removed while the result fills (NULL equals
// NULL). With ALL, INTERSECT and EXCEPT keep every qualifying left row, so
// {1, 2, 2} INTERSECT ALL {2, 3} gives 2 twice.
// The operator materialises when it executes; its output columns then read
// its result table.
//
// Errors (EVSXException): 10335 "Cannot compare values for fields: %s, %s.
// Error: %s"; 10336 "Invalid union type = %d" (raised when built); 10337
// "Empty field list, item count = %d" (an empty CORRESPONDING BY list);
// 10338 "Error - different list lengths. L1 = %d, L2 = %d"; 10339 "Empty
// field list, item count = %d" (no column pairs).
// Ownership: owns both children until it materialises.
// Threads: one statement's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sql/exec/operator_base.h"

namespace vsx {

enum TVSXSetKind : std::uint8_t {
  skUnion = 0,
  skIntersect = 1,
  skExcept = 2,
};

class TVSXAOUnion : public TVSXAOBase {
 public:
  // Both children are required. fields: the CORRESPONDING BY list, or
  // null. distinct: ALL was not written.
  TVSXAOUnion(std::unique_ptr<TVSXAOBase> left, std::unique_ptr<TVSXAOBase> right, std::uint8_t setKind,
              TVSXAO* outerOperator, TVSXCursor* outerCursor, bool corresponding, bool distinct,
              const TVSXFields* fields);

  std::uint8_t SetKind() const noexcept { return m_setKind; }
  // Per output column: the child's link that feeds it.
  const std::vector<std::int32_t>& LeftColumns() const noexcept { return m_leftColumns; }
  const std::vector<std::int32_t>& RightColumns() const noexcept { return m_rightColumns; }

  // The output columns are this operator's own, not its children's.
  std::int32_t FindFields(std::string_view fieldName, std::string_view tableName, bool markVisible,
                          TVSXIntegerArray* found, bool keepHidden, bool skipHidden) override;
  void GetFieldValue(TVSXVariant& value, std::int32_t fieldNo, bool allowHidden) override;

 protected:
  void InternalFirst() override;
  void InternalNext() override;
  bool InternalEof() override { return m_atEnd; }

 private:
  void PairColumns(bool corresponding, bool distinct, const TVSXFields* fields);
  void AddPair(std::int32_t leftLink, std::int32_t rightLink);
  void OrderChildren();
  // The current left row against the current right row over the compared
  // columns: -1, 0, 1.
  int CompareRows();
  // Moves on to the next output row from the inputs' current rows.
  void FindRow();
  bool ReadsColumn(std::int32_t fieldNo) const;

  std::uint8_t m_setKind;
  bool m_all;
  std::vector<std::int32_t> m_leftColumns;
  std::vector<std::int32_t> m_rightColumns;
  std::vector<bool> m_compared;  // per pair: part of the row order
  TVSXVariant m_leftValue;
  TVSXVariant m_rightValue;
  bool m_atEnd = true;
  bool m_fromLeft = true;
};

}  // namespace vsx
