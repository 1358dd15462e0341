// engine/storage/disk/row_read_ahead.h
// TVSXRowReadAhead: the rows a cursor over a table shared between processes
// reads ahead under one read lock, so that stepping through a live result
// costs a look at the file's header per row instead of a lock round (and a
// read of the header).
//
// A cursor holds no table lock between its reads: every read takes the read
// lock and gives it back, so that other processes can commit while a result
// stays open. A forward step (grmNext) that has to take the lock
// (TVSXDiskTableAccess::ReadTakesLock) reads, in the same round, up to
// Capacity more steps, each exactly as the cursor's next step from the row
// before would (its table data's GetRecord), and keeps their outcomes with
// the rows stamp taken under that lock (disk_table_access.h). A later forward
// step from one of those rows is answered from memory when
//  1. the cursor reads as it did (same table data, session, index, filter
//     objects, row size; still no range, filter callback or key-only fields),
//  2. the stamp is still current: nobody, this process included, committed
//     to the file or changed the table since (RowsStillCurrent: the commit
//     counter of the file's header through a mapped view of it, else one
//     read of the header; no lock).
// Then a locked read would give the same outcome: the answer is the file as
// it is at that check, as a locked read's is the file while it holds the
// lock. Otherwise the rows go and the step reads under the lock again.
// Only a cursor whose steps depend on nothing but its position and the
// stored rows reads ahead (Eligible): no range, no filter callback, no
// key-only fields, and filters whose value depends on the row alone
// (TVSXAbstractExpression::ReadsOnlyRowOf).
//
// BLOB values: once the cursor has opened a BLOB field of a row it browses
// (NoteBlobWanted), each round also copies that field's stored value for the
// rows it reads (up to kBlobBytesPerRound bytes a round). Opening the field
// again on one of those rows (ServeBlob) puts the row back into
// CurrentRecord as stored and files the copy as the field's cache entry, as
// the locked path's read of the row and load of the value would, after the
// same check, without the lock.
//
// Capacity starts at kFirstCapacity and grows fourfold, up to kMaxCapacity,
// each time a round's rows were all used: a lookup that reads one row reads
// little ahead, a scan soon reads many rows per lock.
// Ownership: one per cursor, owned by it; it keeps copies only (rows,
// values), never pages or locks.
// Errors: a failure while reading ahead drops the rows read ahead and is not
//  reported (the step it belongs to has its row); the checks' I/O errors
//  pass through.
// Threads: the cursor's; every call under its table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/storage/disk/disk_table_access.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXCursor;
class TVSXTableData;

class TVSXRowReadAhead {
 public:
  static constexpr std::int32_t kFirstCapacity = 16;
  static constexpr std::int32_t kMaxCapacity = 256;
  static constexpr std::int64_t kBlobBytesPerRound = 1 << 20;

  // Whether cursor's steps may be read ahead (see the header).
  static bool Eligible(const TVSXCursor& cursor);

  // The cursor's forward step from its row answered from the rows read
  // ahead: CurrentRecord, CurrentPosition, Bof and Eof set as the step would
  // set them and result its outcome; false when it cannot be answered (the
  // rows are then dropped when stale).
  bool ServeNext(TVSXCursor& cursor, TVSXDiskTableAccess& disk, std::uint8_t& result);
  // Right after the cursor's forward step read a row, inside the same read
  // lock: reads the next steps ahead. The cursor leaves as it came.
  void Fill(TVSXCursor& cursor, TVSXTableData& table, TVSXDiskTableAccess& disk) noexcept;
  // Opening table field fieldNo of the cursor's row while browsing: true
  // when the row and the value were read ahead and are still current; the
  // row is then in CurrentRecord as stored, the value filed in it.
  bool ServeBlob(TVSXCursor& cursor, TVSXDiskTableAccess& disk, std::int32_t fieldNo);
  // The cursor opened table field fieldNo while browsing: later rounds copy
  // its values too.
  void NoteBlobWanted(std::int32_t fieldNo);
  // The rows go; the capacity starts over.
  void Clear() noexcept;

  std::size_t StepCount() const noexcept { return m_steps.size(); }
  std::int32_t Capacity() const noexcept { return m_capacity; }

 private:
  // What the cursor's steps depend on besides the stored rows.
  struct Setup {
    const TVSXDiskTableAccess* Table = nullptr;
    std::int32_t SessionID = 0;
    std::int32_t IndexObjectID = -1;
    const void* Filter = nullptr;
    const void* SQLFilter = nullptr;
    bool IndexFieldNames = false;
    std::int32_t RowSize = 0;
    friend bool operator==(const Setup&, const Setup&) = default;
  };
  // One step's outcome; with a row, its bytes at Row * RowSize in m_rows and
  // the copies of the wanted BLOB fields' values (Blobs[i] for
  // m_blobFields[i]; fewer when the round's budget ran out).
  struct Step {
    std::uint8_t Result = 0;
    TVSXRecordID Position;
    bool Bof = false;
    bool Eof = false;
    std::size_t Row = 0;
    std::vector<std::unique_ptr<TVSXBlobCacheEntry>> Blobs;
  };

  static Setup SetupOf(const TVSXCursor& cursor, const TVSXDiskTableAccess& disk);
  // The step holding the row at the cursor's position, or -1.
  std::int64_t StepAtCursor(const TVSXCursor& cursor) const;
  // Setup unchanged and stamp current; the rows dropped otherwise.
  bool StillCurrent(const TVSXCursor& cursor, TVSXDiskTableAccess& disk);
  void AddStep(const TVSXCursor& cursor, std::uint8_t result, TVSXDiskTableAccess& disk, std::int64_t& blobBytes);
  void DropRows() noexcept;

  Setup m_setup;
  TVSXRowsStamp m_stamp;
  std::vector<Step> m_steps;     // the locked step's row first, then each step on
  std::vector<std::byte> m_rows;  // RowSize bytes per step with a row
  std::size_t m_rowCount = 0;
  std::size_t m_served = 0;  // the last step answered
  std::int32_t m_capacity = kFirstCapacity;
  std::vector<std::int32_t> m_blobFields;
};

}  // namespace vsx
