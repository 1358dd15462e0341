// The table layer reaches a kind only where it chooses one.
#include "engine/storage/table/rows.h"
#include "engine/storage/btree/tree.h"
#include "engine/storage/disk/disk_table.h"
