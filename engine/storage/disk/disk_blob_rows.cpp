// The row-level half of the disk BLOB manager: the cache entries of record
// buffers, rows' values saved and deleted, and streams opened on a field.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/memory_manager.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/stream_exact.h"
#include "engine/storage/base/temporary_stream.h"
#include "engine/storage/disk/disk_blob_manager.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/table_operation.h"

namespace vsx {
namespace {

// Refuses a value whose stored form would not fit: the BLOB header keeps the
// block count in 32 bits, and the cache keeps the stored bytes in one engine
// memory block.
void CheckStorable(std::int64_t blockCount, std::int64_t storedLength, std::int64_t logicalSize, int code) {
  // The count arrives in 64 bits so that it is tested before StoreStreamInBuffer narrows it:
  // 2147483647 passes, 2147483648 is refused. A negative figure among the three is refused as
  // well.
  if (blockCount >= 0 && blockCount <= std::numeric_limits<std::int32_t>::max() && storedLength >= 0 &&
      storedLength <= TVSXMemoryManager::kMaxBlockSize && logicalSize >= 0)
    return;
  throw EVSXException::CreateFmt(code, "Cannot store BLOB field value. BlockCount=%d, StoredSize=%d",
                                 {static_cast<long long>(blockCount), static_cast<long long>(storedLength)});
}

}  // namespace

// Looks the entry up by the handle kept in the row buffer. The cache still owns the result, so the
// pointer must not be used once ReleaseBlob, AttachEntry or SaveBlob has run for the same field.
TVSXBlobCacheEntry* TVSXDiskBlobManager::EntryOf(const std::byte* buffer, std::int32_t fieldNo) const {
  return m_cache.Find(GetBlobCacheHandle(BlobField(fieldNo), buffer), fieldNo);
}

void TVSXDiskBlobManager::AttachEntry(std::byte* buffer, std::int32_t fieldNo,
                                      std::unique_ptr<TVSXBlobCacheEntry> entry) {
  const TVSXFieldDef& field = BlobField(fieldNo);
  // Has to come before the new handle is written: ReleaseBlob finds the entry through the handle
  // in the buffer, so in the other order it would take out the entry just filed and leave the old
  // one in the cache. Forced, because the old value is being replaced even if it was never saved.
  ReleaseBlob(buffer, fieldNo, /*force=*/true);
  SetBlobCacheHandle(field, buffer, m_cache.Add(std::move(entry)));
}

void TVSXDiskBlobManager::ReleaseBlob(std::byte* buffer, std::int32_t fieldNo, bool force) {
  const TVSXFieldDef& field = BlobField(fieldNo);
  const std::uint32_t handle = GetBlobCacheHandle(field, buffer);
  if (const TVSXBlobCacheEntry* entry = m_cache.Find(handle, fieldNo)) {
    // Leaves before the handle is zeroed, so the unsaved value can still be reached from the
    // buffer.
    if (entry->Modified && !force) return;
    (void)m_cache.Take(handle);
  }
  // Also reached when the cache knows no such entry, which wipes a stale handle from the buffer.
  SetBlobCacheHandle(field, buffer, 0);
}

void TVSXDiskBlobManager::LoadBlobIntoCache(std::int32_t sessionID, std::byte* buffer, std::int32_t fieldNo) {
  (void)BlobField(fieldNo);
  // An entry already there wins, modified or not; loading over it would replace an unsaved value
  // with the stored one.
  if (EntryOf(buffer, fieldNo)) return;
  // A field that names no stored value gets no entry, so callers must ask EntryOf again and be
  // ready for null.
  if (std::unique_ptr<TVSXBlobCacheEntry> entry = CopyStoredBlob(sessionID, buffer, fieldNo))
    AttachEntry(buffer, fieldNo, std::move(entry));
}

std::unique_ptr<TVSXBlobCacheEntry> TVSXDiskBlobManager::CopyStoredBlob(std::int32_t sessionID,
                                                                       const std::byte* buffer,
                                                                       std::int32_t fieldNo) {
  const TVSXBlobRef blobRef = GetBlobRef(BlobField(fieldNo), buffer);
  if (!blobRef.HasValue()) return nullptr;
  auto entry = std::make_unique<TVSXBlobCacheEntry>(fieldNo);
  // When the load throws, the half-filled entry is freed here and neither the buffer nor the cache
  // has changed.
  LoadBlob(sessionID, *entry, blobRef);
  return entry;
}

// The copy is finished before AttachEntry frees what the field held, so value may even be the
// field's present entry.
void TVSXDiskBlobManager::AttachCopy(std::byte* buffer, std::int32_t fieldNo, const TVSXBlobCacheEntry& value) {
  auto entry = std::make_unique<TVSXBlobCacheEntry>(fieldNo);
  entry->SetBytes(value.Data(), value.StoredLength());
  entry->BlockCount = value.BlockCount;
  entry->LogicalSize = value.LogicalSize;
  AttachEntry(buffer, fieldNo, std::move(entry));
}

// Does the page work first and touches the buffer and the cache only afterwards. If DeleteBlob or
// StoreBlob throws, the row therefore still has its old reference and its modified entry.
void TVSXDiskBlobManager::SaveBlob(std::int32_t sessionID, std::byte* buffer, std::int32_t fieldNo,
                                   TVSXTableOperation* operation) {
  const TVSXFieldDef& field = BlobField(fieldNo);
  TVSXBlobCacheEntry* entry = EntryOf(buffer, fieldNo);
  if (!entry || !entry->Modified) return;
  // Kept apart because DeleteBlob and StoreBlob work on blobRef in place, while the undo action
  // needs the reference as it was before either ran.
  const TVSXBlobRef oldRef = GetBlobRef(field, buffer);
  TVSXBlobRef blobRef = oldRef;
  if (blobRef.HasValue()) DeleteBlob(sessionID, blobRef);
  if (entry->LogicalSize > 0) StoreBlob(sessionID, *entry, blobRef);

  // The value is in the pages now; the entry leaves the cache. An undone
  // operation takes the pages back, so it must give the buffer back its
  // reference and its unsaved value as well.
  const std::uint32_t handle = GetBlobCacheHandle(field, buffer);
  // The shared holder lets the undo action be copied, which a captured unique_ptr would prevent.
  // With no operation it is the last owner, and the entry is freed on return.
  auto taken = std::make_shared<std::unique_ptr<TVSXBlobCacheEntry>>(m_cache.Take(handle));
  SetBlobRef(field, buffer, blobRef);
  SetBlobCacheHandle(field, buffer, 0);
  if (!operation) return;
  // The action holds the bare buffer pointer, so the buffer must stay alive and in place for as
  // long as the operation can be undone.
  operation->OnUndo([this, buffer, fieldNo, oldRef, taken] {
    const TVSXFieldDef& undone = BlobField(fieldNo);
    SetBlobRef(undone, buffer, oldRef);
    // The entry's Modified flag was never cleared, so after an undo the next SaveBlob stores the
    // value again. AttachEntry writes the handle the cache now gives, which need not be the former
    // one.
    if (*taken) AttachEntry(buffer, fieldNo, std::move(*taken));
  });
}

void TVSXDiskBlobManager::SaveRowBlobs(std::int32_t sessionID, std::byte* buffer, TVSXTableOperation* operation) {
  // Fields are saved one after another; if a later one throws, the earlier ones stay saved unless
  // the operation is undone.
  for (std::int32_t i = 0; i < m_fieldDefs.GetCount(); ++i)
    if (IsBLOBBaseType(m_fieldDefs.GetFieldDef(i).BaseType())) SaveBlob(sessionID, buffer, i, operation);
}

void TVSXDiskBlobManager::DeleteRowBlob(std::int32_t sessionID, std::byte* buffer, std::int32_t fieldNo,
                                        TVSXTableOperation* operation) {
  const TVSXFieldDef& field = BlobField(fieldNo);
  // A NULL field may still name the value it held before it was cleared; the
  // value goes with the row all the same, else its pages would be lost.
  TVSXBlobRef blobRef = GetBlobRef(field, buffer);
  // DeleteBlob gets a local copy of the reference, which is how the one in the buffer stays as it
  // was.
  if (blobRef.HasValue()) DeleteBlob(sessionID, blobRef);
  TVSXBlobCacheEntry* entry = EntryOf(buffer, fieldNo);
  if (!entry || !entry->Modified) return;
  // Keeps a later SaveBlob from storing a value for the deleted row, and lets ReleaseBlob drop the
  // entry without force.
  entry->Modified = false;
  if (!operation) return;
  const std::uint32_t handle = GetBlobCacheHandle(field, buffer);
  // Captures the handle and not the entry's address, since the entry may be released before the
  // undo; the lookup then finds nothing and the action does nothing.
  operation->OnUndo([this, handle, fieldNo] {
    if (TVSXBlobCacheEntry* undone = m_cache.Find(handle, fieldNo)) undone->Modified = true;
  });
}

void TVSXDiskBlobManager::DeleteRowBlobs(std::int32_t sessionID, std::byte* buffer, TVSXTableOperation* operation) {
  for (std::int32_t i = 0; i < m_fieldDefs.GetCount(); ++i)
    if (IsBLOBBaseType(m_fieldDefs.GetFieldDef(i).BaseType())) DeleteRowBlob(sessionID, buffer, i, operation);
}

// Reads each row into a scratch buffer and deletes what its references name. The stored rows are
// not rewritten and go on naming deleted values, so the caller has to get rid of them too.
void TVSXDiskBlobManager::DeleteAllBlobs(std::int32_t sessionID) {
  if (!HasBlobFields()) return;
  // The scratch row must be large enough for the record manager's buffer and for the memory form
  // alike: sizes of 120 and 128 give 128.
  const std::int32_t size = std::max(m_recordManager.RecordBufferSize(), m_fieldDefs.GetMemoryRecordSize());
  std::vector<std::byte> row(static_cast<std::size_t>(size));
  TVSXNavigationInfo info{grmNext, -1, {}, row.data(), /*Bof=*/true, /*Eof=*/false};
  for (m_recordManager.GetRecord(sessionID, info); info.Result == grrRecordRead;
       m_recordManager.GetRecord(sessionID, info)) {
    for (std::int32_t i = 0; i < m_fieldDefs.GetCount(); ++i) {
      const TVSXFieldDef& field = m_fieldDefs.GetFieldDef(i);
      if (!IsBLOBBaseType(field.BaseType())) continue;
      // The NULL flag is not consulted, because a cleared field can still name a stored value.
      TVSXBlobRef blobRef = GetBlobRef(field, row.data());
      if (blobRef.HasValue()) DeleteBlob(sessionID, blobRef);
    }
    info.GetRecordMode = grmNext;
  }
  // Whatever the index still lists holds no row's value any more.
  std::vector<std::int32_t> pages;
  // A root of -1 means there is no index tree to walk.
  if (m_pageIndex.RootPageNo() != -1) {
    TVSXKeyPath path;
    for (bool more = m_pageIndex.PathFirst(sessionID, path); more; more = m_pageIndex.PathNext(sessionID, path))
      pages.push_back(m_pageIndex.GetPageNo(sessionID, path));
    // The page numbers are gathered before this because the walk needs the tree intact. Emptying
    // it ahead of the removals means the index does not list pages already given back.
    m_pageIndex.EmptyTree(sessionID);
  }
  for (std::int32_t pageNo : pages) m_pageManager.RemovePage(sessionID, pageNo);
}

void TVSXDiskBlobManager::DropBlobs(std::int32_t sessionID) {
  DeleteAllBlobs(sessionID);
  // Runs even for a table without BLOB fields, where DeleteAllBlobs returns at once.
  m_pageIndex.DropTree(sessionID);
}

void TVSXDiskBlobManager::ReadBlobToStream(std::int32_t sessionID, std::byte* buffer, platform::TStream& stream,
                                           TVSXBlobHeader& header, std::int32_t fieldNo) {
  (void)BlobField(fieldNo);
  // Cleared before the NULL test, so a NULL field reports zeros; the real sizes are filled in only
  // after the bytes are written.
  header = {};
  if (IsFieldNull(fieldNo, buffer)) return;
  LoadBlobIntoCache(sessionID, buffer, fieldNo);
  const TVSXBlobCacheEntry* entry = EntryOf(buffer, fieldNo);
  // Reached when the field is not NULL yet has neither a cached entry nor a reference to a stored
  // value.
  if (!entry) throw EVSXException(20162, "Cannot read BLOB field value");
  if (entry->StoredLength() > 0)
    WriteStreamExact(entry->Data(), static_cast<std::int32_t>(entry->StoredLength()), stream, 20207);
  header = {entry->BlockCount, entry->LogicalSize, entry->StoredLength()};
}

void TVSXDiskBlobManager::ReadBlobToMemory(std::int32_t sessionID, std::byte* buffer, const std::byte*& data,
                                           TVSXBlobHeader& info, std::int32_t fieldNo) {
  (void)BlobField(fieldNo);
  data = nullptr;
  info = {};
  if (IsFieldNull(fieldNo, buffer)) return;
  LoadBlobIntoCache(sessionID, buffer, fieldNo);
  const TVSXBlobCacheEntry* entry = EntryOf(buffer, fieldNo);
  if (!entry) throw EVSXException(20291, "Cannot read BLOB field value");
  // Points into the cache entry, so it is good only until that entry is released, replaced or
  // saved.
  data = entry->Data();
  info = {entry->BlockCount, entry->LogicalSize, entry->StoredLength()};
}

void TVSXDiskBlobManager::WriteBlobFromMemory(std::byte* buffer, const std::byte* data, const TVSXBlobHeader& info,
                                              std::int32_t fieldNo) {
  (void)BlobField(fieldNo);
  // Checked before AttachEntry discards the field's present entry, so a refused value leaves the
  // buffer unchanged.
  CheckStorable(info.BlockCount, info.StoredLength, info.LogicalSize, 20188);
  auto entry = std::make_unique<TVSXBlobCacheEntry>(fieldNo);
  entry->SetBytes(data, info.StoredLength);
  entry->BlockCount = info.BlockCount;
  entry->LogicalSize = info.LogicalSize;
  entry->Modified = true;
  AttachEntry(buffer, fieldNo, std::move(entry));
  SetFieldNull(fieldNo, buffer, info.StoredLength == 0);
}

void TVSXDiskBlobManager::StoreStreamInBuffer(std::byte* buffer, std::int32_t fieldNo, TVSXLocalBLOBStream& stream) {
  (void)BlobField(fieldNo);
  if (!stream.Modified()) return;
  // Must precede the reads of size, descriptor and block chain below, so that they take in data
  // the stream was still holding back.
  stream.FlushData();
  TVSXCompressedBLOBStream& data = stream.Data();
  const TVSXBLOBDescriptor& descriptor = data.Descriptor();
  // Uncompressed data is stored at its logical size. Otherwise the stored length runs from the
  // start position to the end of the chain: a start of 16 and an end of 916 give 900 bytes.
  const std::int64_t logicalSize = data.GetSize();
  // The bytes the value's chain reaches: blocks dropped by a cut may still
  // lie behind it in the storage and are no part of the value.
  const std::int64_t storedLength = descriptor.algorithm == kCompressionNone
                                        ? logicalSize
                                        : data.Blocks().EndOfChain(descriptor.startPosition) - descriptor.startPosition;
  const std::int64_t blockCount = descriptor.algorithm == kCompressionNone ? descriptor.blockCount : data.Blocks().Count();
  CheckStorable(blockCount, storedLength, logicalSize, 20173);

  auto entry = std::make_unique<TVSXBlobCacheEntry>(fieldNo);
  if (storedLength > 0) {
    EngineBuffer bytes(storedLength);
    TVSXStream& storage = stream.Storage();
    const std::int64_t position = storage.Position();
    SeekStreamExact(storage, 20212, descriptor.startPosition);
    ReadStreamExact(bytes.data(), static_cast<std::int32_t>(storedLength), storage, 20212);
    // Puts the position back where it was, so the caller can go on using the open stream.
    storage.SetPosition(position);
    entry->AdoptBytes(std::move(bytes), storedLength);
  }
  entry->BlockCount = static_cast<std::int32_t>(blockCount);
  entry->LogicalSize = logicalSize;
  entry->Modified = true;
  // The old entry is replaced only once the bytes have been read, so a failed read leaves the
  // field's value as it was.
  AttachEntry(buffer, fieldNo, std::move(entry));
  SetFieldNull(fieldNo, buffer, logicalSize == 0);
}

std::unique_ptr<TVSXLocalBLOBStream> TVSXDiskBlobManager::OpenBlobStream(std::int32_t sessionID, std::byte* buffer,
                                                                         std::int32_t fieldNo, std::uint8_t mode,
                                                                         TVSXCursor* cursor, bool inMemory) {
  const TVSXFieldDef& field = BlobField(fieldNo);
  if (field.BLOBBlockSize() == 0) throw EVSXException(20149, "Stream block size = 0 is not allowed");
  try {
    auto storage = std::make_unique<TVSXTemporaryStream>(inMemory);
    TVSXBLOBDescriptor descriptor;
    descriptor.blockSize = field.BLOBBlockSize();
    descriptor.algorithm = field.BLOBCompressionAlgorithm();
    descriptor.mode = field.BLOBCompressionMode();
    // The buffer test stands before IsFieldNull so that a missing buffer is never looked into.
    const bool empty = mode == TVSXLocalBLOBStream::kModeWrite || !buffer || IsFieldNull(fieldNo, buffer);
    if (!empty) {
      TVSXBlobHeader header;
      ReadBlobToStream(sessionID, buffer, *storage, header, fieldNo);
      if (header.LogicalSize < 0) throw EVSXException(20248, "Invalid blob field size");
      descriptor.blockCount = header.BlockCount;
      descriptor.uncompressedSize = header.LogicalSize;
      // Writing the value left the position at its end; the compressed stream is built over the
      // storage from the start.
      storage->SetPosition(0);
    }
    // Refers to the storage object itself. Moving the owning pointer on the next line does not
    // move that object, so the reference stays valid inside the returned stream.
    auto data = std::make_unique<TVSXCompressedBLOBStream>(*storage, /*isNew=*/empty, descriptor);
    return std::make_unique<TVSXLocalBLOBStream>(std::move(storage), std::move(data), cursor, mode, fieldNo);
  } catch (...) {
    // Forced, so an unsaved value is dropped too. Without a buffer there is no handle to look up.
    if (buffer) ReleaseBlob(buffer, fieldNo, /*force=*/true);
    throw;
  }
}

}  // namespace vsx
