// engine/storage/file/random_source.h
// The pseudo-random draws of the file format: password check bytes (below
// 255) and the start value of a new page's change counter (below 0x3FFFFFFF).
// Not for secrets beyond that: the check bytes only need to differ per file.
// Threads: RandomBelow keeps one generator per thread.
#pragma once

#include <cstdint>

namespace vsx {

using TVSXRandomProc = std::uint32_t (*)(std::uint32_t bound);

// A uniform draw from 0 .. bound - 1 (0 when bound is 0).
std::uint32_t RandomBelow(std::uint32_t bound);

}  // namespace vsx
