// engine/sql/exec/dml_selection.h
// The rows an UPDATE or DELETE changes: an internal query block, SELECT *
// FROM the table [WHERE ...], run live, so that its rows are the table's own
// rows restricted by the condition.
//
//  * TVSXInternalQuery: the query block and the lexer it is read from, one
//    statement made of copies of the given tokens (parameter values copied
//    with them); the block's expressions keep the lexer, so it goes after
//    the block. Parse: a token left after the block raises 20260 "End of
//    SQL command expected, but '%s' found at line %d, column %d".
//  * KeywordToken(Id, Text, At) / TextToken(Kind, Text, At): tokens made in
//    code, placed where At stands (errors then point into the statement as
//    written).
//  * TVSXLiveSelection(Block, Query): runs the block live. Its result must
//    be the table's own rows (one table, no grouping or derived table), else
//    30541 "Only the rows of one table can be changed, at line %d, column %d".
//    Cursor(): the selection's cursor. Positions(): the bookmarks of the rows
//    selected, read at once, before any of them changes, so a row that a
//    change keeps in (or moves within) the selection is met once; a
//    selection restricted by a condition is searched into its record
//    bitmap first (complete afterwards).
//    OpenTarget(): a second cursor on the same table (the selection's
//    session, table name and InMemory), opened, for changing rows by
//    bookmark.
// Threads: one statement's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/parse/lexer.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXCursor;
class TVSXLocalCursor;
class TVSXSQLSelect;
class TVSXStatementContext;

TToken KeywordToken(std::uint16_t keywordId, std::string text, const TToken& at);
TToken TextToken(TTokenType kind, std::string text, const TToken& at);

class TVSXInternalQuery {
 public:
  TVSXInternalQuery();
  ~TVSXInternalQuery();
  TVSXInternalQuery(const TVSXInternalQuery&) = delete;
  TVSXInternalQuery& operator=(const TVSXInternalQuery&) = delete;

  void Parse(const std::vector<TToken>& tokens, TVSXStatementContext* query);
  // Null before Parse.
  TVSXSQLSelect* Block() const noexcept { return m_block.get(); }

 private:
  std::unique_ptr<TVSXLexer> m_lexer;
  std::unique_ptr<TVSXSQLSelect> m_block;
};

class TVSXLiveSelection {
 public:
  TVSXLiveSelection(TVSXSQLSelect& block, TVSXStatementContext* query);

  TVSXCursor& Cursor() const noexcept { return *m_cursor; }
  std::vector<TVSXRecordID> Positions();
  std::unique_ptr<TVSXLocalCursor> OpenTarget() const;

 private:
  TVSXSQLSelect& m_block;
  TVSXCursor* m_cursor = nullptr;
};

}  // namespace vsx
