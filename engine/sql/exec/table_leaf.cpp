/*
 * Opens one table and presents it as an operator without children. The constructor makes a link
 * for each field and notes the indexes; a select list then becomes the cursor's projection, and
 * Execute sets order and filter on the cursor before the base class runs. For a kept plan the
 * table is closed between runs and opened again, and the links and noted indexes serve as the
 * record against which the reopened table is compared.
 */
#include "engine/sql/exec/table_leaf.h"

#include <algorithm>
#include <utility>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/meta_object_def.h"
#include "platform/collation.h"

namespace vsx {

TVSXAOTable::TVSXAOTable(std::string tableName, std::string alias, std::unique_ptr<TVSXCursor> cursor,
                         TVSXBaseSession* tempSession, bool disableTempFiles)
    : TVSXAOBase(nullptr, nullptr, std::move(tableName), std::move(alias), tempSession) {
  m_isTableLeaf = true;
  m_disableTempFiles = disableTempFiles;
  // Read before the cursor is moved away below, because the error message still needs it.
  const bool inMemory = cursor && cursor->InMemory;
  // The statement takes the read lock right after (LockSourceTables): the
  // open may take it along and check both with one read of the file.
  if (cursor) cursor->ReadLockWithOpen = true;
  ReplaceResultTable(TVSXResultTable::Adopt(std::move(cursor)));
  try {
    ResultTable()->Open();
  } catch (const EVSXException& e) {
    throw EVSXException::CreateFmt(10303, "Error on opening table \"%s\" (InMemory = %d) in SQL query: %s",
                                   {TableName(), inMemory ? 1 : 0, std::string(e.what())});
  }
  const TVSXResultTable& table = *ResultTable();
  for (std::int32_t i = 0; i < table.FieldCount(); ++i) {
    const TVSXFieldDef& field = table.Field(i);
    TVSXFieldLink link;
    link.Name = field.Name();
    link.DataType = field.AdvancedType();
    link.Size = field.Size();
    link.BLOBCompressionAlgorithm = field.BLOBCompressionAlgorithm();
    link.BLOBCompressionMode = field.BLOBCompressionMode();
    link.BLOBBlockSize = field.BLOBBlockSize();
    link.SourceTable = ResultTable();
    // Link i stands for field i. SameDefinitions compares by position and relies on this, so no
    // field may be skipped or reordered here.
    link.SourceFieldNo = i;
    link.Hidden = true;
    AddLink(std::move(link));
  }
  // Names and ids are noted now, before any sort can add an index, so that a reopened table can be
  // checked against them.
  if (const TVSXIndexDefs* indexes = table.Cursor().IndexDefs.get())
    for (std::int32_t i = 0; i < indexes->GetCount(); ++i)
      m_indexes.emplace_back(indexes->GetIndexDef(i).Name(), indexes->GetIndexDef(i).ObjectID());
}

void TVSXAOTable::Execute(bool isRoot, TVSXAO* outerOperator, TVSXCursor* outerCursor) {
  if (HasOrderBy()) ApplyOrderBy(!Distinct());
  if (Distinct()) {
    std::vector<std::string> fields;
    std::vector<std::string> directions;
    std::vector<std::string> cases;
    TakeOrderBy(fields, directions, cases);
    // Distinct fields follow the ORDER BY fields, and one already sorted on is not repeated: ORDER
    // BY B DESC with distinct A and B gives B DESC, A ASC. Added fields sort ascending and by
    // case.
    for (std::int32_t n : m_distinctFieldNos) {
      const std::string& name = Link(n).Name;
      if (std::none_of(fields.begin(), fields.end(), [&](const std::string& f) { return SameDefinitionName(f, name); })) {
        fields.push_back(name);
        directions.emplace_back("ASC");
        cases.emplace_back("CASE");
      }
    }
    ResultTable()->ApplyOrder(fields, directions, cases);
  }
  // Set before the base Execute, together with the outer operator and cursor that the filter may
  // need for its evaluation.
  if (Filter()) ResultTable()->Cursor().SetSQLFilterExpression(Filter(), outerOperator, outerCursor);
  TVSXAOBase::Execute(isRoot, outerOperator, outerCursor);
}

void TVSXAOTable::SetSelectList(std::span<TVSXSelectListItem> items, bool distinct) {
  if (items.empty()) {
    TVSXAOBase::SetSelectList(items, distinct);
    return;
  }
  for (const TVSXSelectListItem& item : items) {
    if (!item.TableName.empty() && !NamedBy(item.TableName))
      throw EVSXException::CreateFmt(
          30327, "Invalid table name in reference. Table name = %s, table alias = %s, tname = %s",
          {TableName(), TableAlias(), platform::AnsiUpperCase(item.TableName)});
    // A star ends the work before the base class sees the list, so the links stay as they are and
    // no projection is set.
    if (item.IsStar) return;
  }
  TVSXAOBase::SetSelectList(items, distinct);
  // A live result is this table's own cursor: it shows the select list.
  std::vector<std::string> names;
  // Runs parallel to names: entry i of both describes the same output column, in select list
  // order.
  std::vector<std::string> aliases;
  for (std::int32_t n : OutputColumns()) {
    names.push_back(Link(n).Name);
    aliases.push_back(Link(n).DisplayName);
  }
  if (!names.empty()) ResultTable()->SetProjection(names, aliases);
}

bool TVSXAOTable::TakeOrderByIfNoIndex(std::vector<std::string>& fields, std::vector<std::string>& directions,
                                       std::vector<std::string>& cases) {
  if (!ResultTable()) RaiseNilPointer(10513);
  // An index that is already active settles the row order, so the sort is not handed over in that
  // case either.
  if (!HasOrderBy() || ResultTable()->HasActiveIndex()) return false;
  if (ResultTable()->HasIndexOn(OrderByFields(), OrderByDirections(), OrderByCases())) return false;
  // From here the caller is responsible for the sort; on each false return above, the ORDER BY
  // stays with this leaf.
  TakeOrderBy(fields, directions, cases);
  return true;
}

bool TVSXAOTable::SameDefinitions() const {
  const TVSXCursor& cursor = ResultTable()->Cursor();
  const TVSXFieldDefs* fields = cursor.TableFieldDefs.get();
  if (!fields || fields->GetCount() != LinkCount()) return false;
  // Compares position by position, since links refer to fields by number: the same fields in
  // another order count as a change. Names must match exactly, letter case included.
  for (std::int32_t i = 0; i < LinkCount(); ++i) {
    const TVSXFieldDef& field = fields->GetFieldDef(i);
    const TVSXFieldLink& link = Link(i);
    if (field.Name() != link.Name || field.AdvancedType() != link.DataType || field.Size() != link.Size ||
        field.BLOBCompressionAlgorithm() != link.BLOBCompressionAlgorithm ||
        field.BLOBCompressionMode() != link.BLOBCompressionMode || field.BLOBBlockSize() != link.BLOBBlockSize)
      return false;
  }
  const TVSXIndexDefs* indexes = cursor.IndexDefs.get();
  // A table without an index list counts as having none, which matches the constructor, where a
  // missing list leaves m_indexes empty.
  const std::int32_t indexCount = indexes ? indexes->GetCount() : 0;
  if (indexCount != static_cast<std::int32_t>(m_indexes.size())) return false;
  for (std::int32_t i = 0; i < indexCount; ++i) {
    const TVSXIndexDef& index = indexes->GetIndexDef(i);
    const auto& [name, id] = m_indexes[static_cast<std::size_t>(i)];
    // The id is checked beside the name, so an index dropped and made again under its old name
    // with a new id is noticed.
    if (index.Name() != name || index.ObjectID() != id) return false;
  }
  return true;
}

bool TVSXAOTable::ReopenKeptLeaves() {
  TVSXResultTable& table = *ResultTable();
  TVSXCursor& cursor = table.Cursor();
  try {
    if (!table.IsOpen()) {
      cursor.ReadLockWithOpen = true;
      table.Open();
    }
    // Checked even when the table was still open. On a mismatch the links no longer describe the
    // table, so it is closed and false tells the caller not to run this plan.
    if (!SameDefinitions()) {
      CloseKeptLeaves();
      return false;
    }
    // Clears the index chosen by the last run; otherwise TakeOrderByIfNoIndex would see an active
    // index and keep the sort here.
    cursor.SetIndexName("");
    return true;
  } catch (...) {
    // Takes back the request made for this open, so a failed attempt does not leave it set on the
    // cursor.
    cursor.ReadLockWithOpen = false;
    CloseKeptLeaves();
    return false;
  }
}

void TVSXAOTable::CloseKeptLeaves() noexcept {
  try {
    TVSXCursor& cursor = ResultTable()->Cursor();
    // The shown list outlives the close: the next open finds the same
    // fields or the tree goes.
    cursor.KeepProjection = true;
    // A join's sort made an index of the table: it goes with the run.
    if (cursor.IsOpen) ResultTable()->DropOrderIndexes();
    if (cursor.IsOpen) cursor.CloseTable();
  } catch (...) {
    // Closed as far as it goes; the next open or the tree's end tries again.
  }
}

}  // namespace vsx
