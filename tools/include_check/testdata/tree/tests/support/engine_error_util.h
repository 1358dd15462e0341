#include "engine/storage/base/stream.h"
#include "tests/data/printer.h"
