#include "engine/storage/file/rollback_journal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/crc32.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/database_file.h"
#include "engine/storage/file/header_layout.h"
#include "engine/storage/file/random_source.h"
#include "platform/file_system.h"
#include "platform/win_error.h"

namespace vsx {
namespace {

constexpr int kErrJournal = 20610;
// A journal of the first form is only applied while the file's block A says
// state 1 (its writer flushed state 1 before any page). One of the second
// form is applied while block A still names the commit the journal began
// from, whatever its state: its writer flushes the journal, not state 1,
// before overwriting anything, and moves the commit counter last.
constexpr char kMagicStateDecides[8] = {'V', 'S', 'X', 'J', 'R', 'N', 'L', '1'};
constexpr char kMagic[8] = {'V', 'S', 'X', 'J', 'R', 'N', 'L', '2'};
constexpr std::int64_t kRecordHead = 12;
constexpr std::int64_t kCrcSize = 4;

namespace journal_header {
constexpr std::size_t kMagic = 0;
constexpr std::size_t kPageSize = 8;
constexpr std::size_t kBlockASize = 12;
constexpr std::size_t kHeaderPos = 16;
constexpr std::size_t kOriginalSize = 24;
constexpr std::size_t kNonce = 32;
constexpr std::size_t kCrc = 40;
constexpr std::size_t kBlockA = 44;
}  // namespace journal_header

[[noreturn]] void RaiseJournal(const std::string& name, const char* what, std::uint32_t error) {
  throw EVSXException::CreateFmt(kErrJournal, "Rollback journal '%s': %s failed, error %d",
                                 {name, std::string(what), static_cast<int>(error)});
}

std::uint32_t HeaderCrc(std::span<const std::byte> header) {
  std::uint32_t crc = CalcCRC32(0, header.data(), static_cast<std::int32_t>(journal_header::kCrc));
  return CalcCRC32(crc, header.data() + journal_header::kBlockA, static_cast<std::int32_t>(kBlockASize));
}

std::uint32_t RecordCrc(std::uint64_t nonce, std::span<const std::byte> headAndBytes) {
  std::array<std::byte, 8> raw{};
  codec::StoreU64LE(raw.data(), nonce);
  const std::uint32_t crc = CalcCRC32(0, raw.data(), 8);
  return CalcCRC32(crc, headAndBytes.data(), static_cast<std::int32_t>(headAndBytes.size()));
}

// Block A of the change and of the file now agree but for what a change
// moves before its commit point: the state and the two page counts.
bool SameCommit(std::span<const std::byte> journalled, std::span<const std::byte> now) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(kBlockASize); ++i) {
    const bool moves = i == block_a::kState || (i >= block_a::kPageCount && i < block_a::kCommitCounter);
    if (!moves && journalled[i] != now[i]) return false;
  }
  return true;
}

bool ReadHeader(platform::TFileHandle& handle, std::array<std::byte, TVSXRollbackJournal::kHeaderSize>& header) {
  std::int64_t size = 0;
  std::size_t done = 0;
  return handle.GetSize(size) == platform::kErrorSuccess && size >= TVSXRollbackJournal::kHeaderSize &&
         handle.Read(0, header, done) == platform::kErrorSuccess && done == header.size();
}

}  // namespace

void TVSXRollbackJournal::Open(bool create) {
  if (m_handle.IsOpen()) return;
  const std::string name = NameFor(m_data.FileName());
  const std::uint32_t error =
      m_handle.Open(name, platform::TFileAccess::ReadWrite, platform::TFileShare::ReadWrite,
                    create ? platform::TFileCreation::TruncateAlways : platform::TFileCreation::OpenExisting);
  if (error != platform::kErrorSuccess) RaiseJournal(name, "open", error);
  ++m_opens;
}

void TVSXRollbackJournal::WriteJournal(std::int64_t position, std::span<const std::byte> bytes) {
  const std::uint32_t error = m_handle.Write(position, bytes);
  if (error != platform::kErrorSuccess) RaiseJournal(m_handle.Name(), "write", error);
}

void TVSXRollbackJournal::Begin(std::int64_t headerPos, std::int32_t pageSize) {
  m_active = false;
  m_saved.clear();
  // Under the header lock nobody removes or replaces the journal: what the
  // name leads to now is what a rollback will read.
  if (m_handle.IsOpen() && (m_handle.Name() != NameFor(m_data.FileName()) || !m_handle.StillNamed()))
    static_cast<void>(m_handle.Close());
  Open(true);
  m_originalSize = m_data.GetSize();
  m_nonce = (static_cast<std::uint64_t>(RandomBelow(0xFFFFFFFFu)) << 32) | RandomBelow(0xFFFFFFFFu);
  std::array<std::byte, kHeaderSize> header{};
  std::memcpy(header.data() + journal_header::kMagic, kMagic, sizeof kMagic);
  codec::StoreI32LE(header.data() + journal_header::kPageSize, pageSize);
  codec::StoreI32LE(header.data() + journal_header::kBlockASize, static_cast<std::int32_t>(kBlockASize));
  codec::StoreI64LE(header.data() + journal_header::kHeaderPos, headerPos);
  codec::StoreI64LE(header.data() + journal_header::kOriginalSize, m_originalSize);
  codec::StoreU64LE(header.data() + journal_header::kNonce, m_nonce);
  m_data.ReadBufferExact(std::span(header).subspan(journal_header::kBlockA, kBlockASize), 10464, headerPos);
  codec::StoreU32LE(header.data() + journal_header::kCrc, HeaderCrc(header));
  WriteJournal(0, header);
  m_end = kHeaderSize;
  m_unsynced = true;
  m_active = true;
}

void TVSXRollbackJournal::Save(std::int64_t position, std::int64_t length) {
  if (!m_active || !m_saved.insert(position).second) return;
  // Bytes past the original end are cut off by a rollback, not restored.
  const std::int64_t kept = std::min(length, m_originalSize - position);
  if (kept <= 0) return;
  std::vector<std::byte> record(static_cast<std::size_t>(kRecordHead + kept + kCrcSize));
  codec::StoreI64LE(record.data(), position);
  codec::StoreI32LE(record.data() + 8, static_cast<std::int32_t>(kept));
  std::size_t done = 0;
  const std::span<std::byte> bytes(record.data() + kRecordHead, static_cast<std::size_t>(kept));
  if (!m_data.ReadBuffer(bytes, position, done)) RaiseJournal(m_handle.Name(), "read of the data file", 0);
  // A short read leaves zeros where the file ended early; they go back as zeros.
  const std::span<const std::byte> covered(record.data(), static_cast<std::size_t>(kRecordHead + kept));
  codec::StoreU32LE(record.data() + kRecordHead + kept, RecordCrc(m_nonce, covered));
  WriteJournal(m_end, record);
  m_end += static_cast<std::int64_t>(record.size());
  m_unsynced = true;
}

void TVSXRollbackJournal::BeforeOverwrite(bool flush) {
  if (!m_active || !m_unsynced) return;
  m_unsynced = false;
  if (!flush) return;
  const std::uint32_t error = m_handle.Flush();
  if (error != platform::kErrorSuccess) {
    m_unsynced = true;
    RaiseJournal(m_handle.Name(), "flush", error);
  }
  ++m_flushes;
}

void TVSXRollbackJournal::End(TEnd how) noexcept {
  m_active = false;
  m_saved.clear();
  if (how == TEnd::KeepRecords || !m_handle.IsOpen()) return;
  // A journal that cannot be emptied is reopened (emptied) by the next Begin.
  if (m_handle.SetSize(0) != platform::kErrorSuccess) {
    static_cast<void>(m_handle.Close());
    return;
  }
  if (how == TEnd::EmptyDurably) {
    // Not on the disk, the change's records could take it back after a
    // lost machine: its pages would stay marked used with nothing using
    // them, the worst a lost flush here can do.
    if (m_handle.Flush() == platform::kErrorSuccess) ++m_flushes;
  }
}

// Whether the journal's header (read whole) belongs to this file and says its
// change is still under way, so that its records must be applied.
bool TVSXRollbackJournal::Applies(std::span<const std::byte> header, std::int64_t headerPos,
                                  std::int32_t pageSize) {
  const bool stateDecides = std::memcmp(header.data(), kMagicStateDecides, sizeof kMagicStateDecides) == 0;
  if ((!stateDecides && std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) ||
      codec::LoadU32LE(header.data() + journal_header::kCrc) != HeaderCrc(header) ||
      codec::LoadI32LE(header.data() + journal_header::kPageSize) != pageSize ||
      codec::LoadI32LE(header.data() + journal_header::kBlockASize) != kBlockASize ||
      codec::LoadI64LE(header.data() + journal_header::kHeaderPos) != headerPos)
    return false;
  const std::span<const std::byte> original = header.subspan(journal_header::kBlockA, kBlockASize);
  std::array<std::byte, kBlockASize> now{};
  m_data.ReadBufferExact(now, 10464, headerPos);
  if (original[block_a::kState] != std::byte{kStateConsistent} || !SameCommit(original, now)) return false;
  // A change of the second form moves the commit counter (compared above)
  // with its commit point; before that its block A may read state 2, when
  // state 1 never reached the disk.
  return !stateDecides || now[block_a::kState] != std::byte{kStateConsistent};
}

bool TVSXRollbackJournal::RemoveUnlessUnderWay(std::int64_t headerPos, std::int32_t pageSize) noexcept {
  if (m_active) return false;
  static_cast<void>(m_handle.Close());
  try {
    const std::string name = NameFor(m_data.FileName());
    if (!platform::FileExists(name)) return true;
    if (UnderWay(headerPos, pageSize)) return false;
    return platform::DeleteFile(name) == platform::kErrorSuccess;
  } catch (...) {
    // A journal left beside the file is looked at again by the next opener.
    return false;
  }
}

bool TVSXRollbackJournal::UnderWay(std::int64_t headerPos, std::int32_t pageSize) {
  const std::string name = NameFor(m_data.FileName());
  if (!platform::FileExists(name)) return false;
  platform::TFileHandle reader;
  if (reader.Open(name, platform::TFileAccess::Read, platform::TFileShare::ReadWrite,
                  platform::TFileCreation::OpenExisting) != platform::kErrorSuccess)
    return false;
  std::array<std::byte, kHeaderSize> header{};
  return ReadHeader(reader, header) && Applies(header, headerPos, pageSize);
}

bool TVSXRollbackJournal::RollBack(std::int64_t headerPos, std::int32_t pageSize) {
  // The running change's records are what is rolled back: closed, not emptied.
  m_active = false;
  m_saved.clear();
  static_cast<void>(m_handle.Close());
  if (!platform::FileExists(NameFor(m_data.FileName()))) return false;
  Open(false);
  struct CloseAfter {
    platform::TFileHandle& handle;
    ~CloseAfter() { static_cast<void>(handle.Close()); }
  } closeAfter{m_handle};
  std::array<std::byte, kHeaderSize> header{};
  if (!ReadHeader(m_handle, header) || !Applies(header, headerPos, pageSize)) return false;
  std::int64_t journalSize = 0;
  if (m_handle.GetSize(journalSize) != platform::kErrorSuccess) return false;
  const std::span<const std::byte> original(header.data() + journal_header::kBlockA, kBlockASize);
  const std::uint64_t nonce = codec::LoadU64LE(header.data() + journal_header::kNonce);
  const std::int64_t originalSize = codec::LoadI64LE(header.data() + journal_header::kOriginalSize);
  if (originalSize < headerPos + kBlockASize) return false;

  // Records in order, as far as they are whole.
  std::size_t done = 0;
  std::vector<std::byte> record;
  for (std::int64_t at = kHeaderSize; at + kRecordHead + kCrcSize <= journalSize;) {
    std::array<std::byte, kRecordHead> head{};
    if (m_handle.Read(at, head, done) != platform::kErrorSuccess || done != head.size()) break;
    const std::int64_t position = codec::LoadI64LE(head.data());
    const std::int32_t length = codec::LoadI32LE(head.data() + 8);
    if (position < 0 || length <= 0 || position + length > originalSize ||
        at + kRecordHead + length + kCrcSize > journalSize)
      break;
    record.resize(static_cast<std::size_t>(kRecordHead + length + kCrcSize));
    if (m_handle.Read(at, record, done) != platform::kErrorSuccess || done != record.size()) break;
    const std::span<const std::byte> covered(record.data(), static_cast<std::size_t>(kRecordHead + length));
    if (codec::LoadU32LE(record.data() + kRecordHead + length) != RecordCrc(nonce, covered)) break;
    // Block A goes back last: until then the file still says a change is under way.
    if (position != headerPos)
      m_data.WriteBuffer(std::span<const std::byte>(record.data() + kRecordHead, static_cast<std::size_t>(length)),
                         kErrJournal, position);
    at += static_cast<std::int64_t>(record.size());
  }
  m_data.SetSize(originalSize);
  m_data.FlushFileBuffers();
  m_data.WriteBuffer(original, kErrJournal, headerPos);
  m_data.FlushFileBuffers();
  static_cast<void>(m_handle.SetSize(0));
  return true;
}

}  // namespace vsx
