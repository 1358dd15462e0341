// engine/sql/parse/blob_node.h
// TVSXExprNodeBlob (kind 48): MIMETOBIN('base64 text'), binary data written
// in SQL text. The one operand is the quoted text.
//
// Each evaluation decodes the text (TStringFormat_MIME64, tolerant: every
// character outside the alphabet is skipped) and stores the bytes, copied, as
// a value of base type string (ANSI) holding exactly those bytes and a
// terminating zero, zero bytes included; no bytes give NULL. Readers of the
// value as text stop at its first zero byte; copies of the value (Assign,
// GetData) keep every byte.
// GetDataType: VARCHAR. GetSize: 0.
#pragma once

#include "engine/sql/parse/expr_node.h"

namespace vsx {

class TVSXExprNodeBlob : public TVSXExprNode {
 public:
  explicit TVSXExprNodeBlob(TVSXExprNodePtr text);

  TVSXVariant& Evaluate() override;
  std::uint8_t GetDataType() override;
  std::int32_t GetSize() override { return 0; }
};

}  // namespace vsx
