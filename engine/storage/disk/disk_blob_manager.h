// engine/storage/disk/disk_blob_manager.h
// TVSXDiskBlobManager: the BLOB values (BLOB, MEMO and WIDEMEMO base types) of
// one table of a database file. A row holds only a 6-byte TVSXBlobRef; the
// value lives in TableBlob pages, stored exactly as its compressed BLOB
// stream produced it for the field's algorithm, mode and block size: small
// values several to a page (small_blob_page.h), found through the table's
// BLOB-page index (page -> bytes used); large ones over pages of their own
// (large_blob.h). Formats in blob_format.h.
//
// The BLOB cache (blob_cache.h) holds the values cursors have loaded or
// written until the row is stored (SaveBlob) or the buffer lets them go
// (ReleaseBlob). A memory-form buffer names its field's entry by handle. In
// the row-level operations buffer is a memory-form row and fieldNo the
// position of a BLOB field in the table's field list.
// All or nothing: given the row's table operation (table_operation.h),
// SaveBlob and DeleteRowBlob register how to put the row's reference, its
// cache entry and the entry's modified flag back, so that an operation
// undone after them leaves the cursor's buffer with its unsaved value, as
// the savepoints leave the pages.
//
// Borrowed (they outlive it): the page manager, the table's laid-out field
// list and its record manager. Every page pinned is released on all paths.
// Errors: the codes given at each operation; damaged pages as
//  small_blob_page.h and large_blob.h say.
// Threads: under the table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/storage/base/compressed_blob_stream.h"
#include "engine/storage/disk/blob_cache.h"
#include "engine/storage/disk/large_blob.h"
#include "engine/storage/table/blob_page_index.h"
#include "engine/storage/table/local_blob_stream.h"
#include "engine/storage/table/record_forms.h"
#include "engine/storage/table/table_data.h"
#include "platform/stream.h"

namespace vsx {

class TVSXCursor;
class TVSXFieldDef;
class TVSXFieldDefs;
class TVSXTableOperation;

class TVSXDiskBlobManager {
 public:
  static constexpr std::int32_t kEngineSession = -2;

  TVSXDiskBlobManager(TVSXPageManager& pageManager, const TVSXFieldDefs& fieldDefs,
                      TVSXBaseRecordManager& recordManager);
  // Frees the cache entries left, silently.
  ~TVSXDiskBlobManager();
  TVSXDiskBlobManager(const TVSXDiskBlobManager&) = delete;
  TVSXDiskBlobManager& operator=(const TVSXDiskBlobManager&) = delete;

  // Row level.
  // No entry and a stored value: an entry holding it.
  void LoadBlobIntoCache(std::int32_t sessionID, std::byte* buffer, std::int32_t fieldNo);
  // A modified entry: the value the row referred to is deleted, the new one
  // stored when its logical size is above 0, the new reference written into
  // the row, and the entry let go. 20290 "Cannot add blob. Page is full: ..."
  // when the page the index named has less room than it says; 20173 / 20188
  // "Cannot store BLOB field value. BlockCount=%d, StoredSize=%d" when a
  // value's block count would not fit the stored 32-bit field or its stored
  // bytes one engine memory block (refused before anything changes).
  void SaveBlob(std::int32_t sessionID, std::byte* buffer, std::int32_t fieldNo,
                TVSXTableOperation* operation = nullptr);
  // SaveBlob of every BLOB field.
  void SaveRowBlobs(std::int32_t sessionID, std::byte* buffer, TVSXTableOperation* operation = nullptr);
  // The stored value the row names deleted, NULL field or not (a field
  // cleared to NULL still names the value it held); the row's reference is
  // kept (the row is on its way out); a modified entry is no longer modified.
  void DeleteRowBlob(std::int32_t sessionID, std::byte* buffer, std::int32_t fieldNo,
                     TVSXTableOperation* operation = nullptr);
  // DeleteRowBlob of every BLOB field.
  void DeleteRowBlobs(std::int32_t sessionID, std::byte* buffer, TVSXTableOperation* operation = nullptr);
  // Every row's values deleted, then every page the index still lists given
  // back and the index emptied.
  void DeleteAllBlobs(std::int32_t sessionID);
  // DeleteAllBlobs, and the index's own pages.
  void DropBlobs(std::int32_t sessionID);
  // The stored bytes into a stream with their block count and logical size
  // (NULL: 0 and 0); no entry afterwards: 20162 "Cannot read BLOB field
  // value"; 20207 when the bytes cannot be written to the stream.
  void ReadBlobToStream(std::int32_t sessionID, std::byte* buffer, platform::TStream& stream,
                        TVSXBlobHeader& header, std::int32_t fieldNo);
  // The cached bytes (the cache keeps them) and their sizes; 20291 "Cannot
  // read BLOB field value".
  void ReadBlobToMemory(std::int32_t sessionID, std::byte* buffer, const std::byte*& data, TVSXBlobHeader& info,
                        std::int32_t fieldNo);
  // A new modified entry from memory / from a written stream (its compressed
  // form and the stored bytes its chain reaches; 20212 when they cannot be
  // read back); the field is NULL exactly when the value is empty.
  void WriteBlobFromMemory(std::byte* buffer, const std::byte* data, const TVSXBlobHeader& info,
                           std::int32_t fieldNo);
  void StoreStreamInBuffer(std::byte* buffer, std::int32_t fieldNo, TVSXLocalBLOBStream& stream);
  // A copy of the stored value the row's field names, not filed in the
  // cache; null when it names none (a NULL field may still name one).
  std::unique_ptr<TVSXBlobCacheEntry> CopyStoredBlob(std::int32_t sessionID, const std::byte* buffer,
                                                     std::int32_t fieldNo);
  // A new unmodified entry holding a copy of value, filed as the field's in
  // buffer (as LoadBlobIntoCache files the one it loads).
  void AttachCopy(std::byte* buffer, std::int32_t fieldNo, const TVSXBlobCacheEntry& value);
  // The entry let go unless it is modified and not forced.
  void ReleaseBlob(std::byte* buffer, std::int32_t fieldNo, bool force);
  // A TVSXLocalBLOBStream (local_blob_stream.h) on the field: empty for mode
  // 0, a NULL field or no buffer (a cursor without a record), else over a
  // copy of the stored bytes; block size 0: 20149 "Stream block size = 0 is
  // not allowed"; a negative logical size: 20248 "Invalid blob field size".
  // On any failure the field's entry is let go, even modified. inMemory
  // keeps the stream's copy out of temporary files.
  std::unique_ptr<TVSXLocalBLOBStream> OpenBlobStream(std::int32_t sessionID, std::byte* buffer,
                                                      std::int32_t fieldNo, std::uint8_t mode, TVSXCursor* cursor,
                                                      bool inMemory);

  // Value level. A small BLOB id of 255 is read and deleted by trying the
  // large form first when the page looks like a large value's first page
  // (TVSXLargeBlobStore::LooksLarge), else the small form first, and the
  // other on failure.
  void StoreBlob(std::int32_t sessionID, const TVSXBlobCacheEntry& entry, TVSXBlobRef& blobRef);
  void LoadBlob(std::int32_t sessionID, TVSXBlobCacheEntry& entry, const TVSXBlobRef& blobRef);
  void DeleteBlob(std::int32_t sessionID, TVSXBlobRef& blobRef);

  // The index root in the table's metadata (20184 reading / 20178 writing);
  // an empty index for a new table.
  void LoadFromStream(platform::TStream& stream);
  void SaveToStream(platform::TStream& stream) const;
  void CreatePageIndex();
  // 20150 "Blob cache not released" when entries are left (they are freed
  // all the same).
  void Close();

  bool HasBlobFields() const noexcept;
  // The field's entry in buffer, or null.
  TVSXBlobCacheEntry* EntryOf(const std::byte* buffer, std::int32_t fieldNo) const;
  TVSXBlobCache& Cache() noexcept { return m_cache; }
  TVSXBTreeBlobPageIndex& PageIndex() noexcept { return m_pageIndex; }

 private:
  const TVSXFieldDef& BlobField(std::int32_t fieldNo) const;
  void StoreSmallBlob(std::int32_t sessionID, const TVSXBlobCacheEntry& entry, TVSXBlobRef& blobRef);
  // false when the page holds no value of that id.
  bool LoadSmallBlob(std::int32_t sessionID, TVSXBlobCacheEntry& entry, const TVSXBlobRef& blobRef);
  void DeleteSmallBlob(std::int32_t sessionID, const TVSXBlobRef& blobRef);
  // Files entry as the field's in buffer (an entry already there goes).
  void AttachEntry(std::byte* buffer, std::int32_t fieldNo, std::unique_ptr<TVSXBlobCacheEntry> entry);

  TVSXPageManager& m_pageManager;
  const TVSXFieldDefs& m_fieldDefs;
  TVSXBaseRecordManager& m_recordManager;
  TVSXBlobCache m_cache;
  TVSXBTreeBlobPageIndex m_pageIndex;
  TVSXLargeBlobStore m_large;
};

}  // namespace vsx
