#include "engine/storage/table/partial_key_range.h"

#include <string_view>
#include <type_traits>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_def.h"
#include "engine/storage/table/record_field_value.h"
#include "engine/storage/table/scan_search_condition.h"
#include "platform/collation.h"

namespace vsx {
namespace {

// The last character raised, and its candidates: ASCII letters and digits,
// each one base letter of its own that never joins the character before it
// (a combining mark does, "æ" sorts as "ae"). One above the last base letter
// is above every text that goes on from there. Any other last character is
// dropped instead: a bound above the shorter prefix is above the longer.
constexpr std::string_view kSingleLetters = "0123456789abcdefghijklmnopqrstuvwxyz";

bool IsSingleLetter(char16_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int Collate(std::string_view a, std::string_view b, bool ignoreCase) {
  return platform::CollateA(a, b, ignoreCase);
}
int Collate(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
  return platform::CollateW(a, b, ignoreCase);
}

template <class Text>
std::optional<Text> UpperBoundOf(Text prefix, bool ignoreCase) {
  using Char = typename Text::value_type;
  while (!prefix.empty()) {
    const Char last = prefix.back();
    prefix.pop_back();
    if (!IsSingleLetter(static_cast<char16_t>(static_cast<std::make_unsigned_t<Char>>(last)))) continue;
    // Above last followed by anything is above last's base letter.
    const Text lastAndMore{last, static_cast<Char>('0')};
    std::optional<Char> best;
    for (const char letter : kSingleLetters) {
      const Char c = static_cast<Char>(letter);
      if (Collate(Text(1, c), lastAndMore, ignoreCase) <= 0) continue;
      if (!best || Collate(Text(1, c), Text(1, *best), ignoreCase) < 0) best = c;
    }
    if (best) return prefix + *best;
  }
  return std::nullopt;
}

bool IsDescending(const TVSXIndexDef& index, std::int32_t column) {
  return index.GetColumn(column).Descending;
}

// The field number of each of the condition's key columns; false when the
// range cannot be made: only the last may be text, and it must be.
bool TextColumnLast(const TVSXScanSearchCondition& condition, const TVSXIndexDef& index,
                    const TVSXFieldDefs& fields, std::int32_t& lastFieldNo) {
  if (condition.Kind != sckEqual || condition.KeyFieldCount < 1 || condition.KeyFieldCount > index.GetColumnCount() ||
      !condition.KeyRecord())
    return false;
  for (std::int32_t column = 0; column < condition.KeyFieldCount; ++column) {
    const std::int32_t fieldNo = fields.IndexOfName(index.GetColumn(column).FieldName);
    if (fieldNo < 0) return false;
    const bool text = IsStringBaseType(fields.GetFieldDef(fieldNo).BaseType());
    const bool last = column == condition.KeyFieldCount - 1;
    if (text != last) return false;
    lastFieldNo = fieldNo;
  }
  return true;
}

// Writes the upper bound of the prefix in the key's last column; false when
// the prefix has none (or is NULL).
bool WriteUpperBound(std::byte* key, const TVSXFieldDef& field, std::int32_t fieldNo, bool ignoreCase) {
  TVSXVariant value;
  ReadFieldValue(field, fieldNo, key, value);
  if (value.IsNull()) return false;
  TVSXVariant bound;
  if (IsWideStringBaseType(field.BaseType())) {
    const std::optional<std::u16string> upper = UpperBoundOf(value.GetAsWideString(), ignoreCase);
    if (!upper) return false;
    bound.SetAsWideString(*upper);
  } else {
    const std::optional<std::string> upper = UpperBoundOf(value.GetAsString(), ignoreCase);
    if (!upper) return false;
    bound.SetAsString(*upper);
  }
  WriteFieldValue(field, fieldNo, key, bound);
  return true;
}

}  // namespace

std::optional<std::string> PrefixUpperBound(std::string prefix, bool ignoreCase) {
  return UpperBoundOf(std::move(prefix), ignoreCase);
}

std::optional<std::u16string> PrefixUpperBound(std::u16string prefix, bool ignoreCase) {
  return UpperBoundOf(std::move(prefix), ignoreCase);
}

void WidenPartialKeys(TVSXScanSearchConditionArray& conditions, const TVSXFieldDefs& fields,
                      const TVSXIndexDefLookup& indexDef) {
  // Backward, so that deleting leaves the positions still to visit alone;
  // the appended bounds lie beyond them.
  for (std::int32_t i = conditions.Count() - 1; i >= 0; --i) {
    TVSXScanSearchCondition& condition = conditions[i];
    if (condition.Expression != nullptr || !condition.PartialKey || !condition.FromExpression) continue;
    const TVSXIndexDef& index = indexDef(condition.IndexID);
    std::int32_t fieldNo = -1;
    if (!TextColumnLast(condition, index, fields, fieldNo)) {
      conditions.Delete(i);
      continue;
    }
    const std::int32_t lastColumn = condition.KeyFieldCount - 1;
    const bool descending = IsDescending(index, lastColumn);
    condition.PartialKey = false;
    condition.Owners.clear();
    condition.Nodes.clear();
    condition.Kind = descending ? sckLessOrEqual : sckGreaterOrEqual;
    TVSXScanSearchCondition upper;
    upper.Assign(condition);
    if (!WriteUpperBound(upper.KeyRecord(), fields.GetFieldDef(fieldNo), fieldNo,
                         index.GetColumn(lastColumn).CaseInsensitive))
      continue;
    upper.Kind = descending ? sckGreater : sckLess;
    conditions.AddCondition(upper);
  }
}

}  // namespace vsx
