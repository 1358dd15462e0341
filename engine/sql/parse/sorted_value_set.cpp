#include "engine/sql/parse/sorted_value_set.h"

#include <cmath>

#include "engine/sql/parse/comparison_node.h"
#include "engine/sql/values/value_bytes.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {

bool IsUnorderedValue(const TVSXVariant& value) noexcept {
  const std::uint8_t type = value.DataType();
  const bool isFloat = type == btSingle || type == btFloat || type == btExtended || type == btCurrency;
  return isFloat && !value.IsNull() && std::isnan(LoadFloatValue(type, value.Data()));
}

bool TVSXSortedValueSet::Insert(const TVSXVariant& value) {
  if (IsUnorderedValue(value)) {
    const bool fresh = !m_hasUnordered;
    m_hasUnordered = true;
    return fresh;
  }
  if (m_ordered.find(value) != m_ordered.end()) return false;
  auto copy = std::make_unique<TVSXVariant>();
  copy->Assign(value, true);
  m_ordered.insert(std::move(copy));
  return true;
}

bool TVSXSortedValueSet::Contains(const TVSXVariant& value) const {
  // A NaN on either side compares equal.
  if (IsUnorderedValue(value)) return !Empty();
  if (m_hasUnordered) return true;
  return m_ordered.find(value) != m_ordered.end();
}

bool TVSXSortedValueSet::AnySatisfies(std::uint8_t kind, const TVSXVariant& value) const {
  if (Empty()) return false;
  const bool equalHolds = kind == ekEqual || kind == ekGreaterOrEqual || kind == ekLessOrEqual;
  if (IsUnorderedValue(value)) return equalHolds;
  if (m_hasUnordered && equalHolds) return true;
  if (m_ordered.empty()) return false;
  const TVSXVariant& least = **m_ordered.begin();
  const TVSXVariant& greatest = **m_ordered.rbegin();
  switch (kind) {
    case ekEqual:
      return m_ordered.find(value) != m_ordered.end();
    case ekNotEqual:
      // Members are distinct, so two of them cannot both equal the value.
      return m_ordered.size() > 1 || least.Compare(value, false, false, false) != 0;
    case ekLess:
    case ekLessOrEqual:
      return ComparisonHolds(kind, least.Compare(value, false, false, false));
    default:
      return ComparisonHolds(kind, greatest.Compare(value, false, false, false));
  }
}

void TVSXSortedValueSet::Clear() noexcept {
  m_ordered.clear();
  m_hasUnordered = false;
}

}  // namespace vsx
