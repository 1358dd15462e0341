#include "engine/storage/table/rows.h"
#include "engine/storage/temp/temp_table.h"
