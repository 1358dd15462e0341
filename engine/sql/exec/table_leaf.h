// engine/sql/exec/table_leaf.h
// TVSXAOTable: a table of the FROM clause as the leaf of an operator tree.
// Its rows are the table's own rows (it is materialised from the start);
// one hidden link per table field, numbered as the table's fields, made
// visible when a select list or a parent finds them.
//
//  * Create(TableName, Alias, Cursor, TempSession, DisableTempFiles): the
//    cursor's Session and TableName are set; the table is opened here (a
//    failure raises 10303 "Error on opening table "%s" (InMemory = %d) in SQL
//    query: %s" with the cause's message).
//  * Execute: ORDER BY makes an index of the table (a permanent one with the
//    same columns serves) the cursor's active one; with DISTINCT the index
//    runs over the ORDER BY fields and then the distinct ones; the filter
//    becomes the cursor's SQL filter, where the table search can answer it
//    through indexes.
//  * SetSelectList: a qualified item must name this table (its alias when it
//    has one), else 30327 "Invalid table name in reference. Table name = %s,
//    table alias = %s, tname = %s"; with a star among the items the leaf keeps every
//    column (the operator above applies the list). Otherwise the table's
//    cursor shows the items in their order under their display names, so
//    a live result (the leaf as the root) is the select list too.
//  * TakeOrderByIfNoIndex: when no index serves the ORDER BY, hands the lists
//    to the caller (a projection above sorts its own, smaller result);
//    10513 "Nil pointer occured" without a table.
//  * A kept plan (operator_base.h): CloseKeptLeaves closes the table after
//    a run; ReopenKeptLeaves opens it again (the read lock asked for with
//    the open, as at the first run) and is false, the table closed, when
//    the open fails or the table's fields (names, types, sizes, BLOB
//    storage) or its indexes (names and ids) are no longer those the leaf
//    was made with; the index the last run ordered by is let go (a
//    temporary one made for it is dropped at the close). The cursor's
//    shown list is kept through the close.
// Threads: one statement's thread.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/exec/operator_base.h"

namespace vsx {

class TVSXAOTable : public TVSXAOBase {
 public:
  TVSXAOTable(std::string tableName, std::string alias, std::unique_ptr<TVSXCursor> cursor,
              TVSXBaseSession* tempSession, bool disableTempFiles = false);

  void Execute(bool isRoot, TVSXAO* outerOperator, TVSXCursor* outerCursor) override;
  void SetSelectList(std::span<TVSXSelectListItem> items, bool distinct) override;
  bool TakeOrderByIfNoIndex(std::vector<std::string>& fields, std::vector<std::string>& directions,
                            std::vector<std::string>& cases);
  bool ReopenKeptLeaves() override;
  void CloseKeptLeaves() noexcept override;

 private:
  // The open table still has the fields the links were made of and the
  // indexes it had then.
  bool SameDefinitions() const;

  std::vector<std::pair<std::string, std::int32_t>> m_indexes;  // name, object id
};

}  // namespace vsx
