// engine/sql/parse/lexer.h
// TVSXLexer: splits an SQL text (a script, a filter, a default-value text)
// into statements of tokens, once, when it is created. Parsers then walk the
// tokens of the current statement by integer positions and backtrack by
// saving and restoring them; the text is never split again.
//
// The text is Windows-1252, as every 8-bit text of the engine
// (platform/code_page.h): a quoted literal keeps its bytes, so it holds what
// an 8-bit parameter of the same bytes holds and becomes wide text by the
// code page. A character the code page lacks cannot be written in a literal
// (a caller converting from Unicode gets '?'); a wide parameter carries it.
//
// Statements are separated by ';'. A statement exists only once its first
// token starts, so ";;", a trailing ';' and a text of comments make none.
// Comments: "--" to the end of the line, "/* ... */" (an unclosed one runs to
// the end of the text). Lines count line feeds; a carriage return moves
// nothing; every other character is one column.
//
// Parameters: ":name" (or :'name', :"name", :[name]) takes a copy of the value
// of params->FindParam(name); the k-th '?' of the whole text takes a copy of
// params->Items(k) and is named "Param<k+1>". Values are copied when the lexer
// is made, so later changes of the list do not reach the tokens.
//
// Errors (EVSXException, thrown from the constructor, which leaves nothing):
//   30059 "Missing symbol ')' at line %d, column %d"           (last '(')
//   30060 "Unexpected symbol ')' found at line %d, column %d"  (last ')')
//   30061 "Unterminated string at line %d, column %d"          (opening quote)
//   30062 "Invalid numeric symbol '%s' at line %d, column %d"
//   30358 "Value for parameter '%s' not found"
// A '?' beyond the list raises the list's index error.
//
// Ownership: params is borrowed for the constructor only. Parameter values of
// tokens are owned by the lexer; TToken::Value pointers die with it.
// Threads: one lexer per parse, one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/parse/lexer_token.h"
#include "engine/sql/parse/sql_params.h"

namespace vsx {

class TVSXParameterBindings;

// Where a parameter token's value came from: a name, or the index of a '?'.
struct TSQLParameterSource {
  std::string Name;
  std::int32_t QuestionIndex = -1;
};

struct TSQLCommand {
  std::vector<TToken> Tokens;
  std::int32_t Count() const noexcept { return static_cast<std::int32_t>(Tokens.size()); }
  std::int32_t Position = 0;
};

class TVSXLexer {
 public:
  TVSXLexer(std::string_view text, const TVSXSQLParams* params);
  ~TVSXLexer();
  TVSXLexer(const TVSXLexer&) = delete;
  TVSXLexer& operator=(const TVSXLexer&) = delete;

  const std::string& Text() const noexcept { return m_text; }
  std::int32_t CommandCount() const noexcept { return static_cast<std::int32_t>(m_commands.size()); }
  // -1 until the first NextCommand.
  std::int32_t CurrentCommand() const noexcept { return m_currentCommand; }
  const TSQLCommand& Command(std::int32_t index) const {
    return m_commands.at(static_cast<std::size_t>(index));
  }

  // Moves to the next statement; false after the last.
  bool NextCommand() noexcept;
  // The token at the position; false (token tktNone) at or past the end.
  bool GetCurrentToken(TToken& token) const;
  // Moves on by one and returns that token; false (tktNone, empty text) at
  // the end, where the position still moves on.
  bool NextToken(TToken& token);
  // As NextToken without moving.
  bool PeekNextToken(TToken& token) const;
  std::int32_t GetPosition() const noexcept;
  bool GoToPosition(std::int32_t position, TToken& token);
  // True when position is below the token count.
  bool SetPosition(std::int32_t position) noexcept;

  // The same text run again with other parameter values: every parameter
  // token takes its value from params anew, as the constructor did, and the
  // lexer goes back before its first statement; the text is not split again.
  // Errors as the constructor's for a missing parameter.
  void Rebind(const TVSXSQLParams* params);

  // Statements kept between runs (parameter_bindings.h). From
  // RecordParameterConstants on, the parser lists the constants it makes of
  // this lexer's parameter values; SealParameterConstants, right after a
  // parse, notes which values the parse used only as such constants.
  // RebindParsed works as Rebind and is true when the parse sealed before
  // holds for the new values, which its constants then hold too; false
  // when the statement must be parsed again (the seal is dropped).
  void RecordParameterConstants();
  TVSXParameterBindings* ParameterBindings() const noexcept { return m_bindings.get(); }
  const std::shared_ptr<TVSXParameterBindings>& SharedParameterBindings() const noexcept {
    return m_bindings;
  }
  // The index of a parameter token's value; -1 for any other value.
  std::int32_t ParameterIndex(const TVSXVariant* value) const noexcept;
  void SealParameterConstants();
  bool RebindParsed(const TVSXSQLParams* params);

  // For callers that build a statement in code: appends an empty statement
  // and makes it current; appends a copy of token and makes it current. A
  // token's value is copied into a value this lexer owns.
  void AddCommand();
  void AddToken(const TToken& token);

 private:
  // Splits m_text into m_commands (lexer_tokenize.cpp).
  void Tokenize(const TVSXSQLParams* params);
  TSQLCommand* Current() noexcept;
  const TSQLCommand* Current() const noexcept;
  // Takes ownership of a parameter value and returns the pointer tokens hold.
  TVSXVariant* Keep(std::unique_ptr<TVSXVariant> value);

  std::string m_text;
  std::vector<TSQLCommand> m_commands;
  std::vector<std::unique_ptr<TVSXVariant>> m_values;  // parameter values first, in token order
  std::vector<TSQLParameterSource> m_parameterSources;  // one for each of them
  std::int32_t m_currentCommand = -1;
  std::shared_ptr<TVSXParameterBindings> m_bindings;
};

}  // namespace vsx
