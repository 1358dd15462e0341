// A kind-choosing place: may include every kind.
#include "engine/storage/disk/disk_table.h"
#include "engine/storage/memory/memory_table.h"
#include "engine/storage/table/rows.h"
