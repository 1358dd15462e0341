#include "data/item.h"
#include "printer.h"
#include "tests/data/printer.h"
#include "tests/platform/child_process.h"
