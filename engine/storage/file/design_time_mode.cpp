#include "engine/storage/file/design_time_mode.h"

#include <atomic>

namespace vsx {
namespace {
std::atomic<bool> g_designTimeMode{false};
}

bool DesignTimeMode() noexcept {
  return g_designTimeMode.load();
}
void SetDesignTimeMode(bool value) noexcept {
  g_designTimeMode.store(value);
}

}  // namespace vsx
