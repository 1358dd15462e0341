// The operator base: execution, and the result table made, filled and
// finished from the children.
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/exec/operator_base.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/btree/unique_name.h"
#include "engine/storage/table/meta_object_def.h"

namespace vsx {
namespace {

// A result column keeps the values, not the counter: AUTOINC types become
// the plain type of the same width.
std::uint8_t ResultColumnType(std::uint8_t type) noexcept {
  switch (type) {
    case atAutoinc:
    case atAutoincInteger: return atInteger;
    case atAutoincShortint: return atShortint;
    case atAutoincSmallint: return atSmallint;
    case atAutoincLargeint: return atLargeint;
    case atAutoincByte: return atByte;
    case atAutoincWord: return atWord;
    case atAutoincCardinal: return atCardinal;
    default: return type;
  }
}

bool NameTaken(const TVSXFieldDefs& fields, std::string_view name) {
  return fields.IndexOfName(name) != -1;
}

}  // namespace

bool TVSXAOBase::ResolveDirectSource(std::int32_t n, TDirectSource& source) {
  const TVSXAOBase* op = this;
  const TVSXFieldLink* link = &Link(n);
  while (!link->OwnsExpression && link->SourceOperator && link->SourceOperator != op) {
    const TVSXAOBase* child = link->SourceOperator;
    if (child == op->m_left.get()) {
      source.Guards.emplace_back(op, true);
    } else if (child == op->m_right.get()) {
      source.Guards.emplace_back(op, false);
    }
    op = child;
    link = &op->Link(link->SourceFieldNo);
  }
  if (link->OwnsExpression || !link->SourceTable) return false;
  source.Table = link->SourceTable;
  source.FieldNo = link->SourceFieldNo;
  // BLOB references are copied by the cursor only between tables of one
  // kind of storage; a value copy serves every other case.
  return true;
}

void TVSXAOBase::Execute(bool isRoot, TVSXAO* outerOperator, TVSXCursor* outerCursor) {
  m_isRoot = isRoot;
  if (!m_isTableLeaf && m_filter) m_filter->BindToOperators(this, outerOperator, outerCursor);
  if (m_left) m_left->Execute(false, outerOperator, outerCursor);
  if (m_right) m_right->Execute(false, outerOperator, outerCursor);
  BeforeMaterialize();
  if (m_topRowCount > 0 && HasOrderBy() && m_left) {
    // The child delivers its rows in the requested order, so the row limit
    // may stop early.
    std::vector<std::string> childNames;
    for (const std::string& name : m_orderByFields) {
      std::int32_t n = -1;
      if (!FindLinkByName(name, n) || Link(n).SourceOperator != m_left.get()) {
        childNames.clear();
        break;
      }
      std::string childName;
      m_left->GetSourceFieldName(Link(n).SourceFieldNo, true, childName);
      childNames.push_back(childName);
    }
    if (!childNames.empty() && m_left->ResultTable())
      m_left->ResultTable()->ApplyOrder(childNames, m_orderByDirections, m_orderByCases);
  }
  if (m_left || m_right) Materialize();
  if (HasOrderBy()) ApplyOrderBy(true);
}

void TVSXAOBase::Materialize() {
  if (m_materialized) return;
  CreateResultTable();
  FillResultTable();
  FinishResultTable();
}

void TVSXAOBase::CreateResultTable() {
  if (!m_tempSession) RaiseNilPointer(10326);
  for (std::int32_t n : m_visibleFields)
    if (Link(n).Hidden) RaiseHidden(10312, n);
  if (m_keepsPlan && m_keptResult && m_resultFields && RefillKeptResult()) return;
  TVSXFieldDefs fields;
  for (std::int32_t i = 0; i < LinkCount(); ++i) {
    const TVSXFieldLink& link = Link(i);
    if (link.Hidden) continue;
    // Links are named uniquely by joins; names given by aliases may still
    // meet, and a table needs distinct field names.
    std::string name = link.Name.empty() ? std::string("Expr") : link.Name;
    if (NameTaken(fields, name)) {
      name += "_1";
      for (int next = 2; NameTaken(fields, name); ++next) name += std::to_string(next);
    }
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(name);
    field.SetDataType(ResultColumnType(link.DataType), link.Size);
    field.SetBLOBCompressionAlgorithm(link.BLOBCompressionAlgorithm);
    field.SetBLOBCompressionMode(link.BLOBCompressionMode);
    // A computed BLOB column (MAX of a MEMO) comes with no block size of its
    // own.
    field.SetBLOBBlockSize(link.BLOBBlockSize > 0 || !IsBLOBAdvancedType(link.DataType) ? link.BLOBBlockSize
                                                                                : TVSXFieldDef::kDefaultBlobBlockSize);
  }
  // The field of each output link, for the index definitions below.
  auto fieldOfLink = [&](std::int32_t n) -> std::string {
    std::int32_t fieldNo = 0;
    for (std::int32_t i = 0; i < n; ++i)
      if (!Link(i).Hidden) ++fieldNo;
    return fields.GetFieldDef(fieldNo).Name();
  };
  auto fieldNameOf = [&](const std::string& linkName) -> std::string {
    std::int32_t n = -1;
    if (!FindLinkByName(linkName, n) || Link(n).Hidden)
      throw EVSXException::CreateFmt(10313, "Cannot find field %s", {linkName});
    return fieldOfLink(n);
  };
  // Columns from lists get the usual indexed length of a text: a text
  // column with none would key on no bytes at all, and every search would
  // then compare the stored rows one by one.
  TVSXIndexDefs indexes;
  std::string orderIndex;
  if (m_topRowCount >= 0 && HasOrderBy()) {
    TVSXIndexDef& def = indexes.AddCreated();
    orderIndex = MakeUniqueName("TEMPORARY_INDEX_");
    def.SetName(orderIndex);
    std::vector<std::string> names;
    for (const std::string& name : m_orderByFields) names.push_back(fieldNameOf(name));
    def.SetColumnsFromLists(names, m_orderByDirections, m_orderByCases);
  }
  if (m_distinct) {
    TVSXIndexDef& def = indexes.AddCreated();
    def.SetName(MakeUniqueName("TEMPORARY_INDEX_"));
    def.SetUnique(true);
    std::vector<std::string> names;
    for (std::int32_t n : m_distinctFieldNos) {
      if (Link(n).Hidden) RaiseHidden(10312, n);
      names.push_back(fieldOfLink(n));
    }
    def.SetColumnsFromLists(names, std::vector<std::string>(names.size(), "ASC"),
                            std::vector<std::string>(names.size(), "CASE"));
  }
  if (m_keptResult && m_keptResult->ReuseFor(*m_tempSession, fields, indexes, m_disableTempFiles))
    m_resultTable = std::move(m_keptResult);
  else
    m_resultTable = TVSXResultTable::CreateTemporary(*m_tempSession, fields, indexes, m_disableTempFiles);
  m_keptResult.reset();
  if (!orderIndex.empty()) m_resultTable->Cursor().SetIndexName(orderIndex);
  if (m_keepsPlan && indexes.GetCount() == 0) {
    m_resultFields = std::make_unique<TVSXFieldDefs>();
    m_resultFields->Assign(fields);
  }
}

void TVSXAOBase::ResolveFillSources(TFillSources& sources) {
  sources = TFillSources();
  for (std::int32_t i = 0; i < LinkCount(); ++i) {
    if (Link(i).Hidden) continue;
    sources.LinkOfField.push_back(i);
    TDirectSource source;
    const bool found = ResolveDirectSource(i, source);
    sources.IsDirect.push_back(found);
    sources.Direct.push_back(std::move(source));
  }
}

// The leaf's table and links outlive the runs of a kept plan, and the
// built links come back before each run (RestorePlan): what they resolve
// to does not change. A child that is no leaf makes its result anew at
// each run.
bool TVSXAOBase::FillSourcesStayTheSame() const noexcept {
  return m_keepsPlan && m_left && m_left->IsTableLeaf() && !m_right;
}

void TVSXAOBase::FillResultTable() {
  TVSXResultTable& result = *m_resultTable;
  // Per output field: a direct source, or the link's value.
  TFillSources fresh;
  TFillSources* sources = &fresh;
  if (FillSourcesStayTheSame()) {
    if (!m_keptFillSources) {
      m_keptFillSources = std::make_unique<TFillSources>();
      ResolveFillSources(*m_keptFillSources);
    }
    sources = m_keptFillSources.get();
  } else {
    m_keptFillSources.reset();
    ResolveFillSources(fresh);
  }
  const std::vector<std::int32_t>& linkOfField = sources->LinkOfField;
  const std::vector<TDirectSource>& direct = sources->Direct;
  const std::vector<bool>& isDirect = sources->IsDirect;
  // Every field straight from the same fields of one table (through the
  // same operators), laid out alike: each row is one record copy instead of
  // a copy per field.
  TVSXResultTable* wholeSource = nullptr;
  if (!direct.empty() && isDirect.front() && direct.front().Table) {
    wholeSource = direct.front().Table;
    for (std::size_t f = 0; f < direct.size() && wholeSource; ++f)
      if (!isDirect[f] || direct[f].Table != wholeSource || direct[f].FieldNo != static_cast<std::int32_t>(f) ||
          direct[f].Guards != direct.front().Guards)
        wholeSource = nullptr;
    if (wholeSource && !result.SameRecordLayout(*wholeSource)) wholeSource = nullptr;
  }
  std::vector<TVSXVariant> previous(m_distinctFieldNos.size());
  TVSXVariant value;
  bool hasPrevious = false;
  std::int64_t sourceRow = 0;
  std::int64_t taken = 0;
  for (First(); !Eof(); Next()) {
    if (m_topRowCount >= 0 && taken >= m_topRowCount) break;
    // Rows the filter refuses do not count towards TOP's first row.
    if (m_filter && !m_filter->EvaluateAsBoolean()) continue;
    ++sourceRow;
    if (m_topFirstRow > 0 && sourceRow < m_topFirstRow) continue;
    if (m_distinct) {
      bool same = hasPrevious;
      for (std::size_t k = 0; k < m_distinctFieldNos.size(); ++k) {
        GetFieldValue(value, m_distinctFieldNos[k], true);
        if (same && value.Compare(previous[k], false, false, false) != 0) same = false;
        previous[k].Assign(value, true);
      }
      const bool seen = same && taken > 0;
      hasPrevious = true;
      if (seen) continue;
    }
    result.StartRow();
    if (wholeSource && wholeSource->HasRow() && !direct.front().Missing()) {
      result.CopyRecordFrom(*wholeSource);
    } else {
      CopyFields(result, linkOfField, isDirect, direct, value);
    }
    if (m_distinct && !result.KeyIsFree()) continue;
    result.PostRow();
    ++taken;
  }
  m_topRowCount = -1;
}

void TVSXAOBase::CopyFields(TVSXResultTable& result, const std::vector<std::int32_t>& linkOfField,
                            const std::vector<bool>& isDirect, const std::vector<TDirectSource>& direct,
                            TVSXVariant& value) {
  for (std::size_t f = 0; f < linkOfField.size(); ++f) {
    const auto fieldNo = static_cast<std::int32_t>(f);
    if (isDirect[f]) {
      const TDirectSource& source = direct[f];
      if (!source.Missing() && source.Table->HasRow()) {
        result.CopyFieldFrom(*source.Table, source.FieldNo, fieldNo);
        continue;
      }
      value.SetNull();
    } else {
      GetFieldValue(value, linkOfField[f], true);
    }
    result.SetFieldValue(value, fieldNo);
    value.SetNull();
  }
}

void TVSXAOBase::FinishResultTable() {
  if (m_keepsPlan) {
    FinishKeptResultTable();
    return;
  }
  TVSXResultTable& result = *m_resultTable;
  std::vector<std::int32_t> fieldOfLink(static_cast<std::size_t>(LinkCount()), -1);
  std::int32_t fieldNo = 0;
  for (std::int32_t i = 0; i < LinkCount(); ++i)
    if (!Link(i).Hidden) fieldOfLink[static_cast<std::size_t>(i)] = fieldNo++;
  std::vector<std::string> names;
  std::vector<std::string> aliases;
  for (std::int32_t n : OutputColumns()) {
    names.push_back(result.Field(fieldOfLink[static_cast<std::size_t>(n)]).Name());
    aliases.push_back(Link(n).DisplayName.empty() ? Link(n).Name : Link(n).DisplayName);
  }
  if (!names.empty()) result.SetProjection(names, aliases);
  for (std::int32_t i = 0; i < LinkCount(); ++i) {
    TVSXFieldLink& link = MutableLink(i);
    if (link.Hidden) continue;
    link.SourceOperator = nullptr;
    link.OwnsExpression = false;
    link.HasAggregate = false;
    link.Expression.reset();
    link.SourceTable = &result;
    link.SourceFieldNo = fieldOfLink[static_cast<std::size_t>(i)];
  }
  m_materialized = true;
  m_leftNull = false;
  m_rightNull = false;
  m_left.reset();
  m_right.reset();
}

void TVSXAOBase::ApplyOrderBy(bool clearAfter) {
  if (!m_resultTable) RaiseNilPointer(10308);
  if (HasOrderBy() && !m_resultTable->HasActiveIndex()) {
    std::vector<std::string> names;
    for (const std::string& name : m_orderByFields) {
      std::int32_t n = -1;
      if (!FindLinkByName(name, n)) throw EVSXException::CreateFmt(10313, "Cannot find field %s", {name});
      const TVSXFieldLink& link = Link(n);
      names.push_back(link.SourceTable == m_resultTable.get() ? m_resultTable->Field(link.SourceFieldNo).Name()
                                                               : link.Name);
    }
    m_resultTable->ApplyOrder(names, m_orderByDirections, m_orderByCases);
  }
  if (clearAfter) ClearOrderBy();
}

}  // namespace vsx
