// engine/sql/parse/lexer_token.h
// TToken: one token of an SQL statement as the lexer produced it.
//
// Fields
//   Kind       TTokenType (one byte)
//   KeywordId  0..291 index in SQLKeywords, kNoKeyword (292) none
//   Text       the characters; without quotes for quoted kinds, without the
//              leading ':' for a named parameter, "ParamN" for the N-th '?'
//   Value      parameter value, only for tktParameter; owned by the lexer that
//              made the token and valid while that lexer lives
//   Line, Column  1-based position of the token's first character
// Tokens are plain values: copying one shares its Value pointer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/sql/parse/keywords.h"

namespace vsx {

class TVSXVariant;

enum TTokenType : std::uint8_t {
  tktNone = 0,  // no token: past the end of a statement
  tktString = 1,
  tktQuotedString = 2,
  tktBracketedString = 3,
  tktInt = 4,
  tktFloat = 5,
  tktReservedWord = 6,
  tktParameter = 7,
  tktLeftParenthesis = 8,
  tktRightParenthesis = 9,
  tktComma = 10,
  tktDot = 11,
};

inline constexpr std::array<std::string_view, 12> TokenTypeNames = {
    "tktNone",         "tktString",    "tktQuotedString",    "tktBracketedString",  "tktInt",   "tktFloat",
    "tktReservedWord", "tktParameter", "tktLeftParenthesis", "tktRightParenthesis", "tktComma", "tktDot"};

// Line-break and tab texts shared by the SQL layer.
inline constexpr std::string_view kLineFeed = "\n";
inline constexpr std::string_view kCarriageReturn = "\r";
inline constexpr std::string_view kLineBreak = "\r\n";
inline constexpr std::string_view kTab = "\t";

struct TToken {
  TTokenType Kind = tktNone;
  std::uint16_t KeywordId = kNoKeyword;
  std::string Text;
  TVSXVariant* Value = nullptr;
  std::int32_t Line = 0;
  std::int32_t Column = 0;
};

// True when the token is a reserved word with that id, or any reserved word
// when keywordId is kNoKeyword.
inline bool TokenIsKeyword(const TToken& token, std::uint16_t keywordId) noexcept {
  return token.Kind == tktReservedWord && (token.KeywordId == keywordId || keywordId == kNoKeyword);
}

}  // namespace vsx
