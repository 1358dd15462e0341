#include "engine/sql/parse/system_node.h"

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

std::unique_ptr<TVSXExprNodeSystem> TVSXExprNodeSystem::RowNum() {
  return std::unique_ptr<TVSXExprNodeSystem>(new TVSXExprNodeSystem(ekRowNum));
}

std::unique_ptr<TVSXExprNodeSystem> TVSXExprNodeSystem::LastAutoinc(TVSXLastAutoincSource& source,
                                                                    std::string_view sessionName,
                                                                    std::string_view databaseName,
                                                                    std::string tableName, bool inMemory,
                                                                    std::string fieldName) {
  std::unique_ptr<TVSXExprNodeSystem> node(new TVSXExprNodeSystem(ekLastAutoinc));
  node->m_table = source.Open(sessionName, databaseName, tableName, inMemory);
  if (!node->m_table) RaiseNilPointer(30338);
  node->m_fieldType = node->m_table->FieldAdvancedType(fieldName);
  if (node->m_fieldType == 0) throw EVSXException::CreateFmt(30337, "Field '%s' not found", {fieldName});
  node->m_tableName = std::move(tableName);
  node->m_fieldName = std::move(fieldName);
  node->m_inMemory = inMemory;
  return node;
}

TVSXVariant& TVSXExprNodeSystem::Evaluate() {
  TVSXVariant& result = Result();
  switch (Kind()) {
    case ekLastAutoinc:
      result.SetNull();
      result.SetAsLargeint(m_table->GetLastAutoinc(m_fieldName));
      break;
    case ekRowNum:
      // Wraps rather than overflow after 2^31 evaluations of one node.
      m_rowCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_rowCount) + 1u);
      result.SetAsInteger(m_rowCount);
      break;
    default:
      throw EVSXException::CreateFmt(30338, "Unknown operator: '%s'", {std::string(OperatorText(Kind()))});
  }
  return result;
}

std::uint8_t TVSXExprNodeSystem::GetDataType() {
  return Kind() == ekLastAutoinc ? m_fieldType : static_cast<std::uint8_t>(atInteger);
}

}  // namespace vsx
