/*
 * Appends a new GUID's text to the prefix; no existing names are checked.
 */
#include "engine/storage/btree/unique_name.h"

#include "platform/guid.h"

namespace vsx {

std::string MakeUniqueName(std::string_view prefix) {
  return std::string(prefix) + platform::GUIDToString(platform::CreateGUID());
}

}  // namespace vsx
