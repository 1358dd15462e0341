// engine/sql/parse/date_function_node.h
// TVSXExprNodeDateFunction: the clock values NOW (also SYSDATE,
// CURRENT_TIMESTAMP; kind 40), CURRENT_DATE (41) and CURRENT_TIME (42), and
// TODATE (43), TOSTRING (44) and EXTRACT (45) over one operand.
//  * The clock values read the clock again at each evaluation
//    (platform::Now, local time): DATETIME, DATE, TIME.
//  * TODATE(text, format): NULL for a NULL text; otherwise the text read by
//    the node's formatter. The value's own parts choose its type, row by row:
//    no date part (day 0) and a time gives TIME, no time part DATE (so the
//    value 0 is DATE 1899-12-30), else DATETIME. A text that does not fit
//    the format raises 30524 "Cannot convert '%s' to a date: %s".
//  * TOSTRING(value, format): NULL for NULL; otherwise the value read as a
//    date-time (a TIME as its time of day on day 0) written by the
//    formatter, as an ANSI text. A value outside the
//    years 1-9999 raises 30525 "Cannot write the value as a date: %s".
//  * EXTRACT(part FROM value): NULL for NULL; otherwise YEAR, MONTH or DAY of
//    the value read as a DATE, HOUR, MINUTE or SECOND of it read as a TIME,
//    as WORD; a date outside the years 1-9999 raises 30526 "Cannot extract
//    a part of the value: %s".
//  * Any other kind: 30130 "Unknown operator: '%s'" (30287 from
//    GetDataType).
// GetDataType: DATETIME, DATE, TIME for the clock values; TODATE the type the
// format describes (TDateFormater::GetResultType); TOSTRING VARCHAR; EXTRACT
// WORD. GetSize: TOSTRING the formatter's longest text, the others 0.
// The formatter is split from the format text once, when the node is made.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/sql/parse/expr_node.h"
#include "engine/storage/base/date_format.h"

namespace vsx {

enum TVSXExtractPart : std::uint8_t {
  epYear = 0,
  epMonth = 1,
  epDay = 2,
  epHour = 3,
  epMinute = 4,
  epSecond = 5,
};

class TVSXExprNodeDateFunction : public TVSXExprNode {
 public:
  // A clock value.
  explicit TVSXExprNodeDateFunction(std::uint8_t kind) noexcept : TVSXExprNode(kind) {}
  // TODATE or TOSTRING of argument by format.
  static std::unique_ptr<TVSXExprNodeDateFunction> Formatted(std::uint8_t kind, TVSXExprNodePtr argument,
                                                            std::string_view format);
  static std::unique_ptr<TVSXExprNodeDateFunction> Extract(TVSXExtractPart part, TVSXExprNodePtr argument);

  TVSXVariant& Evaluate() override;
  std::uint8_t GetDataType() override;
  std::int32_t GetSize() override;

  const TDateFormater* Formater() const noexcept { return m_formater.get(); }
  TVSXExtractPart ExtractPart() const noexcept { return m_part; }

 private:
  // Of a non-NULL argument.
  TVSXVariant& EvaluateToDate(const TVSXVariant& argument);
  TVSXVariant& EvaluateToString(const TVSXVariant& argument);
  TVSXVariant& EvaluateExtract(const TVSXVariant& argument);

  std::unique_ptr<TDateFormater> m_formater;
  TVSXExtractPart m_part = epYear;
};

}  // namespace vsx
