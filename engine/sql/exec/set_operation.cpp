/*
 * Combines the rows of two child operators into one output by a single walk over both inputs. The
 * constructor executes the children to learn their output columns, turns column pairs into links
 * of its own and, unless every row is simply passed on, gives both children a matching sort.
 * InternalFirst and InternalNext move the inputs and leave FindRow to settle on the next output
 * row. FindRow reports through m_atEnd and m_fromLeft, and GetFieldValue reads from the input
 * m_fromLeft selects. m_leftColumns, m_rightColumns and m_compared run in parallel, one entry per
 * pair, so they must grow together.
 */
#include "engine/sql/exec/set_operation.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/meta_object_def.h"

namespace vsx {
namespace {

// The name a child's output column is known by in its result.
const std::string& ShownName(const TVSXAOBase& op, std::int32_t n) {
  const TVSXFieldLink& link = op.Link(n);
  return link.DisplayName.empty() ? link.Name : link.DisplayName;
}

// The child's output column of that name, or -1.
std::int32_t ColumnNamed(const TVSXAOBase& op, std::string_view name) {
  // A name borne by several output columns resolves to the first of them in output order.
  for (std::int32_t n : op.OutputColumns())
    if (SameDefinitionName(ShownName(op, n), name)) return n;
  return -1;
}

}  // namespace

TVSXAOUnion::TVSXAOUnion(std::unique_ptr<TVSXAOBase> left, std::unique_ptr<TVSXAOBase> right, std::uint8_t setKind,
                         TVSXAO* outerOperator, TVSXCursor* outerCursor, bool corresponding, bool distinct,
                         const TVSXFields* fields)
    : TVSXAOBase(std::move(left), std::move(right), "", ""), m_setKind(setKind), m_all(!distinct) {
  // The kind is unsigned and skExcept is the highest, so one upper bound is enough: 3 raises 10336
  // before either child executes.
  if (m_setKind > skExcept) throw EVSXException::CreateFmt(10336, "Invalid union type = %d", {m_setKind});
  m_materialized = false;
  m_left->Execute(false, outerOperator, outerCursor);
  m_right->Execute(false, outerOperator, outerCursor);
  PairColumns(corresponding, distinct, fields);
  if (m_leftColumns.empty()) throw EVSXException::CreateFmt(10339, "Empty field list, item count = %d", {0});
  if (m_leftColumns.size() != m_rightColumns.size())
    throw EVSXException::CreateFmt(10338, "Error - different list lengths. L1 = %d, L2 = %d",
                                   {m_leftColumns.size(), m_rightColumns.size()});
  // FindRow compares no rows for UNION ALL, so only that case can do without the sort. INTERSECT
  // ALL and EXCEPT ALL still merge and need it.
  if (!(m_setKind == skUnion && m_all)) OrderChildren();
  if (distinct) {
    // Link names are used because AddPair keeps them distinct, while two output columns may share
    // a display name.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < m_compared.size(); ++i)
      if (m_compared[i]) names.push_back(Link(static_cast<std::int32_t>(i)).Name);
    SetDistinct(JoinNameList(names));
  }
}

void TVSXAOUnion::PairColumns(bool corresponding, bool distinct, const TVSXFields* fields) {
  // INTERSECT ALL and EXCEPT ALL are the cases that keep pairs of unconvertible types.
  const bool convertibleOnly = m_setKind == skUnion || distinct;
  auto add = [&](std::int32_t l, std::int32_t r) {
    // ColumnNamed gives -1 for a missing name, which drops the pair without an error. If no pair
    // is left at all, the constructor raises 10339.
    if (l < 0 || r < 0) return;
    if (convertibleOnly && (!IsConvertibleAdvancedType(m_left->Link(l).DataType) ||
                            !IsConvertibleAdvancedType(m_right->Link(r).DataType)))
      return;
    AddPair(l, r);
  };
  // A field list takes precedence over the corresponding flag, and the pairs follow the order of
  // the list.
  if (fields) {
    if (fields->empty()) throw EVSXException::CreateFmt(10337, "Empty field list, item count = %d", {0});
    for (const TVSXSelectListItem& item : *fields)
      add(ColumnNamed(*m_left, item.FieldName), ColumnNamed(*m_right, item.FieldName));
    return;
  }
  const std::vector<std::int32_t> rightColumns = m_right->OutputColumns();
  std::size_t place = 0;
  for (std::int32_t l : m_left->OutputColumns()) {
    if (corresponding) {
      add(l, ColumnNamed(*m_right, ShownName(*m_left, l)));
    } else if (place < rightColumns.size()) {
      add(l, rightColumns[place]);
    }
    // The place advances even when add drops the pair, so the third left column still meets the
    // third right one after the second pair was dropped.
    ++place;
  }
}

void TVSXAOUnion::AddPair(std::int32_t leftLink, std::int32_t rightLink) {
  const TVSXFieldLink& from = m_left->Link(leftLink);
  TVSXFieldLink link;
  link.DisplayName = ShownName(*m_left, leftLink);
  // Link names must differ (DISTINCT and the result's fields go by them).
  link.Name = link.DisplayName;
  std::int32_t taken = -1;
  // The suffix grows on each clash instead of being replaced: four columns shown as A get the link
  // names A, A_1, A_12 and A_123. The display name stays A for all of them.
  if (FindLinkByName(link.Name, taken)) {
    link.Name += "_1";
    for (int next = 2; FindLinkByName(link.Name, taken); ++next) link.Name += std::to_string(next);
  }
  link.DataType = from.DataType;
  link.Attribute = from.Attribute;
  link.Size = std::max(from.Size, m_right->Link(rightLink).Size);
  link.BLOBCompressionAlgorithm = from.BLOBCompressionAlgorithm;
  link.BLOBCompressionMode = from.BLOBCompressionMode;
  link.BLOBBlockSize = from.BLOBBlockSize;
  // The operator reads the column from whichever input gives the row.
  link.SourceOperator = this;
  // Taken before the lists grow below, so it is this pair's own index in them; GetFieldValue finds
  // the child's column by it.
  link.SourceFieldNo = static_cast<std::int32_t>(m_leftColumns.size());
  AddLink(std::move(link));
  m_leftColumns.push_back(leftLink);
  m_rightColumns.push_back(rightLink);
  // The engine's indexes cannot order BLOB values.
  m_compared.push_back(!IsBLOBAdvancedType(from.DataType) && !IsBLOBAdvancedType(m_right->Link(rightLink).DataType));
}

// Both name lists are built in pair order, so the children sort by the same sequence of keys that
// CompareRows walks. Changing the order or the skipped pairs in one place only would break the
// merge.
void TVSXAOUnion::OrderChildren() {
  std::vector<std::string> leftNames;
  std::vector<std::string> rightNames;
  for (std::size_t i = 0; i < m_leftColumns.size(); ++i) {
    if (!m_compared[i]) continue;
    leftNames.push_back(m_left->Link(m_leftColumns[i]).Name);
    rightNames.push_back(m_right->Link(m_rightColumns[i]).Name);
  }
  // The sort applies when the children execute again, with this operator.
  m_left->SetOrderBy(JoinNameList(leftNames), "", "");
  m_right->SetOrderBy(JoinNameList(rightNames), "", "");
}

// A qualified name matches nothing, as the output columns belong to no table. "*" takes every
// eligible link, while a plain name stops at the first. Links already in found are passed over and
// not counted, so a repeated search for a name moves on to its next link.
std::int32_t TVSXAOUnion::FindFields(std::string_view fieldName, std::string_view tableName, bool markVisible,
                                     TVSXIntegerArray* found, bool keepHidden, bool skipHidden) {
  if (!tableName.empty()) return 0;
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < LinkCount(); ++i) {
    const TVSXFieldLink& link = Link(i);
    const bool named = fieldName == "*" || SameDefinitionName(link.Name, fieldName) ||
                       (!link.DisplayName.empty() && SameDefinitionName(link.DisplayName, fieldName));
    if (!named || (skipHidden && link.Hidden) || (found && found->Contains(i))) continue;
    if (found) found->Append(i);
    if (markVisible && !keepHidden) MutableLink(i).Hidden = false;
    ++count;
    if (fieldName != "*") break;
  }
  return count;
}

// True for a column fed by the current row of an input. Links that own an expression or name
// another source are left to the base class.
bool TVSXAOUnion::ReadsColumn(std::int32_t fieldNo) const {
  if (fieldNo < 0 || fieldNo >= LinkCount()) return false;
  const TVSXFieldLink& link = Link(fieldNo);
  return link.SourceOperator == this && !link.OwnsExpression;
}

void TVSXAOUnion::GetFieldValue(TVSXVariant& value, std::int32_t fieldNo, bool allowHidden) {
  if (!ReadsColumn(fieldNo)) {
    TVSXAOBase::GetFieldValue(value, fieldNo, allowHidden);
    return;
  }
  const auto pair = static_cast<std::size_t>(Link(fieldNo).SourceFieldNo);
  TVSXAOBase& input = m_fromLeft ? *m_left : *m_right;
  value.SetNull();
  // An input without a current row gives NULL, already set above.
  if (input.Eof()) return;
  input.GetFieldValue(value, m_fromLeft ? m_leftColumns[pair] : m_rightColumns[pair], true);
}

// NULL is the least value, as in the indexes that sorted both inputs.
int TVSXAOUnion::CompareRows() {
  // The first differing pair decides: (1, 5) against (1, 7) is equal on the first pair and gives
  // -1 on the second. FindRow calls this only while both inputs have a row.
  for (std::size_t i = 0; i < m_leftColumns.size(); ++i) {
    if (!m_compared[i]) continue;
    int code = 0;
    try {
      m_left->GetFieldValue(m_leftValue, m_leftColumns[i], true);
      m_right->GetFieldValue(m_rightValue, m_rightColumns[i], true);
      code = m_leftValue.Compare(m_rightValue, false, false, false);
    } catch (const EVSXException& e) {
      throw EVSXException::CreateFmt(10335, "Cannot compare values for fields: %s, %s. Error: %s",
                                     {ShownName(*m_left, m_leftColumns[i]), ShownName(*m_right, m_rightColumns[i]),
                                      std::string(e.what())});
    }
    // Compare answers 1 for less and 2 for greater; another code counts as equal and moves on to
    // the next pair.
    if (code == 1) return -1;
    if (code == 2) return 1;
  }
  return 0;
}

void TVSXAOUnion::InternalFirst() {
  // Both flags must be reset here: INTERSECT and EXCEPT only ever set m_atEnd to true, and they
  // never touch m_fromLeft, relying on it to stay true.
  m_atEnd = false;
  m_fromLeft = true;
  m_left->First();
  m_right->First();
  FindRow();
}

void TVSXAOUnion::InternalNext() {
  if (m_atEnd) return;
  switch (m_setKind) {
    // Only the input that gave the last row moves; the other one's current row has yet to be
    // delivered.
    case skUnion:
      (m_fromLeft ? *m_left : *m_right).Next();
      break;
    default:
      // INTERSECT and EXCEPT give left rows only; the right input stays, so
      // an equal left row that follows meets it again.
      m_left->Next();
      break;
  }
  FindRow();
}

void TVSXAOUnion::FindRow() {
  TVSXAOBase& left = *m_left;
  TVSXAOBase& right = *m_right;
  switch (m_setKind) {
    case skUnion:
      // With one input used up, or under UNION ALL, no comparison is needed: left rows come first,
      // then right rows.
      if (left.Eof() || right.Eof() || m_all) {
        m_fromLeft = !left.Eof();
        m_atEnd = left.Eof() && right.Eof();
        return;
      }
      {
        int order = CompareRows();
        // The equal right rows add nothing: the left row stands for them.
        while (order == 0 && !right.Eof()) {
          right.Next();
          if (!right.Eof()) order = CompareRows();
        }
        // When the right input ran out in the loop, order is still 0, so its end has to be tested
        // as well. For left {1, 3} and right {1, 2} the rows come as 1 from the left, 2 from the
        // right, 3 from the left. Repeats within one input pass through here and fall to DISTINCT.
        m_fromLeft = right.Eof() || order < 0;
      }
      return;
    case skIntersect:
      // The smaller side moves until both meet: left {1, 4} and right {2, 4, 5} pass over 1 and 2
      // and stop at 4. Once either side ends, no further match is possible.
      while (!left.Eof() && !right.Eof()) {
        const int order = CompareRows();
        if (order == 0) return;
        if (order < 0) {
          left.Next();
        } else {
          right.Next();
        }
      }
      m_atEnd = true;
      return;
    default:
      // A left row qualifies once the right input is past it or used up. On a match the left row
      // goes and the right one stays, so {1, 2, 2, 3} against {2} gives 1, drops both 2s, then
      // gives 3.
      while (!left.Eof()) {
        if (right.Eof()) return;
        const int order = CompareRows();
        if (order < 0) return;
        if (order == 0) {
          left.Next();
        } else {
          right.Next();
        }
      }
      m_atEnd = true;
      return;
  }
}

}  // namespace vsx
