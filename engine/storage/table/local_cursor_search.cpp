// The local cursor's indexes, filters and searches.
#include <memory>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_cursor_p.h"
#include "engine/storage/disk/row_read_ahead.h"
#include "engine/storage/table/sql_seam.h"
#include "engine/storage/table/table_data.h"
#include "platform/collation.h"

namespace vsx {
namespace {

constexpr int kErrNoTable = 10260;
constexpr int kErrIndexExists = 20022;
constexpr int kErrIndexMissing = 20021;
constexpr int kErrNoFilterFactory = 20352;
constexpr int kErrNoLocateFactory = 20353;
constexpr int kErrNoFieldValueFactory = 20354;

}  // namespace

// Refills the cursor's own list from the table's index manager before handing it out, so each call
// on an open table shows the table's present indexes. The refill replaces the definitions, so a
// pointer taken from one call must not be used after the next. With no table data or index manager
// the list is left as it was.
TVSXIndexDefs& TVSXLocalCursor::GetIndexDefs() {
  if (m_tableData && m_tableData->IndexManager()) {
    TDatabaseHold hold(m_tableData->DatabaseData());
    if (!IndexDefs) IndexDefs = std::make_unique<TVSXIndexDefs>();
    IndexDefs->Assign(m_tableData->IndexManager()->IndexDefs());
  }
  return TVSXCursor::GetIndexDefs();
}

// Run after a change to the table's indexes, inside the database hold its caller already has. It
// uses m_tableData without testing it, so a caller must have done that first.
void TVSXLocalCursor::CopyTableLists() {
  if (!IndexDefs) IndexDefs = std::make_unique<TVSXIndexDefs>();
  IndexDefs->Assign(m_tableData->IndexManager()->IndexDefs());
  if (!ConstraintDefs) ConstraintDefs = std::make_unique<TVSXConstraintDefs>();
  ConstraintDefs->Assign(m_tableData->ConstraintManager()->ConstraintDefs());
}

void TVSXLocalCursor::AddIndex(const TVSXIndexDef& indexDef) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  // The look-up and the add share one hold, so the name cannot be taken by another holder in
  // between. GetIndexDefs takes a hold of its own inside this one, so holds on one database must
  // be able to nest in a thread.
  if (GetIndexDefs().FindByName(indexDef.Name())) {
    throw EVSXException::CreateFmt(kErrIndexExists, "Cannot create index '%s'. Index already exists",
                                   {indexDef.Name()});
  }
  m_tableData->AddIndex(indexDef, *this);
  CopyTableLists();
}

void TVSXLocalCursor::DeleteIndex(std::string_view indexName) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  // The definition belongs to the list just refilled. Only its object id is passed on, and
  // CopyTableLists below replaces the list, so def must not be used after that.
  const TVSXIndexDef* def = GetIndexDefs().FindByName(indexName);
  if (!def) {
    throw EVSXException::CreateFmt(kErrIndexMissing, "Cannot delete index '%s'. Index not found",
                                   {std::string(indexName)});
  }
  m_tableData->DeleteIndex(def->ObjectID(), this);
  CopyTableLists();
}

void TVSXLocalCursor::DeleteAllIndexes() {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  m_tableData->DeleteAllIndexes(this);
  CopyTableLists();
}

namespace {

// A shown field's alias (from a projection) stands for its table field.
std::vector<std::string> TableFieldNames(const TVSXCursor& cursor, std::span<const std::string> fieldNames) {
  // Works on a copy, so the caller's names stay as given. A cursor lacking either list of
  // definitions has no aliases to resolve and gets the names back unchanged.
  std::vector<std::string> names(fieldNames.begin(), fieldNames.end());
  if (!cursor.TableFieldDefs || !cursor.FieldDefs) return names;
  for (std::string& name : names) {
    // A real table field wins over an alias of the same spelling.
    if (cursor.TableFieldDefs->FindByName(name)) continue;
    const TVSXFieldDef* shown = cursor.FieldDefs->FindByName(name);
    // FieldNo is the position in the table's field list. With table fields ID and NAME, and NAME
    // shown as CUSTOMER with FieldNo 1, CUSTOMER becomes NAME. A number outside the list, or a
    // name found in neither list, leaves the name as it is for the table data to judge.
    if (shown && shown->FieldNo() >= 0 && shown->FieldNo() < cursor.TableFieldDefs->GetCount())
      name = cursor.TableFieldDefs->GetFieldDef(shown->FieldNo()).Name();
  }
  return names;
}

}  // namespace

void TVSXLocalCursor::CreateTemporaryIndex(std::span<const std::string> fieldNames,
                                           std::span<const std::string> directions,
                                           std::span<const std::string> caseOptions, std::string& indexName,
                                           bool& created) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  const std::vector<std::string> names = TableFieldNames(*this, fieldNames);
  m_tableData->CreateTemporaryIndex(*this, names, directions, caseOptions, indexName, created);
  // Called only for its effect: the cursor's list now includes the index just made or found.
  GetIndexDefs();
}

bool TVSXLocalCursor::HasIndexOnFields(std::span<const std::string> fieldNames,
                                       std::span<const std::string> directions,
                                       std::span<const std::string> caseOptions) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  // Aliases are resolved just as CreateTemporaryIndex does it, so both ask the table about the
  // same fields.
  const std::vector<std::string> names = TableFieldNames(*this, fieldNames);
  return m_tableData->HasIndexOnFields(*this, names, directions, caseOptions);
}

void TVSXLocalCursor::SetIndexFieldNames(std::span<const std::string> fieldNames,
                                         std::span<const std::string> directions,
                                         std::span<const std::string> caseOptions) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  // Held across both steps, so the index cannot be dropped by another holder between being made or
  // found and being selected by name.
  TDatabaseHold hold(m_tableData->DatabaseData());
  std::string indexName;
  bool created = false;
  CreateTemporaryIndex(fieldNames, directions, caseOptions, indexName, created);
  SetIndexName(indexName);
  // The number of fields the caller asked for, taken from the request and not from the index.
  IndexFieldNameCount = static_cast<std::int32_t>(fieldNames.size());
  // The record bitmap and the rows read ahead were made under the former order, so both are
  // dropped. A cursor may have no read-ahead.
  ResetRecordBitmap();
  if (m_readAhead) m_readAhead->Clear();
}

void TVSXLocalCursor::SetFilter(std::string_view text, bool caseInsensitive, bool partialCompare) {
  Filter.reset();
  Filter = RequireExpressionFactory(kErrNoFilterFactory).ParseFilter(*this, text, caseInsensitive, partialCompare);
  // The new condition lets through a different set of rows, so nothing gathered under the old one
  // may be reused.
  ResetRecordBitmap();
  if (m_readAhead) m_readAhead->Clear();
}

void TVSXLocalCursor::CancelFilter() {
  Filter.reset();
  ResetRecordBitmap();
  if (m_readAhead) m_readAhead->Clear();
}

bool TVSXLocalCursor::Locate(std::string_view fieldNames, const TPlatformVariant& keyValues, bool caseInsensitive,
                             bool partialKey) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  // Built before the database is held and owned here until the search ends; the table data only
  // borrows it through get().
  std::unique_ptr<TVSXAbstractExpression> condition = RequireExpressionFactory(kErrNoLocateFactory)
                                                          .BuildLocateCondition(*this, fieldNames, keyValues,
                                                                                caseInsensitive, partialKey);
  TDatabaseHold hold(m_tableData->DatabaseData());
  return m_tableData->Locate(*this, condition.get());
}

bool TVSXLocalCursor::LocateFieldValue(std::string_view fieldName, int operatorKind, const TVSXVariant& value) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  // The same search as Locate, with a condition on a single field and a caller-chosen operator
  // instead of a list of key values.
  std::unique_ptr<TVSXAbstractExpression> condition =
      RequireExpressionFactory(kErrNoFieldValueFactory).BuildFieldValueCondition(*this, fieldName, operatorKind, value);
  TDatabaseHold hold(m_tableData->DatabaseData());
  return m_tableData->Locate(*this, condition.get());
}

bool TVSXLocalCursor::FindKey(std::uint8_t searchMode) {
  if (!m_tableData) RaiseNilPointer(kErrNoTable);
  TDatabaseHold hold(m_tableData->DatabaseData());
  return m_tableData->FindKey(*this, searchMode);
}

}  // namespace vsx
