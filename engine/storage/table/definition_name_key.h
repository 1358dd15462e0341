// engine/storage/table/definition_name_key.h
// A key of a definition name (meta_object_def.h): equal for names that
// SameDefinitionName equates (the same length, equal after Windows-1252
// upper-casing). Lists looked up on every statement run compare keys first
// and names only where keys agree.
#pragma once

#include <cstdint>
#include <string_view>

namespace vsx {

std::uint64_t DefinitionNameKey(std::string_view name) noexcept;

}  // namespace vsx
