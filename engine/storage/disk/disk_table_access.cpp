#include "engine/storage/disk/disk_table_access.h"

#include "engine/storage/table/table_data.h"

namespace vsx {

TVSXDiskTableAccess* DiskTableAccessOf(TVSXTableData& table) {
  return dynamic_cast<TVSXDiskTableAccess*>(&table);
}

}  // namespace vsx
