#include "platform/clock.h"
#include "tests/support/engine_error_util.h"
#include "tests/engine/storage/file/fake_page_manager.h"
