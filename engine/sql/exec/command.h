// engine/sql/exec/command.h
// TVSXSQLCommand: the base of every statement object. A statement reads
// itself from the lexer's current statement (Parse), runs (Execute) and may
// leave a result cursor. The base owns the token reading, the table-name
// and alias grammar every statement shares, and field-name lists.
//
// Token reading: the current token is a copy kept in step with the lexer.
//  * ReadToken: copies the lexer's current token; false at the end of the
//    statement (the copy is then tktNone).
//  * NextToken: moves one token on and copies it; false at the end.
//  * ExpectNextToken(Kinds, Code, Message): moves one on; at the end 30161
//    "Unexpected end of SQL command found at line %d, column %d" (place of
//    the token before); a token whose kind is not in a non-empty Kinds
//    raises Code with Message formatted with its text, line and column.
// Grammar shared by the statements:
//  * ParseFieldNameList: name {, name}; 10408 when the first is no name,
//    10406 after a comma. Left on the first token that is no comma.
//  * ParseFieldList: value expressions that must be field references
//    (10409), a name after each comma (10410).
//  * ParseTableName: [MEMORY] name [. name] [alias] [PASSWORD 'text'];
//    30230 / 30231 "Table name expected, but '%s' found at line %d, column
//    %d", 30238 "Quoted password expected (for PASSWORD \"passwordData\"),
//    but '%s' found at line %d, column %d". A password is never shown in a
//    message: a token read where the password should stand appears as
//    "********".
//  * ParseAlias: AS name | a bare name, bracketed name or parameter; 30177
//    "Field pseudonym expected, but '%s' found at line %d, column %d" after
//    AS. A parameter gives its value as text.
// Ownership: the lexer and the context are borrowed and outlive the
// statement (its expressions keep both).
// Threads: one statement's thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/exec/field_link.h"
#include "engine/sql/exec/result_table.h"
#include "engine/sql/parse/lexer.h"

namespace vsx {

class TVSXAO;
class TVSXCursor;
class TVSXResultTable;
class TVSXStatementContext;

// A set of token kinds for ExpectNextToken; kinds above 15 never match.
class TVSXTokenKinds {
 public:
  constexpr TVSXTokenKinds() = default;
  constexpr TVSXTokenKinds(std::initializer_list<TTokenType> kinds) {
    for (TTokenType kind : kinds)
      if (kind < 16) m_bits = static_cast<std::uint16_t>(m_bits | (1u << kind));
  }
  constexpr bool Empty() const noexcept { return m_bits == 0; }
  constexpr bool Contains(TTokenType kind) const noexcept { return kind < 16 && ((m_bits >> kind) & 1u) != 0; }

 private:
  std::uint16_t m_bits = 0;
};

// Names: plain, quoted and bracketed; with reserved words and parameters
// where the grammar allows them.
inline constexpr TVSXTokenKinds kNameKinds{tktString, tktQuotedString, tktBracketedString};
inline constexpr TVSXTokenKinds kTableNameKinds{tktString, tktQuotedString, tktBracketedString, tktReservedWord,
                                                tktParameter};

class TVSXSQLCommand {
 public:
  TVSXSQLCommand(TVSXLexer& lexer, TVSXStatementContext* query);
  virtual ~TVSXSQLCommand();
  TVSXSQLCommand(const TVSXSQLCommand&) = delete;
  TVSXSQLCommand& operator=(const TVSXSQLCommand&) = delete;

  virtual void Parse() = 0;
  virtual void Execute(TVSXStatementContext* query, bool isRoot, bool requestLive, bool& resultReadOnly,
                       TVSXAO* outerOperator, TVSXCursor* outerCursor) = 0;
  virtual TVSXCursor* GetResultCursor() { return nullptr; }
  // True when Execute may run again on this parse, its parameter constants
  // given new values (parameter_bindings.h): the parse holds nothing a run
  // uses up and no table definition (each run finds the table anew).
  virtual bool CanRunAgain() const { return false; }
  // Before a run on the kept parse: false when what the statement kept no
  // longer fits (a table's definitions changed); it is then parsed again.
  virtual bool ReadyToRunAgain() { return true; }
  // The table that holds the result (the dataset's view of it).
  virtual TVSXResultTable* GetResultDataSet() { return nullptr; }
  // Hands over a temporary result table once nobody reads it any more (the
  // statement is about to go), for the next run to fill again; null when
  // there is none.
  virtual std::unique_ptr<TVSXResultTable> ReleaseResultTable() noexcept { return nullptr; }

  std::int32_t RowsAffected = 0;

  // Token reading.
  bool ReadToken();
  bool NextToken();
  void ExpectNextToken(TVSXTokenKinds allowedKinds, int errorCode, std::string_view message);
  const TToken& Token() const noexcept { return m_token; }
  TVSXLexer& Lexer() const noexcept { return m_lexer; }
  TVSXStatementContext* Query() const noexcept { return m_query; }

  // Shared grammar.
  void ParseFieldNameList(std::vector<std::string>& list);
  void ParseFieldList(TVSXFields& fields);
  void ParseTableName(std::string& databaseName, std::string& tableName, std::string& alias, std::string& password,
                      bool& inMemory);
  bool ParseAlias(std::string& alias);
  // [PASSWORD 'text'], errorCode when no quoted text or parameter follows.
  void ParsePassword(std::string& password, int errorCode);

  // Errors at the current token: the pattern's %s is the token's text.
  [[noreturn]] void RaiseAtToken(int code, std::string_view pattern) const;
  // "Token '%s' expected, but '%s' found at line %d, column %d".
  [[noreturn]] void RaiseExpected(int code, std::string_view expected) const;

 protected:
  bool IsKeyword(std::uint16_t keywordId) const noexcept { return TokenIsKeyword(m_token, keywordId); }
  bool IsKind(TTokenType kind) const noexcept { return m_token.Kind == kind; }
  bool AtEnd() const noexcept { return m_token.Kind == tktNone; }
  // The token's text, or a parameter's value as text.
  std::string TextOrParameterValue() const;

  TVSXLexer& m_lexer;
  TToken m_token;
  TVSXStatementContext* m_query;
};

// A name token that is no operator symbol (the lexer gives both the kind
// tktString).
bool IsPlainName(const TToken& token) noexcept;

// The text shown for a password token in messages.
inline constexpr std::string_view kHiddenPasswordText = "********";

}  // namespace vsx
