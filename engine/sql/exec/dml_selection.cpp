/*
 * Runs a query made from tokens and hands out the table rows it selects as record positions.
 * TVSXInternalQuery turns the tokens into a block; TVSXLiveSelection executes that block in its
 * constructor and keeps a reference to it, so the block must outlive the selection. Positions
 * reads the rows through the cursor of the block's root operator. OpenTarget gives a second
 * cursor, so that changing rows does not move the first.
 */
#include "engine/sql/exec/dml_selection.h"

#include "engine/sql/exec/dml_locks.h"
#include "engine/sql/exec/operator_base.h"
#include "engine/sql/exec/result_table.h"
#include "engine/sql/exec/select_block.h"
#include "engine/sql/exec/statement_context.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/record_bitmap.h"

namespace vsx {

// Nothing checks that the id and the text belong together; the caller must pass a matching pair.
TToken KeywordToken(std::uint16_t keywordId, std::string text, const TToken& at) {
  TToken token = TextToken(tktReservedWord, std::move(text), at);
  token.KeywordId = keywordId;
  return token;
}

TToken TextToken(TTokenType kind, std::string text, const TToken& at) {
  TToken token;
  token.Kind = kind;
  token.Text = std::move(text);
  token.Line = at.Line;
  token.Column = at.Column;
  return token;
}

// Constructor and destructor are defined here, where TVSXSQLSelect is complete; the header only
// declares it, and unique_ptr needs the full type to delete it.
TVSXInternalQuery::TVSXInternalQuery() = default;

TVSXInternalQuery::~TVSXInternalQuery() {
  m_block.reset();
  m_lexer.reset();
}

void TVSXInternalQuery::Parse(const std::vector<TToken>& tokens, TVSXStatementContext* query) {
  // The old block goes before the lexer it was read from is replaced, which lets Parse run more
  // than once.
  m_block.reset();
  m_lexer = std::make_unique<TVSXLexer>("", nullptr);
  m_lexer->AddCommand();
  for (const TToken& token : tokens) m_lexer->AddToken(token);
  m_lexer->SetPosition(0);
  m_block = std::make_unique<TVSXSQLSelect>(*m_lexer, query);
  m_block->Parse();
  TToken left;
  if (m_lexer->GetCurrentToken(left))
    throw EVSXException::CreateFmt(20260, "End of SQL command expected, but '%s' found at line %d, column %d",
                                   {left.Text, left.Line, left.Column});
}

TVSXLiveSelection::TVSXLiveSelection(TVSXSQLSelect& block, TVSXStatementContext* query) : m_block(block) {
  // Starts as true, so a block that does not report a live result is refused below.
  bool readOnly = true;
  block.Execute(query, true, true, readOnly, nullptr, nullptr);
  TVSXAOBase* root = block.Root();
  if (!root || !root->IsTableLeaf() || !root->ResultTable() || readOnly) {
    TToken first;
    block.Lexer().GoToPosition(0, first);
    throw EVSXException::CreateFmt(30541, "Only the rows of one table can be changed, at line %d, column %d",
                                   {first.Line, first.Column});
  }
  // Not owned: the cursor belongs to the root operator's result table and is valid as long as the
  // block keeps that.
  m_cursor = &root->ResultTable()->Cursor();
  BoundRowWaits(*m_cursor);
}

std::vector<TVSXRecordID> TVSXLiveSelection::Positions() {
  std::vector<TVSXRecordID> positions;
  TVSXResultTable& rows = *m_block.Root()->ResultTable();
  // A restricted selection is searched once, into its record bitmap; the
  // reads below then walk the bitmap.
  if (m_cursor->HasRestrictions()) m_cursor->GetRecordCount();
  // In physical order the rows are the bitmap's set bits, in order: read
  // there without reading each row (the change reads it anyway). The
  // statement holds the table's write lock, so no other writer moves them.
  const TVSXRecordBitmap* bitmap = m_cursor->RecordBitmap.get();
  if (bitmap && bitmap->Complete && !bitmap->IndexMode && !m_cursor->HasActiveIndex() && !bitmap->IsStale()) {
    positions.reserve(static_cast<std::size_t>(bitmap->Count()));
    TVSXRecordID position;
    // The same variable is passed in as the last position and receives the next one; first makes
    // the search start at the beginning.
    for (bool first = true; bitmap->FindNext(first, /*forward=*/true, position, position); first = false)
      positions.push_back(position);
    return positions;
  }
  // Used when the bitmap is absent, incomplete, stale or in index mode, or when an index is
  // active: each row is visited and its position copied.
  for (rows.First(); !rows.Eof(); rows.Next()) positions.push_back(m_cursor->CurrentPosition);
  return positions;
}

std::unique_ptr<TVSXLocalCursor> TVSXLiveSelection::OpenTarget() const {
  auto target = std::make_unique<TVSXLocalCursor>();
  target->Session = m_cursor->Session;
  target->TableName = m_cursor->TableName;
  target->InMemory = m_cursor->InMemory;
  // OpenTable asks for these lists; nothing here reads them afterwards.
  TVSXFieldDefs fields;
  TVSXIndexDefs indexes;
  TVSXConstraintDefs constraints;
  target->OpenTable(fields, indexes, constraints);
  target->InitFieldDefs();
  BoundRowWaits(*target);
  return target;
}

}  // namespace vsx
