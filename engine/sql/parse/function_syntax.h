// engine/sql/parse/function_syntax.h
// Where the dialect's functions enter the grammar. Every function is a
// reserved word; at each place of the grammar where functions may stand the
// parser looks up the current word here and lets the registered routine
// parse the call (the word is still the current token; the routine skips it
// and its arguments and returns the node, or null having consumed nothing).
//
// Places, as the grammar tries them:
//   fpPrimary          aggregates, COALESCE, CASE, CAST
//   fpNumericFunction  a function call as a numeric primary: LENGTH, POS,
//                      EXTRACT, the math functions, LASTAUTOINC, ROWNUM
//   fpStringFunction   UPPER, LOWER, TRIM, LTRIM, RTRIM, SUBSTRING, TOSTRING
//   fpDateValue        TODATE (NOW, SYSDATE, CURRENT_* are the grammar's own)
//   fpValueExpression  MIMETOBIN
// Built in (BuiltinFunctionSyntax, in the registry from the first look-up):
// every function above. A word whose routine was removed
// (RegisterFunctionSyntax with null) raises 30509 "Function '%s' is not
// available at line %d, column %d" where the grammar meets it, rather than a
// puzzling syntax error.
// Threads: routines are registered at start-up, before any parse; lookups
// read without a lock.
#pragma once

#include <cstdint>
#include <span>

#include "engine/sql/parse/expr_node.h"

namespace vsx {

class TVSXExpressionParser;

enum TVSXFunctionPlace : std::uint8_t {
  fpPrimary = 0,
  fpNumericFunction = 1,
  fpStringFunction = 2,
  fpDateValue = 3,
  fpValueExpression = 4,
};
inline constexpr int kFunctionPlaceCount = 5;

using TVSXFunctionParse = TVSXExprNodePtr (*)(TVSXExpressionParser& parser);

struct TVSXFunctionSyntax {
  std::uint16_t KeywordId;
  TVSXFunctionPlace Place;
  TVSXFunctionParse Parse;
};

// Sets (or, with null, removes) the routine of a word at a place.
void RegisterFunctionSyntax(std::uint16_t keywordId, TVSXFunctionPlace place, TVSXFunctionParse parse) noexcept;
TVSXFunctionParse FindFunctionSyntax(std::uint16_t keywordId, TVSXFunctionPlace place) noexcept;
// A function or aggregate word of the dialect.
bool IsFunctionKeyword(std::uint16_t keywordId) noexcept;
// True when some place has a routine for the word.
bool HasFunctionSyntax(std::uint16_t keywordId) noexcept;

// The routines this folder provides itself (builtin_functions.cpp gathers
// them from the *_syntax.cpp files).
std::span<const TVSXFunctionSyntax> BuiltinFunctionSyntax() noexcept;

}  // namespace vsx
