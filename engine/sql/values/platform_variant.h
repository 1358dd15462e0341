// engine/sql/values/platform_variant.h
// TPlatformVariant: the class library's variant as the dataset components
// hand values to and from the engine. It lives in platform/ (the dataset
// classes use it too); the engine keeps its names.
// Threads: a plain value.
#pragma once

#include "platform/platform_variant.h"

namespace vsx {

using platform::TPlatformVariant;
using platform::TVarType;
using enum platform::TVarType;

}  // namespace vsx
