// tests/fuzz/engine/storage/base/engine_fuzz_support.h
// What the fuzz targets over engine structures share.
#pragma once

#include <functional>

#include "engine/storage/base/engine_error.h"

namespace vsx::fuzz {

// Runs body; an engine error is an expected answer to damaged input, any
// other exception escapes and fails the run.
inline void TryEngineCall(const std::function<void()>& body) {
  try {
    body();
  } catch (const EVSXException&) {
  }
}

}  // namespace vsx::fuzz
