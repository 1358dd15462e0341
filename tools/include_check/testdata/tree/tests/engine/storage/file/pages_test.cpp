// Storage tests may use any storage folder.
#include "engine/storage/disk/disk_table.h"
#include "tests/engine/storage/disk/disk_fixture.h"
