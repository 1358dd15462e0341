#include "data/item.h"
#include "tests/support/engine_error_util.h"
