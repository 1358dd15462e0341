/*
 * Keeps one table index as a B-tree whose entries pair a key made from a row with that row's
 * record ID. CreateIndex or OpenIndex must come first, because they make the key reference that
 * page loads and comparisons go through. Creation writes an empty root leaf and, given a cursor,
 * sorts the table's rows into it; later changes make a key from a row buffer and normally descend
 * from the root, whose page number is kept in the index definition. The key reference is shared by
 * these steps and carries state between them, such as the leaf of the last removal.
 */
#include "engine/storage/table/btree_record_index.h"

#include <span>
#include <stdexcept>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/invariants.h"
#include "engine/storage/btree/btree_bulk_build.h"
#include "engine/storage/btree/btree_errors.h"
#include "engine/storage/btree/entry_sorter.h"
#include "engine/storage/table/btree_record_index_p.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/index_manager.h"
#include "engine/storage/table/table_scan.h"

namespace vsx {

using record_index::RefOf;
using record_index::TVSXKeyNarrowing;
using record_index::TVSXRecordKey;

namespace {

// CreateIndex may be called without a cursor; its page work then runs under the engine's own
// session.
std::int32_t SessionOf(const TVSXCursor* cursor) noexcept {
  return cursor ? cursor->SessionID() : TVSXBTreeRecordIndex::kEngineSessionID;
}

const std::byte* CurrentRecordOf(const TVSXCursor& cursor) {
  if (!cursor.CurrentRecord) RaiseNilPointer(20311);
  return cursor.CurrentRecord;
}

}  // namespace

TVSXRecordKeyRef& TVSXBTreeRecordIndex::KeyRef() const {
  if (!m_keyRef) throw std::logic_error("TVSXBTreeRecordIndex: neither created nor opened");
  return *m_keyRef;
}

// The new key reference is set up completely before it replaces the old one, so a throw in Setup
// leaves the old one in place. References obtained from KeyRef() earlier are dangling afterwards.
void TVSXBTreeRecordIndex::MakeKeyRef() {
  auto keyRef = std::make_unique<TVSXRecordKeyRef>();
  keyRef->Setup(m_indexDef, &IndexManager().IndexedTable());
  keyRef->SetRefSize(TVSXRecordID::kSize);
  m_keyRef = std::move(keyRef);
}

TVSXPageManager& TVSXBTreeRecordIndex::Pages() const {
  return IndexManager().GetPageManager(m_indexDef);
}

TVSXBTreePathWalker TVSXBTreeRecordIndex::Walker() const {
  return TVSXBTreePathWalker(Pages(), KeyRef(), record_index::kPathErrors);
}

// A root page of -1 means there is no tree, as after DropIndex. Callers pass their own error
// number, so the error tells which operation met it.
TVSXBTreePagePtr TVSXBTreeRecordIndex::LoadRoot(std::int32_t sessionID, int rootError) const {
  if (RootPageNo() == -1) throw EVSXException(rootError, "Invalid page number");
  return TVSXBTreePage::Load(Pages(), KeyRef(), sessionID, RootPageNo());
}

void TVSXBTreeRecordIndex::CheckIntegrity(std::int32_t sessionID) {
  TVSXKeyPath path;
  LoadRoot(sessionID, 20028)->CheckIntegrity(sessionID, path);
}

void TVSXBTreeRecordIndex::CreateIndex(TVSXCursor* cursor, TVSXIndexDef& indexDef) {
  TVSXIndex::CreateIndex(cursor, indexDef);
  MakeKeyRef();
  const std::int32_t sessionID = SessionOf(cursor);
  {
    // The inner block releases the root page before FillFromTable loads it again. Its number goes
    // into both this index's definition and the caller's, which are one object when RebuildIndex
    // calls.
    TVSXBTreePagePtr root = TVSXBTreePage::New(Pages(), KeyRef(), sessionID);
    root->InitRootLeaf();
    m_indexDef.SetRootPage(root->GetPageNo());
    indexDef.SetRootPage(root->GetPageNo());
  }
  if (cursor) FillFromTable(*cursor, sessionID);
}

// Works in two phases: the scan turns each row into a fixed-size entry for the sorter, then the
// sorted entries go into the empty tree. With 2 sort words and a 20-byte key, the key starts at
// byte 16 and the reference at byte 36.
void TVSXBTreeRecordIndex::FillFromTable(TVSXCursor& cursor, std::int32_t sessionID) {
  TVSXRecordKeyRef& keyRef = KeyRef();
  // An entry: the sort words (a text key's base letters, made once here
  // instead of in every comparison), the on-page key, the reference, and
  // the full key when a prefix tie must be settled by the whole values.
  const std::size_t wordCount = keyRef.SortWordCount();
  const std::size_t keyAt = wordCount * sizeof(std::uint64_t);
  const std::size_t keySize = static_cast<std::size_t>(keyRef.KeySize());
  const std::size_t refAt = keyAt + keySize;
  const std::size_t fullAt = refAt + TVSXRecordID::kSize;
  // Zero when no column is stored as a prefix: entries then carry no full key, and the comparison
  // gets null pointers for it.
  const std::size_t fullSize = keyRef.HasPrefixColumns() ? static_cast<std::size_t>(keyRef.FullKeySize()) : 0;
  TVSXEntrySorter sorter(
      fullAt + fullSize,
      [&](const std::byte* a, const std::byte* b) {
        return keyRef.CompareEntries(a + keyAt, fullSize ? a + fullAt : nullptr, a + refAt, b + keyAt,
                                     fullSize ? b + fullAt : nullptr, b + refAt);
      },
      wordCount);
  std::vector<std::byte> entry(fullAt + fullSize);
  try {
    ScanTableRows(cursor, IndexManager().TableData(), [&](const std::byte* record, const TVSXRecordID& recordID) {
      keyRef.MakeKey(record, entry.data() + keyAt);
      recordID.Store(std::span<std::byte, TVSXRecordID::kSize>(entry.data() + refAt, TVSXRecordID::kSize));
      if (fullSize) keyRef.MakeFullKey(record, entry.data() + fullAt);
      // Reads the key just written at keyAt, so it must come after MakeKey.
      if (wordCount) keyRef.MakeSortWords(entry.data() + keyAt, entry.data());
      sorter.Add(entry.data());
    });
  } catch (...) {
    // The key reference outlives this call, so it must let go of the scan's row when the scan
    // throws as well.
    keyRef.SetRecordBuffer(nullptr);
    throw;
  }
  // The scan's row buffer is gone: no comparison may read it.
  keyRef.SetRecordBuffer(nullptr);
  TVSXBTreePagePtr root = LoadRoot(sessionID, 20127);
  if (TVSXBTreeBulkBuild::Serves(*root)) {
    TVSXBTreeBulkBuild build(*root, sessionID, sorter.Count());
    // Only the key and the reference enter the tree; sort words and full keys serve the sort
    // alone.
    sorter.Visit([&](const std::byte* sorted) { build.Add(sorted + keyAt, sorted + refAt); });
    build.Finish();
  } else {
    // Keys too wide for the bottom-up build: inserted one by one, in order.
    TVSXKeyPath path;
    sorter.Visit([&](const std::byte* sorted) {
      path.Clear();
      root->InsertKey(sessionID, sorted + keyAt, path, sorted + refAt);
    });
  }
  // Lets go of the root before the check loads the same page again.
  root.reset();
  if constexpr (kCheckInvariants) CheckIntegrity(sessionID);
}

void TVSXBTreeRecordIndex::OpenIndex(const TVSXIndexDef& indexDef) {
  TVSXIndex::OpenIndex(indexDef);
  MakeKeyRef();
}

void TVSXBTreeRecordIndex::DropIndex(std::int32_t sessionID) {
  // The remembered leaf is about to be freed, and its page number may later belong to something
  // else.
  m_removalLeaf = TRemovalLeaf{};
  LoadRoot(sessionID, 20119)->FreePages(sessionID, /*keepRoot=*/false);
  m_indexDef.SetRootPage(-1);
}

// Frees the pages below the root but keeps the root itself as an empty leaf, so the page number in
// the index definition stays valid.
void TVSXBTreeRecordIndex::EmptyIndex(std::int32_t sessionID) {
  m_removalLeaf = TRemovalLeaf{};
  TVSXBTreePagePtr root = LoadRoot(sessionID, 20120);
  root->FreePages(sessionID, /*keepRoot=*/true);
  root->InitRootLeaf();
}

void TVSXBTreeRecordIndex::RebuildIndex(TVSXCursor& cursor) {
  DropIndex(cursor.SessionID());
  CreateIndex(&cursor, m_indexDef);
}

// With refuseEqualKey set, false means the key was already there and nothing was added. Otherwise
// equal keys are accepted and the answer is true.
bool TVSXBTreeRecordIndex::InsertEntry(std::int32_t sessionID, const std::byte* record,
                                       const TVSXRecordID& recordID, bool refuseEqualKey) {
  TVSXBTreePagePtr root = LoadRoot(sessionID, 20127);
  const TVSXRecordKey key(KeyRef(), record);
  const auto ref = RefOf(recordID);
  TVSXKeyPath path;
  if (refuseEqualKey) return root->InsertUniqueKey(sessionID, key.data(), path, ref.data());
  root->InsertKey(sessionID, key.data(), path, ref.data());
  return true;
}

// During a run of removals the leaf that served last is tried first, which saves the descent. Say
// run 7 removes from leaf 12: the next removal goes straight to 12. If that misses, Try is cleared
// and a descent finds, say, leaf 15. The third removal descends too, and only if it also ends in
// 15 is the shortcut used again. A different run, or run 0, forgets the leaf.
bool TVSXBTreeRecordIndex::DeleteEntry(std::int32_t sessionID, const std::byte* record,
                                       const TVSXRecordID& recordID, std::uint64_t placedRun) {
  const TVSXRecordKey key(KeyRef(), record);
  const auto ref = RefOf(recordID);
  TRemovalLeaf& last = m_removalLeaf;
  if (placedRun == 0 || last.Run != placedRun) last = TRemovalLeaf{placedRun, -1, true};
  if (placedRun != 0 && last.PageNo != -1 && last.Try) {
    TVSXBTreePagePtr leaf = TVSXBTreePage::Load(Pages(), KeyRef(), sessionID, last.PageNo);
    if (leaf->DeleteKeyInLeaf(sessionID, key.data(), ref.data())) return true;
    last.Try = false;
  }
  TVSXBTreePagePtr root = TVSXBTreePage::Load(Pages(), KeyRef(), sessionID, RootPageNo());
  TVSXKeyPath path;
  // DeleteKey reports the leaf through the shared key reference. Resetting it first keeps the leaf
  // of an earlier removal from being taken for this one's.
  KeyRef().RemovedFromLeaf = -1;
  const bool deleted = root->DeleteKey(sessionID, key.data(), path, ref.data());
  const std::int32_t leafNo = deleted ? KeyRef().RemovedFromLeaf : -1;
  if (placedRun != 0) {
    if (leafNo != -1 && leafNo == last.PageNo) last.Try = true;
    last.PageNo = leafNo;
  }
  return deleted;
}

void TVSXBTreeRecordIndex::InsertRecord(TVSXCursor& cursor) {
  InsertEntry(cursor.SessionID(), CurrentRecordOf(cursor), cursor.CurrentPosition);
}

// On an index that is neither unique nor primary the key counts as free, and the entry is added
// even beside an equal key.
bool TVSXBTreeRecordIndex::InsertRecordIfKeyFree(TVSXCursor& cursor) {
  const bool unique = m_indexDef.Unique() || m_indexDef.Primary();
  return InsertEntry(cursor.SessionID(), CurrentRecordOf(cursor), cursor.CurrentPosition, unique);
}

// A missing entry means index and table disagree, so it is raised as an error rather than passed
// over.
void TVSXBTreeRecordIndex::DeleteRecord(TVSXCursor& cursor) {
  if (!DeleteEntry(cursor.SessionID(), CurrentRecordOf(cursor), cursor.CurrentPosition, cursor.PlacedRun))
    throw EVSXException(20027, "Index error: cannot delete entry. Entry not found");
}

// Called twice for one update, first with before set to remove the old entry, then without it to
// add the new one. Both calls compare the same two buffers, which must not change in between, or
// one half could be skipped and the other done.
void TVSXBTreeRecordIndex::UpdateRecord(TVSXCursor& cursor, bool before) {
  const std::byte* current = CurrentRecordOf(cursor);
  if (!cursor.OldRecord) RaiseNilPointer(20312);
  // With an equal key the entry can stay, since the row keeps its record ID.
  if (CompareKeys(cursor.OldRecord, current, KeyRef().GetKeyColumnCount()) == 0) return;
  if (!before) {
    InsertEntry(cursor.SessionID(), current, cursor.CurrentPosition);
    return;
  }
  if (!DeleteEntry(cursor.SessionID(), cursor.OldRecord, cursor.CurrentPosition))
    throw EVSXException(20250, "Index error: cannot delete entry. Entry not found");
}

// Compares the whole column values, not the on-page keys, so two texts that differ only after a
// stored prefix still count as different.
int TVSXBTreeRecordIndex::CompareKeys(const std::byte* bufferA, const std::byte* bufferB,
                                      std::int32_t keyFieldCount) {
  TVSXRecordKeyRef& keyRef = KeyRef();
  // An update that leaves the key's fields alone (most do) needs no keys.
  if (keyRef.SameKeyBytes(bufferA, bufferB)) return 0;
  EngineBuffer keyA = keyRef.AllocFullKey();
  EngineBuffer keyB = keyRef.AllocFullKey();
  keyRef.MakeFullKey(bufferA, keyA.data());
  keyRef.MakeFullKey(bufferB, keyB.data());
  // Must stay alive until the comparison returns: it limits that comparison to the first
  // keyFieldCount columns.
  const TVSXKeyNarrowing narrowing(keyRef, keyFieldCount);
  return keyRef.CompareFullKeys(keyA.data(), keyB.data());
}

bool TVSXBTreeRecordIndex::KeyIsFree(std::int32_t sessionID, const std::byte* buffer) {
  TVSXBTreePagePtr root = LoadRoot(sessionID, 20126);
  if (!m_indexDef.Unique() && !m_indexDef.Primary()) return true;
  const TVSXRecordKey key(KeyRef(), buffer);
  TVSXKeyPath path;
  // Searches by key alone, without a record ID, so an entry of any row makes the key taken.
  return !root->LocateEntry(sessionID, /*forward=*/true, path, sckEqual, key.data());
}

bool TVSXBTreeRecordIndex::KeyIsFreeForUpdate(std::int32_t sessionID, const std::byte* oldBuffer,
                                              const std::byte* newBuffer) {
  // Without this test an update that keeps its key would find the row's own entry and be refused.
  if (CompareKeys(oldBuffer, newBuffer, KeyRef().GetKeyColumnCount()) == 0) return true;
  return KeyIsFree(sessionID, newBuffer);
}

// Key and record ID together single out one entry among equal keys. The buffer must hold the
// values the row was indexed with, or the search looks in the wrong place.
bool TVSXBTreeRecordIndex::FindRecordPath(std::int32_t sessionID, const TVSXRecordID& recordID, TVSXKeyPath& path,
                                          const std::byte* buffer) {
  TVSXBTreePagePtr root = LoadRoot(sessionID, 20124);
  path.Clear();
  const TVSXRecordKey key(KeyRef(), buffer);
  const auto ref = RefOf(recordID);
  return root->FindEntry(sessionID, key.data(), path, ref.data());
}

int TVSXBTreeRecordIndex::ComparePaths(const TVSXKeyPath* a, const TVSXKeyPath* b) const {
  if (!a) RaiseNilPointer(10384);
  if (!b) RaiseNilPointer(10385);
  return a->ComparePath(*b);
}

// With 4,000 data bytes on a page and a 36-byte key this gives 100.
std::int32_t TVSXBTreeRecordIndex::GetEntriesPerPage() const {
  // A node entry is the narrowest: key and a 4-byte child page number.
  return Pages().PageDataSize() / (KeyRef().KeySize() + 4);
}

TVSXRecordID TVSXBTreeRecordIndex::GetPathRecordID(std::int32_t sessionID, const TVSXKeyPath& path) {
  TVSXBTreePagePtr leaf = Walker().LoadPathLeaf(sessionID, path, 20068);
  return record_index::RecordIDOf(leaf->EntryRef(path.Deepest().EntryNo));
}

// Descends from the root by entry numbers alone and writes recordID only when the whole path
// holds.
void TVSXBTreeRecordIndex::GetRecordIDAtPath(std::int32_t sessionID, const TVSXKeyPath& path,
                                             TVSXRecordID& recordID) {
  // Page numbers in the path are not trusted: a path made from a position
  // number has none.
  const auto invalid = [] { throw EVSXException(20313, "Index error: invalid position"); };
  if (path.LevelCount() == 0) invalid();
  TVSXBTreePagePtr page = LoadRoot(sessionID, 20121);
  for (std::int32_t level = 0;; ++level) {
    const std::int32_t entryNo = path.Level(level).EntryNo;
    const bool last = level == path.LevelCount() - 1;
    // The leaf must come exactly at the path's last level: a two-level path in a three-level tree
    // fails at its second step, and a path longer than the tree fails on reaching the leaf.
    if (entryNo < 0 || entryNo >= page->EntryCount() || page->IsLeaf() != last) invalid();
    if (last) {
      recordID = record_index::RecordIDOf(page->EntryRef(entryNo));
      return;
    }
    page = page->LoadPage(sessionID, page->ChildPageNo(entryNo));
  }
}

}  // namespace vsx
