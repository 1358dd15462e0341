#include "engine/sql/parse/subquery_node.h"

#include "engine/sql/parse/comparison_node.h"
#include "engine/sql/parse/search_terms.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/cursor.h"

namespace vsx {
namespace {

// The kind that holds exactly where kind does not (the null codes are folded
// in these tests, so the six kinds pair up).
std::uint8_t NegatedKind(std::uint8_t kind) noexcept {
  switch (kind) {
    case ekEqual: return ekNotEqual;
    case ekNotEqual: return ekEqual;
    case ekGreater: return ekLessOrEqual;
    case ekLessOrEqual: return ekGreater;
    case ekLess: return ekGreaterOrEqual;
    case ekGreaterOrEqual: return ekLess;
    default: return kind;
  }
}

// Points the outer cursor's current record at the outer row while the
// statement runs, so that its outer references read that row.
class TOuterRowScope {
 public:
  TOuterRowScope(TVSXCursor* cursor, std::byte* record) noexcept : m_cursor(record ? cursor : nullptr) {
    if (!m_cursor) return;
    m_saved = m_cursor->CurrentRecord;
    m_cursor->CurrentRecord = record;
  }
  ~TOuterRowScope() {
    if (m_cursor) m_cursor->CurrentRecord = m_saved;
  }
  TOuterRowScope(const TOuterRowScope&) = delete;
  TOuterRowScope& operator=(const TOuterRowScope&) = delete;

 private:
  TVSXCursor* m_cursor;
  std::byte* m_saved = nullptr;
};

// Calls visit with each first-column value of the result until it returns
// true; whether one did.
template <class Visit>
bool AnyFirstColumnValue(TVSXSubqueryResult& result, Visit&& visit) {
  if (result.FieldCount() < 1) return false;
  TVSXVariant value;
  for (bool more = result.First(); more; more = result.Next()) {
    result.GetFieldValue(0, value);
    if (visit(value)) return true;
  }
  return false;
}

}  // namespace

TVSXExprNodeSubquery::TVSXExprNodeSubquery(TVSXSubqueryFactory& factory, bool singleColumn, bool singleRow,
                                           TVSXExpressionQuery* query, TVSXLexer& lexer)
    : TVSXExprNode(ekPlain), m_singleColumn(singleColumn), m_singleRow(singleRow) {
  m_statement = factory.ParseStatement(query, lexer);
  if (!m_statement) RaiseNilPointer(30510);
  m_correlated = !m_statement->IsSimpleWith(nullptr);
}

TVSXExprNodeSubquery::~TVSXExprNodeSubquery() = default;

void TVSXExprNodeSubquery::ForgetResult() noexcept {
  m_keptResult = nullptr;
  m_firstColumn.reset();
}

TVSXSubqueryResult& TVSXExprNodeSubquery::Run() {
  if (m_keptResult) return *m_keptResult;
  ForgetResult();
  TVSXSubqueryResult* result = nullptr;
  if (m_scope && m_outerRecord) m_scope->SetNearestRecord(m_outerRecord);
  {
    TOuterRowScope outerRow(m_outerCursor, m_outerRecord);
    result = m_scope ? &m_statement->Execute(m_scope.get(), nullptr) : &m_statement->Execute(m_outerOp, m_outerCursor);
  }
  CheckShape(*result);
  if (!m_correlated) m_keptResult = result;
  return *result;
}

void TVSXExprNodeSubquery::CheckShape(TVSXSubqueryResult& result) const {
  if (m_singleColumn && result.FieldCount() != 1)
    throw EVSXException::CreateFmt(20246, "Subquery must have only one result field, but subquery's FieldCount=%d",
                                   {result.FieldCount()});
  if (!m_singleRow) return;
  if (!result.First()) throw EVSXException(20249, "Subquery must have one row, but it contains 0 rows");
  if (result.Next()) throw EVSXException(20247, "Subquery must have only one row");
}

TVSXVariant& TVSXExprNodeSubquery::Evaluate() {
  TVSXSubqueryResult& result = Run();
  TVSXVariant& value = Result();
  if (result.FieldCount() < 1 || !result.First()) {
    value.SetNull();
    return value;
  }
  TVSXVariant first;
  result.GetFieldValue(0, first);
  value.Assign(first, true);
  return value;
}

void TVSXExprNodeSubquery::EvaluateRow() {
  TVSXSubqueryResult& result = Run();
  const std::int32_t count = result.FieldCount();
  m_rowValues.resize(static_cast<std::size_t>(count > 0 ? count : 0));
  const bool hasRow = result.First();
  TVSXVariant field;
  for (std::int32_t i = 0; i < count; ++i) {
    auto& slot = m_rowValues[static_cast<std::size_t>(i)];
    if (!slot) slot = std::make_unique<TVSXVariant>();
    if (!hasRow) {
      slot->SetNull();
      continue;
    }
    result.GetFieldValue(i, field);
    slot->Assign(field, true);
  }
}

TVSXVariant* TVSXExprNodeSubquery::GetRowValue(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_rowValues.size()) return nullptr;
  return m_rowValues[static_cast<std::size_t>(index)].get();
}

bool TVSXExprNodeSubquery::EvaluateExists() {
  return Run().First();
}

const TVSXSortedValueSet& TVSXExprNodeSubquery::FirstColumn(TVSXSubqueryResult& result) {
  if (!m_firstColumn) {
    auto values = std::make_unique<TVSXSortedValueSet>();
    AnyFirstColumnValue(result, [&](const TVSXVariant& value) {
      values->Insert(value);
      return false;
    });
    m_firstColumn = std::move(values);
  }
  return *m_firstColumn;
}

bool TVSXExprNodeSubquery::EvaluateIn(const TVSXVariant& value) {
  TVSXSubqueryResult& result = Run();
  if (!m_correlated) return FirstColumn(result).Contains(value);
  return AnyFirstColumnValue(result, [&](const TVSXVariant& column) {
    return column.Compare(value, false, false, false) == 0;
  });
}

// The column stands on the left: "Value > ALL" asks of every column value c
// that c < Value, that is whether no c has c >= Value.
bool TVSXExprNodeSubquery::EvaluateQuantified(std::uint8_t comparisonKind, std::uint8_t quantifier,
                                              const TVSXVariant& value) {
  TVSXSubqueryResult& result = Run();
  if (!IsComparisonKind(comparisonKind))
    throw EVSXException::CreateFmt(30117, "Unknown operator: '%s'", {std::string(OperatorText(comparisonKind))});
  const bool all = quantifier == kQuantifierAll;
  std::uint8_t kind = KindSeenFromField(comparisonKind, true);
  if (all) kind = NegatedKind(kind);
  bool found = false;
  if (!m_correlated) {
    const TVSXSortedValueSet& column = FirstColumn(result);
    if (column.Empty()) return false;
    found = column.AnySatisfies(kind, value);
  } else {
    bool empty = true;
    found = AnyFirstColumnValue(result, [&](const TVSXVariant& column) {
      empty = false;
      return ComparisonHolds(kind, column.Compare(value, false, false, false));
    });
    if (empty) return false;
  }
  return all ? !found : found;
}

std::uint8_t TVSXExprNodeSubquery::GetDataType() {
  return m_statement->FirstColumnDataType(m_scope ? m_scope.get() : m_outerOp);
}

std::int32_t TVSXExprNodeSubquery::GetSize() {
  return m_statement->FirstColumnSize(m_scope ? m_scope.get() : m_outerOp);
}

bool TVSXExprNodeSubquery::CanEvaluateIn(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* cursor, bool) {
  bool simple = false;
  if (!outerOp && !cursor) {
    simple = m_statement->IsSimpleWith(op);
  } else {
    TVSXOuterScope scope;
    scope.Append(op);
    scope.Append(outerOp);
    scope.Append(cursor);
    simple = m_statement->IsSimpleWith(&scope);
  }
  if (simple) m_placedOn = op;
  return simple;
}

// A new binding starts a new run of the outer statement: even an
// uncorrelated subquery reads the tables again then.
void TVSXExprNodeSubquery::BindToOperators(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* outerCursor) {
  m_outerOp = op;
  m_scope.reset();
  if (outerOp || outerCursor) {
    m_scope = std::make_unique<TVSXOuterScope>();
    m_scope->Append(op);
    m_scope->Append(outerOp);
    m_scope->Append(outerCursor);
  }
  ForgetResult();
}

void TVSXExprNodeSubquery::BindToCursor(TVSXCursor* cursor, TVSXAO* op, TVSXCursor* outerCursor) {
  m_outerCursor = cursor;
  m_outerRecord = cursor ? cursor->CurrentRecord : nullptr;
  m_scope.reset();
  if (op || outerCursor) {
    m_scope = std::make_unique<TVSXOuterScope>();
    // The operator the condition was placed on reads this cursor's table.
    m_scope->Append(cursor, m_placedOn);
    m_scope->Append(op);
    m_scope->Append(outerCursor);
  }
  ForgetResult();
}

void TVSXExprNodeSubquery::BindRecordBuffer(std::byte* buffer, bool) {
  m_outerRecord = buffer;
}

}  // namespace vsx
