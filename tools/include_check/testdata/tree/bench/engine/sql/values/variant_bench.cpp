#include "bench/engine/storage/base/stream_bench_util.h"
#include "tests/support/engine_error_util.h"
#include "data/item.h"
