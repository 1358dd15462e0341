/*
 * Evaluates the SQL math functions and reports their result types. Evaluate treats ABS, SQR and
 * RAND first, because they do not want the operand as a double; the remaining kinds share one
 * double operand and a switch. Floating results pass through Finite, and those that become an
 * INTEGER from a double also pass the range check in ToInteger, so a bad number turns into an SQL
 * error that names the function. GetDataType repeats the type choices of Evaluate without
 * evaluating, so the two must be changed together.
 */
#include "engine/sql/parse/math_function_node.h"

#include <array>
#include <cmath>
#include <random>
#include <string>

#include "engine/sql/parse/keywords.h"
#include "engine/sql/values/decimal_rounding.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {
namespace {

// Indexed by kind - ekAbs, so the order must follow the kind numbers: with ABS at 50, POWER is
// kind 59 and sits at index 9.
constexpr std::array<std::string_view, ekSqrt - ekAbs + 1> kNames = {
    "ABS", "ACOS", "ASIN", "ATAN", "CEIL", "COS", "EXP", "FLOOR",
    "LOG", "POWER", "RAND", "ROUND", "SIGN", "SIN", "SQR", "SQRT"};

// The position gives the mode: HALFUP at index 4 becomes rmHalfEven + 4, which is 5. Reordering
// the words changes how ROUND rounds.
constexpr std::array<std::uint16_t, 9> kRoundingModeWords = {
    KeywordId("HALFEVEN"), KeywordId("HALFPOS"), KeywordId("HALFNEG"), KeywordId("HALFDOWN"), KeywordId("HALFUP"),
    KeywordId("RNDNEG"),   KeywordId("RNDPOS"),  KeywordId("RNDDOWN"), KeywordId("RNDUP")};

long double Finite(long double value, std::uint8_t kind) {
  if (!std::isfinite(value))
    throw EVSXException::CreateFmt(30522, "Invalid floating point operation in function '%s'",
                                   {std::string(MathFunctionName(kind))});
  return value;
}

std::int32_t ToInteger(long double value, std::uint8_t kind) {
  Finite(value, kind);
  // The range is checked before the cast, since converting an out-of-range floating value to an
  // integer is undefined in C++. 2147483647 passes, 2147483648 raises 30523.
  if (value < -2147483648.0L || value > 2147483647.0L)
    throw EVSXException::CreateFmt(30523, "Value out of the INTEGER range in function '%s'",
                                   {std::string(MathFunctionName(kind))});
  return static_cast<std::int32_t>(value);
}

std::int32_t RandomBelow(std::int32_t limit) {
  // The distribution needs a lower bound no greater than its upper one; a limit of 0 would ask for
  // 0 to -1.
  if (limit < 1) return 0;
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<std::int32_t>(0, limit - 1)(generator);
}

double OneArgumentFunction(std::uint8_t kind, double x) {
  switch (kind) {
    case ekAcos: return std::acos(x);
    case ekAsin: return std::asin(x);
    case ekAtan: return std::atan(x);
    case ekCos: return std::cos(x);
    case ekSin: return std::sin(x);
    case ekExp: return std::exp(x);
    case ekLog: return std::log(x);
    // Stands for ekSqrt. A kind added to the caller's case list but not here would silently return
    // a square root.
    default: return std::sqrt(x);
  }
}

}  // namespace

std::string_view MathFunctionName(std::uint8_t kind) noexcept {
  if (kind < ekAbs || kind > ekSqrt) return {};
  return kNames[kind - ekAbs];
}

std::uint8_t RoundingModeOfKeyword(std::uint16_t keywordId) noexcept {
  for (std::size_t i = 0; i < kRoundingModeWords.size(); ++i)
    if (kRoundingModeWords[i] == keywordId) return static_cast<std::uint8_t>(rmHalfEven + i);
  return rmNone;
}

TVSXVariant& TVSXExprNodeMathFunction::Evaluate() {
  TVSXVariant& result = Result();
  const std::uint8_t kind = Kind();
  if (kind == ekAbs || kind == ekSqr) {
    result.Assign(Operand(0).Evaluate(), true);
    if (result.IsNull()) return result;
    if (kind == ekAbs) {
      // The double only decides the sign; Negate works on the value itself, so it is not converted
      // to a double and back.
      if (result.GetAsDouble() < 0) result.Negate();
    } else {
      // Multiply changes result, so the second factor is held in a separate variant.
      TVSXVariant factor;
      factor.Assign(result, true);
      result.Multiply(factor);
    }
    return result;
  }
  if (kind == ekRand) {
    result.SetAsInteger(RandomBelow(Operand(0).Evaluate().GetAsInteger()));
    return result;
  }
  const double x = Operand(0).Evaluate().GetAsDouble();
  switch (kind) {
    case ekCeil:
      result.SetAsInteger(ToInteger(std::ceil(Finite(x, kind)), kind));
      break;
    case ekFloor:
      result.SetAsInteger(ToInteger(std::floor(Finite(x, kind)), kind));
      break;
    case ekSign:
      result.SetAsInteger(x > 0 ? 1 : (x < 0 ? -1 : 0));
      break;
    case ekPower:
      result.SetAsDouble(static_cast<double>(Finite(std::pow(x, Operand(1).Evaluate().GetAsDouble()), kind)));
      break;
    case ekRound: {
      if (OperandCount() == 1) {
        result.SetAsInteger(ToInteger(RoundToDecimalDigits(0, rmHalfEven, Finite(x, kind)), kind));
        break;
      }
      const std::int32_t digits = Operand(1).Evaluate().GetAsInteger();
      const std::uint8_t mode = OperandCount() > 2
                                    ? RoundingModeOfKeyword(static_cast<std::uint16_t>(Operand(2).Evaluate().GetAsInteger()))
                                    : static_cast<std::uint8_t>(rmHalfEven);
      const long double rounded = RoundToDecimalDigits(digits, mode, Finite(x, kind));
      // Checked again after narrowing: 1.7e308 rounded to -308 places is 2e308, which a wider long
      // double can hold but a double cannot.
      result.SetAsDouble(static_cast<double>(Finite(static_cast<double>(rounded), kind)));
      break;
    }
    case ekAcos:
    case ekAsin:
    case ekAtan:
    case ekCos:
    case ekSin:
    case ekExp:
    case ekLog:
    case ekSqrt:
      result.SetAsDouble(static_cast<double>(Finite(OneArgumentFunction(kind, x), kind)));
      break;
    default:
      throw EVSXException::CreateFmt(30121, "Unknown operator: '%s'", {std::string(OperatorText(kind))});
  }
  return result;
}

std::uint8_t TVSXExprNodeMathFunction::GetDataType() {
  switch (Kind()) {
    case ekAbs:
    case ekSqr:
      return Operand(0).GetDataType();
    case ekCeil:
    case ekFloor:
    case ekRand:
    case ekSign:
      return atInteger;
    case ekRound:
      // The operand count alone decides, so ROUND(x, 0) is a DOUBLE although ROUND(x) is an
      // INTEGER.
      return OperandCount() == 1 ? static_cast<std::uint8_t>(atInteger) : static_cast<std::uint8_t>(atFloat);
    default:
      return atFloat;
  }
}

}  // namespace vsx
