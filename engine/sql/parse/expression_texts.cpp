// Free routines of the expression unit: type names, field-name lists and
// the recognition of computed default values. See expression.h.
#include <exception>
#include <string>

#include "engine/sql/parse/expression.h"
#include "engine/sql/parse/field_node.h"
#include "engine/storage/base/sql_types.h"
#include "platform/collation.h"

namespace vsx {

std::uint8_t AdvancedTypeByName(std::string_view name) noexcept {
  const TSQLFieldType* type = FindSQLType(name);
  return type ? type->AdvancedType : 0;
}

std::vector<std::string> SplitFieldNameList(std::string_view text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    // Trimmed as the class library trims: every character up to a blank.
    while (!part.empty() && static_cast<unsigned char>(part.front()) <= 32) part.remove_prefix(1);
    while (!part.empty() && static_cast<unsigned char>(part.back()) <= 32) part.remove_suffix(1);
    names.push_back(platform::AnsiUpperCase(part));
    start = end + 1;
  }
  return names;
}

bool IsDefaultValueExpression(const TVSXVariant& value) {
  if (value.IsNull() || !value.IsString()) return false;
  const std::string text = value.GetAsString();
  if (text.empty()) return false;
  try {
    TVSXExpression expression;
    if (!expression.TryParseExpression(text) || !expression.Root()) return false;
    if (expression.ContainsFieldReference()) return false;
    const TVSXVariant* result = expression.GetResultValue(true);
    return result && result->GetAsString() != text;
  } catch (const std::exception&) {
    // A text that cannot be evaluated now is kept as a constant.
    return false;
  }
}

}  // namespace vsx
