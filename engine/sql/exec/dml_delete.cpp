#include "engine/sql/exec/dml_delete.h"

#include "engine/sql/exec/dml_locks.h"
#include "engine/sql/exec/dml_rows.h"
#include "engine/sql/exec/dml_selection.h"
#include "engine/sql/exec/operator_base.h"
#include "engine/sql/exec/select_block.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/local_cursor.h"

namespace vsx {
namespace {

// The cursor is placed on each row by the statement while the scope lasts.
class TPlacedPerRow {
 public:
  explicit TPlacedPerRow(TVSXCursor& cursor) noexcept : m_cursor(cursor) {
    m_cursor.PlacedRun = TVSXCursor::NextPlacedRun();
  }
  ~TPlacedPerRow() { m_cursor.PlacedRun = 0; }
  TPlacedPerRow(const TPlacedPerRow&) = delete;
  TPlacedPerRow& operator=(const TPlacedPerRow&) = delete;

 private:
  TVSXCursor& m_cursor;
};

}  // namespace

TVSXSQLDelete::TVSXSQLDelete(TVSXLexer& lexer, TVSXStatementContext* query) : TVSXSQLCommand(lexer, query) {}

TVSXSQLDelete::~TVSXSQLDelete() = default;

std::unique_ptr<TVSXSQLCommand> MakeDeleteStatement(TVSXLexer& lexer, TVSXStatementContext* query) {
  return std::make_unique<TVSXSQLDelete>(lexer, query);
}

void TVSXSQLDelete::Parse() {
  const std::vector<TToken>& written = m_lexer.Command(m_lexer.CurrentCommand()).Tokens;
  if (written.empty())
    throw EVSXException::CreateFmt(30224, "Unexpected end of SQL command found at line %d, column %d", {0, 0});
  const TToken& first = written.front();
  std::vector<TToken> tokens;
  tokens.push_back(KeywordToken(KeywordId("SELECT"), "SELECT", first));
  tokens.push_back(TextToken(tktString, "*", first));
  tokens.insert(tokens.end(), written.begin() + 1, written.end());
  m_selection.Parse(tokens, m_query);
}

void TVSXSQLDelete::Execute(TVSXStatementContext* query, bool /*isRoot*/, bool /*requestLive*/,
                            bool& /*resultReadOnly*/, TVSXAO* /*outerOperator*/, TVSXCursor* /*outerCursor*/) {
  RowsAffected = 0;
  if (!m_selection.Block()) RaiseNilPointer(30544);
  TVSXLiveSelection selection(*m_selection.Block(), query);
  std::unique_ptr<TVSXLocalCursor> target = selection.OpenTarget();
  TVSXDatabaseDataHold hold(selection.Cursor());
  const TVSXStatementClock clock;
  RunDataChange({target.get(), &selection.Cursor()}, &selection.Cursor(), 20223, clock,
                [&] { DeleteRows(selection, *target); });
}

void TVSXSQLDelete::DeleteRows(TVSXLiveSelection& selection, TVSXCursor& target) {
  RowsAffected = 0;
  const std::vector<TVSXRecordID> positions = selection.Positions();
  const TVSXRecordBitmap* bitmap = selection.Cursor().RecordBitmap.get();
  TVSXCursor& deleting = bitmap && bitmap->Complete ? selection.Cursor() : target;
  if (positions.empty()) return;
  TVSXRowBuffer row(deleting);
  const TVSXRowsReadOnce readOnce(target, {&deleting});
  // With every other writer kept out the selected rows are all still there,
  // and the table reads each stored row itself to remove its index entries:
  // the row is not read into the cursor first. A BLOB row is, as the delete
  // gives back the BLOB handles the cursor's buffer holds.
  auto* local = dynamic_cast<TVSXLocalCursor*>(&deleting);
  const bool placeOnly = local && local->WritersKeptOut && !HasBLOBFields(deleting);
  const TPlacedPerRow placed(deleting);
  for (const TVSXRecordID& position : positions) {
    if (placeOnly) {
      PlaceAtRow(deleting, position);
    } else if (!ReadRowAt(deleting, position)) {
      deleting.LastResult = kCursorDeleteDeletedByOther;
      CheckRowResult(deleting);
    }
    deleting.Delete();
    CheckRowResult(deleting);
    ++RowsAffected;
  }
}

}  // namespace vsx
