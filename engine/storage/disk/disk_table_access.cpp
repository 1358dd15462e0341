/*
 * Finds a table's lock access by runtime type and supplies the default BLOB copy.
 */
#include "engine/storage/disk/disk_table_access.h"

#include "engine/storage/disk/blob_cache.h"
#include "engine/storage/table/table_data.h"

namespace vsx {

TVSXDiskTableAccess* DiskTableAccessOf(TVSXTableData& table) {
  // Casting the pointer, not the reference, gives null instead of throwing std::bad_cast.
  return dynamic_cast<TVSXDiskTableAccess*>(&table);
}

std::unique_ptr<TVSXBlobCacheEntry> TVSXDiskTableAccess::CopyRowBlob(std::int32_t /*sessionID*/,
                                                                    const std::byte* /*row*/,
                                                                    std::int32_t /*fieldNo*/) {
  // Callers cannot tell this from a NULL BLOB.
  return nullptr;
}

}  // namespace vsx
