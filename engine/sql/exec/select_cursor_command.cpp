// The query statement's execution: ORDER BY, table locks, INTO and the
// result.
#include "engine/sql/exec/select_cursor_command.h"

#include <thread>
#include <utility>

#include "engine/sql/exec/group_by.h"
#include "engine/sql/exec/join.h"
#include "engine/sql/exec/operator_base.h"
#include "engine/sql/exec/statement_context.h"
#include "engine/sql/exec/table_expr.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/navigation_info.h"

namespace vsx {

TVSXSelectLockWaits& SelectLockWaits() noexcept {
  static TVSXSelectLockWaits waits;
  return waits;
}

TVSXSQLCursorCommand::~TVSXSQLCursorCommand() {
  FreeRoot();
}

void TVSXSQLCursorCommand::FreeRoot() noexcept {
  m_root.reset();
}

void TVSXSQLCursorCommand::ParseOrderBy() {
  ExpectNextToken({}, 30188, "");
  if (!IsKeyword(KeywordId("BY"))) RaiseExpected(30188, "BY");
  constexpr TVSXTokenKinds kSpecKinds{tktString,      tktQuotedString, tktBracketedString,
                                      tktInt,         tktReservedWord, tktParameter};
  ExpectNextToken(kSpecKinds, 30187, "Field name expected, but '%s' found at line %d, column %d");
  for (;;) {
    TVSXSortSpecification spec;
    spec.FieldName = TextOrParameterValue();
    NextToken();
    if (IsKind(tktDot)) {
      spec.TableName = std::move(spec.FieldName);
      ExpectNextToken({tktString, tktQuotedString, tktBracketedString, tktReservedWord, tktParameter}, 30186,
                      "Unexpected token '%s' found at line %d, column %d");
      spec.FieldName = TextOrParameterValue();
      NextToken();
    }
    if (IsKeyword(KeywordId("ASC")) || IsKeyword(KeywordId("DESC"))) {
      spec.Descending = IsKeyword(KeywordId("DESC"));
      NextToken();
    }
    SortSpecifications.push_back(std::move(spec));
    if (!IsKind(tktComma)) return;
    ExpectNextToken({tktString, tktQuotedString, tktBracketedString, tktInt, tktReservedWord}, 30189,
                    "Unexpected token '%s' found at line %d, column %d");
  }
}

void TVSXSQLCursorCommand::ApplyOrderBy(TVSXAOBase& root, const std::vector<TVSXSortSpecification>& specifications) {
  if (specifications.empty()) return;
  std::vector<std::string> names;
  std::vector<std::string> descending;
  for (const TVSXSortSpecification& spec : specifications) {
    std::string name = spec.FieldName;
    const bool isNumber = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
    if (isNumber && spec.TableName.empty()) {
      const std::int64_t number = name.size() > 9 ? 0 : std::stoll(name);
      name = root.GetOrderByDisplayName(static_cast<std::int32_t>(number - 1));
    }
    TVSXIntegerArray found(0, 4, 64);
    if (root.FindFields(name, spec.TableName, !root.IsGroupOperator(), &found, false, false) == 0 ||
        found.Count() == 0)
      throw EVSXException::CreateFmt(30195, "Column '%s' from ORDER BY clause not found", {name});
    std::string sourceName;
    root.GetSourceFieldName(found[0], true, sourceName);
    names.push_back(sourceName);
    if (spec.Descending) descending.push_back(sourceName);
  }
  root.SetOrderBy(JoinNameList(names), JoinNameList(descending), "");
}

void TVSXSQLCursorCommand::LockSourceTables(TVSXAOBase& root) {
  const TVSXSelectLockWaits waits = SelectLockWaits();
  if (!root.OpenTables()) throw EVSXException(20225, "Table is locked");
  const auto deadline = std::chrono::steady_clock::now() + waits.TotalWait;
  for (std::int32_t attempt = 0;; ++attempt) {
    if (root.LockTables()) return;
    if (!root.UnlockTables()) throw EVSXException(20226, "Cannot unlock table");
    if (attempt + 1 >= waits.Attempts || std::chrono::steady_clock::now() + waits.Sleep > deadline)
      throw EVSXException(20225, "Table is locked");
    std::this_thread::sleep_for(waits.Sleep);
  }
}

void TVSXSQLCursorCommand::Execute(TVSXStatementContext* query, bool isRoot, bool requestLive, bool& resultReadOnly,
                                   TVSXAO* outerOperator, TVSXCursor* outerCursor) {
  RowsAffected = 0;
  const bool again = m_planReady && m_root;
  m_planReady = false;
  m_planKept = false;
  if (!again) {
    m_root.reset();
    m_root = BuildOperatorTree(query, requestLive, outerOperator, outerCursor, false);
    // The statement's own result (not a subquery's) may fill the table an
    // earlier run left; a live result (the leaf itself) lets it go at once.
    if (isRoot && query) {
      std::unique_ptr<TVSXResultTable> kept = query->TakeKeptResult();
      if (!m_root->IsTableLeaf()) m_root->OfferKeptResult(std::move(kept));
    }
    if (!m_root->IsTableLeaf() && !IntoTableName.empty() && !IntoInMemory && IntoDatabaseName.empty() && query)
      IntoDatabaseName = query->DatabaseName();
    if (isRoot && query && !outerOperator && !outerCursor && TreeRunsAgain()) m_root->KeepPlan();
  }
  try {
    LockSourceTables(*m_root);
  } catch (...) {
    // The tree goes with its leaves' locks (a read lock taken with a
    // leaf's open included), not kept until the next run.
    m_root.reset();
    throw;
  }
  try {
    m_root->Execute(isRoot, outerOperator, outerCursor);
  } catch (...) {
    // A failed run keeps nothing open: a read its scan held (the leaf's read
    // scope) would keep other processes' commits out until the next run.
    m_root->UnlockTables();
    m_root.reset();
    throw;
  }
  if (!m_root->UnlockTables()) throw EVSXException(20227, "Cannot unlock table");
  if (m_root->KeepsPlan()) EndKeptRun();
  if (isRoot) {
    resultReadOnly = !(requestLive && (m_root->IsTableLeaf() || !IntoTableName.empty()));
    if (TVSXCursor* cursor = GetResultCursor()) cursor->ReadOnly = resultReadOnly;
  }
  if (!IntoTableName.empty()) {
    if (!query) RaiseNilPointer(10403);
    CopyIntoTable(*query);
  }
}

// Plan keeping.

namespace {

// Operators that run again as they are: a table leaf, projections and
// groupings over one source and joins of two, without DISTINCT or a row
// window.
bool RunsAgain(const TVSXAOBase& op) {
  if (op.Distinct()) return false;
  if (op.IsTableLeaf()) return true;
  if (dynamic_cast<const TVSXAOSQLTopRowCount*>(&op)) return false;
  const bool oneSource = dynamic_cast<const TVSXAOTableExpr*>(&op) || dynamic_cast<const TVSXAOGroupBy*>(&op);
  const bool twoSources = dynamic_cast<const TVSXAOJoin*>(&op) != nullptr;
  if (!op.Left() || (oneSource ? op.Right() != nullptr : !(twoSources && op.Right()))) return false;
  return RunsAgain(*op.Left()) && (!op.Right() || RunsAgain(*op.Right()));
}

}  // namespace

bool TVSXSQLCursorCommand::TreeRunsAgain() const {
  return m_root && !m_root->IsTableLeaf() && IntoTableName.empty() && ParseRunsAgain() && RunsAgain(*m_root);
}

// The leaves' tables close until the next run: another process may change
// or drop them meanwhile.
void TVSXSQLCursorCommand::EndKeptRun() noexcept {
  m_root->CloseKeptLeaves();
  m_planKept = true;
}

bool TVSXSQLCursorCommand::ReadyToRunAgain() {
  m_planReady = false;
  if (!m_planKept || !m_root) return false;
  if (!m_root->ReopenKeptLeaves()) {
    // The tree goes with the statement, its result kept for the next parse.
    m_planKept = false;
    m_root->CloseKeptLeaves();
    return false;
  }
  m_root->RestorePlan();
  m_planReady = true;
  return true;
}

TVSXResultTable* TVSXSQLCursorCommand::GetResultDataSet() {
  return m_root ? m_root->ResultTable() : nullptr;
}

std::unique_ptr<TVSXResultTable> TVSXSQLCursorCommand::ReleaseResultTable() noexcept {
  if (!m_root || !m_root->ResultTable() || !m_root->ResultTable()->IsTemporary()) return nullptr;
  std::unique_ptr<TVSXResultTable> table = m_root->ReleaseResultTable();
  // The tree still names the table in its links: it goes at once.
  m_root.reset();
  return table;
}

TVSXCursor* TVSXSQLCursorCommand::GetResultCursor() {
  TVSXResultTable* table = GetResultDataSet();
  return table ? &table->Cursor() : nullptr;
}

// The result's shown columns become the new table's fields, under their
// output names; rows are copied field by field.
void TVSXSQLCursorCommand::CopyIntoTable(TVSXStatementContext& query) {
  TVSXCursor* source = GetResultCursor();
  if (!source) RaiseNilPointer(10403);
  const bool inMemory = IntoInMemory || query.InMemory();
  TVSXLocalCursor target;
  target.Session = inMemory ? &query.MemorySession() : &query.DatabaseSession();
  target.TableName = IntoTableName;
  target.InMemory = inMemory;
  std::byte* sourceRecord = nullptr;
  std::byte* targetRecord = nullptr;
  std::byte* savedCurrent = source->CurrentRecord;
  try {
    const TVSXFieldDefs& shown = source->FieldDefs ? *source->FieldDefs : *source->TableFieldDefs;
    TVSXFieldDefs fields;
    for (std::int32_t i = 0; i < shown.GetCount(); ++i) {
      TVSXFieldDef& field = fields.AddCreated();
      field.Assign(shown.GetFieldDef(i));
      field.SetFieldNo(i);
    }
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    target.CreateTable(fields, indexes, constraints);
    target.OpenTable(fields, indexes, constraints);
    target.InitFieldDefs();
    sourceRecord = source->AllocRecordBuffer();
    targetRecord = target.AllocRecordBuffer();
    target.CurrentRecord = targetRecord;
    source->First();
    for (;;) {
      source->CurrentRecord = sourceRecord;
      if (source->GetRecord(grmNext) != grrRecordRead) break;
      target.InitRecord(targetRecord, false);
      // The cursor copies BLOB values themselves, not their references.
      for (std::int32_t i = 0; i < shown.GetCount(); ++i) source->CopyFieldValueTo(i, false, i, target);
      target.Post(true);
      if (target.LastResult != kCursorResultOK) {
        const std::string text = target.LastErrorText.empty() ? "the row was refused" : target.LastErrorText;
        throw EVSXException(10403, text);
      }
    }
    source->First();
  } catch (const EVSXException& e) {
    source->CurrentRecord = savedCurrent;
    source->FreeRecordBuffer(sourceRecord);
    target.CurrentRecord = nullptr;
    target.FreeRecordBuffer(targetRecord);
    throw EVSXException::CreateFmt(10403, "Error importing table. Cannot copy data due to error: %s\r\n",
                                   {std::string(e.what())});
  }
  source->CurrentRecord = savedCurrent;
  source->FreeRecordBuffer(sourceRecord);
  target.CurrentRecord = nullptr;
  target.FreeRecordBuffer(targetRecord);
  target.CloseTable();
}

}  // namespace vsx
