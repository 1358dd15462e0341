/*
 * Reduces the ANDed key conditions of each index to fewer or narrower ones and detects pairs that
 * exclude each other. MergeKeyConditions sorts them into groups by index, MergeInto runs each
 * against its group's accepted list, and MergeOutcome, a pure table, turns two kinds, a key
 * comparison and two field counts into a verdict. Accepted entries only point into the source, so
 * its conditions must stay in place until the survivors are written out.
 */
#include "engine/storage/table/key_condition_merge.h"

#include <algorithm>
#include <vector>

#include "engine/storage/table/scan_search_condition.h"

namespace vsx {

// A negative rc means the accepted key sorts before the new one. Zero only says that the shared
// leading fields agree, so with different field counts one condition may still be narrower; the
// length flags settle those cases.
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
        // On a tie, A = 3 with (A,B) <= (3,5) needs both, since B is still limited. With the
        // lengths swapped, (A,B) = (3,5) already implies A <= 3 and is kept.
        case sckLessOrEqual: return rc < 0 ? O::Keep : rc == 0 ? (aShorter ? O::Both : O::Keep) : O::Empty;
        case sckGreaterOrEqual: return rc < 0 ? O::Empty : rc == 0 ? (aShorter ? O::Both : O::Keep) : O::Keep;
        default: return O::Both;
      }
    case sckLess:
      switch (newKind) {
        case sckEqual: return rc > 0 ? O::New : O::Empty;
        // For strict bounds that tie, the shorter is the narrower: A < 3 implies (A,B) < (3,5),
        // not the reverse.
        case sckLess: return rc < 0 ? O::Keep : rc == 0 ? O::Shorter : O::New;
        case sckGreater: return rc <= 0 ? O::Empty : O::Both;
        case sckLessOrEqual: return rc <= 0 ? O::Keep : O::New;
        // A < 3 excludes (A,B) >= (3,5), but (A,B) < (3,5) with A >= 3 still admits (3,4), so a
        // longer accepted key keeps both.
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
        // Inclusive bounds turn the tie around: (A,B) <= (3,5) implies A <= 3, so the longer one
        // wins.
        case sckLessOrEqual: return rc < 0 ? O::Keep : rc == 0 ? O::Longer : O::New;
        case sckGreaterOrEqual:
          // Only bounds over the same fields close to a point; A <= 3 with (A,B) >= (3,5) still
          // admits (3,9).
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
      // A kind outside the five merges with nothing, so no condition is dropped on its account.
      return O::Both;
  }
}

namespace {

// An accepted condition: the source condition it stands for, with the kind
// a merge may have narrowed it to ("="). Nothing is copied until the end.
struct TVSXAccepted {
  const TVSXScanSearchCondition* condition;
  std::uint8_t kind;
};

struct TVSXIndexGroup {
  std::int32_t indexID;
  std::vector<TVSXAccepted> accepted;
};

bool IsStrictOrdering(std::uint8_t kind) noexcept {
  return kind == sckLess || kind == sckGreater;
}

// Pairs the table leaves alone.
bool Mergeable(const TVSXAccepted& a, const TVSXScanSearchCondition& n) noexcept {
  const TVSXScanSearchCondition& c = *a.condition;
  if (c.PartialKey || n.PartialKey) return false;
  // Without this test a tie would come out as Empty, yet A = 3 and (A,B) < (3,5) are both met by
  // (3,4). The next line covers the same pair met in the other order.
  if (a.kind == sckEqual && IsStrictOrdering(n.Kind) && c.KeyFieldCount < n.KeyFieldCount) return false;
  if (n.Kind == sckEqual && IsStrictOrdering(a.kind) && n.KeyFieldCount < c.KeyFieldCount) return false;
  return true;
}

// Merges n into the accepted conditions of its index; false: no row can pass.
bool MergeInto(TVSXIndexGroup& group, const TVSXScanSearchCondition& n, const TVSXConditionKeyCompare& compareKeys) {
  // The first verdict other than Both ends the walk, so later entries are not compared with n.
  // With A > 2 and A < 9 accepted, A = 12 replaces the first and A < 9 stays: true means no
  // contradiction was found, not that a row exists.
  for (TVSXAccepted& a : group.accepted) {
    if (!Mergeable(a, n)) continue;
    const std::int32_t fields = a.condition->KeyFieldCount;
    const int rc = compareKeys(*a.condition, n, std::min(fields, n.KeyFieldCount));
    switch (MergeOutcome(a.kind, n.Kind, rc, fields, n.KeyFieldCount)) {
      case TVSXMergeOutcome::Empty:
        return false;
      case TVSXMergeOutcome::Keep:
        return true;
      case TVSXMergeOutcome::New:
        a = {&n, n.Kind};
        return true;
      case TVSXMergeOutcome::Shorter:
        if (n.KeyFieldCount < fields) a = {&n, n.Kind};
        return true;
      case TVSXMergeOutcome::Longer:
        if (n.KeyFieldCount > fields) a = {&n, n.Kind};
        return true;
      case TVSXMergeOutcome::LongerMadeEqual:
        if (n.KeyFieldCount > fields) a.condition = &n;
        // A >= 4 followed by A <= 4 ends here: the key stays that of the accepted condition and
        // only the kind beside the pointer changes, as the source is const.
        a.kind = sckEqual;
        return true;
      case TVSXMergeOutcome::Both:
        // Leaves the switch only; the loop goes on to the next accepted condition.
        break;
    }
  }
  group.accepted.push_back({&n, n.Kind});
  return true;
}

// The field counts must match before the keys are compared, because the comparison runs over x's
// count for both.
bool Identical(const TVSXAccepted& a, const TVSXAccepted& b, const TVSXConditionKeyCompare& compareKeys) {
  const TVSXScanSearchCondition& x = *a.condition;
  const TVSXScanSearchCondition& y = *b.condition;
  return a.kind == b.kind && x.KeyFieldCount == y.KeyFieldCount && x.PartialKey == y.PartialKey &&
         compareKeys(x, y, x.KeyFieldCount) == 0;
}

// An item with neither an expression nor an index counts as no key condition and does not reach
// the result.
bool IsKeyCondition(const TVSXScanSearchCondition& condition) noexcept {
  return condition.Expression == nullptr && condition.IndexID != -1;
}

}  // namespace

bool MergeKeyConditions(const TVSXScanSearchConditionArray& source, TVSXScanSearchConditionArray& merged,
                        const TVSXConditionKeyCompare& compareKeys) {
  std::int32_t keyConditions = 0;
  for (std::int32_t i = 0; i < source.Count(); ++i) keyConditions += IsKeyCondition(source[i]) ? 1 : 0;
  // A lone key condition (a point lookup) has nothing to merge with.
  if (keyConditions == 1) {
    for (std::int32_t i = 0; i < source.Count(); ++i)
      if (IsKeyCondition(source[i])) merged.AddSharing(source[i]);
  } else if (keyConditions > 1) {
    std::vector<TVSXIndexGroup> groups;
    for (std::int32_t i = 0; i < source.Count(); ++i) {
      const TVSXScanSearchCondition& condition = source[i];
      if (!IsKeyCondition(condition)) continue;
      auto group = std::find_if(groups.begin(), groups.end(),
                                [&](const TVSXIndexGroup& g) { return g.indexID == condition.IndexID; });
      // Inserting may move the groups, so the iterator is taken from insert.
      if (group == groups.end()) group = groups.insert(groups.end(), TVSXIndexGroup{condition.IndexID, {}});
      // A contradiction on one index is enough to stop, because all the conditions must hold
      // together.
      if (!MergeInto(*group, condition, compareKeys)) return false;
    }
    for (TVSXIndexGroup& group : groups) {
      const auto& accepted = group.accepted;
      for (std::size_t i = 0; i < accepted.size(); ++i) {
        // Repeats can survive merging, since PartialKey pairs are never merged: the same prefix
        // condition given twice is accepted twice. Looking only at later entries leaves the last
        // copy.
        const bool repeated = std::any_of(accepted.begin() + static_cast<std::ptrdiff_t>(i) + 1, accepted.end(),
                                          [&](const TVSXAccepted& later) {
                                            return Identical(accepted[i], later, compareKeys);
                                          });
        if (repeated) continue;
        // The kind is set afterwards because a merge may have narrowed it to "=" while the source
        // condition keeps its own.
        merged.AddSharing(*accepted[i].condition).Kind = accepted[i].kind;
      }
    }
  }
  for (std::int32_t i = 0; i < source.Count(); ++i)
    if (source[i].Expression != nullptr) merged.AddExpression(source[i].Expression);
  return true;
}

}  // namespace vsx
