// engine/storage/file/rollback_journal.h
// TVSXRollbackJournal: the original bytes of everything one change of a
// database file overwrites, kept in a file beside it ("<file>-journal"), so
// a change cut short by a killed process, a crash or a lost machine can be
// undone whole by whoever next takes the file's header lock.
//
// Protocol (disk_page_manager.h runs it inside its change bracket):
//  1. Begin: the journal gets its header at its start: the data file's
//     block A as it was, its size, the page size and a random nonce. The
//     handle stays open from one change to the next; Begin opens the file
//     again (emptied) only when its name no longer leads to the open file
//     (another process removed an empty journal at its close). Bytes of an
//     older change past the new records are harmless: their CRCs hold
//     another nonce.
//  2. Before each region of the data file is first overwritten in the
//     change, Save appends its original bytes as a record; regions past the
//     original end are not saved (the rollback cuts the file back instead).
//  3. BeforeOverwrite makes the records durable (one flush, only when the
//     change flushes and records were added since the last one) before the
//     data file is written over them. Without flushes the write order alone
//     protects against a killed process.
//  4. After the change's commit point (block A back at state 2, flushed
//     when the change flushes) End empties the journal, keeping it open. A
//     state-2 file never looks at its journal, so a failed or skipped End
//     loses nothing.
// RollBack undoes a change whose block A still says state 1: it applies the
// records in order as far as they are whole (each carries a CRC-32 over the
// nonce and its bytes, so a torn tail or a stale record of an older change
// is never applied), sets the file's size back, writes the original block A
// last and flushes, then empties the journal. A journal whose header does
// not match the file (another file's, another page size, another commit)
// is never applied. Applying is idempotent: a rollback cut short is simply
// run again.
//
// Format (little-endian):
//   header, 136 bytes: 0 magic "VSXJRNL1" (8), 8 page size (i32), 12 block A
//     size (i32, 76), 16 header position (i64), 24 original file size (i64),
//     32 nonce (u64), 40 CRC-32 of bytes 0-39 and 44-119 (u32), 44 block A
//     (76 bytes), 120 reserved (16 zero bytes).
//   record: 0 position (i64), 8 length (i32), 12 the bytes, then CRC-32 of
//     the nonce, position, length and bytes (u32).
// Errors: I/O failures of the journal raise EVSXException 20610 with the
//  journal's name; RollBack reports false instead of raising for a journal
//  that is missing, empty or not this file's.
// Threads: one journal per page manager; used only under the header lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "platform/file_handle.h"

namespace vsx {

class TVSXDatabaseFile;

class TVSXRollbackJournal {
 public:
  static constexpr std::int64_t kHeaderSize = 136;

  static std::string NameFor(const std::string& dataFileName) { return dataFileName + "-journal"; }

  explicit TVSXRollbackJournal(TVSXDatabaseFile& data) : m_data(data) {}
  TVSXRollbackJournal(const TVSXRollbackJournal&) = delete;
  TVSXRollbackJournal& operator=(const TVSXRollbackJournal&) = delete;

  void Begin(std::int64_t headerPos, std::int32_t pageSize);
  bool Active() const noexcept { return m_active; }
  void Save(std::int64_t position, std::int64_t length);
  void BeforeOverwrite(bool flush);
  // Empties the journal; never raises.
  void End() noexcept;
  // The next End ends the change but leaves its records in the file, for a
  // change whose state 2 was written but not flushed (the next Begin
  // writes over them).
  void KeepRecords() noexcept { m_keepRecords = true; }
  // Closes the journal and removes its file when empty (the caller holds
  // the header lock).
  void RemoveIfEmpty() noexcept;

  // True when a journal of this file's change was applied and the file is
  // back as before it (block A at state 2, flushed).
  bool RollBack(std::int64_t headerPos, std::int32_t pageSize);

  // Start positions of the regions saved (or found past the original end)
  // by the running change.
  const std::set<std::int64_t>& SavedPositions() const noexcept { return m_saved; }
  // Flushes of the journal since it was made (tests and benchmarks).
  std::uint64_t Flushes() const noexcept { return m_flushes; }
  // Opens of the journal file since it was made (tests and benchmarks).
  std::uint64_t Opens() const noexcept { return m_opens; }

 private:
  void Open(bool create);
  void WriteJournal(std::int64_t position, std::span<const std::byte> bytes);

  TVSXDatabaseFile& m_data;
  platform::TFileHandle m_handle;
  std::set<std::int64_t> m_saved;
  std::int64_t m_originalSize = 0;
  std::int64_t m_end = 0;
  std::uint64_t m_nonce = 0;
  std::uint64_t m_flushes = 0;
  std::uint64_t m_opens = 0;
  bool m_active = false;
  bool m_unsynced = false;
  bool m_keepRecords = false;
};

}  // namespace vsx
