// The dataset's record buffers, bookmarks, reading and moving, record numbers
// and counts.
#include <cstring>
#include <span>

#include "engine/sql/components/dataset.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/navigation_info.h"

namespace vsx {
namespace {

// Values of the flag byte that follows the position in each record buffer. FlagOf and
// SetBookmarkFlag translate between them and the platform's flags; the inserted value is the
// cursor's own constant, so both sides read the byte alike.
constexpr std::uint8_t kFlagCurrent = 0;
constexpr std::uint8_t kFlagBOF = 1;
constexpr std::uint8_t kFlagEOF = 2;
constexpr std::uint8_t kFlagInserted = TVSXCursor::kBookmarkInserted;

// The pointer must be non-null and have TVSXRecordID::kSize readable bytes behind it, as the span
// is built without a check.
TVSXRecordID LoadPosition(const std::byte* bytes) {
  return TVSXRecordID::Load(std::span<const std::byte, TVSXRecordID::kSize>(bytes, TVSXRecordID::kSize));
}

void StorePosition(const TVSXRecordID& id, std::byte* bytes) {
  id.Store(std::span<std::byte, TVSXRecordID::kSize>(bytes, TVSXRecordID::kSize));
}

// Puts the cursor back where it was, whatever happened meanwhile.
class TSavedPosition {
 public:
  // SavePosition hands over a buffer that this object owns; the destructor restores from it and
  // then frees it, on a normal return as well as on an exception.
  explicit TSavedPosition(TVSXCursor& cursor) : m_cursor(cursor), m_saved(cursor.SavePosition()) {}
  ~TSavedPosition() {
    m_cursor.RestorePosition(m_saved);
    TVSXCursor::FreePosition(m_saved);
  }
  // A copy would restore and free the same saved position twice.
  TSavedPosition(const TSavedPosition&) = delete;
  TSavedPosition& operator=(const TSavedPosition&) = delete;

 private:
  TVSXCursor& m_cursor;
  std::byte* m_saved;
};

}  // namespace

// Start of the bookmark area: kPositionSize bytes of position, then the flag byte. The cursor is
// used unchecked, so one must be open before the call.
std::byte* TVSXDataSet::PositionArea(platform::TRecordBuffer buffer) const {
  return buffer + m_cursor->RecordPositionOffset;
}

platform::TBookmarkFlag TVSXDataSet::FlagOf(std::uint8_t value) noexcept {
  switch (value) {
    case kFlagBOF:
      return platform::bfBOF;
    case kFlagEOF:
      return platform::bfEOF;
    case kFlagInserted:
      return platform::bfInserted;
    default:
      return platform::bfCurrent;
  }
}

// Picks the buffer that field reads and writes work on in the current state. Null means there is
// no record: an empty dataset while browsing, or a state not listed here. Edit and insert skip the
// IsEmpty test, and dsOldValue gives the copy that InternalEdit took before the changes.
std::byte* TVSXDataSet::GetActiveRecBuf() const {
  switch (State()) {
    case platform::dsBrowse:
      return IsEmpty() ? nullptr : ActiveBuffer();
    case platform::dsEdit:
    case platform::dsInsert:
      return ActiveBuffer();
    case platform::dsSetKey:
      return m_keyBuffers[m_editKey];
    case platform::dsCalcFields:
    case platform::dsInternalCalc:
      return CalcBuffer();
    case platform::dsFilter:
      return FilterBuffer();
    case platform::dsOldValue:
      return m_oldRecord;
    default:
      return nullptr;
  }
}

platform::TRecordBuffer TVSXDataSet::AllocRecordBuffer() { return RequireCursor(10052).AllocRecordBuffer(); }

void TVSXDataSet::FreeRecordBuffer(platform::TRecordBuffer& buffer) { RequireCursor(10053).FreeRecordBuffer(buffer); }

int TVSXDataSet::GetRecordSize() { return RequireCursor(10055).RecordBufferSize - kBookmarkAreaSize; }

void TVSXDataSet::GetBookmarkData(platform::TRecordBuffer buffer, std::byte* data) {
  if (buffer == nullptr) RaiseNilPointer(10034);
  if (data == nullptr) RaiseNilPointer(10035);
  RequireCursor(10036);
  // Only the position is copied; the flag byte behind it is not part of a bookmark.
  std::memcpy(data, PositionArea(buffer), TVSXCursor::kPositionSize);
}

platform::TBookmarkFlag TVSXDataSet::GetBookmarkFlag(platform::TRecordBuffer buffer) {
  if (buffer == nullptr) RaiseNilPointer(10059);
  RequireCursor(10060);
  return FlagOf(static_cast<std::uint8_t>(PositionArea(buffer)[TVSXCursor::kPositionSize]));
}

void TVSXDataSet::SetBookmarkFlag(platform::TRecordBuffer buffer, platform::TBookmarkFlag flag) {
  RequireCursor(10057);
  std::uint8_t value;
  switch (flag) {
    case platform::bfCurrent:
      value = kFlagCurrent;
      break;
    case platform::bfBOF:
      value = kFlagBOF;
      break;
    case platform::bfEOF:
      value = kFlagEOF;
      break;
    case platform::bfInserted:
      value = kFlagInserted;
      break;
    default:
      return;
  }
  PositionArea(buffer)[TVSXCursor::kPositionSize] = std::byte{value};
}

void TVSXDataSet::SetBookmarkData(platform::TRecordBuffer buffer, const std::byte* data) {
  RequireCursor(10058);
  if (buffer == nullptr) RaiseNilPointer(10061);
  // Null data leaves the stored position as it was.
  if (data != nullptr) std::memcpy(PositionArea(buffer), data, TVSXCursor::kPositionSize);
}

// Moves the cursor and reads the row into the buffer, which stays the cursor's CurrentRecord
// afterwards. Any mode other than next or prior rereads the current row. The position and flag are
// written only on grOK, so reaching either end leaves the bookmark area alone.
platform::TGetResult TVSXDataSet::GetRecord(platform::TRecordBuffer buffer, platform::TGetMode mode, bool doCheck) {
  TVSXCursor& cursor = RequireCursor(10041);
  const std::uint8_t cursorMode = mode == platform::gmNext ? grmNext : mode == platform::gmPrior ? grmPrior : grmCurrent;
  cursor.CurrentRecord = buffer;
  platform::TGetResult result;
  switch (cursor.GetRecord(cursorMode)) {
    case grrRecordRead:
      result = platform::grOK;
      break;
    case grrBeginningReached:
      result = platform::grBOF;
      break;
    case grrEndReached:
      result = platform::grEOF;
      break;
    default:
      result = platform::grError;
      break;
  }
  if (result == platform::grOK) {
    // The position has to be in the buffer before the fields are calculated, because GetRecNo
    // takes it from the calculation buffer in dsCalcFields.
    StorePosition(cursor.CurrentPosition, PositionArea(buffer));
    PositionArea(buffer)[TVSXCursor::kPositionSize] = std::byte{kFlagCurrent};
    // Buffers are reused, so clearing first keeps a calculated value of the previous row from
    // showing in this one.
    ClearCalcFields(buffer);
    GetCalcFields(buffer);
  } else if (result == platform::grError && doCheck) {
    throw EVSXException(10026, "Cannot retrieve record");
  }
  return result;
}

void TVSXDataSet::InternalFirst() { RequireCursor(10044).First(); }

void TVSXDataSet::InternalLast() { RequireCursor(10045).Last(); }

// Only sets the position and reads no row, so a bookmark of a deleted row is not noticed here. Bof
// and Eof are cleared because they describe the place the cursor has just left.
void TVSXDataSet::InternalGotoBookmark(const std::byte* bookmark) {
  if (bookmark == nullptr) RaiseNilPointer(10037);
  TVSXCursor& cursor = RequireCursor(10038);
  cursor.CurrentPosition = LoadPosition(bookmark);
  cursor.Bof = false;
  cursor.Eof = false;
}

void TVSXDataSet::InternalSetToRecord(platform::TRecordBuffer buffer) {
  RequireCursor(10046);
  // Tested before PositionArea, which would add its offset to the null pointer and so hide it from
  // the check in InternalGotoBookmark.
  if (buffer == nullptr) RaiseNilPointer(10047);
  InternalGotoBookmark(PositionArea(buffer));
}

void TVSXDataSet::InternalInitRecord(platform::TRecordBuffer buffer) { RequireCursor(10054).InitRecord(buffer, true); }

void TVSXDataSet::InitRecord(platform::TRecordBuffer buffer) {
  platform::TDataSet::InitRecord(buffer);
  std::byte* area = PositionArea(buffer);
  // A new record has no stored row yet, so its position is filled with 0xFF in place of whatever
  // the buffer held. This follows the base call so that nothing done there overwrites it.
  std::memset(area, 0xFF, TVSXCursor::kPositionSize);
  area[TVSXCursor::kPositionSize] = std::byte{kFlagInserted};
}

void TVSXDataSet::ClearCalcFields(platform::TRecordBuffer buffer) {
  if (buffer == nullptr) RaiseNilPointer(10039);
  TVSXCursor& cursor = RequireCursor(10040);
  if (CalcFieldsSize() > 0)
    std::memset(buffer + cursor.CalcFieldsOffset, 0, static_cast<std::size_t>(CalcFieldsSize()));
}

// Reads the active row afresh into the caller's buffer. Only a record flagged bfCurrent qualifies,
// since an inserted one has no stored row to read. UpdateCursorPos comes first because the cursor
// may stand on another row than the active one.
bool TVSXDataSet::GetCurrentRecord(platform::TRecordBuffer buffer) {
  if (m_cursor == nullptr || IsEmpty()) return false;
  if (GetBookmarkFlag(ActiveBuffer()) != platform::bfCurrent) return false;
  UpdateCursorPos();
  std::byte* saved = m_cursor->CurrentRecord;
  m_cursor->CurrentRecord = buffer;
  const bool read = m_cursor->GetRecord(grmCurrent) == grrRecordRead;
  m_cursor->CurrentRecord = saved;
  return read;
}

int TVSXDataSet::GetRecordCount() {
  if (!Active()) return 0;
  return static_cast<int>(RequireCursor(10056).GetRecordCount());
}

// Moves the cursor to the position to ask for its number; the saved position is put back after the
// number has been obtained. Needs an open cursor and a non-null position.
std::int64_t TVSXDataSet::RecNoAt(const std::byte* position) {
  TSavedPosition saved(*m_cursor);
  m_cursor->CurrentPosition = LoadPosition(position);
  m_cursor->Bof = false;
  m_cursor->Eof = false;
  return m_cursor->GetRecNo();
}

int TVSXDataSet::GetRecNo() {
  RequireCursor(10043);
  if (State() == platform::dsInsert) return -1;
  platform::TRecordBuffer buffer = nullptr;
  // The record being calculated need not be the active one, so its own buffer supplies the
  // position.
  if (State() == platform::dsCalcFields) {
    buffer = CalcBuffer();
  } else if (!IsEmpty()) {
    buffer = ActiveBuffer();
  }
  if (buffer == nullptr) return -1;
  return static_cast<int>(RecNoAt(PositionArea(buffer)));
}

void TVSXDataSet::SetRecNo(int value) {
  TVSXCursor& cursor = RequireCursor(10042);
  // Runs before the cursor moves, so an exception from a handler leaves the position unchanged.
  // Resync then refills the record buffers around the new row.
  DoBeforeScroll();
  cursor.SetRecNo(value);
  Resync(platform::rmCenter);
  DoAfterScroll();
}

// Tests a bookmark by trying to read its row; any result other than grrRecordRead counts as
// invalid. Without a cursor or a bookmark the answer is false.
bool TVSXDataSet::BookmarkValid(const std::byte* bookmark) {
  if (m_cursor == nullptr || bookmark == nullptr) return false;
  CursorPosChanged();
  TSavedPosition saved(*m_cursor);
  std::byte* savedBuffer = m_cursor->CurrentRecord;
  // A scratch buffer takes the row, so the probe does not overwrite a record the dataset is
  // showing or editing.
  std::byte* probe = m_cursor->AllocRecordBuffer();
  bool valid = false;
  try {
    m_cursor->CurrentRecord = probe;
    m_cursor->CurrentPosition = LoadPosition(bookmark);
    m_cursor->Bof = false;
    m_cursor->Eof = false;
    valid = m_cursor->GetRecord(grmCurrent) == grrRecordRead;
  } catch (...) {
    m_cursor->CurrentRecord = savedBuffer;
    m_cursor->FreeRecordBuffer(probe);
    throw;
  }
  // The cursor is pointed back at its own buffer before the scratch one is freed, so it never
  // keeps a pointer to released memory.
  m_cursor->CurrentRecord = savedBuffer;
  m_cursor->FreeRecordBuffer(probe);
  return valid;
}

// Orders bookmarks by record number, not by their bytes: numbers 3 and 7 give -1. A bookmark whose
// number raises EVSXException counts as -1 and so sorts before a row numbered 7, and two such
// bookmarks compare equal. Null bookmarks are left to the base class.
int TVSXDataSet::CompareBookmarks(const std::byte* b1, const std::byte* b2) {
  if (b1 == nullptr || b2 == nullptr) return platform::TDataSet::CompareBookmarks(b1, b2);
  RequireCursor(10063);
  auto numberOf = [&](const std::byte* bookmark) -> std::int64_t {
    try {
      return RecNoAt(bookmark);
    } catch (const EVSXException&) {
      return -1;
    }
  };
  const std::int64_t n1 = numberOf(b1);
  const std::int64_t n2 = numberOf(b2);
  return n1 == n2 ? 0 : (n1 > n2 ? 1 : -1);
}

}  // namespace vsx
