// The rewrites the query planner and the table search ask of an expression:
// flattening ANDs, pushing conditions into operators, taking out join pairs
// and index terms. See expression.h.
#include <utility>

#include "engine/sql/parse/boolean_node.h"
#include "engine/sql/parse/comparison_node.h"
#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/field_node.h"
#include "engine/sql/parse/relational_operator.h"
#include "engine/storage/table/index_defs.h"
#include "engine/storage/table/scan_search_condition.h"

namespace vsx {
namespace {

// Checks the class as well as the kind, so that after a true answer the operands can be treated as
// AND terms. A null node gives false, which lets callers pass an empty root without testing it
// first.
bool IsAndNode(const TVSXExprNode* node) noexcept {
  return node && node->Kind() == ekAnd && dynamic_cast<const TVSXExprNodeBoolean*>(node);
}

// Comparisons and the four Boolean kinds listed here can bound an index range. IN is left out
// because CollectKeyAlternatives turns it into separate keys.
bool IsIndexTerm(const TVSXExprNode& node) noexcept {
  const std::uint8_t kind = node.Kind();
  if (dynamic_cast<const TVSXExprNodeComparison*>(&node)) return IsComparisonKind(kind);
  return (kind == ekIsNull || kind == ekIsNotNull || kind == ekBetween || kind == ekLike) &&
         dynamic_cast<const TVSXExprNodeBoolean*>(&node);
}

}  // namespace

// Walks the terms joined by AND at any depth and stops as soon as visit returns true, passing that
// true up through the recursion. Anything that is not an AND, such as an OR, is handed over whole,
// since none of its parts must hold by itself. An empty tree gives false.
template <class Visit>
bool TVSXExpression::VisitTerms(TVSXExprNode* node, Visit&& visit) {
  if (!node) return false;
  if (IsAndNode(node)) {
    for (auto& operand : node->Operands())
      if (VisitTerms(operand.get(), visit)) return true;
    return false;
  }
  return visit(*node);
}

void TVSXExpression::FlattenAndNodes() {
  if (!IsAndNode(m_root.get())) return;
  TVSXExprNodeArray& operands = m_root->Operands();
  // Appended operands are examined in their turn, so deeper ANDs flatten too.
  for (std::size_t i = 0; i < operands.size();) {
    if (!IsAndNode(operands[i].get())) {
      ++i;
      continue;
    }
    // The nested AND is taken out before the array changes, because push_back may reallocate the
    // storage it lay in. The index stays put, as the next operand slides into its place: [AND(a,
    // b), c] becomes [c, a, b].
    TVSXExprNodePtr nested = std::move(operands[i]);
    operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(i));
    for (auto& inner : nested->Operands()) operands.push_back(std::move(inner));
  }
}

void TVSXExpression::MoveConditionsToOperator(TVSXAO* op, TVSXAO* outerOp, TVSXCursor* cursor, bool descend,
                                              bool visibleOnly) {
  if (!op) return;
  // The inputs are asked before the operator itself, so a term settles as deep as it can be
  // evaluated. An outer join is not descended into: filtering its inputs beforehand could change
  // which rows come out padded with NULLs.
  if (descend && !op->IsOuterJoin()) {
    if (TVSXAO* left = op->LeftOperator()) MoveConditionsToOperator(left, outerOp, cursor, descend, visibleOnly);
    if (TVSXAO* right = op->RightOperator()) MoveConditionsToOperator(right, outerOp, cursor, descend, visibleOnly);
  }
  // The recursive calls above may already have taken the last term.
  if (!m_root) return;
  TVSXExprNodePtr moved;
  if (IsAndNode(m_root.get())) {
    TVSXExprNodeArray& operands = m_root->Operands();
    bool madeAnd = false;
    for (std::size_t i = 0; i < operands.size();) {
      // Asking also leaves marks in the term: a field reference records whether it is an outer
      // one. The operator that accepts a term is the last one asked, so those marks fit the place
      // where the term ends up.
      if (!operands[i]->CanEvaluateIn(op, outerOp, cursor, visibleOnly)) {
        ++i;
        continue;
      }
      TVSXExprNodePtr term = std::move(operands[i]);
      operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(i));
      if (!moved) {
        moved = std::move(term);
      } else {
        // One accepted term is handed over bare. The second wraps the first in a new AND and later
        // ones join that AND: a, then AND(a, b), then AND(a, b, c). The flag is needed because the
        // first term could be an AND of its own.
        if (!madeAnd) {
          auto conjunction = std::make_unique<TVSXExprNodeBoolean>(ekAnd, CaseInsensitive, false);
          conjunction->AddOperand(std::move(moved));
          moved = std::move(conjunction);
          madeAnd = true;
        }
        moved->AddOperand(std::move(term));
      }
    }
    if (operands.empty()) m_root.reset();
  } else if (m_root->CanEvaluateIn(op, outerOp, cursor, visibleOnly)) {
    moved = std::move(m_root);
  }
  if (!moved) return;
  // The moved terms leave this expression for good, so the new one gets the same comparison
  // settings, names and query for them to be evaluated under.
  auto handed = std::make_unique<TVSXExpression>(std::move(moved));
  handed->CaseInsensitive = CaseInsensitive;
  handed->PartialCompare = PartialCompare;
  handed->StrictNulls = StrictNulls;
  handed->InMemory = InMemory;
  handed->DatabaseName = DatabaseName;
  handed->SessionName = SessionName;
  handed->m_query = m_query;
  handed->m_lexer = m_lexer;
  op->AddFilter(std::move(handed));
}

// Only counts and leaves the tree as it is; ExtractJoinFieldPairs applies the same test but
// removes what it finds.
std::int32_t TVSXExpression::CountJoinFieldPairs(TVSXAO* leftOp, TVSXAO* rightOp) {
  if (!m_root) return 0;
  if (!IsAndNode(m_root.get())) return m_root->IsJoinFieldPair(leftOp, rightOp) ? 1 : 0;
  std::int32_t pairs = 0;
  for (TVSXExprNodePtr& term : m_root->Operands())
    if (term->IsJoinFieldPair(leftOp, rightOp)) ++pairs;
  return pairs;
}

std::int32_t TVSXExpression::ExtractJoinFieldPairs(TVSXAO* leftOp, TVSXAO* rightOp,
                                                   std::vector<TVSXQualifiedFieldName>& firstFields,
                                                   std::vector<TVSXQualifiedFieldName>& secondFields) {
  // Call this only after IsJoinFieldPair has accepted the node, as the casts to field nodes are
  // unchecked, and before the node is erased. Both lists grow together, so entry n of one pairs
  // with entry n of the other.
  auto takePair = [&](TVSXExprNode& node) {
    auto& first = static_cast<TVSXExprNodeField&>(node.Operand(0));
    auto& second = static_cast<TVSXExprNodeField&>(node.Operand(1));
    firstFields.push_back({first.TableName(), first.FieldName()});
    secondFields.push_back({second.TableName(), second.FieldName()});
  };
  std::int32_t pairs = 0;
  if (IsAndNode(m_root.get())) {
    TVSXExprNodeArray& operands = m_root->Operands();
    for (std::size_t i = 0; i < operands.size();) {
      if (!operands[i]->IsJoinFieldPair(leftOp, rightOp)) {
        ++i;
        continue;
      }
      takePair(*operands[i]);
      operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(i));
      ++pairs;
    }
    if (operands.empty()) m_root.reset();
  } else if (m_root && m_root->IsJoinFieldPair(leftOp, rightOp)) {
    takePair(*m_root);
    m_root.reset();
    ++pairs;
  }
  return pairs;
}

void TVSXExpression::ResolveAliases(std::span<const TVSXSelectListAlias> items) {
  if (m_root) m_root->ResolveAliases(items);
}

void TVSXExpression::CollectScanConditions(const TVSXIndexDefs& indexDefs, TVSXScanSearchConditionArray& conditions,
                                           std::int32_t sessionID) {
  VisitTerms(m_root.get(), [&](TVSXExprNode& term) {
    if (!IsIndexTerm(term)) return false;
    for (std::int32_t i = 0; i < indexDefs.GetCount(); ++i) {
      const TVSXIndexDef& indexDef = indexDefs.GetIndexDef(i);
      // Only the first index column is tried, because a search condition has to start at the front
      // of the key. One term can start a condition for several indexes: A = 5 may serve both (A)
      // and (A, B).
      if (term.CanUseIndexColumn(0, sckNone, indexDef, sessionID)) term.AddScanCondition(conditions, indexDef, this);
    }
    return false;
  });
}

void TVSXExpression::CollectKeyAlternatives(const TVSXIndexDefs& indexDefs,
                                            std::vector<std::unique_ptr<TVSXKeyAlternatives>>& alternatives,
                                            std::int32_t sessionID) {
  VisitTerms(m_root.get(), [&](TVSXExprNode& term) {
    auto* in = term.Kind() == ekIn ? dynamic_cast<TVSXExprNodeBoolean*>(&term) : nullptr;
    if (!in) return false;
    for (std::int32_t i = 0; i < indexDefs.GetCount(); ++i) {
      const TVSXIndexDef& indexDef = indexDefs.GetIndexDef(i);
      if (!in->CanUseInListIndex(indexDef, sessionID)) continue;
      // Each usable index gets its own key list, since the keys are built for that index's
      // definition.
      auto keys = std::make_unique<TVSXKeyAlternatives>();
      keys->IndexID = indexDef.ObjectID();
      in->AddInListKeys(keys->Keys, indexDef, this);
      alternatives.push_back(std::move(keys));
    }
    return false;
  });
}

// Extends the condition by at most one term per call. KeyFieldCount doubles as the zero-based
// number of the next column: with 1 field used on index (A, B), terms are tried against column 1,
// which is B. False means that the index has no column left or that no term fits.
bool TVSXExpression::ApplyIndexToScanCondition(TVSXScanSearchCondition& condition, const TVSXIndexDef& indexDef) {
  if (condition.KeyFieldCount >= indexDef.GetColumnCount()) return false;
  return VisitTerms(m_root.get(), [&](TVSXExprNode& term) {
    if (!IsIndexTerm(term) || !term.CanUseIndexColumn(condition.KeyFieldCount, condition.Kind, indexDef, -1))
      return false;
    term.ExtendScanCondition(condition, indexDef, this);
    return true;
  });
}

void TVSXExpression::RemoveConditionNodes(TVSXScanSearchConditionArray& conditions, std::int32_t index1,
                                          std::int32_t index2) {
  auto removeNodesOf = [&](std::int32_t index) {
    if (!conditions.NodesLeave(index, index1, index2)) return;
    const TVSXScanSearchCondition& condition = conditions.Item(index);
    for (std::size_t k = 0; k < condition.Nodes.size() && k < condition.Owners.size(); ++k) {
      // A condition may hold nodes of several expressions; each expression removes only its own.
      if (condition.Owners[k] != this) continue;
      TVSXExprNode* node = condition.Nodes[k];
      if (m_root.get() == node) {
        // Nodes are parked in m_detached instead of being destroyed, because the condition still
        // points to them.
        m_detached.push_back(std::move(m_root));
        continue;
      }
      if (!IsAndNode(m_root.get())) continue;
      TVSXExprNodeArray& operands = m_root->Operands();
      for (auto it = operands.begin(); it != operands.end(); ++it) {
        if (it->get() != node) continue;
        m_detached.push_back(std::move(*it));
        operands.erase(it);
        break;
      }
    }
  };
  removeNodesOf(index1);
  // With equal indexes the condition is handled once.
  if (index2 != index1) removeNodesOf(index2);
}

}  // namespace vsx
