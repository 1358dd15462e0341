// engine/sql/parse/function_syntax_p.h
// Private to the parsers of the SQL functions (the *_syntax.cpp files and
// builtin_functions.cpp): each family's routines for the registry of
// function_syntax.h, and the errors several of them raise.
#pragma once

#include <span>
#include <string_view>

#include "engine/sql/parse/expression_parser.h"
#include "engine/sql/parse/function_syntax.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {

// UPPER LOWER TRIM LTRIM RTRIM LENGTH POS POSITION SUBSTRING.
std::span<const TVSXFunctionSyntax> StringFunctionSyntax() noexcept;
// TODATE TOSTRING EXTRACT (the clock values are the grammar's own).
std::span<const TVSXFunctionSyntax> DateFunctionSyntax() noexcept;
// ABS ... SQRT, POWER, ROUND.
std::span<const TVSXFunctionSyntax> MathFunctionSyntax() noexcept;
// CAST, CASE, COALESCE.
std::span<const TVSXFunctionSyntax> CastAndCaseSyntax() noexcept;
// LASTAUTOINC, ROWNUM, MIMETOBIN.
std::span<const TVSXFunctionSyntax> SystemFunctionSyntax() noexcept;
// COUNT, AVG, MAX, MIN, SUM.
std::span<const TVSXFunctionSyntax> AggregateFunctionSyntax() noexcept;

// "Argument expected for function '%s' at line %d, column %d" at the
// current token.
[[noreturn]] inline void RaiseArgumentExpected(const TVSXExpressionParser& parser, int code, std::string_view name) {
  parser.RaiseWith(code, "Argument expected for function '%s' at line %d, column %d", name);
}

// "String argument expected for function '%s', but '%s' found at line %d,
// column %d" at the current token.
[[noreturn]] inline void RaiseStringArgumentExpected(const TVSXExpressionParser& parser, int code,
                                                     std::string_view name) {
  const TToken& token = parser.Token();
  throw EVSXException::CreateFmt(code, "String argument expected for function '%s', but '%s' found at line %d, column %d",
                                 {name, token.Text, token.Line, token.Column});
}

}  // namespace vsx
