// Renders a lexer's statements as one line of text so that table-driven
// tests compare whole token streams: tokens are "kind:text@line:col", joined
// by blanks, statements by " | ". Kinds: W word, Q quoted, B bracketed,
// I int, F float, R<id> reserved word, P parameter, ( ) , . punctuation.
#pragma once

#include <string>
#include <string_view>

#include "engine/sql/parse/lexer.h"

namespace vsx::testing {

inline std::string KindCode(const TToken& token) {
  switch (token.Kind) {
    case tktString:
      return "W";
    case tktQuotedString:
      return "Q";
    case tktBracketedString:
      return "B";
    case tktInt:
      return "I";
    case tktFloat:
      return "F";
    case tktReservedWord:
      return "R" + std::to_string(token.KeywordId);
    case tktParameter:
      return "P";
    case tktLeftParenthesis:
      return "(";
    case tktRightParenthesis:
      return ")";
    case tktComma:
      return ",";
    case tktDot:
      return ".";
    default:
      return "?";
  }
}

inline std::string Describe(const TVSXLexer& lexer) {
  std::string out;
  for (std::int32_t c = 0; c < lexer.CommandCount(); ++c) {
    if (c > 0) out += " | ";
    const TSQLCommand& command = lexer.Command(c);
    for (std::int32_t t = 0; t < command.Count(); ++t) {
      const TToken& token = command.Tokens[static_cast<std::size_t>(t)];
      if (t > 0) out += ' ';
      out += KindCode(token) + ":" + token.Text + "@" + std::to_string(token.Line) + ":" +
             std::to_string(token.Column);
    }
  }
  return out;
}

inline std::string Lex(std::string_view text, const TVSXSQLParams* params = nullptr) {
  TVSXLexer lexer(text, params);
  return Describe(lexer);
}

}  // namespace vsx::testing
