// engine/storage/temp/temp_record_manager.h
// TVSXTemporaryRecordManager: the rows of a table of the temporary database
// "TEMP" (query results, sorted copies). Rows are only ever appended; they
// are never changed nor deleted one by one, only all at once.
//
// Storage: each record in its compact form (compact_record_form.h, the
// identity form when the manager is made from a size alone), back to back;
// records 0 .. MemoryRecords-1 in memory, the rest in a file:
//   memory   chunks (one engine block each, ChunkRecords x MaxEncodedSize
//            bytes but never past what is left of the memory bound, so that
//            growing never copies what is stored and no block passes the
//            memory manager's block limit); a record never straddles two
//            chunks: one that does not fit opens the next.
//   file     a private temporary file (TVSXFileStream::CreateTemporary:
//            unlinked at once, so nothing is left after close or a crash),
//            made at the first record that does not fit in memory, records
//            back to back from byte 0; the last BufferedRecords of them may
//            still wait in WriteBuffer. A read of the record after the one
//            read last (a scan) reads a block of up to kSpillBlockBytes of
//            whole records at once into ReadBlock, and the following reads
//            inside it cost no system call; any other read of the file reads
//            its one record.
// Rows kept and rows loaded back: records go to memory as they come only up
// to KeptBytes (a small budget: a result read once from start to end costs
// little more from the file, which the operating system caches); the rest
// go to the file. A result read in another order (an ORDER BY walking its
// index) would make a system call per record; once its single reads of the
// file have cost as many calls as reading the whole file in blocks would,
// the file comes back into memory whole, where the memory bound allows, and
// later reads cost none. Appends after that go to a new file.
// Where record n lies: its extent (a memory chunk, or a stretch of the file
// of less than 4 GiB), found from the first record numbers of the extents,
// and its 32-bit offset from the extent's start; its size is the distance
// to the next record of the extent, or to the extent's end. So a record
// costs its compact bytes and 4 bytes of offset.
// Memory is full when a record does not fit in the last chunk and a new
// chunk would pass KeptBytes (at most the memory bound, bytes,
// temp_memory_bound.h); from then
// on every record goes to the file while the file holds any. MemoryOnly
// keeps every record in memory whatever the bound. Every count, size and
// offset is 64-bit.
// A record's TVSXRecordID is the low 6 bytes of n: PageNo the low 4 (as a
// signed value), SlotNo the next 2.
//
// Invariants (CheckInvariants(), engine/storage/base/invariants.h; constant
// time, so a debug build checks them all after every change)
//  1. Chunk bytes <= the memory bound unless MemoryOnly; the extents hold
//     the records in order, memory chunks first, each extent's first record
//     counted.
//  2. Records MemoryRecords.. exist only in file extents, and then Stream
//     exists.
//  3. BufferedRecords <= BufferRecords and <= the records past memory; the
//     file holds exactly the bytes of the records past memory less the
//     buffered ones.
//  4. ReadBlock holds only records the file holds (ReadBlockFirst >=
//     MemoryRecords, ReadBlockFirst + ReadBlockRecords <= RecordCount -
//     BufferedRecords), in at most its block's bytes.
//
// Errors (EVSXException):
//  10124 "Invalid record size = 0" (RecordSize not above 0, at construction)
//  10126 "Invalid record count = %d. Limit is %d" (more buffered records
//        than the buffer holds; an append past the 6-byte RecordID or past
//        the largest file offset)
//  10128 / 10129 "Cannot set stream position to %d. Position = %d, Size = %d"
//        (writing out / reading)
//  10125 "Error writing to stream" (short write)
//  10130 "Cannot read from stream. Position = %d, Stream size = %d, Block
//        size = %d, Bytes Read = %d" (short read)
//  10127 "Error retrieving record" (a record number that is not stored)
// A failed append changes nothing that was stored (the record is not
// counted; buffered records stay buffered). A failed read raises: it never
// reads as a missing row. The memory manager's and the temporary file's own
// errors pass through.
// Threads: used under its table's database lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/storage/base/file_stream.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/table/record_manager.h"
#include "engine/storage/temp/compact_record_form.h"
#include "engine/storage/temp/record_offsets.h"

namespace vsx {

class TVSXTemporaryRecordManager final : public TVSXBaseRecordManager {
 public:
  static constexpr std::int32_t kDefaultGrowStep = 1000;
  static constexpr std::int32_t kDefaultBufferRecords = 10;
  // The most a scan of the file reads at once.
  static constexpr std::int32_t kSpillBlockBytes = 64 * 1024;
  // Record numbers must fit the 6 bytes of a TVSXRecordID.
  static constexpr std::int64_t kMaxRecordCount = std::int64_t{1} << 48;

  // growStep below 1 grows by one record; bufferRecords below 1 buffers one.
  // memoryBoundBytes: bytes of records kept in memory (TemporaryMemoryBound()
  // in the engine; tests give small ones); keptBytes: of those, what records
  // take as they come (the rest waits in the file until loaded back; below
  // 0, or above the bound: the bound, and nothing is ever loaded back).
  // Records of recordSize bytes kept as they are.
  TVSXTemporaryRecordManager(std::int32_t recordSize, bool memoryOnly, std::int32_t growStep,
                             std::int32_t bufferRecords, std::int64_t memoryBoundBytes, std::int64_t keptBytes = -1);
  // Records kept in form (its RecordSize is the memory form's).
  TVSXTemporaryRecordManager(const TVSXCompactRecordForm& form, bool memoryOnly, std::int32_t growStep,
                             std::int32_t bufferRecords, std::int64_t memoryBoundBytes, std::int64_t keptBytes = -1);
  ~TVSXTemporaryRecordManager() override;

  // Every record goes, and the file with them; the first memory chunk (when
  // it has the size a new first chunk would have), the offsets' first block
  // and the encoding buffer stay for the next rows, so a result emptied
  // and refilled with a few rows per run allocates nothing.
  void DeleteAllRecords(std::int32_t sessionID) override;
  bool InsertRecord(std::int32_t sessionID, const std::byte* buffer, TVSXRecordID& recordID) override;
  // Rows of a temporary table are never changed: false, nothing happens.
  bool UpdateRecord(std::int32_t sessionID, const std::byte* buffer, const TVSXRecordID& recordID) override;
  bool DeleteRecord(std::int32_t sessionID, const TVSXRecordID& recordID) override;
  // The manager's own order is the record number; an empty table gives
  // Result 2 for every request (record_manager.h otherwise).
  void GetRecord(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo) override;
  int CompareRecordIDs(const TVSXRecordID& a, const TVSXRecordID& b) const override;
  // Record number + 1 below RecordCount, else -1.
  std::int64_t GetApproxRecNo(std::int32_t sessionID, const TVSXRecordID& recordID) override;

  // Copies record recordNo into buffer (RecordSize bytes).
  void ReadRecord(std::int64_t recordNo, std::byte* buffer);
  // Writes the buffered records to the file now.
  void WriteOutBuffer();
  // Takes the last append back (a row operation that failed after it, whose
  // undo puts the counters back, table_operation.h); nothing without rows.
  void TakeBackLastRecord();

  static TVSXRecordID RecordIDOf(std::int64_t recordNo) noexcept;
  static std::int64_t RecordNoOf(const TVSXRecordID& recordID) noexcept;

  std::int32_t RecordSize() const noexcept { return RecordBufferSize(); }
  const TVSXCompactRecordForm& Form() const noexcept { return m_form; }
  // The memory bound in bytes (0 .. with MemoryOnly: not applied).
  std::int64_t MemoryLimitBytes() const noexcept { return m_memoryLimitBytes; }
  // What records take in memory as they come (<= MemoryLimitBytes).
  std::int64_t KeptBytes() const noexcept { return m_keptBytes; }
  // Times the file came back into memory.
  std::int32_t FileLoads() const noexcept { return m_fileLoads; }
  std::int64_t MemoryRecords() const noexcept { return m_memoryRecords; }
  // Bytes of the memory chunks, and of the records in them.
  std::int64_t MemoryBytes() const noexcept { return m_chunkBytesTotal; }
  std::int64_t StoredMemoryBytes() const noexcept;
  std::int32_t ChunkRecords() const noexcept { return m_chunkRecords; }
  std::int32_t GrowStep() const noexcept { return m_growStep; }
  std::int32_t BufferRecords() const noexcept { return m_bufferRecords; }
  std::int32_t BufferedRecords() const noexcept { return m_bufferedRecords; }
  bool MemoryOnly() const noexcept { return m_memoryOnly; }
  // Records of the largest size one read block holds.
  std::int32_t ReadAheadRecords() const noexcept { return m_readAheadRecords; }
  std::int64_t ReadBlockFirst() const noexcept { return m_readBlockFirst; }
  std::int32_t ReadBlockRecords() const noexcept { return m_readBlockRecords; }
  // Reads from the temporary file so far (blocks and single records).
  std::int64_t FileReads() const noexcept { return m_fileReads; }
  // The temporary file, null until a record went past memory.
  TVSXFileStream* Stream() const noexcept { return m_stream.get(); }
  // Appends allowed in all: the RecordID's range, and the file's.
  std::int64_t MaxRecordCount() const noexcept;
  void CheckInvariants() const;

 private:
  // A stretch of records back to back: a memory chunk (Chunk >= 0) or a
  // part of the file starting at byte Base.
  struct TExtent {
    std::int64_t FirstRecord = 0;
    std::int64_t Base = 0;
    std::int64_t Used = 0;  // bytes of its records
    std::int32_t Chunk = -1;
  };
  struct TPlace {
    const TExtent* Extent;
    std::int64_t Offset;  // from the extent's start
    std::int32_t Size;
  };

  // Puts encoded bytes in memory; false when memory is full for them.
  bool AppendToMemory(const std::byte* bytes, std::int32_t size);
  void AppendToFile(const std::byte* bytes, std::int32_t size);
  void StartExtent(std::int64_t base, std::int32_t chunk);
  TPlace PlaceOf(std::int64_t recordNo) const noexcept;
  std::size_t ExtentIndexOf(std::int64_t recordNo) const noexcept;
  std::int64_t ComputeMaxRecordCount() const noexcept;
  // Bytes of the file written out and buffered.
  std::int64_t FileBytes() const noexcept { return m_writtenBytes + m_bufferedBytes; }
  void ReadFromFile(std::int64_t recordNo, const TPlace& place, std::byte* buffer);
  void ForgetReadBlock() noexcept;
  // Whether single reads have cost what reading the file back would, and
  // the memory bound holds it.
  bool ShouldLoadFile() const noexcept;
  // Every file extent becomes a memory chunk of its bytes (offsets stay
  // valid: both count from the extent's start); the file goes.
  void LoadFileIntoMemory();

  TVSXCompactRecordForm m_form;
  std::int64_t m_memoryLimitBytes;
  std::int64_t m_keptBytes;
  std::int64_t m_singleFileReads = 0;  // since the file was made
  std::int32_t m_fileLoads = 0;
  std::int64_t m_maxRecordCount = 0;
  std::int64_t m_memoryRecords = 0;
  std::int64_t m_chunkBytesTotal = 0;
  std::int32_t m_growStep;
  std::int32_t m_chunkRecords;
  std::int64_t m_chunkBytes;
  std::int32_t m_bufferRecords;
  std::int32_t m_bufferedRecords = 0;
  std::int64_t m_bufferedBytes = 0;
  std::int64_t m_writtenBytes = 0;
  std::int32_t m_readAheadRecords;
  std::int64_t m_readBlockBytes;
  std::int64_t m_readBlockFirst = 0;
  std::int32_t m_readBlockRecords = 0;
  std::int64_t m_readBlockOffset = 0;  // file byte of ReadBlock's first record
  std::int64_t m_lastFileRead = -1;
  std::int64_t m_fileReads = 0;
  bool m_memoryOnly;
  std::vector<EngineBuffer> m_chunks;
  std::vector<std::int64_t> m_chunkCapacity;
  std::vector<TExtent> m_extents;
  TVSXRecordOffsets m_offsets;  // per record, from its extent's start
  mutable std::size_t m_lastExtent = 0;  // where the last look-up ended: scans stay in it
  EngineBuffer m_encoded;                // one encoded record
  // DeleteAllRecords' first chunk, for the next first one (m_spareChunkBytes).
  EngineBuffer m_spareChunk;
  std::int64_t m_spareChunkBytes = 0;
  EngineBuffer m_writeBuffer;
  EngineBuffer m_readBlock;
  std::unique_ptr<TVSXFileStream> m_stream;
};

}  // namespace vsx
