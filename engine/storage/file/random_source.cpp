#include "engine/storage/file/random_source.h"

#include <random>

namespace vsx {

std::uint32_t RandomBelow(std::uint32_t bound) {
  if (bound == 0) return 0;
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(generator);
}

}  // namespace vsx
