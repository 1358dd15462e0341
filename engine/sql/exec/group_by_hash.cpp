// TVSXAOGroupBy's counting of groups in a hash table (group_by.h): the
// source is read once in its own order instead of sorted on the group
// columns first.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/sql/exec/group_by.h"
#include "engine/sql/exec/integer_keys.h"
#include "engine/storage/base/sql_types.h"

namespace vsx {
namespace {

// A column's value in the key: a NULL flag byte (0 for NULL, which orders
// first), then for a value its 64 bits big-endian with the sign flipped, so
// that comparing key bytes orders as comparing values.
void AppendKeyValue(std::string& key, const TVSXVariant& value) {
  if (value.IsNull()) {
    key.push_back('\0');
    return;
  }
  key.push_back('\1');
  const auto bits = static_cast<std::uint64_t>(value.GetAsLargeint()) ^ (std::uint64_t{1} << 63);
  for (int shift = 56; shift >= 0; shift -= 8) key.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

// The groups of one integer column by value, in one flat table probed
// linearly: a row costs a probe in contiguous memory, where a map of keys
// walked a node per row and missed the processor's caches once the groups
// were many (ten thousand groups of a million rows).
class TIntegerGroupTable {
 public:
  static constexpr std::size_t kNoGroup = static_cast<std::size_t>(-1);

  // The group of value, or kNoGroup after making room for it with
  // nextGroup as its number.
  std::size_t FindOrAdd(std::int64_t value, std::size_t nextGroup) {
    if ((m_used + 1) * 2 > m_groups.size()) Grow();
    std::size_t at = SlotOf(value);
    while (m_groups[at] != kNoGroup) {
      if (m_values[at] == value) return m_groups[at];
      at = (at + 1) & (m_groups.size() - 1);
    }
    m_values[at] = value;
    m_groups[at] = nextGroup;
    ++m_used;
    return kNoGroup;
  }

 private:
  std::size_t SlotOf(std::int64_t value) const noexcept {
    // A multiplicative hash spreads runs of neighbouring values.
    const std::uint64_t mixed = static_cast<std::uint64_t>(value) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(mixed >> 20) & (m_groups.size() - 1);
  }
  void Grow() {
    std::vector<std::int64_t> values = std::move(m_values);
    std::vector<std::size_t> groups = std::move(m_groups);
    const std::size_t size = std::max<std::size_t>(1024, groups.size() * 2);
    m_values.assign(size, 0);
    m_groups.assign(size, kNoGroup);
    for (std::size_t i = 0; i < groups.size(); ++i) {
      if (groups[i] == kNoGroup) continue;
      std::size_t at = SlotOf(values[i]);
      while (m_groups[at] != kNoGroup) at = (at + 1) & (size - 1);
      m_values[at] = values[i];
      m_groups[at] = groups[i];
    }
  }

  std::vector<std::int64_t> m_values;
  std::vector<std::size_t> m_groups;  // kNoGroup: a free slot
  std::size_t m_used = 0;
};

}  // namespace

// Sorting pays only where no index orders the group columns already (an
// index walk reads its keys alone, no rows).
bool TVSXAOGroupBy::ChoosesHashGroups() {
  // TOP stops reading once it has its groups, which must then come in the
  // order asked for.
  if (m_wholeInput || !m_countRows || m_topRowCount > 0 || !m_left->IsTableLeaf() || !m_left->ResultTable() ||
      m_left->Distinct())
    return false;
  std::vector<std::string> names;
  for (const std::int32_t n : m_groupFields) {
    const TVSXFieldLink& link = Link(n);
    if (!IsIntegerAdvancedType(link.DataType)) return false;
    names.push_back(m_left->Link(link.SourceFieldNo).Name);
  }
  const std::vector<std::string> directions(names.size(), "ASC");
  const std::vector<std::string> cases(names.size(), "CASE");
  return !m_left->ResultTable()->HasIndexOn(names, directions, cases);
}

bool TVSXAOGroupBy::OrderIsGroupOrder() {
  if (m_wholeInput || !HasOrderBy() || Distinct() || m_topRowCount > 0) return false;
  const std::vector<std::string>& fields = OrderByFields();
  if (fields.size() > m_groupFields.size()) return false;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    std::int32_t n = -1;
    if (!FindLinkByName(fields[k], n) || n != m_groupFields[k]) return false;
    if (OrderByDirections()[k] != "ASC" || OrderByCases()[k] != "CASE") return false;
  }
  return true;
}

void TVSXAOGroupBy::Execute(bool isRoot, TVSXAO* outerOperator, TVSXCursor* outerCursor) {
  CollectAggregates();
  m_countRows = !m_wholeInput && CountsRowsOnly();
  // Once chosen, the source's order is gone: a later run counts the same way.
  if (!m_hashGroups && ChoosesHashGroups()) {
    m_hashGroups = true;
    m_left->SetOrderBy("", "", "");
  }
  // The groups come in that order already: no index of the result.
  if (OrderIsGroupOrder()) ClearOrderBy();
  // The list names expressions the finished result's links let go.
  try {
    TVSXAOBase::Execute(isRoot, outerOperator, outerCursor);
  } catch (...) {
    m_aggregates.clear();
    throw;
  }
  m_aggregates.clear();
}

// A kept plan's next run chooses again: its source's order is back.
void TVSXAOGroupBy::ForgetRunChoices() {
  m_hashGroups = false;
  std::vector<THashGroup>().swap(m_hashGroupList);
  m_hashAt = 0;
}

void TVSXAOGroupBy::BuildHashGroups() {
  m_hashGroupList.clear();
  m_hashAt = 0;
  TVSXResultTable& source = *m_left->ResultTable();
  std::string key;
  if (m_groupFields.size() == 1) {
    TIntegerGroupTable groups;
    std::size_t nullGroup = TIntegerGroupTable::kNoGroup;
    const std::int32_t fieldNo = Link(m_groupFields.front()).SourceFieldNo;
    for (; !m_left->Eof(); m_left->Next()) {
      m_left->GetFieldValue(m_value, fieldNo, true);
      std::size_t group = nullGroup;
      if (m_value.IsNull()) {
        if (group == TIntegerGroupTable::kNoGroup) nullGroup = m_hashGroupList.size();
      } else {
        group = groups.FindOrAdd(m_value.GetAsLargeint(), m_hashGroupList.size());
      }
      if (group == TIntegerGroupTable::kNoGroup) {
        key.clear();
        AppendKeyValue(key, m_value);
        group = m_hashGroupList.size();
        m_hashGroupList.push_back(THashGroup{key, 0, source.SavePosition()});
      }
      ++m_hashGroupList[group].Count;
    }
    SortHashGroups();
    return;
  }
  std::unordered_map<std::string, std::size_t> groupOf;
  for (; !m_left->Eof(); m_left->Next()) {
    key.clear();
    for (const std::int32_t n : m_groupFields) {
      m_left->GetFieldValue(m_value, Link(n).SourceFieldNo, true);
      AppendKeyValue(key, m_value);
    }
    const auto [at, added] = groupOf.try_emplace(key, m_hashGroupList.size());
    if (added) m_hashGroupList.push_back(THashGroup{key, 0, source.SavePosition()});
    ++m_hashGroupList[at->second].Count;
  }
  SortHashGroups();
}

void TVSXAOGroupBy::SortHashGroups() {
  std::sort(m_hashGroupList.begin(), m_hashGroupList.end(),
            [](const THashGroup& a, const THashGroup& b) { return a.Key < b.Key; });
}

void TVSXAOGroupBy::NextHashGroup() {
  TVSXResultTable& source = *m_left->ResultTable();
  if (m_firstCall) {
    m_firstCall = false;
    BuildHashGroups();
    if (m_hashGroupList.empty()) {
      // No rows: one row of reset aggregates, when there are any to show.
      source.Cursor().HoldReads(false);
      SetCountStar(0);
      m_atEnd = !m_hasExpressionColumns;
      m_sourceDone = true;
      return;
    }
  } else if (m_sourceDone || ++m_hashAt >= m_hashGroupList.size()) {
    m_atEnd = true;
    return;
  }
  const THashGroup& group = m_hashGroupList[m_hashAt];
  source.RestorePosition(group.Row);
  SetCountStar(group.Count);
  if (m_hashAt + 1 == m_hashGroupList.size()) source.Cursor().HoldReads(false);
}

}  // namespace vsx
