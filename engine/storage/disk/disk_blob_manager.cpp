// The value-level half of the disk BLOB manager: values stored, loaded and
// deleted by reference. The row-level half is disk_blob_rows.cpp.
#include "engine/storage/disk/disk_blob_manager.h"

#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/base/stream_items.h"
#include "engine/storage/disk/small_blob_page.h"
#include "engine/storage/file/internal_page_pin.h"
#include "engine/storage/file/page_manager.h"
#include "engine/storage/table/field_defs.h"

namespace vsx {
namespace {

constexpr auto kBlobPageType = static_cast<std::int16_t>(TVSXPageType::TableBlob);
// An old small id that large values were also written with.
constexpr std::int16_t kAmbiguousBlobID = 255;

}  // namespace

TVSXDiskBlobManager::TVSXDiskBlobManager(TVSXPageManager& pageManager, const TVSXFieldDefs& fieldDefs,
                                         TVSXBaseRecordManager& recordManager)
    : m_pageManager(pageManager),
      m_fieldDefs(fieldDefs),
      m_recordManager(recordManager),
      m_pageIndex(pageManager),
      m_large(pageManager) {}

TVSXDiskBlobManager::~TVSXDiskBlobManager() = default;

// The cache is emptied before the throw, so the entries are released even when this reports them,
// and a second call returns quietly.
void TVSXDiskBlobManager::Close() {
  if (m_cache.Count() == 0) return;
  m_cache.Clear();
  throw EVSXException(20150, "Blob cache not released");
}

bool TVSXDiskBlobManager::HasBlobFields() const noexcept {
  for (std::int32_t i = 0; i < m_fieldDefs.GetCount(); ++i)
    if (IsBLOBBaseType(m_fieldDefs.GetFieldDef(i).BaseType())) return true;
  return false;
}

// Checks the number and the type before handing out the definition, so a wrong fieldNo raises
// logic_error instead of reading a field that is not there.
const TVSXFieldDef& TVSXDiskBlobManager::BlobField(std::int32_t fieldNo) const {
  if (fieldNo < 0 || fieldNo >= m_fieldDefs.GetCount() || !IsBLOBBaseType(m_fieldDefs.GetFieldDef(fieldNo).BaseType()))
    throw std::logic_error("TVSXDiskBlobManager: not a BLOB field");
  return m_fieldDefs.GetFieldDef(fieldNo);
}

// The root page number is the one item read here, and it must stay in step with what SaveToStream
// writes.
void TVSXDiskBlobManager::LoadFromStream(platform::TStream& stream) {
  m_pageIndex.SetRootPageNo(stream_items::ReadI32(stream, 20184));
}

void TVSXDiskBlobManager::SaveToStream(platform::TStream& stream) const {
  stream_items::WriteI32(stream, m_pageIndex.RootPageNo(), 20178);
}

void TVSXDiskBlobManager::CreatePageIndex() {
  m_pageIndex.CreateTree(kEngineSession);
}

// ---- values ----

void TVSXDiskBlobManager::StoreBlob(std::int32_t sessionID, const TVSXBlobCacheEntry& entry, TVSXBlobRef& blobRef) {
  // With 4096 data bytes a page, 4071 stored bytes are small and 4072 are large. The 24 in
  // IsSmallBlob equals the 22-byte header plus the 2-byte entry count, so a small value fits on an
  // empty page.
  if (IsSmallBlob(entry.StoredLength(), m_pageManager.PageDataSize()))
    StoreSmallBlob(sessionID, entry, blobRef);
  else
    m_large.Store(sessionID, entry, blobRef);
}

void TVSXDiskBlobManager::StoreSmallBlob(std::int32_t sessionID, const TVSXBlobCacheEntry& entry,
                                         TVSXBlobRef& blobRef) {
  // The cast cannot overflow, because a small value is shorter than a page. The page's entry count
  // is not part of needed.
  const auto needed = static_cast<std::int32_t>(entry.StoredLength() + TVSXStoredBlobHeader::kSize);
  std::int32_t pageNo = -1;
  // The new reference is built in a local and handed over at the end, so blobRef keeps its old
  // value if a step throws.
  TVSXBlobRef placed;
  if (m_pageIndex.FindPageWithRoom(sessionID, needed, pageNo)) {
    TVSXPagePin pin(m_pageManager,
                    m_pageManager.GetPage(sessionID, pageNo, true, static_cast<std::uint8_t>(kBlobPageType)));
    TVSXSmallBlobPage page(pin.Page());
    // The index only suggests a page; the page's own room decides. A disagreement between the two
    // raises an error before anything is written.
    if (page.RoomLeft() < needed)
      throw EVSXException::CreateFmt(20290,
                                     "Cannot add blob. Page is full: BlobCount=%d, BlobOffset=%d, BlobSize=%d, "
                                     "PageDataSize=%d, SizeInBlobPageIndex=%d",
                                     {page.GetEntryCount(), page.EndOffset(), needed,
                                      static_cast<int>(m_pageManager.PageDataSize()),
                                      m_pageIndex.GetUsedSpace(sessionID, pageNo)});
    page.AddBlob(entry, placed);
  } else {
    TVSXPagePin pin(m_pageManager, m_pageManager.AddPage(sessionID, kBlobPageType));
    TVSXSmallBlobPage page(pin.Page());
    page.AddBlob(entry, placed);
  }
  // The index is charged only after the value is on its page, with the same needed figure that was
  // searched for.
  m_pageIndex.AddUsedSpace(sessionID, needed, placed.PageNo);
  blobRef = placed;
}

bool TVSXDiskBlobManager::LoadSmallBlob(std::int32_t sessionID, TVSXBlobCacheEntry& entry,
                                        const TVSXBlobRef& blobRef) {
  TVSXPagePin pin(m_pageManager,
                  m_pageManager.GetPage(sessionID, blobRef.PageNo, true, static_cast<std::uint8_t>(kBlobPageType)));
  return TVSXSmallBlobPage(pin.Page()).ReadBlob(entry, blobRef);
}

void TVSXDiskBlobManager::DeleteSmallBlob(std::int32_t sessionID, const TVSXBlobRef& blobRef) {
  std::int32_t freed = 0;
  // These outlive the inner block, which ends the pin's lifetime before the index is updated and
  // the page possibly removed.
  std::int32_t entriesLeft = 0;
  {
    TVSXPagePin pin(m_pageManager,
                    m_pageManager.GetPage(sessionID, blobRef.PageNo, true, static_cast<std::uint8_t>(kBlobPageType)));
    TVSXSmallBlobPage page(pin.Page());
    page.DeleteBlob(blobRef, freed);
    entriesLeft = page.GetEntryCount();
  }
  if (entriesLeft > 0) {
    m_pageIndex.RemoveUsedSpace(sessionID, freed, blobRef.PageNo);
    return;
  }
  // An empty page leaves the index whatever it says is used there, so the
  // index never names a page that has been given back.
  m_pageIndex.RemoveFromPage(sessionID, freed, 0, blobRef.PageNo);
  m_pageManager.RemovePage(sessionID, blobRef.PageNo);
}

// The BlobID selects the path: kLargeBlob is large, kAmbiguousBlobID may be either, and other ids
// are small. For those small ids the result of LoadSmallBlob is dropped, so an entry that was not
// found raises no error here.
void TVSXDiskBlobManager::LoadBlob(std::int32_t sessionID, TVSXBlobCacheEntry& entry, const TVSXBlobRef& blobRef) {
  if (blobRef.BlobID == TVSXBlobRef::kLargeBlob) {
    m_large.Load(sessionID, blobRef.PageNo, entry);
    return;
  }
  if (blobRef.BlobID != kAmbiguousBlobID) {
    (void)LoadSmallBlob(sessionID, entry, blobRef);
    return;
  }
  // Turns a false result into an exception, so that the fallback below treats a missing entry like
  // any other failure.
  auto asSmall = [&] {
    if (!LoadSmallBlob(sessionID, entry, blobRef)) throw EVSXException(20171, "Cannot find blob field");
  };
  auto asLarge = [&] { m_large.Load(sessionID, blobRef.PageNo, entry); };
  // LooksLarge only decides which reading is tried first. Any exception from the first leads to
  // the other, and if that fails too, its exception is the one the caller sees.
  if (m_large.LooksLarge(sessionID, blobRef.PageNo)) {
    try {
      asLarge();
    } catch (...) {
      asSmall();
    }
  } else {
    try {
      asSmall();
    } catch (...) {
      asLarge();
    }
  }
}

// Picks the form as LoadBlob does, with the same two-way attempt for the ambiguous id.
void TVSXDiskBlobManager::DeleteBlob(std::int32_t sessionID, TVSXBlobRef& blobRef) {
  if (blobRef.BlobID == TVSXBlobRef::kLargeBlob) {
    m_large.Delete(sessionID, blobRef.PageNo);
  } else if (blobRef.BlobID != kAmbiguousBlobID) {
    DeleteSmallBlob(sessionID, blobRef);
  } else if (m_large.LooksLarge(sessionID, blobRef.PageNo)) {
    try {
      m_large.Delete(sessionID, blobRef.PageNo);
    } catch (...) {
      DeleteSmallBlob(sessionID, blobRef);
    }
  } else {
    try {
      DeleteSmallBlob(sessionID, blobRef);
    } catch (...) {
      m_large.Delete(sessionID, blobRef.PageNo);
    }
  }
  // Reached only when a deletion went through; after an exception the caller's reference still
  // names the value.
  blobRef = {TVSXBlobRef::kDeletedPage, TVSXBlobRef::kLargeBlob};
}

}  // namespace vsx
