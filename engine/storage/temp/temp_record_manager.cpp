/*
 * Stores the rows of a temporary table by appending them: each is encoded if its form asks for it,
 * then copied to memory chunks until the kept budget is spent, and after that to a temporary file
 * through a write buffer. Rows are numbered from 0 and the number is the record ID. Extents, runs
 * of rows in one chunk or one stretch of the file, together with an offset per row, locate a row
 * and give its length. Reads from the file first flush the buffer, read ahead during a scan, and
 * may load the whole file into memory when rows are read out of order.
 */
#include "engine/storage/temp/temp_record_manager.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/invariants.h"
#include "engine/storage/base/stream_exact.h"

namespace vsx {
namespace {

constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int64_t>::max();

// Records per block such that a block never passes the memory manager's
// block limit, however large a record is.
std::int32_t RecordsPerBlock(std::int32_t wanted, std::int32_t recordSize) noexcept {
  const std::int64_t fit = TVSXMemoryManager::kMaxBlockSize / recordSize;
  return static_cast<std::int32_t>(std::max<std::int64_t>(1, std::min<std::int64_t>(wanted, fit)));
}

[[noreturn]] void RaiseCountLimit(std::int64_t count, std::int64_t limit) {
  throw EVSXException::CreateFmt(10126, "Invalid record count = %d. Limit is %d", {count, limit});
}

}  // namespace

TVSXTemporaryRecordManager::TVSXTemporaryRecordManager(std::int32_t recordSize, bool memoryOnly,
                                                       std::int32_t growStep, std::int32_t bufferRecords,
                                                       std::int64_t memoryBoundBytes, std::int64_t keptBytes)
    : TVSXTemporaryRecordManager(TVSXCompactRecordForm(recordSize), memoryOnly, growStep, bufferRecords,
                                 memoryBoundBytes, keptBytes) {}

TVSXTemporaryRecordManager::TVSXTemporaryRecordManager(const TVSXCompactRecordForm& form, bool memoryOnly,
                                                       std::int32_t growStep, std::int32_t bufferRecords,
                                                       std::int64_t memoryBoundBytes, std::int64_t keptBytes)
    : TVSXBaseRecordManager(form.RecordSize()),
      m_form(form),
      m_memoryLimitBytes(std::max<std::int64_t>(memoryBoundBytes, 0)),
      m_keptBytes(keptBytes < 0 ? m_memoryLimitBytes : std::min(keptBytes, m_memoryLimitBytes)),
      m_growStep(std::max(growStep, 1)),
      m_memoryOnly(memoryOnly) {
  // Checked before the block sizes below are worked out, because those divide by the largest
  // encoded size.
  if (form.RecordSize() <= 0) throw EVSXException(10124, "Invalid record size = 0");
  const std::int32_t largest = form.MaxEncodedSize();
  // All block sizes are counted in records of the largest encoded size, so a block has room for
  // its full number of records whatever they encode to. Shorter records just leave space over.
  m_chunkRecords = RecordsPerBlock(m_growStep, largest);
  m_chunkBytes = std::int64_t{m_chunkRecords} * largest;
  m_bufferRecords = RecordsPerBlock(std::max(bufferRecords, 1), largest);
  m_readAheadRecords = RecordsPerBlock(std::max(kSpillBlockBytes / largest, 1), largest);
  m_readBlockBytes = std::int64_t{m_readAheadRecords} * largest;
  m_maxRecordCount = ComputeMaxRecordCount();
}

TVSXTemporaryRecordManager::~TVSXTemporaryRecordManager() = default;

TVSXRecordID TVSXTemporaryRecordManager::RecordIDOf(std::int64_t recordNo) noexcept {
  // The low 32 bits go to PageNo and the next 16 to SlotNo: record 4294967301 (2^32 + 5) becomes
  // PageNo 5, SlotNo 1.
  const auto bits = static_cast<std::uint64_t>(recordNo);
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)), static_cast<std::uint16_t>(bits >> 32)};
}

std::int64_t TVSXTemporaryRecordManager::RecordNoOf(const TVSXRecordID& recordID) noexcept {
  // PageNo is negative for numbers whose bit 31 is set, such as 3000000000. Going through uint32
  // first keeps the sign from spreading into the upper half.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(recordID.PageNo)) |
                                   (static_cast<std::uint64_t>(recordID.SlotNo) << 32));
}

std::int64_t TVSXTemporaryRecordManager::MaxRecordCount() const noexcept {
  return m_maxRecordCount;
}

std::int64_t TVSXTemporaryRecordManager::ComputeMaxRecordCount() const noexcept {
  if (m_memoryOnly) return kMaxRecordCount;
  // The smallest encoded size gives the most records memory could hold; the floor of 1 avoids a
  // division by zero.
  const std::int64_t memoryRecords = m_memoryLimitBytes / std::max(m_form.MinEncodedSize(), 1);
  if (memoryRecords >= kMaxRecordCount) return kMaxRecordCount;
  // The last file record must still end at an offset a stream can address.
  const std::int64_t fileRecords = kMaxOffset / m_form.MaxEncodedSize();
  // Compared by subtraction, so that the sum is formed only when it is known to stay below
  // kMaxRecordCount.
  return fileRecords >= kMaxRecordCount - memoryRecords ? kMaxRecordCount : memoryRecords + fileRecords;
}

std::int64_t TVSXTemporaryRecordManager::StoredMemoryBytes() const noexcept {
  std::int64_t bytes = 0;
  // Counts the bytes records take up, not the room reserved for them; m_chunkBytesTotal holds the
  // reserved figure, and that is the one checked against the budgets.
  for (const TExtent& extent : m_extents)
    if (extent.Chunk >= 0) bytes += extent.Used;
  return bytes;
}

// Must run before the new record is counted, since RecordCount() is then that record's number.
// Callers reserve room in m_extents first, so the push cannot fail halfway through an append. A
// chunk of -1 marks an extent in the file, whose base is its byte position there.
void TVSXTemporaryRecordManager::StartExtent(std::int64_t base, std::int32_t chunk) {
  TExtent extent;
  extent.FirstRecord = RecordCount();
  extent.Base = base;
  extent.Chunk = chunk;
  m_extents.push_back(extent);
}

// Needs a record number from 0 to RecordCount() - 1. The extents are sorted by first record and
// the first one starts at 0, so exactly one holds it. The answer is remembered in m_lastExtent,
// which makes reading in order cheap.
std::size_t TVSXTemporaryRecordManager::ExtentIndexOf(std::int64_t recordNo) const noexcept {
  const auto holds = [&](std::size_t index) {
    return m_extents[index].FirstRecord <= recordNo &&
           (index + 1 == m_extents.size() || recordNo < m_extents[index + 1].FirstRecord);
  };
  // A scan stays in one extent, or moves to the next.
  if (m_lastExtent < m_extents.size() && holds(m_lastExtent)) return m_lastExtent;
  if (m_lastExtent + 1 < m_extents.size() && holds(m_lastExtent + 1)) return ++m_lastExtent;
  // Finds the first extent that starts after the record and steps back one. With first records 0,
  // 100 and 250, record 120 gives index 2, so extent 1 holds it.
  const auto after = std::upper_bound(m_extents.begin(), m_extents.end(), recordNo,
                                      [](std::int64_t n, const TExtent& extent) { return n < extent.FirstRecord; });
  m_lastExtent = static_cast<std::size_t>(after - m_extents.begin()) - 1;
  return m_lastExtent;
}

// No length is stored: a record ends where the next one in its extent begins, and the last one
// ends at Used. Offsets 0, 40 and 95 with Used 130 give sizes 40, 55 and 35. The next record's
// offset is no use across an extent border, because offsets start again at 0 there.
TVSXTemporaryRecordManager::TPlace TVSXTemporaryRecordManager::PlaceOf(std::int64_t recordNo) const noexcept {
  const std::size_t index = ExtentIndexOf(recordNo);
  const TExtent& extent = m_extents[index];
  const std::int64_t offset = m_offsets[static_cast<std::size_t>(recordNo)];
  const bool nextInExtent = recordNo + 1 < RecordCount() &&
                            (index + 1 == m_extents.size() || recordNo + 1 < m_extents[index + 1].FirstRecord);
  const std::int64_t end = nextInExtent ? m_offsets[static_cast<std::size_t>(recordNo + 1)] : extent.Used;
  return {&extent, offset, static_cast<std::int32_t>(end - offset)};
}

// Gives false, with nothing changed, when the kept budget has no room for a chunk that holds the
// record. With m_memoryOnly the budget is not applied, and a full chunk has room for at least one
// record of the largest size.
bool TVSXTemporaryRecordManager::AppendToMemory(const std::byte* bytes, std::int32_t size) {
  if (m_extents.empty() || m_extents.back().Chunk < 0 ||
      m_chunkCapacity[static_cast<std::size_t>(m_extents.back().Chunk)] - m_extents.back().Used < size) {
    std::int64_t capacity = m_chunkBytes;
    // The last chunk shrinks to what the budget has left: with chunks of 64 KB and 100 KB kept,
    // the second chunk gets 36 KB and a third gets nothing.
    if (!m_memoryOnly) capacity = std::min(capacity, m_keptBytes - m_chunkBytesTotal);
    if (capacity < size) return false;
    // Room in all three lists comes before the chunk is made, so that they cannot end up with
    // different lengths if an allocation fails.
    m_chunks.reserve(m_chunks.size() + 1);
    m_chunkCapacity.reserve(m_chunks.size() + 1);
    m_extents.reserve(m_extents.size() + 1);
    // The spare chunk left by DeleteAllRecords is used only at exactly the wanted size.
    if (m_spareChunk && m_spareChunkBytes == capacity) {
      m_chunks.push_back(std::move(m_spareChunk));
    } else {
      m_chunks.emplace_back(capacity);
    }
    // A spare of another size is given up here, since it would hold memory that m_chunkBytesTotal
    // does not count.
    m_spareChunk = EngineBuffer();
    m_spareChunkBytes = 0;
    m_chunkCapacity.push_back(capacity);
    m_chunkBytesTotal += capacity;
    StartExtent(0, static_cast<std::int32_t>(m_chunks.size() - 1));
  }
  TExtent& extent = m_extents.back();
  std::memcpy(m_chunks[static_cast<std::size_t>(extent.Chunk)].data() + extent.Used, bytes,
              static_cast<std::size_t>(size));
  m_offsets.Append(static_cast<std::uint32_t>(extent.Used));
  extent.Used += size;
  return true;
}

void TVSXTemporaryRecordManager::AppendToFile(const std::byte* bytes, std::int32_t size) {
  if (!m_writeBuffer) m_writeBuffer = EngineBuffer(std::int64_t{m_bufferRecords} * m_form.MaxEncodedSize());
  if (!m_stream) m_stream = TVSXFileStream::CreateTemporary();
  // A full buffer is written out before anything is recorded about the new record, so a failed
  // write leaves that record out altogether.
  if (m_bufferedRecords >= m_bufferRecords) WriteOutBuffer();
  // Where the record will lie once written: the end of the file, counting the bytes still in the
  // buffer.
  const std::int64_t at = FileBytes();
  // An extent's offsets are 32-bit: a file past 4 GiB goes on in a new one.
  if (m_extents.empty() || m_extents.back().Chunk >= 0 ||
      at + size - m_extents.back().Base > std::numeric_limits<std::uint32_t>::max()) {
    m_extents.reserve(m_extents.size() + 1);
    StartExtent(at, -1);
  }
  TExtent& extent = m_extents.back();
  std::memcpy(m_writeBuffer.data() + m_bufferedBytes, bytes, static_cast<std::size_t>(size));
  m_offsets.Append(static_cast<std::uint32_t>(at - extent.Base));
  extent.Used += size;
  m_bufferedBytes += size;
  ++m_bufferedRecords;
}

void TVSXTemporaryRecordManager::ForgetReadBlock() noexcept {
  m_readBlockFirst = 0;
  m_readBlockRecords = 0;
  m_readBlockOffset = 0;
  // With -1 here, the next file read passes for a scan only if it asks for the first record in the
  // file.
  m_lastFileRead = -1;
}

void TVSXTemporaryRecordManager::DeleteAllRecords(std::int32_t /*sessionID*/) {
  ForgetReadBlock();
  m_readBlock = EngineBuffer();
  // One full-size chunk is kept for the next fill, which then need not allocate its first one. A
  // chunk cut short by the budget is not worth keeping, as it would not match.
  if (!m_chunks.empty() && m_chunkCapacity.front() == m_chunkBytes) {
    m_spareChunk = std::move(m_chunks.front());
    m_spareChunkBytes = m_chunkBytes;
  }
  m_chunks.clear();
  m_chunkCapacity.clear();
  m_extents.clear();
  m_offsets.ClearKeepingFirstBlock();
  m_lastExtent = 0;
  m_memoryRecords = 0;
  m_chunkBytesTotal = 0;
  m_bufferedRecords = 0;
  m_bufferedBytes = 0;
  m_writtenBytes = 0;
  m_writeBuffer = EngineBuffer();
  m_stream.reset();  // the file goes with its descriptor
  m_singleFileReads = 0;
  // The count must be reset before the check below, which compares it with the now empty offsets.
  CountDeleteAll();
  if constexpr (kCheckInvariants) CheckInvariants();
}

bool TVSXTemporaryRecordManager::InsertRecord(std::int32_t sessionID, const std::byte* buffer,
                                              TVSXRecordID& recordID) {
  const std::int64_t recordNo = RecordCount();
  if (recordNo >= MaxRecordCount()) RaiseCountLimit(recordNo + 1, MaxRecordCount());
  // Room first, so that nothing is stored unless the record is counted.
  m_offsets.Reserve();
  const std::byte* bytes = buffer;
  std::int32_t size = RecordSize();
  if (!m_form.IsIdentity()) {
    // The encoding buffer is shared with single reads from the file; nothing in it is needed after
    // the call.
    if (!m_encoded) m_encoded = EngineBuffer(m_form.MaxEncodedSize());
    size = m_form.Encode(buffer, m_encoded.data());
    bytes = m_encoded.data();
  }
  // Memory comes first: a record goes there only while the file holds none.
  if (recordNo == m_memoryRecords && AppendToMemory(bytes, size)) {
    ++m_memoryRecords;
  } else {
    AppendToFile(bytes, size);
  }
  recordID = RecordIDOf(recordNo);
  // Counted last: until here RecordCount() is this record's own number, which StartExtent relies
  // on.
  CountInsert(sessionID);
  if constexpr (kCheckInvariants) CheckInvariants();
  return true;
}

void TVSXTemporaryRecordManager::WriteOutBuffer() {
  if (m_bufferedRecords == 0) return;
  if (m_bufferedRecords > m_bufferRecords) RaiseCountLimit(m_bufferedRecords, m_bufferRecords);
  // Reads move the position of the same stream, so each write seeks to the end of the written
  // bytes first.
  SeekStreamExact(*m_stream, 10128, m_writtenBytes);
  // At most one engine block: fits the stream's 32-bit count.
  const auto bytes = static_cast<std::int32_t>(m_bufferedBytes);
  if (m_stream->Write(m_writeBuffer.data(), bytes) != bytes) throw EVSXException(10125, "Error writing to stream");
  // The counters change only after a complete write. After a failure the records are still
  // buffered, and the next attempt writes them at the same position.
  m_writtenBytes += m_bufferedBytes;
  m_bufferedBytes = 0;
  m_bufferedRecords = 0;
}

// Undoes the latest insert, whether the record is in a chunk, in the write buffer or already in
// the file. Does nothing when there are no records.
void TVSXTemporaryRecordManager::TakeBackLastRecord() {
  const std::int64_t count = RecordCount();
  if (count == 0) return;
  // The block may hold the record taken back, whose number comes again.
  ForgetReadBlock();
  const std::int64_t last = count - 1;
  // Looked up while the record still counts, because its size depends on RecordCount() and on Used
  // of the last extent.
  const TPlace place = PlaceOf(last);
  TExtent& extent = m_extents.back();
  if (last >= m_memoryRecords) {
    // The buffer holds the newest file records, so if it holds any, the last record is among them.
    if (m_bufferedRecords > 0) {
      --m_bufferedRecords;
      m_bufferedBytes -= place.Size;
    } else {
      // Written out already (a read in the same operation flushed it).
      m_writtenBytes = extent.Base + place.Offset;
      // The file is cut back to where the record began, so that its size stays equal to
      // m_writtenBytes.
      m_stream->SetSize(m_writtenBytes);
    }
  } else {
    --m_memoryRecords;
  }
  extent.Used = place.Offset;
  m_offsets.PopBack();
  // The extent held only this record. Its chunk, if it has one, is the last in the list, because
  // chunks are added in the order of their extents, and its room goes back to the budget.
  if (extent.FirstRecord == last) {
    if (extent.Chunk >= 0) {
      m_chunkBytesTotal -= m_chunkCapacity.back();
      m_chunkCapacity.pop_back();
      m_chunks.pop_back();
    }
    m_extents.pop_back();
    m_lastExtent = 0;
  }
  RestoreCounters(count - 1, ChangeCount());
  if constexpr (kCheckInvariants) CheckInvariants();
}

void TVSXTemporaryRecordManager::ReadRecord(std::int64_t recordNo, std::byte* buffer) {
  if (recordNo < 0 || recordNo >= RecordCount()) throw EVSXException(10127, "Error retrieving record");
  const TPlace place = PlaceOf(recordNo);
  if (recordNo < m_memoryRecords) {
    m_form.Decode(m_chunks[static_cast<std::size_t>(place.Extent->Chunk)].data() + place.Offset, place.Size, buffer);
    return;
  }
  ReadFromFile(recordNo, place, buffer);
}

// Tries the cheapest way first: the read block, then loading the whole file, then one record alone
// or a block read ahead.
void TVSXTemporaryRecordManager::ReadFromFile(std::int64_t recordNo, const TPlace& place, std::byte* buffer) {
  // Buffered records are not in the file yet, and the one wanted may be among them.
  WriteOutBuffer();
  const std::int64_t at = place.Extent->Base + place.Offset;
  if (recordNo >= m_readBlockFirst && recordNo < m_readBlockFirst + m_readBlockRecords) {
    // The block starts at a file position: if that is 8000, a record at 8120 begins 120 bytes into
    // it.
    m_form.Decode(m_readBlock.data() + (at - m_readBlockOffset), place.Size, buffer);
    m_lastFileRead = recordNo;
    return;
  }
  // A scan shows as the record after the last one read from the file, or as the first record the
  // file holds, where a scan coming out of memory arrives.
  const bool scan = recordNo == m_lastFileRead + 1 || recordNo == m_memoryRecords;
  if (!scan && ShouldLoadFile()) {
    LoadFileIntoMemory();
    // Every record is in memory now and the old place no longer applies, so the read starts again
    // and takes the memory path.
    ReadRecord(recordNo, buffer);
    return;
  }
  SeekStreamExact(*m_stream, 10129, at);
  ++m_fileReads;
  if (!scan || m_readAheadRecords <= 1) {
    // These single reads are what ShouldLoadFile weighs against the cost of loading the file.
    ++m_singleFileReads;
    if (m_form.IsIdentity()) {
      ReadStreamExact(buffer, place.Size, *m_stream, 10130);
    } else {
      if (!m_encoded) m_encoded = EngineBuffer(m_form.MaxEncodedSize());
      ReadStreamExact(m_encoded.data(), place.Size, *m_stream, 10130);
      m_form.Decode(m_encoded.data(), place.Size, buffer);
    }
    m_lastFileRead = recordNo;
    return;
  }
  // A scan: the whole records from here on of the same extent that the
  // block holds.
  const std::size_t index = static_cast<std::size_t>(place.Extent - m_extents.data());
  const std::int64_t extentEnd = index + 1 < m_extents.size() ? m_extents[index + 1].FirstRecord : RecordCount();
  std::int64_t next = recordNo + 1;
  std::int64_t end = place.Offset + place.Size;
  while (next < extentEnd) {
    const std::int64_t nextEnd =
        next + 1 < extentEnd ? m_offsets[static_cast<std::size_t>(next + 1)] : place.Extent->Used;
    // Only whole records are taken. With a block of 1000 bytes and 300-byte records from offset
    // 600, the ends 900, 1200 and 1500 fit but 1800 does not, so three records (900 bytes) are
    // read.
    if (nextEnd - place.Offset > m_readBlockBytes) break;
    end = nextEnd;
    ++next;
  }
  if (!m_readBlock) m_readBlock = EngineBuffer(m_readBlockBytes);
  // Forgotten before the read, because a read that fails partway may have overwritten the buffer
  // while the old record numbers still pointed at it.
  ForgetReadBlock();
  ReadStreamExact(m_readBlock.data(), static_cast<std::int32_t>(end - place.Offset), *m_stream, 10130);
  m_readBlockFirst = recordNo;
  m_readBlockRecords = static_cast<std::int32_t>(next - recordNo);
  m_readBlockOffset = at;
  m_form.Decode(m_readBlock.data(), place.Size, buffer);
  m_lastFileRead = recordNo;
}

// If the kept budget equals the memory bound, loading could gain nothing, so only a smaller budget
// gets past the first test. The file must also fit in what is left of the bound.
bool TVSXTemporaryRecordManager::ShouldLoadFile() const noexcept {
  if (m_memoryOnly || m_keptBytes >= m_memoryLimitBytes) return false;
  const std::int64_t fileBytes = FileBytes();
  // Rounded up: a file of two and a half spill blocks counts as 3. After three single reads the
  // next one out of order loads the file, which takes about as many reads again.
  const std::int64_t blocks = (fileBytes + kSpillBlockBytes - 1) / kSpillBlockBytes;
  return m_singleFileReads >= blocks && m_chunkBytesTotal + fileBytes <= m_memoryLimitBytes &&
         fileBytes <= TVSXMemoryManager::kMaxBlockSize;
}

void TVSXTemporaryRecordManager::LoadFileIntoMemory() {
  WriteOutBuffer();
  std::vector<EngineBuffer> loaded;
  loaded.reserve(m_extents.size());
  // Reserved now, so that the second loop only moves things and cannot fail halfway.
  m_chunks.reserve(m_chunks.size() + m_extents.size());
  m_chunkCapacity.reserve(m_chunkCapacity.size() + m_extents.size());
  // Read everything first: a failed read leaves the manager as it was.
  for (const TExtent& extent : m_extents) {
    if (extent.Chunk >= 0) continue;
    EngineBuffer bytes(std::max<std::int64_t>(extent.Used, 1));
    SeekStreamExact(*m_stream, 10129, extent.Base);
    for (std::int64_t done = 0; done < extent.Used;) {
      const auto step = static_cast<std::int32_t>(std::min<std::int64_t>(extent.Used - done, kSpillBlockBytes));
      ReadStreamExact(bytes.data() + done, step, *m_stream, 10130);
      ++m_fileReads;
      done += step;
    }
    loaded.push_back(std::move(bytes));
  }
  std::size_t next = 0;
  for (TExtent& extent : m_extents) {
    if (extent.Chunk >= 0) continue;
    // A loaded chunk is exactly full, so the next insert opens a new chunk or, if the kept budget
    // is spent, starts a new file.
    m_chunkCapacity.push_back(extent.Used);
    m_chunkBytesTotal += extent.Used;
    m_chunks.push_back(std::move(loaded[next++]));
    // Only the extent is switched over. The offsets stay valid because they count from the start
    // of the extent, which is now the start of the chunk.
    extent.Chunk = static_cast<std::int32_t>(m_chunks.size() - 1);
    extent.Base = 0;
  }
  m_memoryRecords = RecordCount();
  m_writtenBytes = 0;
  m_singleFileReads = 0;
  ForgetReadBlock();
  m_readBlock = EngineBuffer();
  m_writeBuffer = EngineBuffer();
  m_stream.reset();
  ++m_fileLoads;
  if constexpr (kCheckInvariants) CheckInvariants();
}

// Rows cannot be changed or deleted one by one; records go only through DeleteAllRecords and
// TakeBackLastRecord. That keeps the numbering free of gaps.
bool TVSXTemporaryRecordManager::UpdateRecord(std::int32_t, const std::byte*, const TVSXRecordID&) {
  return false;
}

bool TVSXTemporaryRecordManager::DeleteRecord(std::int32_t, const TVSXRecordID&) {
  return false;
}

void TVSXTemporaryRecordManager::GetRecord(std::int32_t /*sessionID*/, TVSXNavigationInfo& navigationInfo) {
  const std::int64_t count = RecordCount();
  const std::uint8_t mode = navigationInfo.GetRecordMode;
  if (count == 0) {
    // An empty table answers this way in every mode, grmPrior included.
    navigationInfo.Result = grrEndReached;
    return;
  }
  // A row still at -1 after the cases below means there is nothing to give, and missing says why.
  // The caller's RecordID, Bof and Eof are then left as they were.
  std::int64_t row = -1;
  std::uint8_t missing = grrNoRecord;
  if (navigationInfo.Bof) {
    if (mode == grmNext) row = 0;
    if (mode == grmPrior) missing = grrBeginningReached;
  } else if (navigationInfo.Eof) {
    if (mode == grmPrior) row = count - 1;
    if (mode == grmNext) missing = grrEndReached;
  } else {
    const std::int64_t at = RecordNoOf(navigationInfo.RecordID);
    if (mode == grmCurrent) {
      if (at < count) row = at;
    } else if (mode == grmNext) {
      if (at + 1 < count) row = at + 1;
      missing = grrEndReached;
    } else {
      // A position past the end, as after records were taken back, lands on the last record: with
      // 5 records and position 9, min(8, 4) gives row 4.
      if (at > 0) row = std::min(at - 1, count - 1);
      missing = grrBeginningReached;
    }
  }
  if (row < 0) {
    navigationInfo.Result = missing;
    return;
  }
  // Without a buffer only the position moves. The read comes before the position is updated, so a
  // failed read leaves the caller where it was.
  if (navigationInfo.RecordBuffer) ReadRecord(row, navigationInfo.RecordBuffer);
  navigationInfo.RecordID = RecordIDOf(row);
  navigationInfo.Bof = false;
  navigationInfo.Eof = false;
  navigationInfo.Result = grrRecordRead;
}

int TVSXTemporaryRecordManager::CompareRecordIDs(const TVSXRecordID& a, const TVSXRecordID& b) const {
  // Compared as whole numbers, since PageNo alone turns negative from record 2^31 on and would
  // sort wrongly.
  const std::int64_t left = RecordNoOf(a);
  const std::int64_t right = RecordNoOf(b);
  return left == right ? 0 : (left > right ? 1 : -1);
}

std::int64_t TVSXTemporaryRecordManager::GetApproxRecNo(std::int32_t, const TVSXRecordID& recordID) {
  const std::int64_t recordNo = RecordNoOf(recordID);
  // The answer is exact here and counts from 1: record 0 gives 1, and a number past the end gives
  // -1.
  return recordNo < RecordCount() ? recordNo + 1 : -1;
}

void TVSXTemporaryRecordManager::CheckInvariants() const {
  const auto broken = [](int number, const char* what) { BrokenInvariant("temporary record manager", number, what); };
  // Checked against the full bound, not the kept budget, because loading the file may go past the
  // latter.
  if (!m_memoryOnly && m_chunkBytesTotal > m_memoryLimitBytes) broken(1, "memory chunks past the bound");
  if (static_cast<std::int64_t>(m_offsets.Size()) != RecordCount()) broken(1, "records without an offset");
  if (!m_extents.empty() && m_extents.front().FirstRecord != 0) broken(1, "records before the first extent");
  if (m_chunks.size() != m_chunkCapacity.size()) broken(1, "chunks without their capacity");
  const std::int64_t pastMemory = RecordCount() - m_memoryRecords;
  if (pastMemory > 0 && (!m_stream || m_memoryOnly || m_extents.back().Chunk >= 0))
    broken(2, "records past memory without a file, or in a chunk");
  if (m_bufferedRecords > m_bufferRecords || m_bufferedRecords > pastMemory)
    broken(3, "more buffered records than the buffer or the records past memory");
  if (m_stream && m_stream->Size() != m_writtenBytes) broken(3, "the file does not hold exactly the records written out");
  if (pastMemory > 0 && m_extents.back().Base + m_extents.back().Used != FileBytes())
    broken(3, "the last record does not end the file");
  // The block may hold only records already written to the file, so neither those in memory nor
  // those still buffered.
  if (m_readBlockRecords > 0 &&
      (m_readBlockFirst < m_memoryRecords || m_readBlockFirst + m_readBlockRecords > RecordCount() - m_bufferedRecords ||
       !m_readBlock))
    broken(4, "the read block holds records the file does not");
}

}  // namespace vsx
