// The syntax of the math functions: F ( numeric ) for ABS ... SQRT, POWER
// with two arguments, ROUND with one to three. See function_syntax.h and
// math_function_node.h.
#include <string>

#include "engine/sql/parse/const_node.h"
#include "engine/sql/parse/function_syntax_p.h"
#include "engine/sql/parse/keywords.h"
#include "engine/sql/parse/math_function_node.h"

namespace vsx {
namespace {

// Maps the keyword of a one-argument function to its node kind. POWER and ROUND are absent because
// their own parsers name the kind directly.
std::uint8_t MathKind(std::uint16_t keywordId) noexcept {
  switch (keywordId) {
    case KeywordId("ABS"): return ekAbs;
    case KeywordId("ACOS"): return ekAcos;
    case KeywordId("ASIN"): return ekAsin;
    case KeywordId("ATAN"): return ekAtan;
    case KeywordId("CEIL"): return ekCeil;
    case KeywordId("COS"): return ekCos;
    case KeywordId("EXP"): return ekExp;
    case KeywordId("FLOOR"): return ekFloor;
    case KeywordId("LOG"): return ekLog;
    case KeywordId("RAND"): return ekRand;
    case KeywordId("SIGN"): return ekSign;
    case KeywordId("SIN"): return ekSin;
    case KeywordId("SQR"): return ekSqr;
    // SQRT arrives here, and so would any word without a case. A new one-argument function
    // therefore needs a case here as well as a row in kMathFunctions, or it would be built as a
    // square root.
    default: return ekSqrt;
  }
}

// F ( numeric expression ).
TVSXExprNodePtr ParseOneArgumentMath(TVSXExpressionParser& parser) {
  // Read before Skip moves past the function's name, because afterwards the current token is no
  // longer the keyword. The kind also supplies the name for the error message below.
  const std::uint8_t kind = MathKind(parser.Token().KeywordId);
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 20261, "(");
  TVSXExprNodePtr argument = parser.ParseNumericExpression();
  if (!argument) RaiseArgumentExpected(parser, 20262, MathFunctionName(kind));
  parser.ExpectAndSkip(tktRightParenthesis, 20263, ")");
  // The node is built only after the closing parenthesis has been accepted; until then the
  // argument is owned by its local pointer and is freed if an error is thrown.
  auto node = std::make_unique<TVSXExprNodeMathFunction>(kind);
  node->AddOperand(std::move(argument));
  return node;
}

// POWER ( base , exponent ).
TVSXExprNodePtr ParsePower(TVSXExpressionParser& parser) {
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 20264, "(");
  TVSXExprNodePtr base = parser.ParseNumericExpression();
  if (!base) RaiseArgumentExpected(parser, 20265, "POWER");
  // Both arguments are required, so a missing comma is an error here, while in ParseRound it just
  // ends the argument list.
  if (!parser.IsKind(tktComma)) parser.RaiseAt(20267, "comma (\",\") expected but not found at line %d, column %d");
  parser.Skip();
  TVSXExprNodePtr exponent = parser.ParseNumericExpression();
  if (!exponent) RaiseArgumentExpected(parser, 20268, "POWER");
  parser.ExpectAndSkip(tktRightParenthesis, 20266, ")");
  auto node = std::make_unique<TVSXExprNodeMathFunction>(ekPower);
  // Operand order matters: Evaluate takes operand 0 as the base and operand 1 as the exponent, so
  // POWER(2, 3) is 8 and not 9.
  node->AddOperand(std::move(base));
  node->AddOperand(std::move(exponent));
  return node;
}

// ROUND ( value [ , digits [ , mode word ] ] ). The mode word's keyword id
// is kept in an INTEGER constant; a word that names no rounding mode is
// refused here rather than rounding some way nobody asked for.
TVSXExprNodePtr ParseRound(TVSXExpressionParser& parser) {
  parser.Skip();
  parser.ExpectAndSkip(tktLeftParenthesis, 30502, "(");
  // Operands are added as they are parsed, and their number is what later selects the form: one
  // gives an INTEGER result, two round HALFEVEN to the given places, three also carry a mode.
  auto node = std::make_unique<TVSXExprNodeMathFunction>(ekRound);
  TVSXExprNodePtr value = parser.ParseNumericExpression();
  if (!value) RaiseArgumentExpected(parser, 30503, "ROUND");
  node->AddOperand(std::move(value));
  if (parser.IsKind(tktComma)) {
    parser.Skip();
    TVSXExprNodePtr digits = parser.ParseNumericExpression();
    if (!digits) RaiseArgumentExpected(parser, 30504, "ROUND");
    node->AddOperand(std::move(digits));
    // Nested in the digits branch because a mode can only follow a digits argument; ROUND(x,
    // HALFUP) has its second argument parsed as a numeric expression, not as a mode word.
    if (parser.IsKind(tktComma)) {
      parser.Skip();
      if (!parser.IsKind(tktReservedWord)) RaiseArgumentExpected(parser, 30505, "ROUND");
      const std::uint16_t word = parser.Token().KeywordId;
      // Tested before Skip, so the offending word is still the current token when the error is
      // raised.
      if (RoundingModeOfKeyword(word) == 0)
        parser.RaiseFound(30520, "Rounding mode expected, but '%s' found at line %d, column %d");
      parser.Skip();
      auto mode = std::make_unique<TVSXExprNodeConst>();
      // Stores the keyword id, not the mode number. Evaluate converts it with
      // RoundingModeOfKeyword at run time, so storing 5 for HALFUP here would be looked up as a
      // keyword id and misread.
      mode->Result().SetAsInteger(word);
      node->AddOperand(std::move(mode));
    }
  }
  parser.ExpectAndSkip(tktRightParenthesis, 30506, ")");
  return node;
}

// Pairs each keyword with the parser that handles it. The fourteen one-argument functions share a
// parser, which finds out from the current token which of them it is reading.
constexpr TVSXFunctionSyntax kMathFunctions[] = {
    {KeywordId("ABS"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("ACOS"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("ASIN"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("ATAN"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("CEIL"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("COS"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("EXP"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("FLOOR"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("LOG"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("RAND"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("SIGN"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("SIN"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("SQR"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("SQRT"), fpNumericFunction, &ParseOneArgumentMath},
    {KeywordId("POWER"), fpNumericFunction, &ParsePower},
    {KeywordId("ROUND"), fpNumericFunction, &ParseRound},
};

}  // namespace

// The span points into a constant array with static storage, so callers may keep it without owning
// anything.
std::span<const TVSXFunctionSyntax> MathFunctionSyntax() noexcept {
  return kMathFunctions;
}

}  // namespace vsx
