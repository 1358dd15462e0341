// engine/sql/exec/operator_base.h
// TVSXAOBase: what every relational operator of a SELECT shares. An operator
// offers output columns (links, field_link.h) and row iteration (First,
// Next, Eof, GetRecordCount). It is materialised when its rows sit in its
// result table (result_table.h), else streaming: it makes rows from its
// children. A table leaf is materialised from the start (its table is the
// user's); executing any other operator fills a new temporary table of
// "TEMP" from its children and frees them, so that afterwards every operator
// reads from one table. ORDER BY and DISTINCT use indexes of those tables;
// TOP stops the filling early.
//
// Execute(IsRoot, OuterOp, OuterCursor), in order: the filter is bound to
// this operator (not for a leaf); the children execute; a hook lets a join
// reorder its inputs (BeforeMaterialize); with TOP and ORDER BY the left
// child's table is ordered so the rows arrive sorted; an operator with
// children materialises; ORDER BY makes an index of the result the active
// one.
//
// Materialisation: the result table gets one field per link that is not
// hidden, in link order (AUTOINC types become their plain types); with TOP
// and ORDER BY an index over the order fields keeps the rows sorted while
// they go in; with DISTINCT a unique index over the distinct columns refuses
// later duplicates (equal neighbours are skipped without asking it; NULL
// equals NULL). Rows pass the filter, the TOP window (first row, count) and
// DISTINCT before they are appended; columns that come straight from a table
// are copied record to record. Then every visible link reads the result
// table (field number = its place among the visible links) and the children
// are freed. The result cursor's projection shows the output columns in
// output order under their display names.
//
// Output columns: SetSelectList picks them (plain items by FindFields,
// expression items become links of this operator); VisibleFields holds them
// in output order (empty: every link). FindFields finds links by name (and
// the alias of a table that has one, else its name), asking the children
// first.
//
// Errors (EVSXException): 10305 "Cannot find field %s"; 10306, 10307,
// 10376-10378 "Invalid field number - FieldNo = %d, FieldCount = %d"; 10308
// "Nil pointer occured" (ORDER BY without result table); 10309 "Invalid field
// link: table name = %s, FieldNo = %d"; 10310 and 10312 "Cannot access hidden
// field: table name = %s, field name = %s, display name = %s, FieldNo = %d";
// 20243 "Invalid field number in ORDER BY clause: %d"; 10313 "Cannot find
// field %s" for an ORDER BY name that no output column has.
// Ownership: an operator owns its children, its filter, its link
// expressions and its result table (a temporary one is dropped with it).
// Expressions bound to an operator only borrow it.
// Threads: one statement's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/sql/exec/field_link.h"
#include "engine/sql/exec/result_table.h"
#include "engine/sql/parse/relational_operator.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/integer_array.h"

namespace vsx {

class TVSXBaseSession;
class TVSXCursor;
class TVSXOuterScope;

class TVSXAOBase : public TVSXAO {
 public:
  ~TVSXAOBase() override;
  TVSXAOBase(const TVSXAOBase&) = delete;
  TVSXAOBase& operator=(const TVSXAOBase&) = delete;

  // Rows.
  void First();
  void Next();
  bool Eof();
  std::int64_t GetRecordCount();

  virtual void MakeUniqueFieldNames();
  virtual void Execute(bool isRoot, TVSXAO* outerOperator, TVSXCursor* outerCursor);
  virtual void SetTopRowCount(std::int64_t firstRow, std::int64_t rowCount);
  // An empty list selects every column.
  virtual void SetSelectList(std::span<TVSXSelectListItem> items, bool distinct);
  virtual void SetOrderBy(std::string_view fieldNames, std::string_view descFields,
                          std::string_view caseInsensitiveFields);

  // The expression layer's view (relational_operator.h).
  std::int32_t FindFields(std::string_view fieldName, std::string_view tableName, bool markVisible,
                          TVSXIntegerArray* found, bool keepHidden, bool skipHidden) override;
  void GetFieldValue(TVSXVariant& value, std::int32_t fieldNo, bool allowHidden) override;
  std::string GetFieldName(std::int32_t fieldNo) override;
  std::uint8_t GetFieldDataType(std::int32_t fieldNo) override;
  std::int32_t GetFieldSize(std::int32_t fieldNo) override;
  std::int32_t GetFieldAttribute(std::int32_t fieldNo) override;
  TVSXAO* LeftOperator() const override { return m_left.get(); }
  TVSXAO* RightOperator() const override { return m_right.get(); }
  bool IsOuterJoin() const override { return false; }
  bool IsGroupOperator() const override { return m_isGroupOperator; }
  void AddFilter(std::unique_ptr<TVSXExpression> expression) override;

  // A result table of an earlier run that Materialize fills instead of a
  // new one when it suits (TVSXResultTable::ReuseFor); dropped otherwise.
  void OfferKeptResult(std::unique_ptr<TVSXResultTable> table) noexcept { m_keptResult = std::move(table); }
  // The result table, taken from an operator about to go.
  std::unique_ptr<TVSXResultTable> ReleaseResultTable() noexcept { return std::move(m_resultTable); }
  void SetDistinct(std::string_view fieldNames);
  void ApplyOrderBy(bool clearAfter);
  void Materialize();
  std::int32_t GetVisibleFieldIndex(std::int32_t n) const;
  std::string GetOrderByDisplayName(std::int32_t n) const;
  void GetSourceFieldName(std::int32_t fieldNo, bool atThisLevel, std::string& name);
  bool FindLinkByName(std::string_view name, std::int32_t& index) const;
  // The SELECT's table-lock walk over the leaves, left to right; each stops
  // at the first failure.
  bool OpenTables();
  bool LockTables();
  bool UnlockTables();

  // Output columns.
  std::int32_t LinkCount() const noexcept { return static_cast<std::int32_t>(m_links.size()); }
  const TVSXFieldLink& Link(std::int32_t n) const { return m_links.at(static_cast<std::size_t>(n)); }
  // Output columns in output order (every link that is not hidden when no
  // select list was applied).
  std::vector<std::int32_t> OutputColumns() const;
  std::int32_t OutputColumnCount() const { return static_cast<std::int32_t>(OutputColumns().size()); }

  bool IsRoot() const noexcept { return m_isRoot; }
  bool IsTableLeaf() const noexcept { return m_isTableLeaf; }
  bool Materialized() const noexcept { return m_materialized; }
  bool Distinct() const noexcept { return m_distinct; }
  bool SelectListSet() const noexcept { return m_selectListSet; }
  const std::string& TableName() const noexcept { return m_tableName; }
  const std::string& TableAlias() const noexcept { return m_tableAlias; }
  // The name qualifies this operator's columns: its alias when it has one,
  // else its table name.
  bool NamedBy(std::string_view tableName) const;
  // A derived table's alias: its columns are then found as alias.column.
  void SetTableAlias(std::string alias) { m_tableAlias = std::move(alias); }
  TVSXResultTable* ResultTable() const noexcept { return m_resultTable.get(); }
  TVSXBaseSession* TempSession() const noexcept { return m_tempSession; }
  bool DisableTempFiles() const noexcept { return m_disableTempFiles; }
  bool HasOrderBy() const noexcept { return !m_orderByFields.empty(); }
  bool LeftMissing() const noexcept { return m_leftNull; }
  bool RightMissing() const noexcept { return m_rightNull; }
  TVSXAOBase* Left() const noexcept { return m_left.get(); }
  TVSXAOBase* Right() const noexcept { return m_right.get(); }
  // A subquery's operator: the enclosing query's row (the outer operator
  // and cursor its statement is built with) that the expression columns of
  // a later SetSelectList may read. Nulls: none.
  void SetOuterSources(TVSXAO* outerOperator, TVSXCursor* outerCursor);

  // A tree kept between runs of a prepared query (operator_rerun.cpp).
  // KeepPlan, before the first Execute: every operator of the tree keeps
  // its children, its links as built and its ORDER BY lists through the
  // runs (materialising sets the built links aside instead of rewriting
  // them; the result's links are made once and swapped in). After a run,
  // CloseKeptLeaves closes the leaves' tables (another process may then
  // change them). Before the next run, ReopenKeptLeaves opens them again
  // and is false when a leaf's table no longer has the definitions the
  // tree was built on (or cannot be opened): the tree must then go.
  // RestorePlan puts the built links and lists back, lets each operator
  // undo the choices its run made about its inputs (ForgetRunChoices: a
  // join's sides, a grouping's way of counting), so that the next run
  // chooses as a fresh build would, and offers each operator its last
  // result table to fill again. A kept operator that materialised lets its
  // leaf children's held reads go and its other children's results go, as
  // freeing them would.
  void KeepPlan();
  bool KeepsPlan() const noexcept { return m_keepsPlan; }
  virtual bool ReopenKeptLeaves();
  virtual void CloseKeptLeaves() noexcept;
  void RestorePlan();

 protected:
  // tempSession: a session connected to "TEMP" for the result tables; taken
  // from the children when null.
  TVSXAOBase(std::unique_ptr<TVSXAOBase> left, std::unique_ptr<TVSXAOBase> right, std::string tableName,
             std::string tableAlias, TVSXBaseSession* tempSession = nullptr);

  virtual void InternalFirst() {}
  virtual void InternalNext() {}
  virtual bool InternalEof() { return false; }
  virtual std::int64_t InternalGetRecordCount();
  // Between the children's execution and the materialisation (a join swaps
  // its inputs there).
  virtual void BeforeMaterialize() {}
  // A kept plan's next run is about to start (RestorePlan).
  virtual void ForgetRunChoices() {}

  std::int32_t AddLink(TVSXFieldLink link);
  // Link k becomes the link that was order[k] (a permutation); only before
  // a select list, DISTINCT or a parent refers to link numbers.
  void PermuteLinks(std::span<const std::int32_t> order);
  TVSXFieldLink& MutableLink(std::int32_t n) { return m_links.at(static_cast<std::size_t>(n)); }
  // A copy of link n of source (SourceOperator, number n, its description).
  TVSXFieldLink LinkFrom(TVSXAOBase& source, std::int32_t n, bool useDisplayName) const;
  // Type, size, attribute, BLOB storage and hidden flag.
  static void CopyLinkDescription(const TVSXFieldLink& from, TVSXFieldLink& to) noexcept;
  void SwapChildren() noexcept { std::swap(m_left, m_right); }
  TVSXExpression* Filter() const noexcept { return m_filter.get(); }
  const std::vector<std::string>& OrderByFields() const noexcept { return m_orderByFields; }
  const std::vector<std::string>& OrderByDirections() const noexcept { return m_orderByDirections; }
  const std::vector<std::string>& OrderByCases() const noexcept { return m_orderByCases; }
  void TakeOrderBy(std::vector<std::string>& fields, std::vector<std::string>& directions,
                   std::vector<std::string>& cases);
  void ReplaceOrderByField(std::size_t n, std::string name) { m_orderByFields.at(n) = std::move(name); }
  void ClearOrderBy() noexcept;
  void ReplaceResultTable(std::unique_ptr<TVSXResultTable> table) noexcept { m_resultTable = std::move(table); }

  std::unique_ptr<TVSXAOBase> m_left;
  std::unique_ptr<TVSXAOBase> m_right;
  bool m_isRoot = false;
  bool m_isTableLeaf = false;
  bool m_isGroupOperator = false;
  bool m_materialized = true;
  bool m_selectListSet = false;
  bool m_leftNull = false;
  bool m_rightNull = false;
  bool m_hasExpressionColumns = false;
  bool m_holdsTableLock = false;
  bool m_disableTempFiles = false;
  std::int64_t m_topRowCount = -1;
  std::int64_t m_topFirstRow = -1;
  std::vector<std::int32_t> m_visibleFields;
  std::unique_ptr<TVSXOuterScope> m_outerSources;
  std::vector<std::string> m_distinctFields;
  std::vector<std::int32_t> m_distinctFieldNos;

 private:
  // A link whose value is a table's field, reached through operator links
  // only: copied record to record, unless one of the operators on the way
  // marks that side as missing for the current row.
  struct TDirectSource {
    TVSXResultTable* Table = nullptr;
    std::int32_t FieldNo = -1;
    std::vector<std::pair<const TVSXAOBase*, bool>> Guards;  // operator, left side

    bool Missing() const noexcept {
      for (const auto& [op, left] : Guards)
        if (left ? op->m_leftNull : op->m_rightNull) return true;
      return false;
    }
  };
  // Where each output field of the result comes from (FillResultTable).
  struct TFillSources {
    std::vector<std::int32_t> LinkOfField;
    std::vector<TDirectSource> Direct;
    std::vector<bool> IsDirect;
  };

  void CreateResultTable();
  void FillResultTable();
  void FinishResultTable();
  // FinishResultTable for a kept plan: the children stay, the built links
  // go aside for the next run.
  void FinishKeptResultTable();
  // CreateResultTable for a kept plan after its first run: false when the
  // result of the run before does not serve.
  bool RefillKeptResult();
  // The current row's output fields into result's new row, one by one.
  void CopyFields(TVSXResultTable& result, const std::vector<std::int32_t>& linkOfField,
                  const std::vector<bool>& isDirect, const std::vector<TDirectSource>& direct, TVSXVariant& value);
  // Where link n's value comes from when it is a table's field reached
  // through operator links only; false for computed links.
  bool ResolveDirectSource(std::int32_t n, TDirectSource& source);
  void ResolveFillSources(TFillSources& sources);
  // A kept plan over one table leaf reads the same links from the same
  // leaf at every run: its sources are resolved once.
  bool FillSourcesStayTheSame() const noexcept;
  void CheckFieldNo(std::int32_t fieldNo, int code) const;
  [[noreturn]] void RaiseHidden(int code, std::int32_t fieldNo) const;

  std::string m_tableName;
  std::string m_tableAlias;
  TVSXBaseSession* m_tempSession = nullptr;
  std::unique_ptr<TVSXExpression> m_filter;
  std::unique_ptr<TVSXResultTable> m_resultTable;
  std::unique_ptr<TVSXResultTable> m_keptResult;
  std::vector<TVSXFieldLink> m_links;
  bool m_distinct = false;
  std::vector<std::string> m_orderByFields;
  std::vector<std::string> m_orderByDirections;
  std::vector<std::string> m_orderByCases;
  // Plan keeping: the links as built while the result's links are in
  // m_links (and the result's links between runs), and the ORDER BY lists
  // as they were before the first run.
  bool m_keepsPlan = false;
  std::vector<TVSXFieldLink> m_otherLinks;
  // The fields of a result without indexes, as the first run made them.
  std::unique_ptr<TVSXFieldDefs> m_resultFields;
  // The sources FillResultTable resolved at the first run, while
  // FillSourcesStayTheSame.
  std::unique_ptr<TFillSources> m_keptFillSources;
  // The result's shown fields and their names, as the run before made them.
  std::vector<std::string> m_shownNames;
  std::vector<std::string> m_shownAliases;
  std::vector<std::string> m_plannedOrderByFields;
  std::vector<std::string> m_plannedOrderByDirections;
  std::vector<std::string> m_plannedOrderByCases;
};

// Names that SetDistinct, SetOrderBy and the join lists take: ';'-separated,
// trimmed and upper-cased.
std::vector<std::string> SplitNameList(std::string_view text);
std::string JoinNameList(std::span<const std::string> names);

}  // namespace vsx
