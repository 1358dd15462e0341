// engine/storage/btree/unique_name.h
// MakeUniqueName: a name no one has used, for temporary indexes and the
// databases of maintenance operations: Prefix followed by the text form of a
// new GUID, 38 characters: "{", 32 upper-case hexadecimal digits in groups of
// 8, 4, 4, 4 and 12 separated by "-", and "}" (platform/guid.h).
// Threads: any thread.
#pragma once

#include <string>
#include <string_view>

namespace vsx {

std::string MakeUniqueName(std::string_view prefix);

}  // namespace vsx
