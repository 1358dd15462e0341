// The operator base: construction, rows, links, finding and reading columns,
// select lists and names. Execution and result tables: operator_execute.cpp.
#include "engine/sql/exec/operator_base.h"

#include <algorithm>
#include <utility>

#include "engine/sql/parse/outer_scope.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/unique_name.h"
#include "engine/storage/table/meta_object_def.h"
#include "platform/collation.h"

namespace vsx {

// Empty pieces are dropped, so a text without names gives an empty vector, which SetDistinct takes
// as DISTINCT switched off.
std::vector<std::string> SplitNameList(std::string_view text) {
  std::vector<std::string> names;
  for (std::string& name : SplitFieldNameList(text))
    if (!name.empty()) names.push_back(std::move(name));
  return names;
}

// The inverse of SplitNameList for passing lists on as text: ID and NAME become "ID;NAME".
std::string JoinNameList(std::span<const std::string> names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ';';
    text += name;
  }
  return text;
}

// Without a temp session of its own the operator takes the left child's, else the right child's.
// Temp files disabled in either child are disabled here too, so the setting spreads up the tree as
// it is built.
TVSXAOBase::TVSXAOBase(std::unique_ptr<TVSXAOBase> left, std::unique_ptr<TVSXAOBase> right, std::string tableName,
                       std::string tableAlias, TVSXBaseSession* tempSession)
    : m_left(std::move(left)),
      m_right(std::move(right)),
      m_tableName(std::move(tableName)),
      m_tableAlias(std::move(tableAlias)),
      m_tempSession(tempSession) {
  for (TVSXAOBase* child : {m_left.get(), m_right.get()}) {
    if (!child) continue;
    if (!m_tempSession) m_tempSession = child->m_tempSession;
    m_disableTempFiles = m_disableTempFiles || child->m_disableTempFiles;
  }
}

// Members go in reverse order: the result table after the links whose
// expressions may read it, the children last.
TVSXAOBase::~TVSXAOBase() {
  // The lock goes while the cursor still exists, before the result table is reset. An exception
  // leaving a destructor would end the program, so a failed unlock is swallowed.
  if (m_holdsTableLock && m_resultTable) {
    try {
      m_resultTable->Cursor().UnlockTable(1, true);
    } catch (...) {
      // Released with the table's close at the latest.
    }
  }
  m_links.clear();
  m_filter.reset();
  m_resultTable.reset();
}

// Rows.

void TVSXAOBase::First() {
  // Once materialised, rows come from the result table and the derived class's Internal methods
  // are no longer asked; Next and Eof switch on the same flag. Without a result table, a
  // materialised operator simply stands at its end.
  if (m_materialized) {
    if (m_resultTable) m_resultTable->First();
  } else {
    InternalFirst();
  }
}

void TVSXAOBase::Next() {
  if (m_materialized) {
    if (m_resultTable) m_resultTable->Next();
  } else {
    InternalNext();
  }
}

bool TVSXAOBase::Eof() {
  if (m_materialized) return !m_resultTable || m_resultTable->Eof();
  return InternalEof();
}

std::int64_t TVSXAOBase::GetRecordCount() {
  return m_materialized ? (m_resultTable ? m_resultTable->RecordCount() : 0) : InternalGetRecordCount();
}

// The default for operators that do not count rows themselves: 0 until they have materialised.
std::int64_t TVSXAOBase::InternalGetRecordCount() {
  return m_materialized && m_resultTable ? m_resultTable->RecordCount() : 0;
}

// Links.

std::int32_t TVSXAOBase::AddLink(TVSXFieldLink link) {
  // Appending may reallocate m_links, so references from Link or MutableLink do not survive it.
  // Keep the returned number instead.
  m_links.push_back(std::move(link));
  return LinkCount() - 1;
}

// Position k receives the link that was at order[k]: with order 2, 0, 1 the last of three links
// comes first. Visible and distinct columns are kept as link numbers, which a permutation would
// silently redirect, so it is refused once either list is filled. All checks come before the first
// move, so a refusal leaves the links untouched.
void TVSXAOBase::PermuteLinks(std::span<const std::int32_t> order) {
  std::vector<bool> taken(m_links.size(), false);
  bool valid = order.size() == m_links.size() && m_visibleFields.empty() && m_distinctFieldNos.empty();
  for (std::int32_t n : order) {
    // Once valid is false the short circuit skips the rest, which keeps an out-of-range n from
    // indexing taken. Equal length, range and no repeats together prove a permutation.
    valid = valid && n >= 0 && n < LinkCount() && !taken[static_cast<std::size_t>(n)];
    if (valid) taken[static_cast<std::size_t>(n)] = true;
  }
  if (!valid) throw EVSXException(10329, "Invalid order of field links");
  std::vector<TVSXFieldLink> links;
  links.reserve(m_links.size());
  for (std::int32_t n : order) links.push_back(std::move(m_links.at(static_cast<std::size_t>(n))));
  m_links = std::move(links);
}

// Covers type, storage and visibility only. Names, sources and expressions are left to the caller,
// since they belong to the operator that owns the link.
void TVSXAOBase::CopyLinkDescription(const TVSXFieldLink& from, TVSXFieldLink& to) noexcept {
  to.DataType = from.DataType;
  to.Attribute = from.Attribute;
  to.Size = from.Size;
  to.BLOBCompressionAlgorithm = from.BLOBCompressionAlgorithm;
  to.BLOBCompressionMode = from.BLOBCompressionMode;
  to.BLOBBlockSize = from.BLOBBlockSize;
  to.Hidden = from.Hidden;
}

// The new link keeps a plain pointer to source, which must therefore outlive it. GetFieldValue
// compares that pointer with m_left and m_right to know which side a column comes from. The
// display name is not carried over as such; on request it becomes the Name.
TVSXFieldLink TVSXAOBase::LinkFrom(TVSXAOBase& source, std::int32_t n, bool useDisplayName) const {
  const TVSXFieldLink& from = source.Link(n);
  TVSXFieldLink link;
  link.Name = useDisplayName && !from.DisplayName.empty() ? from.DisplayName : from.Name;
  CopyLinkDescription(from, link);
  link.SourceOperator = &source;
  link.SourceFieldNo = n;
  return link;
}

// With a select list the result is in select order; before one is set it is the links that are not
// hidden, in link order.
std::vector<std::int32_t> TVSXAOBase::OutputColumns() const {
  if (!m_visibleFields.empty()) return m_visibleFields;
  std::vector<std::int32_t> columns;
  for (std::int32_t i = 0; i < LinkCount(); ++i)
    if (!m_links[static_cast<std::size_t>(i)].Hidden) columns.push_back(i);
  return columns;
}

// Without a select list, n is taken as the link number itself, so hidden links count here, unlike
// in OutputColumns.
std::int32_t TVSXAOBase::GetVisibleFieldIndex(std::int32_t n) const {
  return m_visibleFields.empty() ? n : m_visibleFields.at(static_cast<std::size_t>(n));
}

std::string TVSXAOBase::GetOrderByDisplayName(std::int32_t n) const {
  const std::vector<std::int32_t> columns = OutputColumns();
  // n counts from 0, while the message shows the number as written in the statement: ORDER BY 3
  // over two columns arrives as 2 and is reported as 3.
  if (n < 0 || n >= static_cast<std::int32_t>(columns.size()))
    throw EVSXException::CreateFmt(20243, "Invalid field number in ORDER BY clause: %d", {n + 1});
  return Link(columns[static_cast<std::size_t>(n)]).DisplayName;
}

// A select item's alias may be the name of a column that is not selected:
// the visible link of that name is the one meant.
bool TVSXAOBase::FindLinkByName(std::string_view name, std::int32_t& index) const {
  index = -1;
  for (std::int32_t i = 0; i < LinkCount(); ++i) {
    const TVSXFieldLink& link = m_links[static_cast<std::size_t>(i)];
    if (!SameDefinitionName(link.Name, name) && (link.DisplayName.empty() || !SameDefinitionName(link.DisplayName, name)))
      continue;
    if (!link.Hidden) {
      index = i;
      return true;
    }
    // The first hidden match is only a fallback, returned when the loop ends without a visible
    // one. With no match at all, index stays -1.
    if (index < 0) index = i;
  }
  return index >= 0;
}

void TVSXAOBase::CheckFieldNo(std::int32_t fieldNo, int code) const {
  if (fieldNo < 0 || fieldNo >= LinkCount())
    throw EVSXException::CreateFmt(code, "Invalid field number - FieldNo = %d, FieldCount = %d",
                                   {fieldNo, LinkCount()});
}

void TVSXAOBase::RaiseHidden(int code, std::int32_t fieldNo) const {
  const TVSXFieldLink& link = Link(fieldNo);
  throw EVSXException::CreateFmt(
      code, "Cannot access hidden field: table name = %s, field name = %s, display name = %s, FieldNo = %d",
      {m_tableName, link.Name, link.DisplayName, fieldNo});
}

std::string TVSXAOBase::GetFieldName(std::int32_t fieldNo) {
  CheckFieldNo(fieldNo, 10376);
  return Link(fieldNo).Name;
}

std::uint8_t TVSXAOBase::GetFieldDataType(std::int32_t fieldNo) {
  CheckFieldNo(fieldNo, 10376);
  return Link(fieldNo).DataType;
}

std::int32_t TVSXAOBase::GetFieldSize(std::int32_t fieldNo) {
  CheckFieldNo(fieldNo, 10377);
  return Link(fieldNo).Size;
}

std::int32_t TVSXAOBase::GetFieldAttribute(std::int32_t fieldNo) {
  CheckFieldNo(fieldNo, 10378);
  return Link(fieldNo).Attribute;
}

void TVSXAOBase::GetFieldValue(TVSXVariant& value, std::int32_t fieldNo, bool allowHidden) {
  CheckFieldNo(fieldNo, 10307);
  // Cleared first, so that the early returns below (a NULL side, no current row, an expression
  // without a result) leave NULL rather than the value of an earlier read.
  value.SetNull();
  TVSXFieldLink& link = m_links[static_cast<std::size_t>(fieldNo)];
  if (!link.SourceOperator && !link.SourceTable && !link.OwnsExpression)
    throw EVSXException::CreateFmt(10309, "Invalid field link: table name = %s, FieldNo = %d",
                                   {m_tableName, fieldNo});
  if (link.Hidden && !allowHidden) RaiseHidden(10310, fieldNo);
  // Expression links from SetSelectList also name this operator as their source, so they must be
  // handled before the operator branch, which would call this method on the same operator again.
  if (link.OwnsExpression) {
    if (TVSXVariant* result = link.Expression ? link.Expression->GetResultValue(true) : nullptr)
      value.Assign(*result, false);
    return;
  }
  if (link.SourceOperator) {
    // While a side's null flag is set, its columns read as NULL and the child is not asked,
    // whatever row it stands on. This is how an outer join's row without a partner gets its empty
    // side.
    if ((link.SourceOperator == m_left.get() && m_leftNull) || (link.SourceOperator == m_right.get() && m_rightNull))
      return;
    // Hidden columns are allowed further down: visibility is decided by the operator that was
    // asked, and a column hidden in the child may still feed a visible one here.
    link.SourceOperator->GetFieldValue(value, link.SourceFieldNo, true);
    return;
  }
  if (!link.SourceTable->HasRow()) return;
  link.SourceTable->GetFieldValue(value, link.SourceFieldNo);
}

// Follows the link down through the children to the underlying table's column name, unless
// atThisLevel stops it here. A link into this operator's own result table answers with its link
// name, and one whose source is this operator ends the descent, which would otherwise not
// terminate.
void TVSXAOBase::GetSourceFieldName(std::int32_t fieldNo, bool atThisLevel, std::string& name) {
  CheckFieldNo(fieldNo, 10306);
  const TVSXFieldLink& link = Link(fieldNo);
  if (link.SourceTable) {
    name = link.SourceTable == m_resultTable.get() ? link.Name : link.SourceTable->Field(link.SourceFieldNo).Name();
  } else if (atThisLevel || !link.SourceOperator || link.SourceOperator == this) {
    name = link.Name;
  } else {
    link.SourceOperator->GetSourceFieldName(link.SourceFieldNo, false, name);
  }
}

// Finding columns.

// A table given an alias answers to the alias alone: its own name then
// means a table of that name further out (a correlated subquery's outer
// table).
bool TVSXAOBase::NamedBy(std::string_view tableName) const {
  if (!m_tableAlias.empty()) return SameDefinitionName(tableName, m_tableAlias);
  return SameDefinitionName(tableName, m_tableName);
}

// Finds the links that fieldName means, adds their numbers to found and returns how many were
// added. The children are searched first and their matches mapped to the links that read them;
// then this operator's own link and display names are tried. It is not a pure query: with
// markVisible, matched links lose their Hidden flag, here (unless keepHidden) and in the children.
std::int32_t TVSXAOBase::FindFields(std::string_view fieldName, std::string_view tableName, bool markVisible,
                                    TVSXIntegerArray* found, bool keepHidden, bool skipHidden) {
  const bool namesThis = NamedBy(tableName);
  // Only a leaf can reject a foreign table name at once; any other operator must go on, as the
  // name may belong to a table below it.
  if (m_isTableLeaf && !tableName.empty() && !namesThis) return 0;
  std::int32_t count = 0;
  // A link reached through a child and again by its own name counts once,
  // also when the caller keeps no list.
  std::vector<std::int32_t> seen;
  auto match = [&](std::int32_t n) {
    if (found ? found->Contains(n) : std::find(seen.begin(), seen.end(), n) != seen.end()) return;
    if (found)
      found->Append(n);
    else
      seen.push_back(n);
    if (markVisible && !keepHidden) m_links[static_cast<std::size_t>(n)].Hidden = false;
    ++count;
  };
  const bool star = fieldName == "*";
  if (star && m_isTableLeaf) {
    for (std::int32_t i = 0; i < LinkCount(); ++i) match(i);
    return count;
  }
  // A column read through this operator must be in the child's result,
  // even when it stays hidden here (an aggregate's argument).
  TVSXIntegerArray leftFound(0, 8, 1024);
  TVSXIntegerArray rightFound(0, 8, 1024);
  // Both children are searched even if the left one matched. An unqualified ID present in both
  // inputs of a join therefore maps to two links and counts 2, so a caller can tell that the name
  // is not unique.
  const bool inLeft = m_left && m_left->FindFields(fieldName, tableName, markVisible, &leftFound, false, skipHidden) > 0;
  const bool inRight =
      m_right && m_right->FindFields(fieldName, tableName, markVisible, &rightFound, false, skipHidden) > 0;
  // Matches come in this operator's link order: a join keeps the
  // statement's column order whichever input it reads first.
  for (std::int32_t i = 0; (inLeft || inRight) && i < LinkCount(); ++i) {
    const TVSXFieldLink& link = m_links[static_cast<std::size_t>(i)];
    const bool fromLeft = inLeft && link.SourceOperator == m_left.get() && leftFound.Contains(link.SourceFieldNo);
    const bool fromRight =
        inRight && link.SourceOperator == m_right.get() && rightFound.Contains(link.SourceFieldNo);
    if (!fromLeft && !fromRight) continue;
    if (skipHidden && !star && link.Hidden) continue;
    // For a star over a grouping operator the child's columns are listed without going through
    // match, so their Hidden flags stay as they are; without a found list they are not counted.
    if (star && m_isGroupOperator && fromLeft) {
      if (found && !found->Contains(i)) found->Append(i), ++count;
      continue;
    }
    match(i);
  }
  if (star) {
    // Expression columns have this operator as their source, so the pass over the children does
    // not reach them. A star qualified with this operator's own name adds them.
    if (!tableName.empty() && namesThis) {
      for (std::int32_t i = 0; i < LinkCount(); ++i)
        if (m_links[static_cast<std::size_t>(i)].OwnsExpression) match(i);
    }
    return count;
  }
  // Catches names that exist only at this level, such as ID_1 in a join or an alias; the children
  // know the column as ID. The search stops at the first fitting link, and match ignores one
  // already reached through a child.
  if (tableName.empty() || namesThis) {
    for (std::int32_t i = 0; i < LinkCount(); ++i) {
      const TVSXFieldLink& link = m_links[static_cast<std::size_t>(i)];
      const bool named = SameDefinitionName(link.Name, fieldName) ||
                         (!link.DisplayName.empty() && SameDefinitionName(link.DisplayName, fieldName));
      if (!named || (skipHidden && link.Hidden)) continue;
      match(i);
      break;
    }
  }
  return count;
}

// Select lists.

void TVSXAOBase::SetOuterSources(TVSXAO* outerOperator, TVSXCursor* outerCursor) {
  // Belongs before SetSelectList, which hands the current scope to each expression it binds; a
  // later call replaces that scope.
  m_outerSources.reset();
  if (!outerOperator && !outerCursor) return;
  m_outerSources = std::make_unique<TVSXOuterScope>();
  m_outerSources->Append(outerOperator);
  m_outerSources->Append(outerCursor);
}

// Fills m_visibleFields with link numbers in select order, adding a link for each computed column.
// The items are changed on the way: expressions move into the links that own them from then on.
void TVSXAOBase::SetSelectList(std::span<TVSXSelectListItem> items, bool distinct) {
  TVSXIntegerArray found(0, 8, 1024);
  auto appendFound = [&](std::int32_t from, bool keepAll) {
    // A star shows every link it found, a plain name only the first. If ID matches links 0 and 2,
    // both enter found but only 0 becomes visible; the next item then starts at found position 2.
    const std::int32_t end = keepAll ? found.Count() : std::min(found.Count(), from + 1);
    for (std::int32_t i = from; i < end; ++i) m_visibleFields.push_back(found[i]);
  };
  m_visibleFields.clear();
  if (items.empty()) {
    FindFields("*", "", true, &found, false, false);
    appendFound(0, true);
  }
  for (TVSXSelectListItem& item : items) {
    if (item.IsExpression) {
      if (!item.Expression) continue;
      // An aggregate can only be computed where rows are grouped, so the item keeps its expression
      // and no column is made for it here.
      if (item.Expression->HasAggregate() && !m_isGroupOperator) continue;
      TVSXFieldLink link;
      link.SourceOperator = this;
      link.OwnsExpression = true;
      link.Expression = std::move(item.Expression);
      link.Expression->BindToOperators(this, m_outerSources.get(), nullptr);
      link.Name = item.Alias.empty() ? MakeUniqueName("Expr") : item.Alias;
      link.DisplayName = link.Name;
      link.DataType = link.Expression->GetDataType();
      link.Size = link.Expression->GetSize();
      link.Attribute = link.Expression->GetAttribute();
      link.HasAggregate = link.Expression->HasAggregate();
      // Copied because link is moved away in the next statement, and the item may still need the
      // name.
      const std::string name = link.Name;
      m_visibleFields.push_back(AddLink(std::move(link)));
      m_hasExpressionColumns = true;
      // The item becomes a plain reference to the new column, so whoever reads the list afterwards
      // looks it up by name instead of using the expression that has moved out. In a grouping
      // operator the item stays an expression with nothing in it, which a further pass skips.
      if (!m_isGroupOperator) {
        item.IsExpression = false;
        item.FieldName = name;
      }
      continue;
    }
    const std::int32_t before = found.Count();
    const std::string name = item.IsStar ? std::string("*") : item.FieldName;
    if (FindFields(name, item.TableName, true, &found, false, false) == 0 || found.Count() == before)
      throw EVSXException::CreateFmt(10305, "Cannot find field %s", {name});
    appendFound(before, item.IsStar);
    // The alias goes to the column appended last. Columns of a star without an alias get no
    // display name here; the loop below fills in their link names.
    TVSXFieldLink& last = MutableLink(m_visibleFields.back());
    if (!item.Alias.empty()) {
      last.DisplayName = item.Alias;
    } else if (!item.IsStar) {
      last.DisplayName = item.FieldName;
    }
  }
  for (std::int32_t n : m_visibleFields) {
    TVSXFieldLink& link = MutableLink(n);
    if (link.DisplayName.empty()) link.DisplayName = link.Name;
  }
  if (distinct) {
    std::vector<std::string> names;
    // Link names, not display names, are passed on, because SetDistinct resolves its list by Name.
    for (std::int32_t n : m_visibleFields) names.push_back(Link(n).Name);
    SetDistinct(JoinNameList(names));
  }
  m_selectListSet = true;
}

// Names made unique: ID, ID_1, then ID_12, ID_123 on further clashes.
void TVSXAOBase::MakeUniqueFieldNames() {
  // Names start again from their source columns, so a repeated call, for instance after the links
  // were reordered, does not pile suffix upon suffix.
  for (std::int32_t i = 0; i < LinkCount(); ++i) {
    std::string name;
    GetSourceFieldName(i, false, name);
    MutableLink(i).Name = name.empty() ? MakeUniqueName("Expr") : name;
  }
  for (std::int32_t i = 1; i < LinkCount(); ++i) {
    std::string& name = MutableLink(i).Name;
    // Only lower-numbered links are compared, so the first bearer of a name keeps it. Sources ID,
    // ID, ID_1 become ID, ID_1, ID_1_1: the third clashes with the name just given to the second.
    auto clashes = [&] {
      for (std::int32_t j = 0; j < i; ++j)
        if (SameDefinitionName(Link(j).Name, name)) return true;
      return false;
    };
    if (!clashes()) continue;
    name += "_1";
    for (int next = 2; clashes(); ++next) name += std::to_string(next);
  }
}

// Filters accumulate: a row must pass the earlier and the new condition. The first one is taken
// over; a later one is merged by AndWith and its own object freed on return.
void TVSXAOBase::AddFilter(std::unique_ptr<TVSXExpression> expression) {
  if (!expression) return;
  if (m_filter) {
    m_filter->AndWith(*expression);
  } else {
    m_filter = std::move(expression);
  }
}

// Names are resolved to link numbers at once, so the links must exist by now, and PermuteLinks
// refuses to run afterwards.
void TVSXAOBase::SetDistinct(std::string_view fieldNames) {
  m_distinctFields = SplitNameList(fieldNames);
  m_distinct = !m_distinctFields.empty();
  m_distinctFieldNos.clear();
  for (const std::string& name : m_distinctFields) {
    // The visible link of that name, else the first one.
    std::int32_t n = -1;
    for (std::int32_t i = 0; i < LinkCount(); ++i) {
      if (!SameDefinitionName(Link(i).Name, name)) continue;
      if (n < 0 || (Link(n).Hidden && !Link(i).Hidden)) n = i;
      if (!Link(n).Hidden) break;
    }
    if (n < 0) throw EVSXException::CreateFmt(10305, "Cannot find field %s", {name});
    m_distinctFieldNos.push_back(n);
  }
}

void TVSXAOBase::SetOrderBy(std::string_view fieldNames, std::string_view descFields,
                            std::string_view caseInsensitiveFields) {
  m_orderByFields = SplitNameList(fieldNames);
  const std::vector<std::string> desc = SplitNameList(descFields);
  const std::vector<std::string> noCase = SplitNameList(caseInsensitiveFields);
  auto among = [](const std::vector<std::string>& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const std::string& n) { return SameDefinitionName(n, name); });
  };
  m_orderByDirections.clear();
  m_orderByCases.clear();
  // The three lists run in parallel, one entry per sort column: fields A and B with B among
  // descFields give the directions ASC, DESC.
  for (const std::string& name : m_orderByFields) {
    m_orderByDirections.push_back(among(desc, name) ? "DESC" : "ASC");
    m_orderByCases.push_back(among(noCase, name) ? "NO_CASE" : "CASE");
  }
  // Looks the distinct names up again among the links as they are now, since a link's visibility,
  // which decides between equal names, may have changed.
  if (m_distinct) SetDistinct(JoinNameList(m_distinctFields));
}

void TVSXAOBase::TakeOrderBy(std::vector<std::string>& fields, std::vector<std::string>& directions,
                             std::vector<std::string>& cases) {
  fields = std::move(m_orderByFields);
  directions = std::move(m_orderByDirections);
  cases = std::move(m_orderByCases);
  // A moved-from vector is not guaranteed to be empty, so the lists are cleared explicitly to
  // leave no order behind.
  ClearOrderBy();
}

void TVSXAOBase::ClearOrderBy() noexcept {
  m_orderByFields.clear();
  m_orderByDirections.clear();
  m_orderByCases.clear();
}

void TVSXAOBase::SetTopRowCount(std::int64_t firstRow, std::int64_t rowCount) {
  // With DISTINCT or a sort, the first rows produced need not be the first rows of the result, so
  // the limit is silently ignored. It must therefore be set after those two. A negative firstRow
  // counts as 1.
  if (m_distinct || HasOrderBy()) return;
  m_topRowCount = rowCount;
  m_topFirstRow = firstRow >= 0 ? firstRow : 1;
}

// Table locks over the leaves.

bool TVSXAOBase::OpenTables() {
  // Failure is reported as false, not as an exception, and the leaf's table is closed again if it
  // got as far as opening. The first failure ends the walk: leaves opened before it stay open,
  // later ones are not tried.
  if (m_isTableLeaf) {
    try {
      m_resultTable->Open();
      return true;
    } catch (...) {
      try {
        if (m_resultTable->IsOpen()) m_resultTable->Cursor().CloseTable();
      } catch (...) {
      }
      return false;
    }
  }
  return (!m_left || m_left->OpenTables()) && (!m_right || m_right->OpenTables());
}

bool TVSXAOBase::LockTables() {
  if (m_isTableLeaf) {
    // OpenTables has to come first, as a closed table cannot be locked. A false result may leave
    // earlier leaves locked; each remembers this in m_holdsTableLock, so UnlockTables can release
    // just those.
    if (!m_resultTable->IsOpen()) return false;
    m_holdsTableLock = m_resultTable->Cursor().LockTable(1, 2, 20, true);
    return m_holdsTableLock;
  }
  return (!m_left || m_left->LockTables()) && (!m_right || m_right->LockTables());
}

bool TVSXAOBase::UnlockTables() {
  if (m_isTableLeaf) {
    // A leaf that holds no lock counts as success, which lets this run after a partly failed
    // LockTables. If the unlock fails, the flag stays set and the destructor tries once more.
    if (!m_holdsTableLock) return true;
    if (!m_resultTable->IsOpen()) return false;
    if (!m_resultTable->Cursor().UnlockTable(1, true)) return false;
    m_holdsTableLock = false;
    return true;
  }
  return (!m_left || m_left->UnlockTables()) && (!m_right || m_right->UnlockTables());
}

}  // namespace vsx
