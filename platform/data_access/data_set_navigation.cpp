// platform/data_access/data_set_navigation.cpp
// TDataSet: the ring of record buffers, moving through the records, Resync
// and bookmarks.
#include <algorithm>

#include "platform/data_access/data_link.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/data_source.h"
#include "platform/data_access/database_error.h"

namespace platform {

// Keeps a window of record buffers over the derived dataset's cursor and slides it along the
// records. Beside the m_bufferCount places there is one spare buffer; the first
// m_activeRecordCount buffers hold records, m_activeRecord is the dataset's current one, and
// m_currentRecord is the one the cursor stands on, or -1 when that is not known. GetNextRecord and
// GetPriorRecord read into the buffer just past the active records and rotate it into place.
// First, Last, MoveBy and Resync build on them and report the result through DataEvent.
TRecordBuffer TDataSet::TempBuffer() const {
  return m_buffers.empty() ? nullptr : m_buffers[static_cast<std::size_t>(m_activeRecordCount)];
}

TRecordBuffer TDataSet::Buffer(int index) const {
  if (index < 0 || index >= static_cast<int>(m_buffers.size())) return nullptr;
  return m_buffers[static_cast<std::size_t>(index)];
}

void TDataSet::SetBufferListSize(int value) {
  const auto size = static_cast<std::size_t>(value);
  while (m_buffers.size() > size) {
    TRecordBuffer buffer = m_buffers.back();
    m_buffers.pop_back();
    FreeRecordBuffer(buffer);
  }
  while (m_buffers.size() < size) {
    TRecordBuffer buffer = AllocRecordBuffer();
    m_buffers.push_back(buffer);
  }
}

void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  // The window follows the link that asks for the most records and holds at least one even with no
  // link attached.
  int count = 1;
  for (TDataSource* source : m_dataSources)
    for (TDataLink* link : source->m_dataLinks) count = std::max(count, link->BufferCount());
  SetBufferCount(count);
}

// A link's m_firstRecord counts in window places, so it has to shift whenever the records change
// place under it.
void TDataSet::AdjustLinksFirstRecord(int delta) {
  if (delta == 0) return;
  for (TDataSource* source : m_dataSources)
    for (TDataLink* link : source->m_dataLinks)
      if (link->Active()) link->m_firstRecord += delta;
}

void TDataSet::SetBufferCount(int value) {
  if (value == m_bufferCount) return;
  if (m_bufferCount > value && m_activeRecordCount > 0) {
    // Keep the active record in the smaller window.
    const int delta = std::max(0, m_activeRecord - value + 1);
    // Shrinking to 3 with the active record at 5 gives a delta of 3: buffers 3, 4 and 5 move to 0,
    // 1 and 2, and the active record becomes 2.
    for (int i = 0; i < value; ++i) MoveBuffer(i + delta, i);
    m_activeRecord -= delta;
    if (m_currentRecord != -1) m_currentRecord -= delta;
    if (m_activeRecordCount > value) m_activeRecordCount = value;
    // The cursor's record fell off the end of the window, so its place is marked unknown and the
    // next SetCurrentRecord positions the cursor anew.
    if (m_currentRecord >= m_activeRecordCount) m_currentRecord = -1;
    AdjustLinksFirstRecord(-delta);
  }
  // One more than the window, for the spare that the next read goes into.
  SetBufferListSize(value + 1);
  m_bufferCount = value;
  GetNextRecords();
  // Reading forward ran out of records, so the rest is filled from above; the links move down by
  // as many records as were put in front.
  if (m_activeRecordCount < m_bufferCount) AdjustLinksFirstRecord(GetPriorRecords());
}

// Only the pointers move, and the other buffers keep their order. On A B C D, moving 0 to 3 gives
// B C D A, and moving 3 to 0 gives D A B C.
void TDataSet::MoveBuffer(int currentIndex, int newIndex) {
  if (currentIndex == newIndex) return;
  const auto from = m_buffers.begin() + currentIndex;
  const auto to = m_buffers.begin() + newIndex;
  if (currentIndex < newIndex) {
    std::rotate(from, from + 1, to + 1);
  } else {
    std::rotate(to, from, from + 1);
  }
}

// Puts the cursor on the record in the given buffer. The bookmark flag decides how: a record added
// at either end has no neighbour's bookmark to go by, so the cursor goes to that end instead. The
// new index is stored last, so a slot that throws does not leave it claiming a move that failed.
void TDataSet::SetCurrentRecord(int index) {
  if (m_currentRecord == index) return;
  TRecordBuffer buffer = m_buffers[static_cast<std::size_t>(index)];
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(buffer);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  m_currentRecord = index;
}

void TDataSet::UpdateCursorPos() {
  if (m_activeRecordCount > 0) SetCurrentRecord(m_activeRecord);
}

void TDataSet::ActivateBuffers() {
  m_activeRecordCount = 1;
  m_activeRecord = 0;
  m_bof = false;
  m_eof = false;
}

void TDataSet::ClearBuffers() {
  m_activeRecordCount = 0;
  m_activeRecord = 0;
  m_currentRecord = -1;
  m_bof = true;
  m_eof = true;
}

bool TDataSet::GetNextRecord() {
  TGetMode mode = gmNext;
  if (m_activeRecordCount > 0) {
    SetCurrentRecord(m_activeRecordCount - 1);
    // A record being inserted before the current one: the cursor still
    // stands on the record it was inserted before.
    if (m_state == dsInsert && m_currentRecord == m_activeRecord && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      mode = gmCurrent;
  }
  const bool found = GetRecord(m_buffers[static_cast<std::size_t>(m_activeRecordCount)], mode, true) == grOK;
  if (!found) {
    // The failed read may have taken the cursor off the record that m_currentRecord names, so that
    // index can no longer be relied on.
    CursorPosChanged();
    return false;
  }
  if (m_activeRecordCount == 0) {
    ActivateBuffers();
  } else if (m_activeRecordCount < m_bufferCount) {
    ++m_activeRecordCount;
  } else {
    // In a full window the first record becomes the spare: A B C with D just read turns into B C D
    // with A spare. m_activeRecord keeps its number and so names the following record, which
    // MoveBy counts on.
    MoveBuffer(0, m_activeRecordCount);
  }
  m_currentRecord = m_activeRecordCount - 1;
  return true;
}

bool TDataSet::GetPriorRecord() {
  if (m_activeRecordCount > 0) SetCurrentRecord(0);
  const bool found = GetRecord(m_buffers[static_cast<std::size_t>(m_activeRecordCount)], gmPrior, true) == grOK;
  if (!found) {
    CursorPosChanged();
    return false;
  }
  if (m_activeRecordCount == 0) {
    ActivateBuffers();
  } else {
    MoveBuffer(m_activeRecordCount, 0);
    if (m_activeRecordCount < m_bufferCount) {
      ++m_activeRecordCount;
      // The new record in front pushed the active one down a place. In a full window the index
      // stays, and so names the record before.
      ++m_activeRecord;
    }
  }
  m_currentRecord = 0;
  return true;
}

int TDataSet::GetNextRecords() {
  int count = 0;
  while (m_activeRecordCount < m_bufferCount && GetNextRecord()) ++count;
  return count;
}

int TDataSet::GetPriorRecords() {
  int count = 0;
  while (m_activeRecordCount < m_bufferCount && GetPriorRecord()) ++count;
  return count;
}

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  } catch (...) {
    m_bof = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  // ActivateBuffers cleared both flags when the first record was read, so this one is set again.
  // With no records, both stay true from ClearBuffers.
  m_bof = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    GetPriorRecord();
    // Each record added in front raises m_activeRecord, so it ends up on the last record.
    GetPriorRecords();
  } catch (...) {
    m_eof = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  m_eof = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

// Returns the signed number of records really moved: 2 for MoveBy(5) when only two follow.
int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int result = 0;
  DoBeforeScroll();
  if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
    // Landing on the last record leaves m_eof false; it takes a failed read beyond it to set the
    // flag. The same holds for m_bof at the front.
    m_bof = false;
    m_eof = false;
    int scrollCount = 0;
    auto finish = [&] { DataEvent(deDataSetScroll, scrollCount); };
    try {
      while (distance > 0) {
        if (m_activeRecord < m_activeRecordCount - 1) {
          ++m_activeRecord;
        } else {
          // Taken before the read, which may itself fill the last free place: only a window that
          // was already full scrolls. With three full places and the active record at 2, moving on
          // by two gives a scrollCount of -2.
          const int shift = m_activeRecordCount < m_bufferCount ? 0 : 1;
          if (!GetNextRecord()) {
            m_eof = true;
            break;
          }
          scrollCount -= shift;
          if (m_activeRecord < m_activeRecordCount - 1) ++m_activeRecord;
        }
        --distance;
        ++result;
      }
      while (distance < 0) {
        if (m_activeRecord > 0) {
          --m_activeRecord;
        } else {
          const int shift = m_activeRecordCount < m_bufferCount ? 0 : 1;
          if (!GetPriorRecord()) {
            m_bof = true;
            break;
          }
          scrollCount += shift;
          if (m_activeRecord > 0) --m_activeRecord;
        }
        ++distance;
        --result;
      }
    } catch (...) {
      // Records moved before the error have already shifted the window, so the listeners must
      // still hear of it.
      finish();
      throw;
    }
    finish();
  }
  DoAfterScroll();
  return result;
}

void TDataSet::Resync(TResyncMode mode) {
  if (m_buffers.empty()) return;  // closed: nothing to reread
  TRecordBuffer spare = m_buffers[static_cast<std::size_t>(m_activeRecordCount)];
  if ((mode & rmExact) != 0) {
    CursorPosChanged();
    // With rmExact a record that is gone is an error. Otherwise the next record and then the prior
    // one stand in for it, and if none can be read the dataset is treated as empty.
    if (GetRecord(spare, gmCurrent, true) != grOK) DatabaseError(db_text::kRecordNotFound, this);
  } else if (GetRecord(spare, gmCurrent, false) != grOK && GetRecord(spare, gmNext, false) != grOK &&
             GetRecord(spare, gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  // The number of records wanted above the current one: 4 of 9 places when centring, otherwise as
  // many as before so that it keeps its row. It must be read before ActivateBuffers resets
  // m_activeRecord.
  int count = (mode & rmCenter) != 0 ? (m_bufferCount - 1) / 2 : m_activeRecord;
  MoveBuffer(m_activeRecordCount, 0);
  ActivateBuffers();
  try {
    while (count > 0 && GetPriorRecord()) --count;
    GetNextRecords();
    // Near the end of the data the forward fill stops short, and earlier records take the places
    // left.
    GetPriorRecords();
  } catch (...) {
    DataEvent(deDataSetChange, 0);
    throw;
  }
  DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
  DoBeforeRefresh();
  CheckBrowseMode();
  // Resync rereads from the cursor, so the cursor must stand on the active record before the data
  // is refreshed.
  UpdateCursorPos();
  try {
    InternalRefresh();
  } catch (...) {
    Resync(0);
    throw;
  }
  Resync(0);
  DoAfterRefresh();
}

bool TDataSet::BookmarkAvailable() {
  return (m_state == dsBrowse || m_state == dsEdit || m_state == dsInsert) && !IsEmpty() &&
         GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() {
  if (!BookmarkAvailable() || m_bookmarkSize <= 0) return {};
  TBookmark bookmark(static_cast<std::size_t>(m_bookmarkSize));
  GetBookmarkData(ActiveBuffer(), bookmark.Data());
  return bookmark;
}

void TDataSet::GotoBookmark(const std::byte* bookmark) {
  if (bookmark == nullptr) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(bookmark);
  // With rmExact, a bookmark whose record can no longer be read raises instead of landing on a
  // neighbour.
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

// Judges only null here: two nulls are equal and a null sorts after a bookmark. Two bookmarks give
// 0 whatever they hold.
int TDataSet::CompareBookmarks(const std::byte* b1, const std::byte* b2) {
  if (b1 == nullptr) return b2 == nullptr ? 0 : 1;
  if (b2 == nullptr) return -1;
  return 0;
}

}  // namespace platform
