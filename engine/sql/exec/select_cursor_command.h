// engine/sql/exec/select_cursor_command.h
// TVSXSQLCursorCommand: the part of a query statement that builds and runs
// an operator tree: ORDER BY, the INTO target, the lock loop over the
// source tables, the copy into the INTO table, and the result cursor.
//
//  * ParseOrderBy: ORDER BY spec {, spec}; a spec is [table .] column or an
//    output column number, then ASC or DESC. 30188 (expected "BY"), 30189
//    after a comma, 30187 / 30186 "Field name expected" / "Unexpected token".
//  * ApplyOrderBy(Root, Specs): a number stands for that output column
//    (20243 beyond the columns); a name not found raises 30195 "Column '%s'
//    from ORDER BY clause not found". Sorting is case-sensitive.
//  * Execute(...): builds the tree (BuildOperatorTree), takes a read lock on
//    every source table, runs the tree and releases the locks (also on
//    failure; 20227 "Cannot unlock table" when that fails). A table that
//    cannot be opened, or locks not had within the waits, raise 20225
//    "Table is locked" (20226 "Cannot unlock table" when giving back a
//    partial set fails). The waits: up to 900 attempts 100 ms apart, but
//    never longer than TotalWait in all (the statement then fails rather
//    than block its caller for minutes).
//    ResultReadOnly (root statement only): false exactly when RequestLive is
//    set and the root is a table leaf or an INTO table is named.
//    With INTO the result is copied into a new table of that name in the
//    query's database (MEMORY: in MEMORY); an existing table of that name
//    is replaced; a failed copy raises 10403 "Error importing table. Cannot
//    copy data due to error: %s\r\n".
//  * GetResultCursor: the root's result table's cursor, null before Execute.
//  * Keeping the plan: a root statement whose parse can run again
//    (ParseRunsAgain: no subquery, no INTO) and whose tree is built of
//    table leaves, projections, groupings and joins (no DISTINCT, row
//    window or live result) keeps its tree after a run (operator_base.h,
//    KeepPlan),
//    its tables closed. CanRunAgain is then true; ReadyToRunAgain, before
//    the next run on the same parse, opens the tables again and puts the
//    plan back, or is false (the tree gone) when a table's definitions
//    changed or it cannot be opened: the statement is then parsed afresh,
//    and that run says what is wrong. The next Execute runs the kept tree
//    without building it; a failed run lets the tree go.
// Ownership: the statement owns its tree; the result cursor lives as long.
// Threads: one statement's thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/exec/command.h"

namespace vsx {

class TVSXAOBase;

struct TVSXSortSpecification {
  std::string TableName;
  std::string FieldName;  // a column name, or an output column number in digits
  bool Descending = false;
};

struct TVSXSelectLockWaits {
  std::int32_t Attempts = 900;
  std::chrono::milliseconds Sleep{100};
  std::chrono::milliseconds TotalWait{20000};
};

// Process-wide; tests shorten them.
TVSXSelectLockWaits& SelectLockWaits() noexcept;

class TVSXSQLCursorCommand : public TVSXSQLCommand {
 public:
  using TVSXSQLCommand::TVSXSQLCommand;
  ~TVSXSQLCursorCommand() override;

  virtual bool IsSimple() = 0;
  virtual std::unique_ptr<TVSXAOBase> BuildOperatorTree(TVSXStatementContext* query, bool requestLive,
                                                        TVSXAO* outerOperator, TVSXCursor* outerCursor,
                                                        bool allowUnplaced) = 0;

  void Execute(TVSXStatementContext* query, bool isRoot, bool requestLive, bool& resultReadOnly,
               TVSXAO* outerOperator, TVSXCursor* outerCursor) override;
  TVSXCursor* GetResultCursor() override;
  bool CanRunAgain() const override { return m_planKept; }
  bool ReadyToRunAgain() override;
  TVSXResultTable* GetResultDataSet() override;
  std::unique_ptr<TVSXResultTable> ReleaseResultTable() noexcept override;
  TVSXAOBase* Root() const noexcept { return m_root.get(); }

  std::string IntoDatabaseName;
  std::string IntoTableName;
  bool IntoInMemory = false;
  bool IntoImmediate = false;
  std::vector<TVSXSortSpecification> SortSpecifications;

 protected:
  void ParseOrderBy();
  static void ApplyOrderBy(TVSXAOBase& root, const std::vector<TVSXSortSpecification>& specifications);
  // Frees the tree first: its cursors read through sessions that the
  // statement's table references own.
  void FreeRoot() noexcept;
  // The parse holds nothing a run uses up (see above).
  virtual bool ParseRunsAgain() const { return false; }

 private:
  void LockSourceTables(TVSXAOBase& root);
  void CopyIntoTable(TVSXStatementContext& query);
  // Plan keeping: whether the tree just built may run again, and the end
  // of a run of a kept tree.
  bool TreeRunsAgain() const;
  void EndKeptRun() noexcept;

  std::unique_ptr<TVSXAOBase> m_root;
  // The tree ran and may run again; ReadyToRunAgain has put it back.
  bool m_planKept = false;
  bool m_planReady = false;
};

}  // namespace vsx
