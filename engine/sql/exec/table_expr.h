// engine/sql/exec/table_expr.h
// TVSXAOTableExpr: a projection and computation step over one source (its
// left child): one link per output column of the source (per source link
// when the source has no select list), named by the source's display names;
// expression columns come with its own select list. It streams the source's
// rows while it materialises.
//
//  * SetTopRowCount(First, Count): the window applies here; when it
//    executes without a filter, the source is asked for its first First +
//    Count - 1 rows only, so that it may stop early (it applies no window of
//    its own, which would skip rows twice). With a filter the source gives
//    every row: only rows the filter passes count towards the window.
//  * Execute: over a table leaf whose ORDER BY no index serves, the sort moves
//    here (sorting the smaller projected result); a sort column the select
//    list left out is carried as an extra column of the result, not shown.
//    A table leaf below is read from start to end inside the statement: one
//    read scope for all of it (the leaf's table lets it go when the
//    children are freed after the materialisation).
//
// TVSXAOSQLTopRowCount: a row limit over a source, created and streaming
// like the table expression; its SetTopRowCount always passes the limit on
// (unless it has a filter), so that a source without ORDER BY stops early
// too.
// Threads: one statement's thread.
#pragma once

#include <memory>

#include "engine/sql/exec/operator_base.h"

namespace vsx {

class TVSXAOTableExpr : public TVSXAOBase {
 public:
  explicit TVSXAOTableExpr(std::unique_ptr<TVSXAOBase> source);

  void Execute(bool isRoot, TVSXAO* outerOperator, TVSXCursor* outerCursor) override;
  void SetTopRowCount(std::int64_t firstRow, std::int64_t rowCount) override;

 protected:
  void InternalFirst() override { m_left->First(); }
  void InternalNext() override { m_left->Next(); }
  bool InternalEof() override { return m_left->Eof(); }
  std::int64_t InternalGetRecordCount() override { return m_left->GetRecordCount(); }
  void BeforeMaterialize() override;
  // A link copying source link n; skipHidden leaves out hidden links of a
  // source whose select list is set (returns -1 then).
  std::int32_t AddLinkFromSource(std::int32_t n, bool skipHidden);
  // The source's part of a row window: its first firstRow + rowCount - 1
  // rows, handed to it by LimitSource when this operator executes.
  void PassTopRowCountDown(std::int64_t firstRow, std::int64_t rowCount);
  void LimitSource();

 private:
  std::int64_t m_sourceRowLimit = -1;
};

class TVSXAOSQLTopRowCount : public TVSXAOTableExpr {
 public:
  explicit TVSXAOSQLTopRowCount(std::unique_ptr<TVSXAOBase> source) : TVSXAOTableExpr(std::move(source)) {}

  void Execute(bool isRoot, TVSXAO* outerOperator, TVSXCursor* outerCursor) override {
    LimitSource();
    TVSXAOBase::Execute(isRoot, outerOperator, outerCursor);
  }
  void SetTopRowCount(std::int64_t firstRow, std::int64_t rowCount) override;
};

}  // namespace vsx
