// engine/storage/table/partial_key_range.h
// Turning a prefix search (a key condition "=" whose text column compares
// over the length of the given value only, PartialKey: NAME LIKE 'ab%')
// into an index range the table search can scan (table_search.h).
//
// Why: texts are ordered by the collation level by level over the whole text
// (platform/collation.h: base letters first, then accents, then case), so
// the rows that begin with "ab" are no run of the index: "Ab" and "áb" sort
// between "ab" and "abc". A partial comparison cannot position a scan in
// such an order. Every text beginning with p (in the column's case rule)
// does lie in [p, u), where u is p with its last base letter raised (p "ab":
// u "ac"; a last character with no greater one is dropped first; no u at
// all leaves the range open), and that range is contiguous.
//
// WidenPartialKeys rewrites each such condition taken from an expression in
// place into the bound ">= p" (the row's key compared, "<=" on a descending
// column) and appends the bound "< u" (">" descending) when there is one.
// Both bounds give up the condition's expression nodes, so the prefix test
// stays in its expression and every row of the range is still tested; they
// keep FromExpression, as the row test leaves them to that node. A partial
// condition whose range cannot be made (not "=", a text column before the
// last one, a last column that is no text) is deleted: its node tests the
// rows. Conditions not taken from an expression are left as they are.
// Threads: no state.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vsx {

class TVSXFieldDefs;
class TVSXIndexDef;
class TVSXScanSearchConditionArray;

// The index definition of an index id.
using TVSXIndexDefLookup = std::function<const TVSXIndexDef&(std::int32_t indexID)>;

void WidenPartialKeys(TVSXScanSearchConditionArray& conditions, const TVSXFieldDefs& fields,
                      const TVSXIndexDefLookup& indexDef);

// A text that sorts, by the collation, after every text that begins with
// prefix: prefix with its last base letter raised to the next letter or
// digit (8-bit Windows-1252 / UTF-16); none when no such text is found.
std::optional<std::string> PrefixUpperBound(std::string prefix, bool ignoreCase);
std::optional<std::u16string> PrefixUpperBound(std::u16string prefix, bool ignoreCase);

}  // namespace vsx
