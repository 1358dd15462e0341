/*
 * Holds the table-independent part of a cursor: buffer layout and allocation, saved positions,
 * index choice, ranges and the SQL filter. CalcBufferGeometry must run before buffers are
 * allocated, since the allocators use the sizes it stores. Changes of range or SQL filter go
 * through methods that also clear the record bitmap, so setting those members directly would leave
 * a bitmap from the old restrictions. Row access itself is left to the virtual methods of derived
 * cursors.
 */
#include "engine/storage/table/cursor.h"

#include <atomic>
#include <cstring>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/base_session.h"

namespace vsx {

TVSXCursor::TVSXCursor() = default;
TVSXCursor::~TVSXCursor() = default;

TVSXIndexDefs& TVSXCursor::GetIndexDefs() {
  if (!IndexDefs) IndexDefs = std::make_unique<TVSXIndexDefs>();
  return *IndexDefs;
}

void TVSXCursor::FreeRecordBuffer(std::byte*& buffer) {
  EngineMemoryManager().FreeAndNillMem(buffer);
}

void TVSXCursor::SetIndexName(std::string_view name) {
  IndexName = std::string(name);
  // The id is looked up once, here. A name not in the list, or no list at all, gives -1, which
  // HasActiveIndex takes as no index, though IndexName still keeps the name.
  const TVSXIndexDef* def = IndexDefs ? IndexDefs->FindByName(name) : nullptr;
  IndexObjectID = def ? def->ObjectID() : -1;
}

std::int32_t TVSXCursor::SessionID() const noexcept {
  return Session ? Session->SessionID : -1;
}

void TVSXCursor::CalcBufferGeometry() noexcept {
  const bool hasFields = TableFieldDefs && TableFieldDefs->GetCount() > 0;
  if (hasFields) {
    // The record ends where its last field ends, so the list must be in memory order. With a last
    // field at offset 12 of 4 bytes, the record takes 16 bytes, the position starts at 16, a key
    // buffer takes 22 and a record buffer 23.
    const TVSXFieldDef& last = TableFieldDefs->GetFieldDef(TableFieldDefs->GetCount() - 1);
    RecordDataSize = last.MemoryOffset() + last.MemoryDataSize();
    FirstValueOffset = TableFieldDefs->GetFieldDef(0).MemoryOffset();
  } else {
    RecordDataSize = 0;
    FirstValueOffset = 0;
  }
  RecordPositionOffset = RecordDataSize;
  KeyBufferSize = RecordDataSize + kPositionSize;
  RecordBufferSize = RecordDataSize + kPositionSize + 1;
  RecordCompareSize = RecordBufferSize;
  CalcFieldsOffset = RecordBufferSize;
}

void TVSXCursor::ReadBLOBValue(std::int32_t, std::byte*, std::string&) {
  RaiseNilPointer(30514);
}

void TVSXCursor::ReadBLOBAsValue(std::int32_t tableFieldNo, std::byte* recordBuffer, std::uint8_t baseType,
                                 TVSXVariant& value) {
  std::string bytes;
  ReadBLOBValue(tableFieldNo, recordBuffer, bytes);
  // The terminator is counted in the size passed on: a 3-byte MEMO goes in as 4 bytes, a 6-byte
  // WIDEMEMO as 8.
  bytes.append(baseType == btWideMemo ? 2 : 1, '\0');
  const std::uint8_t valueType = baseType == btMemo ? btString : baseType == btWideMemo ? btWideString : btBlob;
  value.SetData(bytes.data(), static_cast<std::int32_t>(bytes.size()), valueType, true);
}

std::uint64_t TVSXCursor::NextPlacedRun() noexcept {
  static std::atomic<std::uint64_t> runs{0};
  // Counting up before returning makes the first run 1, so a run's number differs from the 0 that
  // means no run in PlacedRun. The counter is shared by all cursors, hence atomic.
  return ++runs;
}

std::byte* TVSXCursor::AllocRecordBuffer() const {
  // RecordBufferSize equals CalcFieldsOffset, so this block has no room for calculated fields.
  return static_cast<std::byte*>(EngineMemoryManager().AllocMem(RecordBufferSize));
}

std::byte* TVSXCursor::AllocKeyBuffer() const {
  return static_cast<std::byte*>(EngineMemoryManager().GetMem(KeyBufferSize));
}

void TVSXCursor::InitKeyBuffer(std::byte* buffer) {
  // Zeroing covers the 6 bytes of key state after the record too. It comes first because it would
  // wipe out whatever InitRecord writes.
  std::memset(buffer, 0, static_cast<std::size_t>(KeyBufferSize));
  InitRecord(buffer, false);
}

std::byte* TVSXCursor::SavePosition() const {
  auto* saved = static_cast<std::byte*>(EngineMemoryManager().GetMem(kSavedPositionSize));
  saved[0] = std::byte{Bof};
  saved[1] = std::byte{Eof};
  CurrentPosition.Store(std::span<std::byte, kPositionSize>(saved + 2, kPositionSize));
  return saved;
}

void TVSXCursor::RestorePosition(const std::byte* saved) {
  // The block is only read, so it can be restored again and must still be released with
  // FreePosition. CurrentRecord is not reloaded here.
  Bof = saved[0] != std::byte{0};
  Eof = saved[1] != std::byte{0};
  CurrentPosition = TVSXRecordID::Load(std::span<const std::byte, kPositionSize>(saved + 2, kPositionSize));
}

void TVSXCursor::FreePosition(std::byte*& saved) {
  EngineMemoryManager().FreeAndNillMem(saved);
}

void TVSXCursor::ResetRecordBitmap() {
  if (RecordBitmap) RecordBitmap->Clear();
}

void TVSXCursor::SetRange(std::byte* startKey, std::byte* endKey, std::int32_t startFieldCount,
                          std::int32_t endFieldCount, bool startExclusive, bool endExclusive) {
  RangeStart = startKey;
  RangeEnd = endKey;
  RangeStartFieldCount = startFieldCount;
  RangeEndFieldCount = endFieldCount;
  RangeStartExclusive = startExclusive;
  RangeEndExclusive = endExclusive;
  ResetRecordBitmap();
}

void TVSXCursor::CancelRange() {
  // IsRangeSet looks at these two pointers alone, so the field counts and exclusive flags may keep
  // old values. The key buffers are not freed, as the cursor only borrows them.
  RangeStart = nullptr;
  RangeEnd = nullptr;
  ResetRecordBitmap();
}

void TVSXCursor::SetSQLFilterExpression(TVSXAbstractExpression* expression, TVSXAO* op, TVSXCursor* outerCursor) {
  SQLFilter = expression;
  // A null expression removes the filter and has nothing to bind, but the bitmap must be reset in
  // that case too.
  if (expression) expression->BindFieldSources(this, op, outerCursor);
  ResetRecordBitmap();
}

}  // namespace vsx
