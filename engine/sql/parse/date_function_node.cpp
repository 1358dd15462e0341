/*
 * Evaluates the clock, TODATE, TOSTRING and EXTRACT nodes into the node's own result. Evaluate
 * answers the clock kinds at once; for the others it evaluates the single operand, lets NULL
 * through as NULL and hands any other value to the helper of its kind. The helpers convert inside
 * DateErrors, which gives a platform failure the error code of the function concerned. TODATE and
 * TOSTRING nodes have to come from Formatted, because evaluation, type and size read the formatter
 * set there.
 */
#include "engine/sql/parse/date_function_node.h"

#include <cmath>
#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "platform/date_time.h"
#include "platform/exception.h"

namespace vsx {
namespace {

// Being noreturn lets GetDataType end its switch in this call without a value. The code tells the
// callers apart: 30130 from Evaluate, 30287 from GetDataType.
[[noreturn]] void RaiseUnknownOperator(int code, std::uint8_t kind) {
  throw EVSXException::CreateFmt(code, "Unknown operator: '%s'", {std::string(OperatorText(kind))});
}

// Runs body; a platform error (a text that does not fit the format, a date
// outside the calendar) becomes the error that makeError builds from the
// cause's message, while the engine's own errors pass unchanged.
template <class Body, class MakeError>
auto DateErrors(Body&& body, MakeError&& makeError) {
  try {
    return body();
  } catch (const EVSXException&) {
    // This handler stands before the broader one so that an engine error keeps its own code and
    // message instead of being wrapped again.
    throw;
  } catch (const platform::Exception& e) {
    throw makeError(std::string(e.what()));
  }
}

}  // namespace

std::unique_ptr<TVSXExprNodeDateFunction> TVSXExprNodeDateFunction::Formatted(std::uint8_t kind,
                                                                             TVSXExprNodePtr argument,
                                                                             std::string_view format) {
  auto node = std::make_unique<TVSXExprNodeDateFunction>(kind);
  node->m_formater = std::make_unique<TDateFormater>(format);
  node->AddOperand(std::move(argument));
  return node;
}

std::unique_ptr<TVSXExprNodeDateFunction> TVSXExprNodeDateFunction::Extract(TVSXExtractPart part,
                                                                           TVSXExprNodePtr argument) {
  auto node = std::make_unique<TVSXExprNodeDateFunction>(ekExtract);
  node->m_part = part;
  node->AddOperand(std::move(argument));
  return node;
}

TVSXVariant& TVSXExprNodeDateFunction::Evaluate() {
  TVSXVariant& result = Result();
  switch (Kind()) {
    case ekNow:
      result.SetAsDateTime(platform::Now());
      return result;
    case ekCurrentDate:
      // The whole part of a date-time is the day and the fraction the time, so 45000.75 gives day
      // 45000 here and 0.75 for CURRENT_TIME.
      result.SetAsDate(std::floor(platform::Now()));
      return result;
    case ekCurrentTime: {
      // One reading serves both terms: with two, a midnight between them could pair 100.99999 with
      // day 101 and give a negative time.
      const platform::TDateTime now = platform::Now();
      result.SetAsTime(now - std::floor(now));
      return result;
    }
    case ekToDate:
    case ekToString:
    case ekExtract:
      break;
    default:
      RaiseUnknownOperator(30130, Kind());
  }
  // The argument lives in the operand's result, not in this node's, so the helpers can clear and
  // retype their own result while still reading it.
  const TVSXVariant& argument = Operand(0).Evaluate();
  if (argument.IsNull()) {
    result.SetNull();
    return result;
  }
  if (Kind() == ekToDate) return EvaluateToDate(argument);
  if (Kind() == ekToString) return EvaluateToString(argument);
  return EvaluateExtract(argument);
}

TVSXVariant& TVSXExprNodeDateFunction::EvaluateToDate(const TVSXVariant& argument) {
  TVSXVariant& result = Result();
  const std::string text = argument.GetAsString();
  const platform::TDateTime value = DateErrors([&] { return m_formater->TextToDateTime(text); },
                                                [&](const std::string& cause) {
                                                  return EVSXException::CreateFmt(
                                                      30524, "Cannot convert '%s' to a date: %s", {text, cause});
                                                });
  // The type is chosen afresh for every value: a result kept as DATE from a
  // midnight row must not drop the time of the next one.
  const bool noDate = std::trunc(value) == 0;
  const bool noTime = value == std::trunc(value);
  // The test for no time comes first because 0 meets both conditions and has to become a DATE. For
  // the rest, 45000.0 gives DATE, 0.25 gives TIME and 45000.25 gives DATETIME.
  if (noTime) {
    // Clear sets the new type before the value is stored, since a setter converts into whatever
    // type the result already has.
    result.Clear(btDate);
    result.SetAsDate(value);
  } else if (noDate) {
    result.Clear(btTime);
    result.SetAsTime(value);
  } else {
    result.Clear(btDateTime);
    result.SetAsDateTime(value);
  }
  return result;
}

TVSXVariant& TVSXExprNodeDateFunction::EvaluateToString(const TVSXVariant& argument) {
  TVSXVariant& result = Result();
  // A time of day is written as one: through a date-time it would carry the
  // empty date, which no calendar holds.
  const platform::TDateTime value = argument.DataType() == btTime ? argument.GetAsTime() : argument.GetAsDateTime();
  const std::string text = DateErrors([&] { return m_formater->DateTimeToText(value); },
                                       [](const std::string& cause) {
                                         return EVSXException::CreateFmt(30525, "Cannot write the value as a date: %s",
                                                                         {cause});
                                       });
  result.Clear(btString);
  result.SetAsString(text);
  return result;
}

TVSXVariant& TVSXExprNodeDateFunction::EvaluateExtract(const TVSXVariant& argument) {
  TVSXVariant& result = Result();
  const int part = DateErrors(
      [&] {
        // Relies on the order of TVSXExtractPart: the date parts are 0 to 2 and the time parts
        // follow, so a new part must be placed on the right side of epDay.
        if (m_part <= epDay) {
          const platform::DateParts date = platform::DecodeDate(argument.GetAsDate());
          return m_part == epYear ? date.year : m_part == epMonth ? date.month : date.day;
        }
        const platform::TimeParts time = platform::DecodeTime(argument.GetAsTime());
        return m_part == epHour ? time.hour : m_part == epMinute ? time.minute : time.second;
      },
      [](const std::string& cause) {
        return EVSXException::CreateFmt(30526, "Cannot extract a part of the value: %s", {cause});
      });
  result.SetAsWord(static_cast<std::uint16_t>(part));
  return result;
}

std::uint8_t TVSXExprNodeDateFunction::GetDataType() {
  switch (Kind()) {
    case ekNow:
      return atDateTime;
    case ekCurrentDate:
      return atDate;
    case ekCurrentTime:
      return atTime;
    case ekToDate:
      // This type follows from the format alone, while EvaluateToDate types each value by its
      // parts. The two can differ: a date-time text at midnight evaluates to a DATE.
      return m_formater->GetResultType();
    case ekToString:
      return atString;
    case ekExtract:
      return atWord;
    default:
      RaiseUnknownOperator(30287, Kind());
  }
}

std::int32_t TVSXExprNodeDateFunction::GetSize() {
  return Kind() == ekToString ? m_formater->GetMaxTextLength() : 0;
}

}  // namespace vsx
