// Range scans, range estimates and the removal of duplicate keys from a
// record bitmap.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/btree_record_index.h"
#include "engine/storage/table/btree_record_index_p.h"
#include "engine/storage/table/record_bitmap.h"
#include "engine/storage/table/scan_search_condition.h"

namespace vsx {

using record_index::TVSXKeyNarrowing;
using record_index::TVSXRecordKey;

// Runs range scans, estimates the rows in a range and thins a bitmap to one row per key. ScanNext
// keeps its place in the scan state: the first call sets CurrentPath and, given a start condition,
// EndPath; later calls move CurrentPath one entry and compare the two. Condition searches narrow
// the key layout shared by the whole index, so the TVSXKeyNarrowing guard has to live as long as
// the comparisons do. For the estimate, CompareConditionKinds decides from the first condition's
// kind alone which bound is the lower one.
int TVSXBTreeRecordIndex::CompareConditionKinds(const TVSXScanSearchCondition& a,
                                                const TVSXScanSearchCondition& /*b*/) const {
  switch (a.Kind) {
    case sckGreater:
    case sckGreaterOrEqual:
      return -1;
    case sckLess:
    case sckLessOrEqual:
      return 1;
    default:
      return 0;
  }
}

bool TVSXBTreeRecordIndex::LocateCondition(std::int32_t sessionID, bool forward, TVSXKeyPath& path,
                                           const TVSXScanSearchCondition& condition, bool partialKey) {
  TVSXBTreePagePtr root = TVSXBTreePage::Load(Pages(), KeyRef(), sessionID, RootPageNo());
  // The guard is declared before the search and destroyed after the result is computed, so the
  // full column count and lengths are back when the caller goes on.
  TVSXKeyNarrowing narrowing(KeyRef(), condition.KeyFieldCount);
  const TVSXRecordKey key(KeyRef(), condition.KeyRecord());
  narrowing.SetCompareLengths(condition.KeyRecord(), partialKey);
  path.Clear();
  return root->LocateEntry(sessionID, forward, path, condition.Kind, key.data());
}

bool TVSXBTreeRecordIndex::PositionScan(std::int32_t sessionID, bool first, TVSXIndexScanState& state,
                                        const TVSXRecordID& recordID, const std::byte* buffer,
                                        const TVSXScanSearchCondition* startCondition, bool forward) {
  TVSXKeyPath& current = state.CurrentPath;
  if (!startCondition) {
    // A forward scan starts on the first entry of the index, a backward scan on the last.
    if (first) return Walker().PathStep(sessionID, RootPageNo(), /*firstOrLast=*/true, current, forward);
    return FindRecordPath(sessionID, recordID, current, buffer);
  }
  if (!LocateCondition(sessionID, forward, current, *startCondition, startCondition->PartialKey)) return false;
  if (first) return true;
  // Continuing from the cursor's row: from there when it lies inside the
  // range, else from just before the range's first entry.
  TVSXKeyPath row;
  // The cursor's row must have an entry in this index; without one the scan ends here.
  if (!FindRecordPath(sessionID, recordID, row, buffer)) return false;
  const int order = ComparePaths(&row, &current);
  // ScanNext steps once after a continuing call, so current must rest one entry before the answer.
  // With a forward range starting at entry 20, a cursor on 35 leads to 36; a cursor on 12 sets
  // current to 19, and the step reaches 20.
  if (forward ? order >= 0 : order <= 0) {
    current = row;
    return true;
  }
  TVSXBTreePathWalker walker = Walker();
  // This step cannot run off the index: the cursor's row was found on the far side of current, so
  // an entry exists there.
  return forward ? walker.PathPrior(sessionID, current) : walker.PathNext(sessionID, current);
}

bool TVSXBTreeRecordIndex::EndAtLoneEqualEntry(std::int32_t sessionID, bool forward,
                                               const TVSXScanSearchCondition& equality, TVSXIndexScanState& state,
                                               TVSXRecordID& current) {
  // Equal keys stand side by side, so a neighbour of another key in the same
  // leaf closes the range (the usual case of a key that is unique).
  TVSXKeyNarrowing narrowing(KeyRef(), equality.KeyFieldCount);
  const TVSXRecordKey key(KeyRef(), equality.KeyRecord());
  narrowing.SetCompareLengths(equality.KeyRecord(), equality.PartialKey);
  if (!NeighbourHasOtherKey(sessionID, state.CurrentPath, forward, key.data(), &current)) return false;
  // With both paths on the same entry, the comparison in ScanNext accepts this call and puts the
  // next step out of range, in either direction.
  state.EndPath = std::make_unique<TVSXKeyPath>(state.CurrentPath);
  return true;
}

// The comparison uses the columns and lengths in force, so the caller must have set its narrowing
// and made the key before.
bool TVSXBTreeRecordIndex::NeighbourHasOtherKey(std::int32_t sessionID, const TVSXKeyPath& path, bool forward,
                                                const std::byte* key, TVSXRecordID* current) {
  TVSXBTreePagePtr leaf = Walker().LoadPathLeaf(sessionID, path, 20068);
  const std::int32_t entryNo = path.Deepest().EntryNo;
  if (current) *current = record_index::RecordIDOf(leaf->EntryRef(entryNo));
  const std::int32_t neighbour = entryNo + (forward ? 1 : -1);
  // At the edge of the leaf the neighbour lies on another page or does not exist. False here means
  // undecided, and the caller falls back to the full search.
  if (neighbour < 0 || neighbour >= leaf->EntryCount()) return false;
  return KeyRef().CompareSearchKey(key, leaf->EntryKey(neighbour), leaf->EntryRef(neighbour), nullptr, sessionID,
                                   /*leafMode=*/true) != 0;
}

bool TVSXBTreeRecordIndex::SetScanEnd(std::int32_t sessionID, bool forward,
                                      const TVSXScanSearchCondition* startCondition,
                                      const TVSXScanSearchCondition* stopCondition, TVSXIndexScanState& state) {
  // EndPath stays empty, and ScanNext then runs until the index ends.
  if (!startCondition) return true;
  state.EndPath = std::make_unique<TVSXKeyPath>();
  const TVSXScanSearchCondition& end = stopCondition ? *stopCondition : *startCondition;
  // Searching against the scan direction finds the last entry in range: for a forward scan up to
  // <= 20 over 10, 15, 20, 25 it lands on 20. PartialKey of the start condition applies to both
  // ends.
  return LocateCondition(sessionID, !forward, *state.EndPath, end, startCondition->PartialKey);
}

bool TVSXBTreeRecordIndex::ScanNext(std::int32_t sessionID, bool first, TVSXIndexScanState* state,
                                    TVSXRecordID& recordID, const std::byte* buffer,
                                    const TVSXScanSearchCondition* stopCondition,
                                    const TVSXScanSearchCondition* startCondition, bool forward) {
  if (!state) RaisePointerIsNil(20077);
  // A new scan needs a fresh state, since the paths of a started one would be mixed with the new
  // range.
  if (first && state->Started) throw EVSXException(20078, "Index error: invalid params");
  bool inRange = true;
  // The first entry's row when the leaf was at hand for it already.
  bool haveRow = false;
  TVSXRecordID atFirst;
  // A state not yet started is positioned even when first is false: the scan then continues from
  // the cursor's row.
  if (first || !state->Started)
    inRange = PositionScan(sessionID, first, *state, recordID, buffer, startCondition, forward);
  if (inRange && !state->Started) {
    // A scan from the start of an equality's range stands on its first entry.
    const bool equality = first && startCondition && startCondition->Kind == sckEqual &&
                          (!stopCondition || stopCondition == startCondition);
    const bool lone = equality && EndAtLoneEqualEntry(sessionID, forward, *startCondition, *state, atFirst);
    // atFirst is filled even when the entry turned out not to be alone, so the leaf need not be
    // loaded again for the row.
    haveRow = equality;
    if (!lone) inRange = SetScanEnd(sessionID, forward, startCondition, stopCondition, *state);
  }
  // A first call already stands on its answer; other calls stand on the entry before it.
  if (inRange && !first)
    inRange = Walker().PathStep(sessionID, RootPageNo(), /*firstOrLast=*/false, state->CurrentPath, forward);
  if (inRange && state->EndPath) {
    // This also catches ends that have crossed: for >= 12 and <= 11 over 10 and 15 the start lands
    // on 15 and the end on 10, so no row is returned.
    const int order = ComparePaths(&state->CurrentPath, state->EndPath.get());
    inRange = forward ? order <= 0 : order >= 0;
  }
  if (!inRange) return false;
  recordID = haveRow ? atFirst : GetPathRecordID(sessionID, state->CurrentPath);
  // Set only once a row is returned, so a call that finds nothing leaves the state not started.
  if (!state->Started) {
    state->Forward = forward;
    state->Started = true;
  }
  return true;
}

std::int64_t TVSXBTreeRecordIndex::EstimateRowsInRange(std::int32_t sessionID, const TVSXScanSearchCondition& a,
                                                       const TVSXScanSearchCondition& b, std::int64_t rowCount) {
  TVSXBTreePagePtr root = LoadRoot(sessionID, 20125);
  const bool aIsLower = CompareConditionKinds(a, b) < 0;
  const TVSXScanSearchCondition& low = aIsLower ? a : b;
  const TVSXScanSearchCondition& high = aIsLower ? b : a;
  // Both bounds are searched with the column count of the lower one.
  const TVSXKeyNarrowing narrowing(KeyRef(), low.KeyFieldCount);
  // Where the first entry of the range lies, as a fraction of the index;
  // -1 when the bound finds nothing.
  const auto position = [&](const TVSXScanSearchCondition& bound, bool forward, bool loneEqual) {
    const TVSXRecordKey key(KeyRef(), bound.KeyRecord());
    TVSXKeyPath path;
    if (!root->LocateEntry(sessionID, forward, path, bound.Kind, key.data())) return -1.0;
    // The one entry of an equality whose neighbour holds another key: the
    // search from the other end would find the same place, so no second
    // search is made (the range's rows are then 0, as that would give).
    if (loneEqual && NeighbourHasOtherKey(sessionID, path, forward, key.data(), nullptr)) return -2.0;
    return path.GetApproxPosition();
  };
  // The same object must be passed for both bounds; two conditions with equal contents take the
  // ordinary way with two searches.
  const bool equality = &a == &b && a.Kind == sckEqual && !a.PartialKey;
  const double lower = position(low, /*forward=*/true, equality);
  if (lower < 0) return 0;
  const double upper = position(high, /*forward=*/false, false);
  if (upper < 0) return 0;
  // Positions 0.25 and 0.40 in an index of 1000 rows give 150.
  const double rows = std::round((upper - lower) * static_cast<double>(rowCount));
  // Crossed bounds come out negative, and a short range can round to 0, so 0 does not prove that
  // the range is empty. The two clamps also keep the cast below within range.
  if (rows <= 0) return 0;
  if (rows >= static_cast<double>(rowCount)) return rowCount;
  return static_cast<std::int64_t>(rows);
}

void TVSXBTreeRecordIndex::RemoveDuplicates(std::int32_t sessionID, TVSXRecordBitmap* bitmap,
                                            std::int32_t keyFieldCount) {
  if (!bitmap) RaisePointerIsNil(20076);
  TVSXRecordKeyRef& keyRef = KeyRef();
  const TVSXKeyNarrowing narrowing(keyRef, keyFieldCount);
  TVSXBTreePathWalker walker = Walker();
  TVSXKeyPath path;
  if (!walker.PathFirst(sessionID, RootPageNo(), path)) return;
  const std::int32_t indexID = m_indexDef.ObjectID();
  // A copy is needed because each leaf is released at the end of its round, while the key is
  // compared with entries of later leaves.
  std::vector<std::byte> rememberedKey(static_cast<std::size_t>(keyRef.KeySize()));
  std::array<std::byte, TVSXRecordID::kSize> rememberedRef{};
  // The remembered key starts as zeros, which could equal a real key; the flag keeps the first
  // entry from being compared with it.
  bool remembered = false;
  do {
    // In this loop continue goes to the PathNext condition, so a skipped entry still moves the
    // walk on.
    if (!bitmap->IsPathSet(indexID, path)) continue;
    TVSXBTreePagePtr leaf = walker.LoadPathLeaf(sessionID, path, 20068);
    const std::int32_t entryNo = path.Deepest().EntryNo;
    const std::byte* key = leaf->EntryKey(entryNo);
    const std::byte* ref = leaf->EntryRef(entryNo);
    if (remembered &&
        keyRef.CompareSearchKey(key, rememberedKey.data(), rememberedRef.data(), ref, sessionID, true) == 0) {
      // The first set entry of each key in index order stays. For set entries A, A, B the second A
      // is excluded and B becomes the remembered key.
      bitmap->ExcludePath(indexID, path);
      continue;
    }
    std::memcpy(rememberedKey.data(), key, rememberedKey.size());
    std::memcpy(rememberedRef.data(), ref, rememberedRef.size());
    remembered = true;
  } while (walker.PathNext(sessionID, path));
}

}  // namespace vsx
