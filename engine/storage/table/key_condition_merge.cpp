#include "engine/storage/table/key_condition_merge.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/storage/table/scan_search_condition.h"

namespace vsx {

TVSXMergeOutcome MergeOutcome(std::uint8_t acceptedKind, std::uint8_t newKind, int rc, std::int32_t acceptedFields,
                              std::int32_t newFields) noexcept {
  using O = TVSXMergeOutcome;
  const bool aShorter = acceptedFields < newFields;
  const bool aNotLonger = acceptedFields <= newFields;
  const bool nNotShorter = newFields >= acceptedFields;
  const bool nNotLonger = newFields <= acceptedFields;
  const bool sameLength = acceptedFields == newFields;
  switch (acceptedKind) {
    case sckEqual:
      switch (newKind) {
        case sckEqual: return rc == 0 ? O::Longer : O::Empty;
        case sckLess: return rc < 0 ? O::Keep : O::Empty;
        case sckGreater: return rc > 0 ? O::Keep : O::Empty;
        case sckLessOrEqual: return rc < 0 ? O::Keep : rc == 0 ? (aShorter ? O::Both : O::Keep) : O::Empty;
        case sckGreaterOrEqual: return rc < 0 ? O::Empty : rc == 0 ? (aShorter ? O::Both : O::Keep) : O::Keep;
        default: return O::Both;
      }
    case sckLess:
      switch (newKind) {
        case sckEqual: return rc > 0 ? O::New : O::Empty;
        case sckLess: return rc < 0 ? O::Keep : rc == 0 ? O::Shorter : O::New;
        case sckGreater: return rc <= 0 ? O::Empty : O::Both;
        case sckLessOrEqual: return rc <= 0 ? O::Keep : O::New;
        case sckGreaterOrEqual: return rc < 0 ? O::Empty : rc == 0 ? (aNotLonger ? O::Empty : O::Both) : O::Both;
        default: return O::Both;
      }
    case sckGreater:
      switch (newKind) {
        case sckEqual: return rc < 0 ? O::New : O::Empty;
        case sckLess: return rc < 0 ? O::Both : O::Empty;
        case sckGreater: return rc > 0 ? O::Keep : rc == 0 ? O::Shorter : O::New;
        case sckLessOrEqual: return rc < 0 ? O::Both : rc == 0 ? (aNotLonger ? O::Empty : O::Both) : O::Empty;
        case sckGreaterOrEqual: return rc >= 0 ? O::Keep : O::New;
        default: return O::Both;
      }
    case sckLessOrEqual:
      switch (newKind) {
        case sckEqual: return rc < 0 ? O::Empty : rc == 0 ? (nNotShorter ? O::New : O::Both) : O::New;
        case sckLess: return rc < 0 ? O::Keep : rc == 0 ? O::Both : O::New;
        case sckGreater: return rc < 0 ? O::Empty : rc == 0 ? (nNotLonger ? O::Empty : O::Both) : O::Both;
        case sckLessOrEqual: return rc < 0 ? O::Keep : rc == 0 ? O::Longer : O::New;
        case sckGreaterOrEqual:
          return rc < 0 ? O::Empty : rc == 0 ? (sameLength ? O::LongerMadeEqual : O::Both) : O::Both;
        default: return O::Both;
      }
    case sckGreaterOrEqual:
      switch (newKind) {
        case sckEqual: return rc < 0 ? O::New : rc == 0 ? (nNotShorter ? O::New : O::Both) : O::Empty;
        case sckLess: return rc < 0 ? O::Both : rc == 0 ? (nNotLonger ? O::Empty : O::Both) : O::Empty;
        case sckGreater: return rc <= 0 ? O::New : O::Keep;
        case sckLessOrEqual:
          return rc < 0 ? O::Both : rc == 0 ? (sameLength ? O::LongerMadeEqual : O::Both) : O::Empty;
        case sckGreaterOrEqual: return rc < 0 ? O::New : rc == 0 ? O::Longer : O::Keep;
        default: return O::Both;
      }
    default:
      return O::Both;
  }
}

namespace {

using TVSXConditionPtr = std::unique_ptr<TVSXScanSearchCondition>;

struct TVSXIndexGroup {
  std::int32_t indexID;
  std::vector<TVSXConditionPtr> accepted;
};

bool IsStrictOrdering(std::uint8_t kind) noexcept {
  return kind == sckLess || kind == sckGreater;
}

// Pairs the table leaves alone.
bool Mergeable(const TVSXScanSearchCondition& a, const TVSXScanSearchCondition& n) noexcept {
  if (a.PartialKey || n.PartialKey) return false;
  if (a.Kind == sckEqual && IsStrictOrdering(n.Kind) && a.KeyFieldCount < n.KeyFieldCount) return false;
  if (n.Kind == sckEqual && IsStrictOrdering(a.Kind) && n.KeyFieldCount < a.KeyFieldCount) return false;
  return true;
}

TVSXConditionPtr CopyOf(const TVSXScanSearchCondition& source) {
  auto copy = std::make_unique<TVSXScanSearchCondition>();
  copy->Assign(source);
  return copy;
}

// Merges n into the accepted conditions of its index; false: no row can pass.
bool MergeInto(TVSXIndexGroup& group, const TVSXScanSearchCondition& n, const TVSXConditionKeyCompare& compareKeys) {
  for (TVSXConditionPtr& a : group.accepted) {
    if (!Mergeable(*a, n)) continue;
    const int rc = compareKeys(*a, n, std::min(a->KeyFieldCount, n.KeyFieldCount));
    switch (MergeOutcome(a->Kind, n.Kind, rc, a->KeyFieldCount, n.KeyFieldCount)) {
      case TVSXMergeOutcome::Empty:
        return false;
      case TVSXMergeOutcome::Keep:
        return true;
      case TVSXMergeOutcome::New:
        a->Assign(n);
        return true;
      case TVSXMergeOutcome::Shorter:
        if (n.KeyFieldCount < a->KeyFieldCount) a->Assign(n);
        return true;
      case TVSXMergeOutcome::Longer:
        if (n.KeyFieldCount > a->KeyFieldCount) a->Assign(n);
        return true;
      case TVSXMergeOutcome::LongerMadeEqual:
        if (n.KeyFieldCount > a->KeyFieldCount) a->Assign(n);
        a->Kind = sckEqual;
        return true;
      case TVSXMergeOutcome::Both:
        break;
    }
  }
  group.accepted.push_back(CopyOf(n));
  return true;
}

bool Identical(const TVSXScanSearchCondition& a, const TVSXScanSearchCondition& b,
               const TVSXConditionKeyCompare& compareKeys) {
  return a.Kind == b.Kind && a.KeyFieldCount == b.KeyFieldCount && a.PartialKey == b.PartialKey &&
         compareKeys(a, b, a.KeyFieldCount) == 0;
}

}  // namespace

bool MergeKeyConditions(const TVSXScanSearchConditionArray& source, TVSXScanSearchConditionArray& merged,
                        const TVSXConditionKeyCompare& compareKeys) {
  std::vector<TVSXIndexGroup> groups;
  for (std::int32_t i = 0; i < source.Count(); ++i) {
    const TVSXScanSearchCondition& condition = source[i];
    if (condition.Expression != nullptr || condition.IndexID == -1) continue;
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const TVSXIndexGroup& g) { return g.indexID == condition.IndexID; });
    if (group == groups.end()) group = groups.insert(groups.end(), TVSXIndexGroup{condition.IndexID, {}});
    if (!MergeInto(*group, condition, compareKeys)) return false;
  }
  for (TVSXIndexGroup& group : groups) {
    auto& accepted = group.accepted;
    for (std::size_t i = 0; i < accepted.size(); ++i) {
      const bool repeated = std::any_of(accepted.begin() + static_cast<std::ptrdiff_t>(i) + 1, accepted.end(),
                                        [&](const TVSXConditionPtr& later) {
                                          return Identical(*accepted[i], *later, compareKeys);
                                        });
      if (!repeated) merged.AddCondition(*accepted[i]);
    }
  }
  for (std::int32_t i = 0; i < source.Count(); ++i)
    if (source[i].Expression != nullptr) merged.AddExpression(source[i].Expression);
  return true;
}

}  // namespace vsx
