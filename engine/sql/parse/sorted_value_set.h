// engine/sql/parse/sorted_value_set.h
// TVSXSortedValueSet: a set of SQL values under the engine's one equality
// and order: TVSXVariant::Compare case-sensitive, whole values, NULL folded
// (NULL is the least value and equal to another NULL). It serves the
// DISTINCT aggregates (which values were seen) and the tests over an
// uncorrelated subquery's column (IN, ALL, ANY), which it answers without a
// scan of the rows.
//
// Values of different types compare as Compare does (2 equals 2.0); a probe
// whose type cannot be compared with the members raises what Compare raises.
// Unordered float values (NaN), which Compare finds equal to every value,
// are kept apart from the ordered members, so that the order stays a strict
// one and the answers stay those of a row-by-row comparison.
//
// Ownership: Insert copies the value; the set owns its copies.
// Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "engine/sql/values/variant.h"

namespace vsx {

class TVSXSortedValueSet {
 public:
  // False when an equal value is in the set already (nothing is copied then).
  bool Insert(const TVSXVariant& value);
  bool Contains(const TVSXVariant& value) const;
  // Whether some member m satisfies "m kind value" (kind 1-6, = <> > < >= <=)
  // under the set's comparison; false for an empty set.
  bool AnySatisfies(std::uint8_t kind, const TVSXVariant& value) const;
  bool Empty() const noexcept { return m_ordered.empty() && !m_hasUnordered; }
  void Clear() noexcept;

 private:
  struct Less {
    using is_transparent = void;
    bool operator()(const std::unique_ptr<TVSXVariant>& a, const std::unique_ptr<TVSXVariant>& b) const {
      return a->Compare(*b, false, false, false) == 1;
    }
    bool operator()(const std::unique_ptr<TVSXVariant>& a, const TVSXVariant& b) const {
      return a->Compare(b, false, false, false) == 1;
    }
    bool operator()(const TVSXVariant& a, const std::unique_ptr<TVSXVariant>& b) const {
      return a.Compare(*b, false, false, false) == 1;
    }
  };

  std::set<std::unique_ptr<TVSXVariant>, Less> m_ordered;
  bool m_hasUnordered = false;
};

// A float value that is no number (NaN), which orders against nothing.
bool IsUnorderedValue(const TVSXVariant& value) noexcept;

}  // namespace vsx
