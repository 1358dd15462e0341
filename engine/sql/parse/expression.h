// engine/sql/parse/expression.h
// TVSXExpression: one expression tree and the only door through which the
// rest of the engine reaches expressions. Storage sees it through
// TVSXAbstractExpression (engine/storage/table/sql_seam.h).
//
// Building (each clears the tree first):
//  * ParseCondition(Query, Lexer): a search condition from the lexer's
//    current token (none: 30118 "Unexpected end of SQL command found at line
//    %d, column %d"; no condition: 30066 "Boolean expression expected, but
//    '%s' found at line %d, column %d"); nested ANDs are flattened. The lexer
//    is left on the first token after the condition.
//  * ParseValue(Query, Lexer): one value expression (none at the end: 30136);
//    the root stays null when none is found.
//  * ParseSubquery(Query, Lexer): a parenthesised subquery without column or
//    row checks as the root (none at the end: 30497).
//  * ParseFilter(Cursor, Text, CaseInsensitive, PartialCompare): a dataset
//    filter bound to Cursor, lexed without parameters (no statement: 30119
//    "Blank SQL command"); tokens after the condition are ignored.
//  * TryParseExpression(Text): true when Text is one statement holding a
//    value expression followed by at most one unparsed token; errors give false.
//  * BuildLocateCondition(Cursor, FieldNames, KeyValues, CaseInsensitive,
//    PartialKey): an AND of Field = Value, one per ';'-separated name and key
//    value (a variant array gives one per field; counts differ: 30112 "Count
//    of FieldNames (%d) not equal counts of KeyValues (%d)"); non-strict about
//    NULLs; a number given for a DATE, TIME or DATETIME field is a date-time.
//  * BuildFieldValueCondition(Cursor, FieldName, Operator, Value): one
//    comparison of kind Operator, case-sensitive, non-strict about NULLs.
//  * AndWith(Other): ANDs Other's tree onto this one; Other ends empty.
//  * AppendConditionNode(Node): back among the root AND's operands.
//
// Flags: CaseInsensitive (false) and PartialCompare (false) go to the
// comparisons the parser builds; StrictNulls (true) to quantified comparisons
// and built conditions; InMemory (false) to LASTAUTOINC.
//
// Evaluating: GetResultValue(KeepNull) evaluates the root (null without one;
// unless KeepNull a NULL result is made false); EvaluateAsBoolean (no root:
// 30110 "Value is Null"). GetDataType, GetSize, GetAttribute describe the
// result (0 without a root).
//
// Planner support (expression_planner.cpp): FlattenAndNodes,
// MoveConditionsToOperator, ExtractJoinFieldPairs (CountJoinFieldPairs
// only counts them), ResolveAliases, CollectScanConditions,
// CollectKeyAlternatives (IN lists), ApplyIndexToScanCondition,
// RemoveConditionNodes.
// Nodes that RemoveConditionNodes takes out stay owned by the expression
// until AppendConditionNode puts them back (or the expression is cleared).
//
// Ownership: the expression owns its tree and, for filters and texts it
// lexes itself, its lexer. A lexer and query given to Parse* are borrowed and
// must outlive the expression (the statements of its subqueries may keep
// them, subquery_statement.h).
// Threads: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/parse/column_names.h"
#include "engine/sql/parse/expr_node.h"
#include "engine/storage/table/sql_seam.h"

namespace vsx {

class TVSXExpressionQuery;
class TVSXLexer;

class TVSXExpression : public TVSXAbstractExpression {
 public:
  TVSXExpression();
  // Adopts root (the conditions handed to a relational operator).
  explicit TVSXExpression(TVSXExprNodePtr root);
  ~TVSXExpression() override;
  TVSXExpression(const TVSXExpression&) = delete;
  TVSXExpression& operator=(const TVSXExpression&) = delete;

  // Frees the tree (and the nodes taken out of it) and an owned lexer.
  void Clear() noexcept;
  TVSXExprNode* Root() const noexcept { return m_root.get(); }
  TVSXExprNodePtr ReleaseRoot() noexcept { return std::move(m_root); }

  bool CaseInsensitive = false;
  bool PartialCompare = false;
  bool StrictNulls = true;
  bool InMemory = false;
  std::string DatabaseName;
  std::string SessionName;

  TVSXCursor* Cursor() const noexcept { return m_cursor; }
  void SetCursor(TVSXCursor* cursor) noexcept { m_cursor = cursor; }
  TVSXExpressionQuery* Query() const noexcept { return m_query; }
  TVSXLexer* Lexer() const noexcept { return m_lexer; }

  void ParseCondition(TVSXExpressionQuery* query, TVSXLexer& lexer);
  void ParseValue(TVSXExpressionQuery* query, TVSXLexer& lexer);
  void ParseSubquery(TVSXExpressionQuery* query, TVSXLexer& lexer);
  void ParseFilter(TVSXCursor& cursor, std::string_view text, bool caseInsensitive, bool partialCompare);
  bool TryParseExpression(std::string_view text);
  void BuildLocateCondition(TVSXCursor& cursor, std::string_view fieldNames, const TPlatformVariant& keyValues,
                            bool caseInsensitive, bool partialKey);
  void BuildFieldValueCondition(TVSXCursor& cursor, std::string_view fieldName, std::uint8_t comparisonKind,
                                const TVSXVariant& value);
  void AndWith(TVSXExpression& other);
  void AppendConditionNode(TVSXExprNode* node) override;

  // Evaluating.
  TVSXVariant* GetResultValue(bool keepNull) override;
  bool EvaluateAsBoolean() override;
  void EvaluateRowValues();
  TVSXVariant* GetRowValue(std::int32_t index);
  bool HasAggregate();
  bool IsCountStar();
  void ResetAggregates();
  void AccumulateAggregates();
  void SetAggregateCount(std::int64_t count);
  std::uint8_t GetDataType();
  std::int32_t GetSize();
  std::int32_t GetAttribute() { return 0; }

  // The tree's shape.
  bool IsEmpty() const override;
  bool IsFieldReference() const noexcept;
  bool ContainsFieldReference() const noexcept;
  // The root field's names; a root of another kind raises 30198 "Node is
  // not a field".
  void GetFieldReference(std::string& tableName, std::string& fieldName) const;
  // Every field of the tree is one of the ';'-separated names (an empty
  // expression and aggregates count as true).
  bool ReferencesOnlyFields(std::string_view fieldNames);
  // The same, the fields aggregates read included: every field evaluating
  // the tree may read (no subquery among them).
  bool ReadsOnlyFields(std::string_view fieldNames);
  bool ReadsOnlyRowOf(const TVSXCursor& cursor) const override;

  // Binding; each is followed by the tree's adjustment (AfterBind).
  void BindToOperators(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* outerCursor);
  void BindFieldSources(TVSXCursor* cursor, TVSXAO* op, TVSXCursor* outerCursor) override;
  void BindRecordBuffer(std::byte* recordBuffer, bool outerSide) override;

  // Planner support.
  void FlattenAndNodes();
  void MoveConditionsToOperator(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* cursor, bool descend, bool visibleOnly);
  std::int32_t ExtractJoinFieldPairs(TVSXAO* leftOp, TVSXAO* rightOp, std::vector<TVSXQualifiedFieldName>& firstFields,
                                     std::vector<TVSXQualifiedFieldName>& secondFields);
  // How many terms ExtractJoinFieldPairs would take, taking none.
  std::int32_t CountJoinFieldPairs(TVSXAO* leftOp, TVSXAO* rightOp);
  void ResolveAliases(std::span<const TVSXSelectListAlias> items);
  void CollectScanConditions(const TVSXIndexDefs& indexDefs, TVSXScanSearchConditionArray& conditions,
                             std::int32_t sessionID) override;
  void CollectKeyAlternatives(const TVSXIndexDefs& indexDefs,
                              std::vector<std::unique_ptr<TVSXKeyAlternatives>>& alternatives,
                              std::int32_t sessionID) override;
  bool ApplyIndexToScanCondition(TVSXScanSearchCondition& condition, const TVSXIndexDef& indexDef) override;
  void RemoveConditionNodes(TVSXScanSearchConditionArray& conditions, std::int32_t index1,
                            std::int32_t index2) override;

 private:
  friend class TVSXExpressionParser;

  // Parsing with the lexer already set (ParseFilter keeps its own lexer).
  void ParseConditionFrom(TVSXExpressionQuery* query, TVSXLexer& lexer);
  void TakeQuery(TVSXExpressionQuery* query, TVSXLexer& lexer);
  // The root, or the operands of a root AND (recursively through ANDs).
  template <class Visit>
  bool VisitTerms(TVSXExprNode* node, Visit&& visit);
  void AdjustAfterBind();

  // First, so that it outlives the nodes (subqueries hold on to it).
  std::unique_ptr<TVSXLexer> m_ownedLexer;
  TVSXExprNodePtr m_root;
  TVSXCursor* m_cursor = nullptr;
  TVSXExpressionQuery* m_query = nullptr;
  TVSXLexer* m_lexer = nullptr;
  // Nodes taken out for an index scan, owned until they are put back.
  std::vector<TVSXExprNodePtr> m_detached;
};

// The advanced type whose SQL type table name equals name (upper-cased);
// 0 when none.
std::uint8_t AdvancedTypeByName(std::string_view name) noexcept;
// The ';'-separated parts of text, each trimmed and upper-cased; an empty
// part between two separators is kept, a trailing separator adds nothing.
std::vector<std::string> SplitFieldNameList(std::string_view text);
// A default value text that must be computed per row: a non-empty string
// that parses as one value expression without a field at its root or among
// the root's operands, whose value read as text differs from the text
// ("NOW" yes, "5" no).
bool IsDefaultValueExpression(const TVSXVariant& value);

}  // namespace vsx
