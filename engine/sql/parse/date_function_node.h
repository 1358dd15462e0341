// engine/sql/parse/date_function_node.h
// TVSXExprNodeDateFunction: the clock values NOW (also SYSDATE,
// CURRENT_TIMESTAMP; kind 40), CURRENT_DATE (41) and CURRENT_TIME (42). Each
// evaluation reads the clock again (platform::Now, local time). TODATE,
// TOSTRING and EXTRACT (43-45) come with the SQL functions
// (function_syntax.h); any kind without an evaluation here raises 30130
// "Unknown operator: '%s'" (30287 from GetDataType).
// GetDataType: DATETIME, DATE, TIME; GetSize: 0.
#pragma once

#include "engine/sql/parse/expr_node.h"

namespace vsx {

class TVSXExprNodeDateFunction : public TVSXExprNode {
 public:
  explicit TVSXExprNodeDateFunction(std::uint8_t kind) noexcept : TVSXExprNode(kind) {}

  TVSXVariant& Evaluate() override;
  std::uint8_t GetDataType() override;
  std::int32_t GetSize() override { return 0; }
  bool CanEvaluateIn(TVSXAO*, TVSXAO*, TVSXCursor*, bool) override { return true; }
};

}  // namespace vsx
