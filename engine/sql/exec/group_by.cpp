#include "engine/sql/exec/group_by.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/sql/exec/integer_keys.h"
#include "engine/sql/exec/table_expr.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/meta_object_def.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {
namespace {

TVSXSelectListItem* ItemAliased(std::span<TVSXSelectListItem> items, std::string_view alias) {
  for (TVSXSelectListItem& item : items)
    if (!item.Alias.empty() && SameDefinitionName(item.Alias, alias)) return &item;
  return nullptr;
}

}  // namespace

TVSXAOGroupBy::TVSXAOGroupBy(std::unique_ptr<TVSXAOBase> source, const TVSXFields* groupFields,
                             std::span<TVSXSelectListItem> items)
    : TVSXAOBase(std::move(source), nullptr, "", "") {
  m_isGroupOperator = true;
  m_materialized = false;
  m_wholeInput = !groupFields || groupFields->empty();
  if (!m_wholeInput) ComputeAliasedItems(*groupFields, items);
  for (std::int32_t n = 0; n < m_left->LinkCount(); ++n) {
    TVSXFieldLink link = LinkFrom(*m_left, n, false);
    link.Hidden = true;
    AddLink(std::move(link));
  }
  if (!m_wholeInput) FindGroupFields(*groupFields, items);
}

// GROUP BY an alias of an item computed without aggregates groups by the
// computed value: a projection step computes it on every source row, and
// the item becomes a reference to that column.
void TVSXAOGroupBy::ComputeAliasedItems(const TVSXFields& groupFields, std::span<TVSXSelectListItem> items) {
  std::vector<TVSXSelectListItem*> computed;
  for (const TVSXSelectListItem& entry : groupFields) {
    if (!entry.TableName.empty() || m_left->FindFields(entry.FieldName, "", false, nullptr, false, false) > 0) continue;
    TVSXSelectListItem* item = ItemAliased(items, entry.FieldName);
    if (!item || !item->IsExpression || !item->Expression || item->Expression->HasAggregate()) continue;
    if (std::find(computed.begin(), computed.end(), item) == computed.end()) computed.push_back(item);
  }
  if (computed.empty()) return;
  auto projection = std::make_unique<TVSXAOTableExpr>(std::move(m_left));
  std::vector<TVSXSelectListItem> list(1);
  list[0].IsStar = true;
  for (TVSXSelectListItem* item : computed) {
    TVSXSelectListItem& column = list.emplace_back();
    column.IsExpression = true;
    column.Expression = std::move(item->Expression);
    column.Alias = item->Alias;
    item->IsExpression = false;
    item->FieldName = item->Alias;
    item->TableName.clear();
  }
  projection->SetSelectList(list, false);
  m_left = std::move(projection);
}

void TVSXAOGroupBy::FindGroupFields(const TVSXFields& groupFields, std::span<TVSXSelectListItem> items) {
  std::vector<std::string> sourceNames;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < groupFields.size(); ++i) {
    const TVSXSelectListItem& entry = groupFields[i];
    TVSXIntegerArray found(0, 4, 64);
    std::int32_t count = FindFields(entry.FieldName, entry.TableName, true, &found, false, false);
    if (found.Count() == 0) {
      const TVSXSelectListItem* item = ItemAliased(items, entry.FieldName);
      if (item && !item->IsExpression && !item->IsStar)
        count = FindFields(item->FieldName, item->TableName, true, &found, false, false);
    }
    // An ambiguous name groups by no column rather than by a guessed one.
    if (found.Count() != 1)
      throw EVSXException::CreateFmt(
          20245, "Invalid field for 'GROUP BY.' Table name = '%s', FieldName = '%s', i = %d, FieldExists = %d",
          {entry.TableName, entry.FieldName, i, count});
    const std::int32_t n = found[0];
    if (std::find(m_groupFields.begin(), m_groupFields.end(), n) != m_groupFields.end()) continue;
    m_groupFields.push_back(n);
    names.push_back(Link(n).Name);
    sourceNames.push_back(m_left->Link(Link(n).SourceFieldNo).Name);
  }
  m_groupFieldNames = JoinNameList(names);
  // Equal groups arrive together.
  m_left->SetOrderBy(JoinNameList(sourceNames), "", "");
}

// A grouped select removes duplicates only when DISTINCT asks for it.
void TVSXAOGroupBy::SetSelectList(std::span<TVSXSelectListItem> items, bool distinct) {
  CheckSelectItems(items);
  TVSXAOBase::SetSelectList(items, distinct);
  CheckComputedColumns();
}

void TVSXAOGroupBy::CheckSelectItems(std::span<const TVSXSelectListItem> items) {
  for (const TVSXSelectListItem& item : items) {
    if (item.IsExpression) continue;
    const std::string name = item.IsStar ? std::string("*") : item.FieldName;
    TVSXIntegerArray found(0, 8, 1024);
    FindFields(name, item.TableName, false, &found, false, false);
    if (found.Count() == 0)
      throw EVSXException::CreateFmt(10341, "Cannot find field %s in table %s", {name, item.TableName});
    for (std::int32_t k = 0; k < found.Count(); ++k) {
      const std::int32_t n = found[k];
      if (std::find(m_groupFields.begin(), m_groupFields.end(), n) != m_groupFields.end()) continue;
      throw EVSXException::CreateFmt(
          10342,
          "Field is not included in GROUP BY list. Table name = '%s', Field name = '%s', FieldNo = %d, Found field "
          "name = '%s'",
          {item.TableName, name, n, Link(n).Name});
    }
  }
}

void TVSXAOGroupBy::CheckComputedColumns() {
  for (std::int32_t i = 0; i < LinkCount(); ++i) {
    const TVSXFieldLink& link = Link(i);
    if (!link.OwnsExpression || link.Hidden || !link.Expression) continue;
    if (!link.Expression->ReferencesOnlyFields(m_groupFieldNames))
      throw EVSXException::CreateFmt(20269,
                                     "Expression (Name=\"%s\", DisplayName=\"%s\") cannot be used with GROUP BY. "
                                     "Possibly expression is not aggregate, but it uses fields not included into "
                                     "group fields",
                                     {link.Name, link.DisplayName});
  }
}

// Aggregates.

void TVSXAOGroupBy::CollectAggregates() {
  m_aggregates.clear();
  for (std::int32_t i = 0; i < LinkCount(); ++i) {
    const TVSXFieldLink& link = Link(i);
    if (link.OwnsExpression && link.HasAggregate && link.Expression) m_aggregates.push_back(link.Expression.get());
  }
  if (Filter() && Filter()->HasAggregate()) m_aggregates.push_back(Filter());
}

void TVSXAOGroupBy::ResetAggregates() {
  for (TVSXExpression* aggregate : m_aggregates) aggregate->ResetAggregates();
}

void TVSXAOGroupBy::AccumulateAggregates() {
  for (TVSXExpression* aggregate : m_aggregates) aggregate->AccumulateAggregates();
}

bool TVSXAOGroupBy::OnlyCountStar() {
  return !m_aggregates.empty() &&
         std::all_of(m_aggregates.begin(), m_aggregates.end(), [](TVSXExpression* e) { return e->IsCountStar(); });
}

void TVSXAOGroupBy::SetCountStar(std::int64_t count) {
  for (TVSXExpression* aggregate : m_aggregates) aggregate->SetAggregateCount(count);
}

bool TVSXAOGroupBy::CountsRowsOnly() {
  for (std::int32_t i = 0; i < LinkCount(); ++i) {
    const TVSXFieldLink& link = Link(i);
    if (link.OwnsExpression && link.HasAggregate && (!link.Expression || !link.Expression->IsCountStar())) return false;
  }
  if (Filter() && Filter()->HasAggregate()) return false;
  return ReadsOnlyGroupColumns();
}

bool TVSXAOGroupBy::ReadsOnlyGroupColumns() {
  for (std::int32_t i = 0; i < LinkCount(); ++i) {
    const TVSXFieldLink& link = Link(i);
    if (link.OwnsExpression && (!link.Expression || !link.Expression->ReadsOnlyFields(m_groupFieldNames)))
      return false;
  }
  return !Filter() || Filter()->ReadsOnlyFields(m_groupFieldNames);
}

// Only the leaf's cursor knows whether its active index holds the columns;
// it reads the rows whole when not.
void TVSXAOGroupBy::BeforeMaterialize() {
  if (!m_left->IsTableLeaf() || !m_left->ResultTable()) return;
  // The grouping reads its table from start to end inside the statement:
  // one read scope for all of it. The leaf's table closes (and lets it go)
  // when the children are freed after the materialisation.
  m_left->ResultTable()->Cursor().HoldReads(true);
  if (m_wholeInput || m_hashGroups || !ReadsOnlyGroupColumns()) return;
  std::vector<std::int32_t> fields;
  for (std::int32_t n : m_groupFields) fields.push_back(Link(n).SourceFieldNo);
  m_left->ResultTable()->Cursor().KeyOnlyFields = std::move(fields);
}

// Rows.

void TVSXAOGroupBy::InternalFirst() {
  m_atEnd = false;
  m_firstCall = true;
  m_sourceDone = false;
  m_left->First();
  InternalNext();
}

void TVSXAOGroupBy::InternalNext() {
  if (m_atEnd) return;
  if (m_wholeInput) {
    NextWholeInput();
  } else if (m_hashGroups) {
    NextHashGroup();
  } else {
    NextGroup();
  }
}

void TVSXAOGroupBy::NextWholeInput() {
  if (!m_firstCall) {
    m_atEnd = true;
    return;
  }
  m_firstCall = false;
  if (OnlyCountStar()) {
    // The source's count honours its filter, as a scan would.
    SetCountStar(m_left->GetRecordCount());
    return;
  }
  ResetAggregates();
  for (; !m_left->Eof(); m_left->Next()) AccumulateAggregates();
  m_left->First();
}

void TVSXAOGroupBy::NextGroup() {
  TVSXResultTable& source = *m_left->ResultTable();
  if (m_firstCall) {
    m_firstCall = false;
    // The group's last row stays readable after the step that ends the
    // group: no row is read twice and the scan never moves back.
    source.KeepPreviousRow();
    ChooseRawKeyFields();
    ResetAggregates();
    if (m_left->Eof()) {
      // No rows: one row of reset aggregates, when there are any to show.
      m_sourceDone = true;
      m_atEnd = !m_hasExpressionColumns;
      return;
    }
  } else {
    if (m_sourceDone) {
      m_atEnd = true;
      return;
    }
    // The scan stands on the next group's first row.
    source.ShowCurrentRow();
    ResetAggregates();
  }
  ReadGroupKey();
  std::int64_t rows = 0;
  do {
    if (m_countRows) {
      ++rows;
    } else {
      AccumulateAggregates();
    }
    m_left->Next();
  } while (!m_left->Eof() && SameGroup());
  if (m_countRows) SetCountStar(rows);
  if (m_left->Eof()) {
    m_sourceDone = true;
    source.Cursor().HoldReads(false);
  }
  // The group's last row: its group columns give the output's key.
  source.ShowPreviousRow();
}

// Integers, dates, times, texts and byte strings: equal bytes are equal
// values. Floating-point bytes are not (NaN), BLOB fields hold references.
static bool BytesDecideEquality(std::uint8_t baseType) {
  switch (baseType) {
    case btSingle:
    case btFloat:
    case btExtended:
    case btCurrency:
      return false;
    default:
      return !IsBLOBBaseType(baseType);
  }
}

void TVSXAOGroupBy::ChooseRawKeyFields() {
  m_rawKey.assign(m_groupFields.size(), TRawKeyField{});
  const TVSXResultTable* source = m_left->ResultTable();
  for (std::size_t k = 0; k < m_groupFields.size(); ++k) {
    const TVSXFieldLink& link = m_left->Link(Link(m_groupFields[k]).SourceFieldNo);
    if (link.OwnsExpression || link.SourceOperator || !source || link.SourceTable != source) continue;
    const TVSXFieldDef& field = source->Field(link.SourceFieldNo);
    if (!BytesDecideEquality(field.BaseType())) continue;
    TRawKeyField& raw = m_rawKey[k];
    raw.TableFieldNo = link.SourceFieldNo;
    raw.Offset = field.MemoryOffset();
    raw.Size = field.MemoryDataSize();
    raw.BytesDecide = IsPlainIntegerBaseType(field.BaseType());
  }
}

void TVSXAOGroupBy::ReadGroupKey() {
  if (m_key.size() != m_groupFields.size()) m_key = std::vector<TVSXVariant>(m_groupFields.size());
  if (m_rawKey.size() != m_groupFields.size()) ChooseRawKeyFields();
  const std::byte* row = m_left->ResultTable() ? m_left->ResultTable()->CurrentRowBytes() : nullptr;
  for (std::size_t k = 0; k < m_groupFields.size(); ++k) {
    m_left->GetFieldValue(m_value, Link(m_groupFields[k]).SourceFieldNo, true);
    m_key[k].Assign(m_value, true);
    TRawKeyField& raw = m_rawKey[k];
    if (raw.Size <= 0 || !row) continue;
    raw.Null = IsFieldNull(raw.TableFieldNo, row);
    raw.Bytes.assign(row + raw.Offset, row + raw.Offset + raw.Size);
  }
}

int TVSXAOGroupBy::CompareRawKey(std::size_t k, const std::byte* row) const {
  const TRawKeyField& raw = m_rawKey[k];
  if (raw.Size <= 0 || !row) return 0;
  const int differ = raw.BytesDecide ? -1 : 0;
  if (IsFieldNull(raw.TableFieldNo, row) != raw.Null) return differ;
  if (raw.Null) return 1;
  const std::byte* bytes = row + raw.Offset;
  bool same = false;
  // The usual integer widths compare without a call.
  switch (raw.Size) {
    case 4: same = std::memcmp(bytes, raw.Bytes.data(), 4) == 0; break;
    case 8: same = std::memcmp(bytes, raw.Bytes.data(), 8) == 0; break;
    default: same = std::memcmp(bytes, raw.Bytes.data(), raw.Bytes.size()) == 0; break;
  }
  return same ? 1 : differ;
}

// NULL equals NULL: the NULL keys are one group. Bytes that differ may
// still be equal values (text after its end): they are compared as values.
bool TVSXAOGroupBy::SameGroup() {
  const std::byte* row = m_rawKey.empty() ? nullptr : m_left->ResultTable()->CurrentRowBytes();
  for (std::size_t k = 0; k < m_groupFields.size(); ++k) {
    if (k < m_rawKey.size()) {
      const int raw = CompareRawKey(k, row);
      if (raw > 0) continue;
      if (raw < 0) return false;
    }
    const TVSXFieldLink& link = Link(m_groupFields[k]);
    int code = 0;
    try {
      m_left->GetFieldValue(m_value, link.SourceFieldNo, true);
      code = m_value.Compare(m_key[k], false, false, false);
    } catch (const EVSXException& e) {
      throw EVSXException::CreateFmt(10340, "Cannot compare values for fields: %s, %s. Error: %s",
                                     {link.Name, link.Name, std::string(e.what())});
    }
    if (code != 0) return false;
  }
  return true;
}

}  // namespace vsx
