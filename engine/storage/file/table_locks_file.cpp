#include "engine/storage/file/table_locks_file.h"

#include "engine/storage/base/engine_error.h"

namespace vsx {
namespace {

constexpr int kErrStartPageClosed = 10483;
constexpr int kErrLockFileClosed = 10489;
constexpr int kErrUnlockFileClosed = 10490;
constexpr int kErrLockTypeClosed = 10491;
constexpr int kErrUnlockTypeClosed = 10492;
constexpr int kErrOthersHoldClosed = 10493;
constexpr int kErrRecordClosed = 10494;
constexpr int kErrSessionOutOfRange = 20200;

constexpr std::int32_t kRecordByteType = kTableLockRecord;
constexpr std::int32_t kRecordPositionsFrom = 6;

}  // namespace

void TVSXTableLocksFile::Open(std::unique_ptr<TVSXInternalFileRegion> file) {
  if (!file) RaiseNilPointer(kErrStartPageClosed);
  m_slots = file->GetSize() / kTableLocksBytesPerSlot;
  m_file = std::move(file);
}

TVSXInternalFileRegion& TVSXTableLocksFile::Checked(int nativeCode) const {
  if (!m_file) RaiseNilPointer(nativeCode);
  return *m_file;
}

std::int32_t TVSXTableLocksFile::GetStartPage() const {
  return Checked(kErrStartPageClosed).GetStartPage();
}

bool TVSXTableLocksFile::LocksLost() const {
  return Checked(kErrStartPageClosed).LocksLost();
}

TVSXInternalFileRegion& TVSXTableLocksFile::Region() {
  return Checked(kErrLockFileClosed);
}

bool TVSXTableLocksFile::LockFile() {
  return Checked(kErrLockFileClosed).LockFile();
}

bool TVSXTableLocksFile::UnlockFile() {
  return Checked(kErrUnlockFileClosed).UnlockFile();
}

bool TVSXTableLocksFile::LockTypeByte(int session, TVSXTableLockType type) {
  auto& file = Checked(kErrLockTypeClosed);
  if (!ValidSession(session)) {
    throw EVSXException(
        kErrSessionOutOfRange,
        "Cannot set table lock. Try to repair database or to increase number of allowed connections");
  }
  if (type >= kTableLockExclusive) return false;
  return file.LockByte(type * m_slots + session);
}

bool TVSXTableLocksFile::UnlockTypeByte(int session, TVSXTableLockType type) {
  auto& file = Checked(kErrUnlockTypeClosed);
  if (!ValidSession(session) || type >= kTableLockExclusive) return false;
  return file.UnlockByte(type * m_slots + session);
}

bool TVSXTableLocksFile::OthersHold(int session, TVSXTableLockType type) {
  auto& file = Checked(kErrOthersHoldClosed);
  if (type >= kTableLockExclusive) return false;
  const std::int32_t row = type * m_slots;
  // A session outside the slots has no byte of its own: every slot is another's.
  if (!ValidSession(session)) return file.IsRegionLocked(row, m_slots);
  return file.IsRegionLocked(row, session) || file.IsRegionLocked(row + session + 1, m_slots - session - 1);
}

bool TVSXTableLocksFile::Compatible(int session, TVSXTableLockType type, bool allowWriters) {
  for (TVSXTableLockType held = 0; held < kTableLockTypeCount; ++held) {
    if (TableLocksCompatible(held, type)) continue;
    // Writers inside a transaction may ignore editors outside one when asked.
    if (allowWriters && type == kTableLockTransaction && held == kTableLockEdit) continue;
    if (OthersHold(session, held)) return false;
  }
  return true;
}

bool TVSXTableLocksFile::LockRecordByte(int session, const TVSXLockedRecord& record) {
  auto& file = Checked(kErrRecordClosed);
  if (!ValidSession(session)) {
    throw EVSXException(
        kErrSessionOutOfRange,
        "Cannot set table lock. Try to repair database or to increase number of allowed connections");
  }
  if (!file.LockByte(kRecordByteType * m_slots + session)) return false;
  try {
    file.DirectWriteBuffer(record, kRecordPositionsFrom * m_slots + 6 * session);
  } catch (...) {
    // Without its position the byte would lock nothing: give it back.
    file.UnlockByte(kRecordByteType * m_slots + session);
    throw;
  }
  return true;
}

bool TVSXTableLocksFile::UnlockRecordByte(int session) {
  auto& file = Checked(kErrRecordClosed);
  if (!ValidSession(session)) return false;
  return file.UnlockByte(kRecordByteType * m_slots + session);
}

bool TVSXTableLocksFile::IsRecordLockedByOther(int session, const TVSXLockedRecord& record) {
  auto& file = Checked(kErrRecordClosed);
  if (!OthersHold(session, kTableLockRecord)) return false;
  for (int other = 0; other < m_slots; ++other) {
    if (other == session || !file.IsByteLocked(kRecordByteType * m_slots + other)) continue;
    TVSXLockedRecord stored{};
    file.DirectReadBuffer(stored, kRecordPositionsFrom * m_slots + 6 * other);
    if (stored == record) return true;
  }
  return false;
}

}  // namespace vsx
