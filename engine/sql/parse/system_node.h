// engine/sql/parse/system_node.h
// TVSXExprNodeSystem: LASTAUTOINC (47) and ROWNUM (49).
//  * LASTAUTOINC(table [MEMORY], field): the table is opened once, when the
//    node is made, through the installed TVSXLastAutoincSource
//    (last_autoinc_source.h); a field the table lacks raises 30337 "Field
//    '%s' not found". Each evaluation gives the table's last autoincrement
//    value of the field (LARGEINT unless the result has a type already).
//    GetDataType: the field's advanced type.
//  * ROWNUM: every evaluation counts up from 1 (the n-th evaluation of the
//    node gives n), as INTEGER.
//  * Any other kind: 30338 "Unknown operator: '%s'".
// GetSize: 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/sql/parse/expr_node.h"
#include "engine/sql/parse/last_autoinc_source.h"

namespace vsx {

class TVSXExprNodeSystem : public TVSXExprNode {
 public:
  static std::unique_ptr<TVSXExprNodeSystem> RowNum();
  // Opens the table through source; see above for the errors.
  static std::unique_ptr<TVSXExprNodeSystem> LastAutoinc(TVSXLastAutoincSource& source, std::string_view sessionName,
                                                         std::string_view databaseName, std::string tableName,
                                                         bool inMemory, std::string fieldName);

  TVSXVariant& Evaluate() override;
  std::uint8_t GetDataType() override;
  std::int32_t GetSize() override { return 0; }
  bool CanEvaluateIn(TVSXAO*, TVSXAO*, TVSXCursor*, bool) override { return true; }

  const std::string& TableName() const noexcept { return m_tableName; }
  const std::string& FieldName() const noexcept { return m_fieldName; }
  bool InMemory() const noexcept { return m_inMemory; }

 private:
  explicit TVSXExprNodeSystem(std::uint8_t kind) noexcept : TVSXExprNode(kind) {}

  std::string m_tableName;
  std::string m_fieldName;
  bool m_inMemory = false;
  std::unique_ptr<TVSXLastAutoincTable> m_table;
  std::uint8_t m_fieldType = 0;
  std::int32_t m_rowCount = 0;
};

}  // namespace vsx
