/*
 * Fills, evaluates and binds a single expression tree held in m_root. The parsing methods hand a
 * lexer to TVSXExpressionParser and keep the tree it returns, while the Build methods assemble
 * field, constant and comparison nodes directly. Evaluation and binding start at the root and are
 * left to the nodes. Each bind ends in AdjustAfterBind, and parsing a condition or a value runs it
 * too when a cursor is already set. Nodes taken out of the tree wait in m_detached until
 * AppendConditionNode puts them back, so a node has one owner throughout.
 */
#include "engine/sql/parse/expression.h"

#include <utility>

#include "engine/sql/parse/boolean_node.h"
#include "engine/sql/parse/comparison_node.h"
#include "engine/sql/parse/const_node.h"
#include "engine/sql/parse/expression_parser.h"
#include "engine/sql/parse/expression_query.h"
#include "engine/sql/parse/field_node.h"
#include "engine/sql/parse/lexer.h"
#include "engine/sql/parse/subquery_node.h"
#include "engine/sql/parse/system_node.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/cursor.h"

namespace vsx {

TVSXExpression::TVSXExpression() = default;

TVSXExpression::TVSXExpression(TVSXExprNodePtr root) : m_root(std::move(root)) {}

// Defined here because the header only forward-declares TVSXLexer, and destroying m_ownedLexer
// needs the complete type.
TVSXExpression::~TVSXExpression() = default;

// The nodes go before the lexer, since subqueries hold on to it. The cursor, the flags and the
// database and session names survive, so a caller that reuses the object must set those itself.
void TVSXExpression::Clear() noexcept {
  m_root.reset();
  m_detached.clear();
  m_ownedLexer.reset();
  m_lexer = nullptr;
  m_query = nullptr;
}

// Starts a new parse: the old tree and the detached nodes go, but m_ownedLexer stays, because
// ParseFilter and TryParseExpression pass that very lexer in. With a null query the database and
// session names keep their earlier values.
void TVSXExpression::TakeQuery(TVSXExpressionQuery* query, TVSXLexer& lexer) {
  m_root.reset();
  m_detached.clear();
  m_query = query;
  m_lexer = &lexer;
  if (query) {
    DatabaseName = query->DatabaseName();
    SessionName = query->SessionName();
  }
}

void TVSXExpression::AdjustAfterBind() {
  if (m_root) m_root->AfterBind();
}

void TVSXExpression::ParseCondition(TVSXExpressionQuery* query, TVSXLexer& lexer) {
  // The lexer passed in may be the one this expression owns; freeing it then would destroy the
  // text about to be parsed.
  if (&lexer != m_ownedLexer.get()) m_ownedLexer.reset();
  ParseConditionFrom(query, lexer);
}

void TVSXExpression::ParseConditionFrom(TVSXExpressionQuery* query, TVSXLexer& lexer) {
  TakeQuery(query, lexer);
  TVSXExpressionParser parser(*this, lexer);
  if (parser.AtEnd()) parser.RaiseAt(30118, "Unexpected end of SQL command found at line %d, column %d");
  m_root = parser.ParseSearchCondition();
  if (!m_root) parser.RaiseFound(30066, "Boolean expression expected, but '%s' found at line %d, column %d");
  FlattenAndNodes();
  // Without a cursor the tree is not bound yet, and the adjustment waits for one of the Bind
  // methods.
  if (m_cursor) AdjustAfterBind();
}

// Unlike ParseCondition, finding no value is not an error here once there is a token to read: the
// root stays null and the caller has to test for it.
void TVSXExpression::ParseValue(TVSXExpressionQuery* query, TVSXLexer& lexer) {
  if (&lexer != m_ownedLexer.get()) m_ownedLexer.reset();
  TakeQuery(query, lexer);
  TVSXExpressionParser parser(*this, lexer);
  if (parser.AtEnd()) parser.RaiseAt(30136, "Unexpected end of SQL command found at line %d, column %d");
  m_root = parser.ParseValueExpression();
  if (m_root && m_cursor) AdjustAfterBind();
}

void TVSXExpression::ParseSubquery(TVSXExpressionQuery* query, TVSXLexer& lexer) {
  if (&lexer != m_ownedLexer.get()) m_ownedLexer.reset();
  TakeQuery(query, lexer);
  TVSXExpressionParser parser(*this, lexer);
  if (parser.AtEnd()) parser.RaiseAt(30497, "Unexpected end of SQL command found at line %d, column %d");
  // The row of values of UPDATE ... SET (a, b) = (SELECT ...): no checks.
  int parentheses = 0;
  while (parser.IsKind(tktLeftParenthesis)) {
    parser.Skip();
    ++parentheses;
  }
  m_root = parser.MakeSubquery(false, false);
  // The subquery node has moved the lexer itself, so the parser's own copy of the current token is
  // out of date until it is reloaded. For ((SELECT ...)) two parentheses were counted, and two
  // tokens are skipped after it.
  parser.Reload();
  for (int i = 0; i < parentheses; ++i) parser.Skip();
}

void TVSXExpression::ParseFilter(TVSXCursor& cursor, std::string_view text, bool caseInsensitive,
                                 bool partialCompare) {
  Clear();
  m_cursor = &cursor;
  // The flags must be set before parsing, because the parser copies them into the comparison nodes
  // as it builds them.
  CaseInsensitive = caseInsensitive;
  PartialCompare = partialCompare;
  m_ownedLexer = std::make_unique<TVSXLexer>(text, nullptr);
  if (m_ownedLexer->CommandCount() == 0) throw EVSXException(30119, "Blank SQL command");
  m_ownedLexer->NextCommand();
  ParseConditionFrom(nullptr, *m_ownedLexer);
}

// Failures come back as false, including exceptions from the lexer and the parser. The tree is not
// cleared on the way out, so a false result can leave a parsed part behind.
bool TVSXExpression::TryParseExpression(std::string_view text) {
  try {
    Clear();
    m_ownedLexer = std::make_unique<TVSXLexer>(text, nullptr);
    if (m_ownedLexer->CommandCount() != 1) return false;
    m_ownedLexer->NextCommand();
    TakeQuery(nullptr, *m_ownedLexer);
    TVSXExpressionParser parser(*this, *m_ownedLexer);
    m_root = parser.ParseValueExpression();
    TToken next;
    return !m_ownedLexer->PeekNextToken(next);
  } catch (const std::exception&) {
    return false;
  }
}

void TVSXExpression::BuildLocateCondition(TVSXCursor& cursor, std::string_view fieldNames,
                                          const TPlatformVariant& keyValues, bool caseInsensitive, bool partialKey) {
  Clear();
  m_cursor = &cursor;
  // This stays set on the expression after the call, and the comparisons below are built with it.
  StrictNulls = false;
  const std::vector<std::string> names = SplitFieldNameList(fieldNames);
  const bool isArray = VarIsArray(keyValues);
  const std::size_t valueCount = isArray ? keyValues.Elements.size() : 1;
  // A key that is not an array counts as one value, so "A;B" with a plain number gives 2 names
  // against 1 value and raises. One name with a one-element array passes.
  if (valueCount != names.size())
    throw EVSXException::CreateFmt(30112, "Count of FieldNames (%d) not equal counts of KeyValues (%d)",
                                   {static_cast<int>(names.size()), static_cast<int>(valueCount)});
  std::vector<TVSXExprNodePtr> terms;
  for (std::size_t i = 0; i < names.size(); ++i) {
    auto field = std::make_unique<TVSXExprNodeField>(&cursor, names[i], std::string());
    TPlatformVariant key = isArray ? keyValues.Elements[i] : keyValues;
    // A number given for a date or time field is a date-time.
    const std::uint8_t fieldType = field->BaseType();
    // The field was created on the cursor, so its type is known here. An integer key 2 for a date
    // field becomes the date-time with serial value 2.0; a Boolean key is left as it is.
    if ((fieldType == btDate || fieldType == btTime || fieldType == btDateTime) &&
        (VarIsOrdinal(key) || VarIsFloat(key)) && key.VType != platform::varBoolean)
      key = platform::VarFromDateTime(platform::VarAsDouble(key));
    auto constant = std::make_unique<TVSXExprNodeConst>();
    constant->Result().SetAsVariant(key);
    terms.push_back(std::make_unique<TVSXExprNodeComparison>(ekEqual, std::move(field), std::move(constant),
                                                             StrictNulls, caseInsensitive, partialKey));
  }
  // A single term becomes the root itself, without an AND around it. An empty array matched with
  // no names ends in the other branch as an AND without operands, which IsEmpty reports as empty.
  if (terms.size() == 1) {
    m_root = std::move(terms.front());
  } else {
    auto conjunction = std::make_unique<TVSXExprNodeBoolean>(ekAnd, caseInsensitive, false);
    for (auto& term : terms) conjunction->AddOperand(std::move(term));
    m_root = std::move(conjunction);
  }
  AdjustAfterBind();
}

// comparisonKind goes into the node without a range check; TVSXSqlExpressionFactory tests it
// before calling.
void TVSXExpression::BuildFieldValueCondition(TVSXCursor& cursor, std::string_view fieldName,
                                              std::uint8_t comparisonKind, const TVSXVariant& value) {
  Clear();
  m_cursor = &cursor;
  StrictNulls = false;
  auto field = std::make_unique<TVSXExprNodeField>(&cursor, std::string(fieldName), std::string());
  m_root = std::make_unique<TVSXExprNodeComparison>(comparisonKind, std::move(field), TVSXExprNodeConst::CopyOf(value),
                                                    StrictNulls, false, false);
  AdjustAfterBind();
}

void TVSXExpression::AndWith(TVSXExpression& other) {
  // ANDing an expression with itself would move its root into its own operands. When other has no
  // root, its detached nodes stay with it as well.
  if (&other == this || !other.m_root) return;
  if (!m_root) {
    m_root = std::move(other.m_root);
  } else {
    // Only a real AND node can take another operand. With A here and B AND C in other, A is first
    // wrapped as AND(A), then gains AND(B, C) as an operand, and flattening leaves AND(A, B, C).
    if (m_root->Kind() != ekAnd || !dynamic_cast<TVSXExprNodeBoolean*>(m_root.get())) {
      auto conjunction = std::make_unique<TVSXExprNodeBoolean>(ekAnd, CaseInsensitive, false);
      conjunction->AddOperand(std::move(m_root));
      m_root = std::move(conjunction);
    }
    m_root->AddOperand(std::move(other.m_root));
  }
  // The detached nodes change owner together with the tree, so from now on they must be put back
  // through this expression and not through other.
  for (auto& node : other.m_detached) m_detached.push_back(std::move(node));
  other.m_detached.clear();
  FlattenAndNodes();
}

void TVSXExpression::AppendConditionNode(TVSXExprNode* node) {
  // Only a node this expression gave away comes back: taking any other would
  // give it two owners.
  auto it = m_detached.begin();
  while (it != m_detached.end() && it->get() != node) ++it;
  if (it == m_detached.end()) return;
  // Ownership is taken out before the erase, which would otherwise destroy the node.
  TVSXExprNodePtr owned = std::move(*it);
  m_detached.erase(it);
  // The root can be gone when the node taken out was the whole condition; the node then becomes
  // the root again.
  if (!m_root) {
    m_root = std::move(owned);
    return;
  }
  if (m_root->Kind() != ekAnd || !dynamic_cast<TVSXExprNodeBoolean*>(m_root.get())) {
    auto conjunction = std::make_unique<TVSXExprNodeBoolean>(ekAnd, CaseInsensitive, false);
    conjunction->AddOperand(std::move(m_root));
    m_root = std::move(conjunction);
  }
  m_root->AddOperand(std::move(owned));
}

TVSXVariant* TVSXExpression::GetResultValue(bool keepNull) {
  if (!m_root) return nullptr;
  TVSXVariant& value = m_root->Evaluate();
  // The NULL is overwritten in the very value the returned pointer refers to, so a condition that
  // comes out NULL counts as not met. Pass keepNull when NULL and false must stay distinct.
  if (!keepNull && value.IsNull()) value.SetAsBoolean(false);
  return &value;
}

bool TVSXExpression::EvaluateAsBoolean() {
  // Tested first because GetResultValue returns a null pointer without a root, and the line below
  // dereferences it.
  if (!m_root) throw EVSXException(30110, "Value is Null");
  return GetResultValue(false)->GetAsBoolean();
}

void TVSXExpression::EvaluateRowValues() {
  if (m_root) m_root->EvaluateRow();
}

TVSXVariant* TVSXExpression::GetRowValue(std::int32_t index) {
  return m_root ? m_root->GetRowValue(index) : nullptr;
}

bool TVSXExpression::HasAggregate() {
  return m_root && m_root->HasAggregate();
}

bool TVSXExpression::IsCountStar() {
  return m_root && m_root->IsCountStar();
}

void TVSXExpression::ResetAggregates() {
  if (m_root) m_root->ResetAggregates();
}

void TVSXExpression::AccumulateAggregates() {
  if (m_root) m_root->Accumulate();
}

void TVSXExpression::SetAggregateCount(std::int64_t count) {
  if (m_root) m_root->SetCount(count);
}

std::uint8_t TVSXExpression::GetDataType() {
  return m_root ? m_root->GetDataType() : 0;
}

std::int32_t TVSXExpression::GetSize() {
  return m_root ? m_root->GetSize() : 0;
}

// An AND whose operands have all been taken out counts as empty. A constant or a field has no
// operands either, which is why the node type is checked too.
bool TVSXExpression::IsEmpty() const {
  // The count first: asked for every row a search tests, and the type check
  // costs more.
  return !m_root || (m_root->OperandCount() == 0 && dynamic_cast<TVSXExprNodeBoolean*>(m_root.get()));
}

bool TVSXExpression::IsFieldReference() const noexcept {
  return dynamic_cast<TVSXExprNodeField*>(m_root.get()) != nullptr;
}

// Looks at the root and its direct operands only. In 1 + (2 * Price) the field sits one level
// deeper and is not found.
bool TVSXExpression::ContainsFieldReference() const noexcept {
  if (!m_root) return false;
  if (IsFieldReference()) return true;
  for (const auto& operand : m_root->Operands())
    if (dynamic_cast<TVSXExprNodeField*>(operand.get())) return true;
  return false;
}

void TVSXExpression::GetFieldReference(std::string& tableName, std::string& fieldName) const {
  auto* field = dynamic_cast<TVSXExprNodeField*>(m_root.get());
  if (!field) throw EVSXException(30198, "Node is not a field");
  tableName = field->TableName();
  fieldName = field->FieldName();
}

bool TVSXExpression::ReferencesOnlyFields(std::string_view fieldNames) {
  if (!m_root) return true;
  const std::vector<std::string> names = SplitFieldNameList(fieldNames);
  return m_root->ReferencesOnlyFields(names);
}

bool TVSXExpression::ReadsOnlyFields(std::string_view fieldNames) {
  if (!m_root) return true;
  const std::vector<std::string> names = SplitFieldNameList(fieldNames);
  return m_root->ReadsOnlyFields(names);
}

namespace {

// A node whose value may change between two evaluations on the same row, or
// that reads something besides the row of cursor.
bool ReadsBeyondRow(const TVSXExprNode& node, const TVSXCursor& cursor) {
  switch (node.Kind()) {
    case ekNow:
    case ekCurrentDate:
    case ekCurrentTime:
    case ekLastAutoinc:
    case ekRowNum:
    case ekRand:
      return true;
    default:
      break;
  }
  if (dynamic_cast<const TVSXExprNodeSubquery*>(&node) || dynamic_cast<const TVSXExprNodeSystem*>(&node)) return true;
  if (const auto* field = dynamic_cast<const TVSXExprNodeField*>(&node)) {
    // A field with no bound cursor also fails this test, since a null pointer differs from
    // &cursor.
    if (field->IsOuterReference() || field->BoundOperator() || field->BoundCursor() != &cursor) return true;
  }
  for (std::int32_t i = 0; i < node.OperandCount(); ++i)
    if (ReadsBeyondRow(node.Operand(i), cursor)) return true;
  return false;
}

}  // namespace

bool TVSXExpression::ReadsOnlyRowOf(const TVSXCursor& cursor) const {
  if (m_root && ReadsBeyondRow(*m_root, cursor)) return false;
  // Detached nodes count as well, because AppendConditionNode can bring them back into the
  // condition. An expression with no nodes at all gives true.
  for (const TVSXExprNodePtr& node : m_detached)
    if (node && ReadsBeyondRow(*node, cursor)) return false;
  return true;
}

// Only the tree under the root is bound. Nodes waiting in m_detached are not visited, here or in
// the two methods below, and keep their earlier binding.
void TVSXExpression::BindToOperators(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* outerCursor) {
  if (!m_root) return;
  m_root->BindToOperators(op, outerOp, outerCursor);
  AdjustAfterBind();
}

void TVSXExpression::BindFieldSources(TVSXCursor* cursor, TVSXAO* op, TVSXCursor* outerCursor) {
  if (!m_root) return;
  m_root->BindToCursor(cursor, op, outerCursor);
  AdjustAfterBind();
}

void TVSXExpression::BindRecordBuffer(std::byte* recordBuffer, bool outerSide) {
  if (!m_root) return;
  m_root->BindRecordBuffer(recordBuffer, outerSide);
  AdjustAfterBind();
}

}  // namespace vsx
