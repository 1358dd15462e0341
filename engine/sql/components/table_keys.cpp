// The table component's key buffers: editing a key (dsSetKey), searches by
// key, ranges and the master-detail link that sets them.
#include <cstring>

#include "engine/sql/components/table.h"
#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/table_locks_rules.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"

namespace vsx {
namespace {

// Key state after the memory record: set flag, exclusive flag, field count.
constexpr std::size_t kSetFlag = 0;
constexpr std::size_t kExclusiveFlag = 1;
constexpr std::size_t kFieldCount = 2;

// The count takes bytes 2 to 5 of the state, directly behind the two flags. That offset is not
// aligned for a 32-bit integer, so it is read and written through the codec and not through a
// pointer cast.
std::int32_t ReadFieldCount(const std::byte* state) noexcept { return codec::LoadLE<std::int32_t>(state + kFieldCount); }
void WriteFieldCount(std::byte* state, std::int32_t count) noexcept { codec::StoreLE(state + kFieldCount, count); }

// Search condition kinds of the cursor's FindKey.
constexpr std::uint8_t kSearchEqual = 1;
constexpr std::uint8_t kSearchGreater = 3;
constexpr std::uint8_t kSearchGreaterOrEqual = 5;

}  // namespace

// Finds the state behind the record image of a key buffer. With a RecordDataSize of 100, the set
// flag is at byte 100, the exclusive flag at 101 and the field count at 102 to 105. A missing
// buffer or cursor raises.
std::byte* TVSXTable::KeyState(TKeyIndex kind) const {
  std::byte* key = KeyBuffer(kind);
  if (key == nullptr || Cursor() == nullptr) RaiseNilPointer(10286);
  return key + Cursor()->RecordDataSize;
}

// --- Editing a key ---------------------------------------------------------------

void TVSXTable::SetKeyBuffer(TKeyIndex kind, bool clear) {
  CheckBrowseMode();
  TVSXCursor& cursor = RequireCursor(10286);
  SetEditedKey(kind);
  // The save copy is made before the buffer is cleared, because PostKeyBuffer(false) restores the
  // previous key from it. There is one save buffer, so one key is edited at a time.
  std::memcpy(KeyBuffer(kiSave), KeyBuffer(kind), static_cast<std::size_t>(cursor.KeyBufferSize));
  if (clear) InitKeyBuffer(KeyBuffer(kind));
  SetState(platform::dsSetKey);
  // Starting from the set flag means that posting without a change writes the same flag back: a
  // key that was set stays set.
  SetModified(KeyState(kind)[kSetFlag] != std::byte{0});
  DataEvent(platform::deDataSetChange, 0);
}

void TVSXTable::PostKeyBuffer(bool commit) {
  DataEvent(platform::deCheckBrowseMode, 0);
  TVSXCursor& cursor = RequireCursor(10288);
  // Committing only records whether the key counts as set, as its values were written straight
  // into the buffer. Cancelling brings back the whole saved buffer, key state included.
  if (commit)
    KeyState(EditedKey())[kSetFlag] = Modified() ? std::byte{1} : std::byte{0};
  else
    std::memcpy(KeyBuffer(EditedKey()), KeyBuffer(kiSave), static_cast<std::size_t>(cursor.KeyBufferSize));
  SetState(platform::dsBrowse);
  DataEvent(platform::deDataSetChange, 0);
}

void TVSXTable::Post() {
  TVSXDataSet::Post();
  // Tested after the inherited call; in the key editing state the edit is finished here and the
  // table returns to browsing.
  if (State() == platform::dsSetKey) PostKeyBuffer(true);
}

void TVSXTable::Cancel() {
  TVSXDataSet::Cancel();
  if (State() == platform::dsSetKey) PostKeyBuffer(false);
}

bool TVSXTable::KeyExclusive() const {
  // While a key is edited its own state is answered, otherwise that of the lookup key used by
  // GotoKey and GotoNearest. KeyFieldCount follows the same rule.
  const TKeyIndex kind = State() == platform::dsSetKey ? EditedKey() : kiLookup;
  return KeyState(kind)[kExclusiveFlag] != std::byte{0};
}

void TVSXTable::SetKeyExclusive(bool value) {
  if (State() != platform::dsSetKey) platform::DatabaseError("Dataset not in edit or insert mode", this);
  KeyState(EditedKey())[kExclusiveFlag] = value ? std::byte{1} : std::byte{0};
}

std::int32_t TVSXTable::KeyFieldCount() const {
  const TKeyIndex kind = State() == platform::dsSetKey ? EditedKey() : kiLookup;
  return ReadFieldCount(KeyState(kind));
}

void TVSXTable::SetKeyFieldCount(std::int32_t value) {
  if (State() != platform::dsSetKey) platform::DatabaseError("Dataset not in edit or insert mode", this);
  // Zero is a valid count: SetCursorRange takes it as all fields of the index.
  WriteFieldCount(KeyState(EditedKey()), value);
}

void TVSXTable::SetKeyFields(TKeyIndex kind, const std::vector<platform::TPlatformVariant>& values) {
  SetKeyBuffer(kind, true);
  try {
    // Values go to the index fields by position. Two values on an index of three fields set the
    // first two and store a count of 2, which makes a partial key.
    for (std::size_t i = 0; i < values.size(); ++i) GetIndexField(static_cast<int>(i))->SetAsVariant(values[i]);
    SetKeyFieldCount(static_cast<std::int32_t>(values.size()));
  } catch (...) {
    // Puts the former key back and leaves the key editing state, so a value that cannot be
    // converted does not leave a half-filled key.
    PostKeyBuffer(false);
    throw;
  }
  // Marks the key as set whatever the assignments did to Modified; PostKeyBuffer turns this into
  // the set flag.
  SetModified(true);
  PostKeyBuffer(true);
}

// --- Searches --------------------------------------------------------------------

bool TVSXTable::SearchKey(std::uint8_t conditionKind) {
  CheckBrowseMode();
  TVSXCursor& cursor = RequireCursor(10286);
  DoBeforeScroll();
  CursorPosChanged();
  std::byte* key = KeyBuffer(kiLookup);
  cursor.ZeroStringTails(key);
  // The cursor searches for the values in its current record, so the lookup key takes that place
  // for the call. The pointer must be put back on both paths, or the cursor would go on using the
  // key buffer as its row.
  std::byte* const saved = cursor.CurrentRecord;
  cursor.CurrentRecord = key;
  bool found = false;
  try {
    found = cursor.FindKey(conditionKind);
  } catch (...) {
    cursor.CurrentRecord = saved;
    throw;
  }
  cursor.CurrentRecord = saved;
  // Without a match the row buffers are not refreshed and AfterScroll is not called, although
  // BeforeScroll has already run.
  if (!found) return false;
  Resync(platform::rmExact | platform::rmCenter);
  DoAfterScroll();
  return true;
}

bool TVSXTable::GotoKey() { return SearchKey(kSearchEqual); }

void TVSXTable::GotoNearest() {
  // With rows 10 and 12 and the key 10, an exclusive key leads to 12 and any other to 10. The
  // result of the search is dropped, so the caller is not told when no such row exists.
  SearchKey(KeyState(kiLookup)[kExclusiveFlag] != std::byte{0} ? kSearchGreater : kSearchGreaterOrEqual);
}

bool TVSXTable::FindKey(const std::vector<platform::TPlatformVariant>& values) {
  CheckBrowseMode();
  SetKeyFields(kiLookup, values);
  return GotoKey();
}

void TVSXTable::FindNearest(const std::vector<platform::TPlatformVariant>& values) {
  CheckBrowseMode();
  SetKeyFields(kiLookup, values);
  GotoNearest();
}

// --- Ranges ----------------------------------------------------------------------

bool TVSXTable::SetCursorRange() {
  TVSXCursor& cursor = RequireCursor(10296);
  const auto size = static_cast<std::size_t>(cursor.KeyBufferSize);
  // The buffers are compared byte by byte below; leftovers behind the end of a string would make
  // equal bounds look different.
  for (TKeyIndex kind : {kiRangeStart, kiRangeEnd, kiCurRangeStart, kiCurRangeEnd})
    cursor.ZeroStringTails(KeyBuffer(kind));
  // False tells the caller that the wanted range is already in force, and the cursor is not
  // touched.
  if (std::memcmp(KeyBuffer(kiRangeStart), KeyBuffer(kiCurRangeStart), size) == 0 &&
      std::memcmp(KeyBuffer(kiRangeEnd), KeyBuffer(kiCurRangeEnd), size) == 0)
    return false;
  std::memcpy(KeyBuffer(kiCurRangeStart), KeyBuffer(kiRangeStart), size);
  std::memcpy(KeyBuffer(kiCurRangeEnd), KeyBuffer(kiRangeEnd), size);
  // The cursor borrows the buffers in force, which change only here and in
  // ResetRange; a bound never set leaves that side of the range open.
  auto bound = [&](TKeyIndex kind) {
    return KeyState(kind)[kSetFlag] != std::byte{0} ? KeyBuffer(kind) : nullptr;
  };
  auto fieldCount = [&](TKeyIndex kind) {
    // A count of 0 stands for the full key: on an index of three fields it becomes 3, while a
    // stored 2 is passed on as 2.
    const std::int32_t count = ReadFieldCount(KeyState(kind));
    return count == 0 ? IndexFieldCount() : count;
  };
  auto exclusive = [&](TKeyIndex kind) { return KeyState(kind)[kExclusiveFlag] != std::byte{0}; };
  cursor.SetRange(bound(kiCurRangeStart), bound(kiCurRangeEnd), fieldCount(kiCurRangeStart),
                  fieldCount(kiCurRangeEnd), exclusive(kiCurRangeStart), exclusive(kiCurRangeEnd));
  return true;
}

void TVSXTable::UnderRangeLock(void (TVSXTable::*move)()) {
  // The cursor is used without a check, so this is for an open table only. The read lock covers
  // the move that follows a change of range. If it is not obtained the move runs all the same, and
  // locked makes sure that only a lock taken here is released.
  TVSXCursor& cursor = *Cursor();
  const bool locked = cursor.LockTable(kTableLockRead, kRangeLockAttempts, kRangeLockDelay, false);
  try {
    (this->*move)();
  } catch (...) {
    if (locked) cursor.UnlockTable(kTableLockRead, true);
    throw;
  }
  if (locked) cursor.UnlockTable(kTableLockRead, true);
}

void TVSXTable::ApplyRange() {
  CheckBrowseMode();
  // Applying an unchanged range does not move, so the current row is kept; a changed one goes to
  // its first row.
  if (SetCursorRange()) UnderRangeLock(&TVSXTable::FirstMove);
}

void TVSXTable::CancelRange() {
  CheckBrowseMode();
  // Brings the cursor to the dataset's current row before the range is lifted, so that the resync
  // starts from that row.
  UpdateCursorPos();
  if (ResetRange()) UnderRangeLock(&TVSXTable::ResyncMove);
}

void TVSXTable::SetRange(const std::vector<platform::TPlatformVariant>& startValues,
                         const std::vector<platform::TPlatformVariant>& endValues) {
  CheckBrowseMode();
  // These two calls only fill the wanted bounds; the cursor sees them when ApplyRange runs, so
  // both ends change together.
  SetKeyFields(kiRangeStart, startValues);
  SetKeyFields(kiRangeEnd, endValues);
  ApplyRange();
}

// --- Master-detail ---------------------------------------------------------------

void TVSXTable::SetMasterSource(platform::TDataSource* source) {
  // A null source is accepted and removes the link. One that already depends on this table is
  // refused, as the two would keep updating each other.
  if (source != nullptr && IsLinkedTo(source))
    platform::DatabaseError("Circular datalinks are not allowed", this);
  m_masterLink->SetDataSource(source);
}

void TVSXTable::SetMasterRange() {
  TVSXCursor& cursor = RequireCursor(10299);
  const auto& masterFields = m_masterLink->Fields();
  const TKeyIndex previousKey = EditedKey();
  // Index fields write into the edited key only in this state. It is entered temporarily, without
  // SetKeyBuffer and PostKeyBuffer, so state and edited key have to be restored on both paths.
  const platform::TDataSetState previousState = SetTempState(platform::dsSetKey);
  SetEditedKey(kiRangeStart);
  try {
    InitKeyBuffer(KeyBuffer(kiRangeStart));
    // Written directly because no PostKeyBuffer follows; without it SetCursorRange would treat the
    // bound as open.
    KeyState(kiRangeStart)[kSetFlag] = std::byte{1};
    for (std::size_t i = 0; i < masterFields.size(); ++i)
      GetIndexField(static_cast<int>(i))->Assign(*masterFields[i]);
    WriteFieldCount(KeyState(kiRangeStart), static_cast<std::int32_t>(masterFields.size()));
    // Both bounds are equal, so the range holds the detail rows that match the master. With one
    // master field of value 7 and an index of two fields, the count is 1 and all rows whose first
    // index field is 7 are in range.
    std::memcpy(KeyBuffer(kiRangeEnd), KeyBuffer(kiRangeStart), static_cast<std::size_t>(cursor.KeyBufferSize));
  } catch (...) {
    SetEditedKey(previousKey);
    RestoreState(previousState);
    throw;
  }
  SetEditedKey(previousKey);
  RestoreState(previousState);
}

void TVSXTable::UpdateMasterRange() {
  if (!m_masterLink->Active() || m_masterLink->Fields().empty()) return;
  SetMasterRange();
  // Sets the range without moving to a row, unlike MasterChanged, which goes through ApplyRange.
  SetCursorRange();
}

void TVSXTable::MasterChanged() {
  if (!Active()) return;
  // Settles a pending edit of the detail row before the range moves away from it.
  CheckBrowseMode();
  SetMasterRange();
  ApplyRange();
}

void TVSXTable::MasterDisabled() {
  // Without a master the restriction is lifted and the detail table shows all its rows again.
  if (Active()) CancelRange();
}

}  // namespace vsx
