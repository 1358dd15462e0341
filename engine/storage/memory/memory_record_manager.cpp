#include "engine/storage/memory/memory_record_manager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/invariants.h"
#include "engine/storage/file/design_time_mode.h"

namespace vsx {
namespace {

constexpr std::array<std::uint8_t, 256> MakeZeroBits() {
  std::array<std::uint8_t, 256> table{};
  for (unsigned v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(8 - std::popcount(v));
  return table;
}

unsigned ByteAt(const EngineBuffer& buffer, std::int64_t index) noexcept {
  return std::to_integer<unsigned>(buffer.data()[index]);
}

[[noreturn]] void Broken(int number, const std::string& what) {
  BrokenInvariant("memory record manager", number, what);
}

}  // namespace

const std::array<std::uint8_t, 256> TVSXMemoryRecordManager::kZeroBits = MakeZeroBits();

TVSXMemoryRecordManager::TVSXMemoryRecordManager(std::int32_t recordSize, std::int32_t growBy)
    : TVSXBaseRecordManager(recordSize), m_growBy(std::max(growBy, 1)) {
  if (recordSize <= 0 && !DesignTimeMode()) throw EVSXException(10011, "Invalid record size = 0");
}

bool TVSXMemoryRecordManager::IsDeleted(std::int64_t rowNo) const noexcept {
  return ((ByteAt(m_deleted, rowNo / 8) >> (rowNo % 8)) & 1u) != 0;
}

void TVSXMemoryRecordManager::SetDeleted(std::int64_t rowNo, bool deleted) noexcept {
  std::byte& at = m_deleted.data()[rowNo / 8];
  const std::byte mask{static_cast<unsigned char>(1u << (rowNo % 8))};
  at = deleted ? (at | mask) : (at & ~mask);
}

bool TVSXMemoryRecordManager::IsLive(std::int64_t rowNo) const noexcept {
  return RecordCount() > 0 && rowNo >= m_minRecNo && rowNo <= m_maxRecNo && !IsDeleted(rowNo);
}

std::int64_t TVSXMemoryRecordManager::NextLive(std::int64_t rowNo, bool forward) const noexcept {
  if (RecordCount() == 0) return -1;
  if (forward) {
    std::int64_t n = std::max<std::int64_t>(rowNo + 1, m_minRecNo);
    if (m_noGaps) return n <= m_maxRecNo ? n : -1;
    while (n <= m_maxRecNo) {
      // Whole bytes of deleted rows are passed over at once.
      if (n % 8 == 0 && ByteAt(m_deleted, n / 8) == 0xFF) {
        n += 8;
        continue;
      }
      if (!IsDeleted(n)) return n;
      ++n;
    }
    return -1;
  }
  std::int64_t n = std::min<std::int64_t>(rowNo - 1, m_maxRecNo);
  if (m_noGaps) return n >= m_minRecNo ? n : -1;
  while (n >= m_minRecNo) {
    if (n % 8 == 7 && ByteAt(m_deleted, n / 8) == 0xFF) {
      n -= 8;
      continue;
    }
    if (!IsDeleted(n)) return n;
    --n;
  }
  return -1;
}

void TVSXMemoryRecordManager::DeleteAllRecords(std::int32_t /*sessionID*/) {
  m_records.Reset();
  m_deleted.Reset();
  m_capacity = 0;
  m_reserved = 0;
  m_minRecNo = 0;
  m_maxRecNo = 0;
  CountDeleteAll();
  if constexpr (kCheckInvariants) CheckBounds();
}

bool TVSXMemoryRecordManager::Reserve(std::int64_t rows) noexcept {
  try {
    // Both arrays grow before the reservation says so; a failure leaves at
    // most a larger block nobody reads. The grown parts are zeroed.
    const std::int64_t recordBytes = std::max<std::int64_t>(rows * RecordBufferSize(), 1);
    if (m_records) {
      m_records.Resize(recordBytes, /*zeroGrownPart=*/true);
    } else {
      m_records = EngineBuffer(recordBytes, /*zeroed=*/true);
    }
    if (m_deleted) {
      m_deleted.Resize((rows + 7) / 8, /*zeroGrownPart=*/true);
    } else {
      m_deleted = EngineBuffer((rows + 7) / 8, /*zeroed=*/true);
    }
  } catch (...) {
    return false;
  }
  m_reserved = rows;
  return true;
}

bool TVSXMemoryRecordManager::Grow() noexcept {
  const std::int64_t capacity = std::int64_t{m_capacity} + m_growBy;
  if (capacity > std::numeric_limits<std::int32_t>::max()) return false;
  if (capacity > m_reserved) {
    // Room for half as many rows again, within one engine block and the row
    // number range; when that much cannot be had, just the step.
    const std::int64_t blockRows = TVSXMemoryManager::kMaxBlockSize / std::max(RecordBufferSize(), 1);
    const std::int64_t ample = std::min<std::int64_t>(
        {m_reserved + m_reserved / 2, blockRows, std::numeric_limits<std::int32_t>::max()});
    if (!(ample > capacity && Reserve(ample)) && !Reserve(capacity)) return false;
  }
  m_capacity = static_cast<std::int32_t>(capacity);
  return true;
}

bool TVSXMemoryRecordManager::InsertRecord(std::int32_t sessionID, const std::byte* buffer, TVSXRecordID& recordID) {
  if (buffer == nullptr) return false;
  const std::int64_t n = RecordCount() > 0 ? std::int64_t{m_maxRecNo} + 1 : 0;
  if (n >= m_capacity && (!Grow() || n >= m_capacity)) return false;
  std::memcpy(m_records.data() + n * RecordBufferSize(), buffer, static_cast<std::size_t>(RecordBufferSize()));
  SetDeleted(n, false);
  const bool first = RecordCount() == 0;
  m_minRecNo = first ? static_cast<std::int32_t>(n) : std::min(m_minRecNo, static_cast<std::int32_t>(n));
  m_maxRecNo = first ? static_cast<std::int32_t>(n) : std::max(m_maxRecNo, static_cast<std::int32_t>(n));
  recordID = {static_cast<std::int32_t>(n), 0};
  CountInsert(sessionID);
  if constexpr (kCheckInvariants) CheckRow(n, true);
  return true;
}

bool TVSXMemoryRecordManager::UpdateRecord(std::int32_t sessionID, const std::byte* buffer,
                                           const TVSXRecordID& recordID) {
  const std::int64_t n = recordID.PageNo;
  if (buffer == nullptr || RecordCount() == 0 || n < m_minRecNo || n > m_maxRecNo) return false;
  std::memcpy(m_records.data() + n * RecordBufferSize(), buffer, static_cast<std::size_t>(RecordBufferSize()));
  CountUpdate(sessionID);
  if constexpr (kCheckInvariants) CheckBounds();
  return true;
}

bool TVSXMemoryRecordManager::DeleteRecord(std::int32_t sessionID, const TVSXRecordID& recordID) {
  const std::int64_t n = recordID.PageNo;
  if (!IsLive(n)) return false;
  SetDeleted(n, true);
  CountDelete(sessionID);
  if (RecordCount() == 0) {
    m_minRecNo = 0;
    m_maxRecNo = 0;
  } else {
    if (n == m_minRecNo) m_minRecNo = static_cast<std::int32_t>(NextLive(n, true));
    if (n == m_maxRecNo) m_maxRecNo = static_cast<std::int32_t>(NextLive(n, false));
  }
  m_noGaps = 0;
  if constexpr (kCheckInvariants) CheckRow(n, false);
  return true;
}

void TVSXMemoryRecordManager::ReadRow(std::int64_t rowNo, TVSXNavigationInfo& navigationInfo) const {
  navigationInfo.RecordID = {static_cast<std::int32_t>(rowNo), 0};
  navigationInfo.Bof = false;
  navigationInfo.Eof = false;
  navigationInfo.Result = grrRecordRead;
  if (navigationInfo.RecordBuffer == nullptr) return;
  if (!m_records || rowNo >= m_capacity) throw EVSXException(10019, "Error retrieving record");
  std::memcpy(navigationInfo.RecordBuffer, m_records.data() + rowNo * RecordBufferSize(),
              static_cast<std::size_t>(RecordBufferSize()));
}

void TVSXMemoryRecordManager::GetRecord(std::int32_t /*sessionID*/, TVSXNavigationInfo& navigationInfo) {
  const std::uint8_t mode = navigationInfo.GetRecordMode;
  if (RecordCount() == 0) {
    navigationInfo.Result = grrEndReached;
    return;
  }
  std::int64_t row = -1;
  std::uint8_t missing = grrNoRecord;
  if (navigationInfo.Bof) {
    if (mode == grmNext) row = m_minRecNo;
    missing = mode == grmPrior ? grrBeginningReached : grrNoRecord;
  } else if (navigationInfo.Eof) {
    if (mode == grmPrior) row = m_maxRecNo;
    missing = mode == grmNext ? grrEndReached : grrNoRecord;
  } else {
    const std::int64_t n = navigationInfo.RecordID.PageNo;
    if (mode == grmCurrent) {
      if (IsLive(n)) row = n;
    } else {
      row = NextLive(n, mode == grmNext);
      missing = mode == grmNext ? grrEndReached : grrBeginningReached;
    }
  }
  if (row < 0) {
    navigationInfo.Result = missing;
    return;
  }
  ReadRow(row, navigationInfo);
}

int TVSXMemoryRecordManager::CompareRecordIDs(const TVSXRecordID& a, const TVSXRecordID& b) const {
  return a.PageNo == b.PageNo ? 0 : (a.PageNo > b.PageNo ? 1 : -1);
}

std::int64_t TVSXMemoryRecordManager::GetApproxRecNo(std::int32_t /*sessionID*/, const TVSXRecordID& recordID) {
  const std::int64_t n = recordID.PageNo;
  if (RecordCount() == 0 || n < m_minRecNo || n > m_maxRecNo) return -1;
  if (RecordCount() == 1) return 1;
  if (m_noGaps) return n + 1;
  const double span = static_cast<double>(m_maxRecNo - m_minRecNo);
  const double share = span > 0 ? static_cast<double>(n - m_minRecNo) / span : 0.0;
  return 1 + std::llround(share * static_cast<double>(RecordCount() - 1));
}

std::int64_t TVSXMemoryRecordManager::RecordNumberAt(std::int64_t position) const {
  const std::int64_t count = RecordCount();
  if (position < 0 || position > count) return -1;
  if (m_noGaps) return position;
  if (count == 0) return 0;
  // Live rows are the clear bits (bits above MaxRecNo are clear or belong to
  // rows deleted at the end; either way they lie above every live row).
  const std::int64_t bytes = (std::int64_t{m_capacity} + 7) / 8;
  std::int64_t seen = 0;
  for (std::int64_t i = 0; i < bytes; ++i) {
    const unsigned value = ByteAt(m_deleted, i);
    if (seen + kZeroBits[value] > position) {
      for (int bit = 0; bit < 8; ++bit) {
        if ((value >> bit) & 1u) continue;
        if (seen == position) return i * 8 + bit;
        ++seen;
      }
    }
    seen += kZeroBits[value];
    if (position == count && seen == count) return (i + 1) * 8;
  }
  return m_capacity;
}

std::int64_t TVSXMemoryRecordManager::RecNoOf(std::int64_t rowNo) const {
  if (rowNo < 0 || rowNo >= m_capacity) return -1;
  if (m_noGaps) return rowNo + 1;
  if (RecordCount() == 0 || rowNo < m_minRecNo) return 0;
  const std::int64_t last = std::min<std::int64_t>(rowNo, m_maxRecNo);
  std::int64_t live = 0;
  std::int64_t n = 0;
  for (; n + 7 <= last; n += 8) live += kZeroBits[ByteAt(m_deleted, n / 8)];
  for (; n <= last; ++n) live += IsDeleted(n) ? 0 : 1;
  return live;
}

void TVSXMemoryRecordManager::CheckBounds() const {
  if (RecordCount() == 0) {
    if (m_minRecNo != 0 || m_maxRecNo != 0) Broken(1, "an empty table keeps row numbers");
    return;
  }
  if (m_minRecNo > m_maxRecNo || m_maxRecNo >= m_capacity) Broken(1, "row numbers outside the array");
  if (IsDeleted(m_minRecNo) || IsDeleted(m_maxRecNo)) Broken(1, "the lowest or highest row is deleted");
  if (m_noGaps && (m_minRecNo != 0 || m_maxRecNo != RecordCount() - 1))
    Broken(3, "rows beyond 0..RecordCount-1 before any delete");
}

void TVSXMemoryRecordManager::CheckRow(std::int64_t rowNo, bool live) const {
  CheckBounds();
  if (IsLive(rowNo) != live)
    Broken(2, "row " + std::to_string(rowNo) + (live ? " is not live after its change" : " is still live"));
}

void TVSXMemoryRecordManager::CheckInvariants() const {
  CheckBounds();
  std::int64_t live = 0;
  for (std::int64_t n = m_minRecNo; n <= m_maxRecNo && RecordCount() > 0; ++n) live += IsDeleted(n) ? 0 : 1;
  if (live != RecordCount()) Broken(2, std::to_string(live) + " live rows, RecordCount " + std::to_string(RecordCount()));
}

}  // namespace vsx
