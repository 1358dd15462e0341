/*
 * Answers a cursor's forward steps and BLOB openings from copies made earlier under a read lock.
 * Fill records the cursor's present row as step 0 and then runs the cursor onward over a scratch
 * buffer, with AddStep storing each outcome. ServeNext and ServeBlob find the step at the cursor's
 * position, have StillCurrent compare the setup and the rows stamp, and only then write to the
 * cursor. m_served links the two sides: ServeNext moves it forward, and the next Fill reads it to
 * decide whether to read more.
 */
#include "engine/storage/disk/row_read_ahead.h"

#include <algorithm>
#include <cstring>

#include "engine/storage/base/memory_manager.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/table/sql_seam.h"
#include "engine/storage/table/table_data.h"

namespace vsx {
namespace {

// The cursor's navigation state and buffer, put back however the round ends.
class TCursorStateKeeper {
 public:
  // Keeps the pointer to the record buffer, not its bytes; the row survives because Fill points
  // the cursor at a scratch buffer for the round.
  explicit TCursorStateKeeper(TVSXCursor& cursor)
      : m_cursor(cursor),
        m_record(cursor.CurrentRecord),
        m_position(cursor.CurrentPosition),
        m_bof(cursor.Bof),
        m_eof(cursor.Eof) {}
  ~TCursorStateKeeper() {
    m_cursor.CurrentRecord = m_record;
    m_cursor.CurrentPosition = m_position;
    m_cursor.Bof = m_bof;
    m_cursor.Eof = m_eof;
    // The filters were last bound to the round's scratch row.
    for (TVSXAbstractExpression* expression : {m_cursor.Filter.get(), m_cursor.SQLFilter})
      if (expression) expression->BindRecordBuffer(m_record, false);
  }
  TCursorStateKeeper(const TCursorStateKeeper&) = delete;
  TCursorStateKeeper& operator=(const TCursorStateKeeper&) = delete;

 private:
  TVSXCursor& m_cursor;
  std::byte* m_record;
  TVSXRecordID m_position;
  bool m_bof;
  bool m_eof;
};

}  // namespace

// The buffer must hold at least one row, since rows of RecordDataSize bytes are copied out of it
// and back into it. A filter that is not set is no obstacle.
bool TVSXRowReadAhead::Eligible(const TVSXCursor& cursor) {
  if (!cursor.CurrentRecord || cursor.RecordDataSize <= 0 || cursor.RecordBufferSize < cursor.RecordDataSize)
    return false;
  if (cursor.OnFilterRecord || cursor.IsRangeSet() || !cursor.KeyOnlyFields.empty()) return false;
  for (const TVSXAbstractExpression* expression : {cursor.Filter.get(), cursor.SQLFilter})
    if (expression && !expression->ReadsOnlyRowOf(cursor)) return false;
  return true;
}

// Filters are compared by address, so putting another filter object in place makes the stored
// steps unusable.
TVSXRowReadAhead::Setup TVSXRowReadAhead::SetupOf(const TVSXCursor& cursor, const TVSXDiskTableAccess& disk) {
  Setup setup;
  setup.Table = &disk;
  setup.SessionID = cursor.SessionID();
  setup.IndexObjectID = cursor.IndexObjectID;
  setup.Filter = cursor.Filter.get();
  setup.SQLFilter = cursor.SQLFilter;
  setup.IndexFieldNames = cursor.HasIndexFieldNames();
  setup.RowSize = cursor.RecordDataSize;
  return setup;
}

// Steps without a row, such as the end of the table, never match, so nothing is served from beyond
// them.
std::int64_t TVSXRowReadAhead::StepAtCursor(const TVSXCursor& cursor) const {
  if (cursor.Bof || cursor.Eof) return -1;
  auto holds = [&](std::size_t i) {
    return m_steps[i].Result == grrRecordRead && m_steps[i].Position == cursor.CurrentPosition;
  };
  // Steps come one after the other: the last one answered first.
  if (m_served < m_steps.size() && holds(m_served)) return static_cast<std::int64_t>(m_served);
  for (std::size_t i = 0; i < m_steps.size(); ++i)
    if (holds(i)) return static_cast<std::int64_t>(i);
  return -1;
}

// The stamp is tested last because it may cost a read of the file; any cheaper mismatch settles
// the answer first.
bool TVSXRowReadAhead::StillCurrent(const TVSXCursor& cursor, TVSXDiskTableAccess& disk) {
  if (!(SetupOf(cursor, disk) == m_setup) || cursor.OnFilterRecord || cursor.IsRangeSet() ||
      !cursor.KeyOnlyFields.empty() || !disk.RowsStillCurrent(m_stamp)) {
    DropRows();
    return false;
  }
  return true;
}

bool TVSXRowReadAhead::ServeNext(TVSXCursor& cursor, TVSXDiskTableAccess& disk, std::uint8_t& result) {
  if (m_steps.empty() || !cursor.CurrentRecord) return false;
  const std::int64_t at = StepAtCursor(cursor);
  // When the cursor stands on the last step, the rows and m_served are left in place, which is how
  // Fill sees that the round was used up.
  if (at < 0 || static_cast<std::size_t>(at) + 1 >= m_steps.size()) return false;
  if (!StillCurrent(cursor, disk)) return false;
  const std::size_t next = static_cast<std::size_t>(at) + 1;
  const Step& step = m_steps[next];
  // A step without a row leaves CurrentRecord alone and sets just the position, the flags and the
  // result.
  if (step.Result == grrRecordRead)
    std::memcpy(cursor.CurrentRecord, m_rows.data() + step.Row * static_cast<std::size_t>(m_setup.RowSize),
                static_cast<std::size_t>(m_setup.RowSize));
  cursor.CurrentPosition = step.Position;
  cursor.Bof = step.Bof;
  cursor.Eof = step.Eof;
  result = step.Result;
  m_served = next;
  return true;
}

void TVSXRowReadAhead::AddStep(const TVSXCursor& cursor, std::uint8_t result, TVSXDiskTableAccess& disk,
                               std::int64_t& blobBytes) {
  Step step;
  step.Result = result;
  step.Position = cursor.CurrentPosition;
  step.Bof = cursor.Bof;
  step.Eof = cursor.Eof;
  if (result == grrRecordRead) {
    const std::size_t size = static_cast<std::size_t>(m_setup.RowSize);
    step.Row = m_rowCount++;
    // m_rows only grows and is reused between rounds. With 100-byte rows the third row has Row 2,
    // needs 300 bytes in all and goes to offset 200.
    if (m_rows.size() < m_rowCount * size) m_rows.resize(m_rowCount * size);
    std::memcpy(m_rows.data() + step.Row * size, cursor.CurrentRecord, size);
    for (std::int32_t fieldNo : m_blobFields) {
      // The budget is tested before each copy, so one value may carry the total past it. Blobs
      // then stays shorter than m_blobFields, and ServeBlob answers false for the slots left out.
      if (blobBytes > kBlobBytesPerRound) break;
      std::unique_ptr<TVSXBlobCacheEntry> value;
      if (!IsFieldNull(fieldNo, cursor.CurrentRecord))
        value = disk.CopyRowBlob(cursor.SessionID(), cursor.CurrentRecord, fieldNo);
      if (value) blobBytes += value->StoredLength();
      // A null field still pushes an empty entry, so that Blobs[i] keeps matching m_blobFields[i].
      step.Blobs.push_back(std::move(value));
    }
  }
  m_steps.push_back(std::move(step));
}

void TVSXRowReadAhead::Fill(TVSXCursor& cursor, TVSXTableData& table, TVSXDiskTableAccess& disk) noexcept {
  // The rows before were all used: read more this time.
  if (!m_steps.empty() && m_served + 1 >= m_steps.size()) m_capacity = std::min(m_capacity * 4, kMaxCapacity);
  DropRows();
  try {
    if (!Eligible(cursor) || !disk.TakeRowsStamp(cursor.SessionID(), m_stamp)) return;
    // AddStep takes the row size from m_setup, so the setup has to be stored before the first
    // step.
    m_setup = SetupOf(cursor, disk);
    std::int64_t blobBytes = 0;
    // The present row goes in first so that StepAtCursor finds the cursor there and the next
    // ServeNext can answer step 1.
    AddStep(cursor, grrRecordRead, disk, blobBytes);
    TCursorStateKeeper keep(cursor);
    // Each step reads into a copy of the row before, as the cursor's own
    // buffer would hold it.
    EngineBuffer scratch(cursor.RecordBufferSize, /*zeroed=*/true);
    std::memcpy(scratch.data(), cursor.CurrentRecord, static_cast<std::size_t>(cursor.RecordBufferSize));
    cursor.CurrentRecord = scratch.data();
    for (std::int32_t i = 0; i < m_capacity; ++i) {
      const std::uint8_t result = table.GetRecord(cursor, grmNext);
      AddStep(cursor, result, disk, blobBytes);
      // The outcome that ends the loop has been stored too, so reaching the end of the table can
      // also be answered without a lock.
      if (result != grrRecordRead) break;
    }
  } catch (...) {
    // By now unwinding has put the cursor back; half-filled steps are dropped so that none is
    // served.
    DropRows();
  }
}

bool TVSXRowReadAhead::ServeBlob(TVSXCursor& cursor, TVSXDiskTableAccess& disk, std::int32_t fieldNo) {
  if (m_steps.empty() || !cursor.CurrentRecord) return false;
  const auto wanted = std::find(m_blobFields.begin(), m_blobFields.end(), fieldNo);
  if (wanted == m_blobFields.end()) return false;
  const std::size_t slot = static_cast<std::size_t>(wanted - m_blobFields.begin());
  const std::int64_t at = StepAtCursor(cursor);
  if (at < 0) return false;
  const Step& step = m_steps[static_cast<std::size_t>(at)];
  // Fields noted after the round was read have slots past the end of Blobs and take the locked
  // path.
  if (slot >= step.Blobs.size()) return false;
  if (!StillCurrent(cursor, disk)) return false;
  // The row is put back first, as the null test and the attaching below both work on
  // CurrentRecord.
  std::memcpy(cursor.CurrentRecord, m_rows.data() + step.Row * static_cast<std::size_t>(m_setup.RowSize),
              static_cast<std::size_t>(m_setup.RowSize));
  if (step.Blobs[slot] && !IsFieldNull(fieldNo, cursor.CurrentRecord))
    disk.AttachRowBlob(cursor.CurrentRecord, fieldNo, *step.Blobs[slot]);
  return true;
}

// Fields are only appended, never moved, so slots of rows already read ahead stay valid.
void TVSXRowReadAhead::NoteBlobWanted(std::int32_t fieldNo) {
  if (std::find(m_blobFields.begin(), m_blobFields.end(), fieldNo) == m_blobFields.end())
    m_blobFields.push_back(fieldNo);
}

// Keeps m_capacity and the memory of m_rows, so a scan whose rows went stale does not start small
// again; Clear resets the capacity as well.
void TVSXRowReadAhead::DropRows() noexcept {
  m_steps.clear();
  m_rowCount = 0;
  m_served = 0;
}

void TVSXRowReadAhead::Clear() noexcept {
  DropRows();
  m_capacity = kFirstCapacity;
}

}  // namespace vsx
