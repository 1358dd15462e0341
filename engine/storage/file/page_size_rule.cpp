#include "engine/storage/file/page_size_rule.h"

#include "engine/storage/base/engine_error.h"

namespace vsx {

void CheckPageSize(std::int64_t pageSize) {
  if (!IsPageSizeAllowed(pageSize)) throw EVSXException(20237, "Invalid database format");
}

}  // namespace vsx
