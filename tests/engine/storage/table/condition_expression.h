// tests/engine/storage/table/condition_expression.h
// A small stand-in for the SQL layer's expression (engine/storage/table/
// sql_seam.h) for the tests of the table search: it holds a tree of
// conditions over a table's fields, evaluates it over a bound record and
// offers index scan conditions the way the SQL layer's expression does.
//
//  * Terms: field = < > <= >= constant, field LIKE 'prefix%', IS NULL, IS NOT
//    NULL, AND, OR. A comparison with NULL is false; NULL LIKE is false.
//    Values compare as the engine compares field values (CompareFieldValues,
//    case-sensitive). A BYTES constant is given as a text: its bytes fill the
//    field, zero-padded.
//  * AND operands nested in AND are flattened at construction; the root is
//    always an AND, so nodes leave and come back as its operands.
//  * CollectScanConditions: every term directly under the root AND on the
//    first column of an index of the list (a temporary index only for its
//    own session) gives a condition: the comparison's kind (mirrored for a
//    descending column), IS NULL "=" NULL, IS NOT NULL past NULL, LIKE "="
//    the prefix with PartialKey; the key is a record with every field NULL
//    but the term's.
//  * ApplyIndexToScanCondition: after "=" on the columns so far, an "=" or
//    IS NULL term on the next column extends the key.
//  * Remove / Append: the nodes a chosen condition took leave the root AND
//    and come back; Shape() gives the tree as a text independent of the
//    operands' order, to see that every node came back.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_defs.h"
#include "engine/storage/table/record_field_value.h"
#include "engine/storage/table/record_forms.h"
#include "engine/storage/table/scan_search_condition.h"
#include "engine/storage/table/sql_seam.h"
#include "platform/collation.h"

namespace vsx::searchtest {

enum class Op { And, Or, Equal, Less, Greater, LessOrEqual, GreaterOrEqual, LikePrefix, IsNull, IsNotNull };

struct Term {
  Op op = Op::And;
  std::string field;
  TVSXVariant value;  // the constant (the prefix for LIKE)
  std::vector<std::unique_ptr<Term>> operands;
  std::vector<std::byte> constant;  // a record holding value in field's place
};

using TermPtr = std::unique_ptr<Term>;

inline TermPtr Compare(std::string field, Op op, const TVSXVariant& value) {
  auto term = std::make_unique<Term>();
  term->op = op;
  term->field = std::move(field);
  term->value.Assign(value, true);
  return term;
}
inline TermPtr Compare(std::string field, Op op, std::int64_t value) {
  TVSXVariant v;
  v.SetAsLargeint(value);
  return Compare(std::move(field), op, v);
}
inline TermPtr Compare(std::string field, Op op, int value) {
  return Compare(std::move(field), op, std::int64_t{value});
}
inline TermPtr Compare(std::string field, Op op, const char* value) {
  TVSXVariant v;
  v.SetAsString(value);
  return Compare(std::move(field), op, v);
}
inline TermPtr Like(std::string field, const char* prefix) {
  return Compare(std::move(field), Op::LikePrefix, prefix);
}
inline TermPtr NullTest(std::string field, bool isNull) {
  auto term = std::make_unique<Term>();
  term->op = isNull ? Op::IsNull : Op::IsNotNull;
  term->field = std::move(field);
  return term;
}
inline TermPtr Logic(Op op, std::vector<TermPtr> operands) {
  auto term = std::make_unique<Term>();
  term->op = op;
  term->operands = std::move(operands);
  return term;
}
template <class... T>
TermPtr All(T... operands) {
  std::vector<TermPtr> list;
  (list.push_back(std::move(operands)), ...);
  return Logic(Op::And, std::move(list));
}
template <class... T>
TermPtr Any(T... operands) {
  std::vector<TermPtr> list;
  (list.push_back(std::move(operands)), ...);
  return Logic(Op::Or, std::move(list));
}

class ConditionExpression final : public TVSXAbstractExpression {
 public:
  // fields: the table's laid-out field list (copied).
  ConditionExpression(const TVSXFieldDefs& fields, TermPtr root) {
    m_fields.Assign(fields);
    m_fields.CalcOffsets();
    m_root = Logic(Op::And, {});
    Flatten(std::move(root));
    Prepare(*m_root);
  }

  void BindRecordBuffer(std::byte* recordBuffer, bool) override { m_row = recordBuffer; }
  void BindFieldSources(TVSXCursor*, TVSXAO*, TVSXCursor*) override {}
  TVSXVariant* GetResultValue(bool) override {
    m_result.SetAsBoolean(EvaluateAsBoolean());
    return &m_result;
  }
  bool EvaluateAsBoolean() override {
    ++Evaluations;
    if (!m_row) throw std::logic_error("ConditionExpression: evaluated without a record");
    return Evaluate(*m_root);
  }
  bool IsEmpty() const override { return m_root->operands.empty(); }

  void CollectScanConditions(const TVSXIndexDefs& indexDefs, TVSXScanSearchConditionArray& conditions,
                             std::int32_t sessionID) override {
    for (const TermPtr& term : m_root->operands) {
      if (term->op == Op::And || term->op == Op::Or) continue;
      for (std::int32_t i = 0; i < indexDefs.GetCount(); ++i) {
        const TVSXIndexDef& index = indexDefs.GetIndexDef(i);
        if (index.GetColumnCount() < 1 || !SameName(index.GetColumn(0).FieldName, term->field)) continue;
        if (index.Temporary() && index.OwnerSessionID() != sessionID) continue;
        TVSXScanSearchCondition condition;
        condition.IndexID = index.ObjectID();
        condition.Kind = KindFor(*term, index.GetColumn(0).Descending);
        condition.FromExpression = true;
        condition.PartialKey = term->op == Op::LikePrefix;
        std::byte* key = condition.NewKey(m_fields.GetMemoryRecordSize());
        for (std::int32_t f = 0; f < m_fields.GetCount(); ++f) SetFieldNull(f, key, true);
        WriteKey(*term, key);
        condition.KeyFieldCount = 1;
        condition.Owners.push_back(this);
        condition.Nodes.push_back(NodeOf(term.get()));
        conditions.AddCondition(condition);
      }
    }
  }

  bool ApplyIndexToScanCondition(TVSXScanSearchCondition& condition, const TVSXIndexDef& indexDef) override {
    const std::int32_t column = condition.KeyFieldCount;
    if (column >= indexDef.GetColumnCount() || condition.Kind != sckEqual || condition.PartialKey) return false;
    for (const TermPtr& term : m_root->operands) {
      if ((term->op != Op::Equal && term->op != Op::IsNull) ||
          !SameName(indexDef.GetColumn(column).FieldName, term->field))
        continue;
      WriteKey(*term, condition.KeyRecord());
      ++condition.KeyFieldCount;
      condition.Owners.push_back(this);
      condition.Nodes.push_back(NodeOf(term.get()));
      return true;
    }
    return false;
  }

  void RemoveConditionNodes(TVSXScanSearchConditionArray& conditions, std::int32_t index1,
                            std::int32_t index2) override {
    for (std::int32_t position : {index1, index2}) {
      if (position < 0 || position > 255 || position >= conditions.Count()) continue;
      const TVSXScanSearchCondition& condition = conditions[position];
      for (std::size_t k = 0; k < condition.Nodes.size(); ++k) {
        if (condition.Owners[k] != this) continue;
        auto& operands = m_root->operands;
        const auto it = std::find_if(operands.begin(), operands.end(),
                                     [&](const TermPtr& t) { return NodeOf(t.get()) == condition.Nodes[k]; });
        if (it == operands.end()) continue;  // taken already
        m_detached.push_back(std::move(*it));
        operands.erase(it);
        ++Removed;
      }
    }
  }
  void AppendConditionNode(TVSXExprNode* node) override {
    const auto it = std::find_if(m_detached.begin(), m_detached.end(),
                                 [&](const TermPtr& t) { return NodeOf(t.get()) == node; });
    if (it == m_detached.end()) throw std::logic_error("ConditionExpression: a node it never gave away");
    m_root->operands.push_back(std::move(*it));
    m_detached.erase(it);
  }

  std::string Shape() const { return ShapeOf(*m_root); }
  std::size_t DetachedCount() const { return m_detached.size(); }

  int Evaluations = 0;
  int Removed = 0;

 private:
  static TVSXExprNode* NodeOf(Term* term) { return reinterpret_cast<TVSXExprNode*>(term); }
  static bool SameName(std::string_view a, std::string_view b) {
    return platform::AnsiUpperCase(a) == platform::AnsiUpperCase(b);
  }

  void Flatten(TermPtr term) {
    if (term->op == Op::And) {
      for (TermPtr& operand : term->operands) Flatten(std::move(operand));
      return;
    }
    m_root->operands.push_back(std::move(term));
  }
  void Prepare(Term& term) {
    for (TermPtr& operand : term.operands) Prepare(*operand);
    if (term.op == Op::And || term.op == Op::Or) return;
    const std::int32_t no = FieldNo(term.field);
    term.constant.assign(static_cast<std::size_t>(m_fields.GetMemoryRecordSize()), std::byte{0});
    if (term.op != Op::IsNull && term.op != Op::IsNotNull) WriteValue(no, term.value, term.constant.data());
  }
  std::int32_t FieldNo(const std::string& name) const {
    const std::int32_t no = m_fields.IndexOfName(name);
    if (no < 0) throw std::logic_error("ConditionExpression: no field " + name);
    return no;
  }
  void WriteKey(const Term& term, std::byte* key) const {
    const std::int32_t no = FieldNo(term.field);
    if (term.op == Op::IsNull || term.op == Op::IsNotNull) {
      SetFieldNull(no, key, true);
      return;
    }
    WriteValue(no, term.value, key);
  }
  // BYTES take no conversion from a text: the text's bytes are the value.
  void WriteValue(std::int32_t no, const TVSXVariant& value, std::byte* record) const {
    const TVSXFieldDef& field = m_fields.GetFieldDef(no);
    if (field.BaseType() != btBytes) {
      WriteFieldValue(field, no, record, value);
      return;
    }
    const std::string bytes = value.GetAsString();
    std::byte* at = record + field.MemoryOffset();
    std::memset(at, 0, static_cast<std::size_t>(field.MemoryDataSize()));
    std::memcpy(at, bytes.data(), std::min(bytes.size(), static_cast<std::size_t>(field.MemoryDataSize())));
    SetFieldNull(no, record, false);
  }
  static std::uint8_t KindFor(const Term& term, bool descending) {
    switch (term.op) {
      case Op::Equal:
      case Op::LikePrefix:
      case Op::IsNull: return sckEqual;
      case Op::Less: return descending ? sckGreater : sckLess;
      case Op::Greater: return descending ? sckLess : sckGreater;
      case Op::LessOrEqual: return descending ? sckGreaterOrEqual : sckLessOrEqual;
      case Op::GreaterOrEqual: return descending ? sckLessOrEqual : sckGreaterOrEqual;
      case Op::IsNotNull: return descending ? sckLess : sckGreater;
      default: return sckNone;
    }
  }

  bool Evaluate(const Term& term) const {
    switch (term.op) {
      case Op::And:
        return std::all_of(term.operands.begin(), term.operands.end(), [&](const TermPtr& t) { return Evaluate(*t); });
      case Op::Or:
        return std::any_of(term.operands.begin(), term.operands.end(), [&](const TermPtr& t) { return Evaluate(*t); });
      default:
        break;
    }
    const std::int32_t no = FieldNo(term.field);
    const bool isNull = IsFieldNull(no, m_row);
    if (term.op == Op::IsNull) return isNull;
    if (term.op == Op::IsNotNull) return !isNull;
    if (isNull) return false;
    if (term.op == Op::LikePrefix) {
      TVSXVariant value;
      ReadFieldValue(m_fields.GetFieldDef(no), no, m_row, value);
      return value.GetAsString().starts_with(term.value.GetAsString());
    }
    const int order = CompareFieldValues(m_fields.GetFieldDef(no), no, m_row, term.constant.data(), false);
    switch (term.op) {
      case Op::Equal: return order == 0;
      case Op::Less: return order == 1;
      case Op::Greater: return order == 2;
      case Op::LessOrEqual: return order == 0 || order == 1;
      case Op::GreaterOrEqual: return order == 0 || order == 2;
      default: return false;
    }
  }

  static std::string ShapeOf(const Term& term) {
    static const char* const kNames[] = {"AND", "OR", "=", "<", ">", "<=", ">=", "LIKE", "IS NULL", "IS NOT NULL"};
    std::string text = kNames[static_cast<int>(term.op)];
    if (term.op != Op::And && term.op != Op::Or) {
      text = term.field + " " + text;
      if (term.op != Op::IsNull && term.op != Op::IsNotNull) text += " " + term.value.GetAsString();
      return text;
    }
    std::vector<std::string> parts;
    for (const TermPtr& operand : term.operands) parts.push_back(ShapeOf(*operand));
    std::sort(parts.begin(), parts.end());
    text += "(";
    for (const std::string& part : parts) text += part + ";";
    return text + ")";
  }

  TVSXFieldDefs m_fields;
  TermPtr m_root;
  std::vector<TermPtr> m_detached;
  std::byte* m_row = nullptr;
  TVSXVariant m_result;
};

}  // namespace vsx::searchtest
