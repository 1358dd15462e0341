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
                                                       std::int64_t memoryBoundBytes)
    : TVSXBaseRecordManager(recordSize),
      m_memoryLimit(recordSize > 0 ? std::max<std::int64_t>(memoryBoundBytes, 0) / recordSize : 0),
      m_growStep(std::max(growStep, 1)),
      m_chunkRecords(recordSize > 0 ? RecordsPerBlock(std::max(growStep, 1), recordSize) : 1),
      m_bufferRecords(recordSize > 0 ? RecordsPerBlock(std::max(bufferRecords, 1), recordSize) : 1),
      m_readAheadRecords(recordSize > 0 ? RecordsPerBlock(std::max(kSpillBlockBytes / recordSize, 1), recordSize) : 1),
      m_memoryOnly(memoryOnly) {
  if (recordSize <= 0) throw EVSXException(10124, "Invalid record size = 0");
}

TVSXTemporaryRecordManager::~TVSXTemporaryRecordManager() = default;

TVSXRecordID TVSXTemporaryRecordManager::RecordIDOf(std::int64_t recordNo) noexcept {
  const auto bits = static_cast<std::uint64_t>(recordNo);
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)), static_cast<std::uint16_t>(bits >> 32)};
}

std::int64_t TVSXTemporaryRecordManager::RecordNoOf(const TVSXRecordID& recordID) noexcept {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(recordID.PageNo)) |
                                   (static_cast<std::uint64_t>(recordID.SlotNo) << 32));
}

std::int64_t TVSXTemporaryRecordManager::FileOffsetOf(std::int64_t recordNo, std::int64_t memoryLimit,
                                                      std::int32_t recordSize) noexcept {
  return (recordNo - memoryLimit) * std::int64_t{recordSize};
}

std::int64_t TVSXTemporaryRecordManager::MaxRecordCount() const noexcept {
  if (m_memoryOnly || m_memoryLimit >= kMaxRecordCount) return kMaxRecordCount;
  // The last file record must still end at an offset a stream can address.
  const std::int64_t fileRecords = kMaxOffset / RecordSize();
  return fileRecords >= kMaxRecordCount - m_memoryLimit ? kMaxRecordCount : m_memoryLimit + fileRecords;
}

std::byte* TVSXTemporaryRecordManager::MemorySlot(std::int64_t recordNo) const noexcept {
  const auto& chunk = m_chunks[static_cast<std::size_t>(recordNo / m_chunkRecords)];
  return chunk.data() + (recordNo % m_chunkRecords) * std::int64_t{RecordSize()};
}

bool TVSXTemporaryRecordManager::MemoryHasRoom() {
  if (m_memoryRecords < m_memoryCapacity) return true;
  // Once a record went to the file, memory is full for good: records stay in
  // number order, memory first.
  if (!m_memoryOnly && m_memoryCapacity >= m_memoryLimit) return false;
  std::int64_t records = m_chunkRecords;
  if (!m_memoryOnly) records = std::min(records, m_memoryLimit - m_memoryCapacity);
  m_chunks.reserve(m_chunks.size() + 1);
  m_chunks.emplace_back(records * RecordSize());
  m_memoryCapacity += records;
  return true;
}

void TVSXTemporaryRecordManager::ForgetReadBlock() noexcept {
  m_readBlockFirst = 0;
  m_readBlockRecords = 0;
  m_lastFileRead = -1;
}

void TVSXTemporaryRecordManager::DeleteAllRecords(std::int32_t /*sessionID*/) {
  ForgetReadBlock();
  m_readBlock = EngineBuffer();
  m_chunks.clear();
  m_memoryRecords = 0;
  m_memoryCapacity = 0;
  m_bufferedRecords = 0;
  m_writeBuffer = EngineBuffer();
  m_stream.reset();  // the file goes with its descriptor
  CountDeleteAll();
  if constexpr (kCheckInvariants) CheckInvariants();
}

bool TVSXTemporaryRecordManager::InsertRecord(std::int32_t sessionID, const std::byte* buffer,
                                              TVSXRecordID& recordID) {
  const std::int64_t recordNo = RecordCount();
  if (recordNo >= MaxRecordCount()) RaiseCountLimit(recordNo + 1, MaxRecordCount());
  if (MemoryHasRoom()) {
    std::memcpy(MemorySlot(recordNo), buffer, static_cast<std::size_t>(RecordSize()));
    ++m_memoryRecords;
  } else {
    if (!m_writeBuffer) m_writeBuffer = EngineBuffer(std::int64_t{m_bufferRecords} * RecordSize());
    if (!m_stream) m_stream = TVSXFileStream::CreateTemporary();
    if (m_bufferedRecords >= m_bufferRecords) WriteOutBuffer();
    std::memcpy(m_writeBuffer.data() + std::int64_t{m_bufferedRecords} * RecordSize(), buffer,
                static_cast<std::size_t>(RecordSize()));
    ++m_bufferedRecords;
  }
  recordID = RecordIDOf(recordNo);
  CountInsert(sessionID);
  if constexpr (kCheckInvariants) CheckInvariants();
  return true;
}

void TVSXTemporaryRecordManager::WriteOutBuffer() {
  if (m_bufferedRecords == 0) return;
  if (m_bufferedRecords > m_bufferRecords) RaiseCountLimit(m_bufferedRecords, m_bufferRecords);
  const std::int64_t first = RecordCount() - m_bufferedRecords;
  SeekStreamExact(*m_stream, 10128, FileOffsetOf(first, m_memoryLimit, RecordSize()));
  // At most one engine block: fits the stream's 32-bit count.
  const auto bytes = static_cast<std::int32_t>(std::int64_t{m_bufferedRecords} * RecordSize());
  if (m_stream->Write(m_writeBuffer.data(), bytes) != bytes) throw EVSXException(10125, "Error writing to stream");
  m_bufferedRecords = 0;
}

void TVSXTemporaryRecordManager::TakeBackLastRecord() {
  const std::int64_t count = RecordCount();
  if (count == 0) return;
  // The block may hold the record taken back, whose number comes again.
  ForgetReadBlock();
  if (m_bufferedRecords > 0) {
    --m_bufferedRecords;
  } else if (count > m_memoryRecords) {
    // Written out already (a read in the same operation flushed it).
    m_stream->SetSize(FileOffsetOf(count - 1, m_memoryLimit, RecordSize()));
  } else {
    --m_memoryRecords;
  }
  RestoreCounters(count - 1, ChangeCount());
  if constexpr (kCheckInvariants) CheckInvariants();
}

void TVSXTemporaryRecordManager::ReadRecord(std::int64_t recordNo, std::byte* buffer) {
  if (recordNo < 0 || recordNo >= RecordCount()) throw EVSXException(10127, "Error retrieving record");
  if (recordNo < m_memoryRecords) {
    std::memcpy(buffer, MemorySlot(recordNo), static_cast<std::size_t>(RecordSize()));
    return;
  }
  WriteOutBuffer();
  const std::int64_t size = RecordSize();
  if (recordNo >= m_readBlockFirst && recordNo < m_readBlockFirst + m_readBlockRecords) {
    std::memcpy(buffer, m_readBlock.data() + (recordNo - m_readBlockFirst) * size, static_cast<std::size_t>(size));
    m_lastFileRead = recordNo;
    return;
  }
  SeekStreamExact(*m_stream, 10129, FileOffsetOf(recordNo, m_memoryLimit, RecordSize()));
  ++m_fileReads;
  const bool scan = recordNo == m_lastFileRead + 1 || recordNo == m_memoryRecords;
  if (!scan || m_readAheadRecords <= 1) {
    ReadStreamExact(buffer, RecordSize(), *m_stream, 10130);
    m_lastFileRead = recordNo;
    return;
  }
  // A scan: the records from here on, as many as the block holds.
  const auto records = static_cast<std::int32_t>(std::min<std::int64_t>(m_readAheadRecords, RecordCount() - recordNo));
  if (!m_readBlock) m_readBlock = EngineBuffer(std::int64_t{m_readAheadRecords} * size);
  ForgetReadBlock();
  ReadStreamExact(m_readBlock.data(), static_cast<std::int32_t>(records * size), *m_stream, 10130);
  m_readBlockFirst = recordNo;
  m_readBlockRecords = records;
  std::memcpy(buffer, m_readBlock.data(), static_cast<std::size_t>(size));
  m_lastFileRead = recordNo;
}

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
    navigationInfo.Result = grrEndReached;
    return;
  }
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
      if (at > 0) row = std::min(at - 1, count - 1);
      missing = grrBeginningReached;
    }
  }
  if (row < 0) {
    navigationInfo.Result = missing;
    return;
  }
  if (navigationInfo.RecordBuffer) ReadRecord(row, navigationInfo.RecordBuffer);
  navigationInfo.RecordID = RecordIDOf(row);
  navigationInfo.Bof = false;
  navigationInfo.Eof = false;
  navigationInfo.Result = grrRecordRead;
}

int TVSXTemporaryRecordManager::CompareRecordIDs(const TVSXRecordID& a, const TVSXRecordID& b) const {
  const std::int64_t left = RecordNoOf(a);
  const std::int64_t right = RecordNoOf(b);
  return left == right ? 0 : (left > right ? 1 : -1);
}

std::int64_t TVSXTemporaryRecordManager::GetApproxRecNo(std::int32_t, const TVSXRecordID& recordID) {
  const std::int64_t recordNo = RecordNoOf(recordID);
  return recordNo < RecordCount() ? recordNo + 1 : -1;
}

void TVSXTemporaryRecordManager::CheckInvariants() const {
  const auto broken = [](int number, const char* what) { BrokenInvariant("temporary record manager", number, what); };
  if (m_memoryRecords > m_memoryCapacity) broken(1, "more records in memory than room");
  if (!m_memoryOnly && m_memoryCapacity > m_memoryLimit) broken(1, "memory room past the limit");
  const std::int64_t pastMemory = RecordCount() - m_memoryRecords;
  if (pastMemory > 0 && (m_memoryRecords != m_memoryLimit || !m_stream || m_memoryOnly))
    broken(2, "records past memory before memory is full, or without a file");
  if (m_bufferedRecords > m_bufferRecords || m_bufferedRecords > pastMemory)
    broken(3, "more buffered records than the buffer or the records past memory");
  if (m_stream && m_stream->Size() != (pastMemory - m_bufferedRecords) * RecordSize())
    broken(3, "the file does not hold exactly the records written out");
  if (m_readBlockRecords > 0 &&
      (m_readBlockFirst < m_memoryRecords || m_readBlockFirst + m_readBlockRecords > RecordCount() - m_bufferedRecords ||
       m_readBlockRecords > m_readAheadRecords || !m_readBlock))
    broken(4, "the read block holds records the file does not");
}

}  // namespace vsx
