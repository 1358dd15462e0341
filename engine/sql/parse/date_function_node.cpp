#include "engine/sql/parse/date_function_node.h"

#include <cmath>
#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "platform/date_time.h"

namespace vsx {

TVSXVariant& TVSXExprNodeDateFunction::Evaluate() {
  TVSXVariant& result = Result();
  const platform::TDateTime now = platform::Now();
  switch (Kind()) {
    case ekNow:
      result.SetAsDateTime(now);
      break;
    case ekCurrentDate:
      result.SetAsDate(std::floor(now));
      break;
    case ekCurrentTime:
      result.SetAsTime(now - std::floor(now));
      break;
    default:
      throw EVSXException::CreateFmt(30130, "Unknown operator: '%s'", {std::string(OperatorText(Kind()))});
  }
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
    default:
      throw EVSXException::CreateFmt(30287, "Unknown operator: '%s'", {std::string(OperatorText(Kind()))});
  }
}

}  // namespace vsx
