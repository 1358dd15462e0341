// engine/storage/file/change_counter.h
// A page's change counter (page header offset 4) is its version; other
// processes compare it to tell a cached copy is stale.
//  * A page allocated for new content starts at a random value below
//    0x3FFFFFFF.
//  * Every write adds 1 first; 0x7FFFFFFD becomes 0, so written counters stay
//    in 0 .. 0x7FFFFFFC.
//  * 0x7FFFFFFF means "no valid version": stored when a page is freed, set in
//    memory when a read failed. Writing such a page counts on from 0, as does
//    any other value out of the written range, so the counter never overflows.
// Threads: pure functions.
#pragma once

#include <cstdint>

namespace vsx {

inline constexpr std::int32_t kNoValidVersion = 0x7FFFFFFF;
inline constexpr std::int32_t kMaxWrittenCounter = 0x7FFFFFFC;
inline constexpr std::uint32_t kStartCounterBound = 0x3FFFFFFF;

inline constexpr std::int32_t NextChangeCounter(std::int32_t counter) noexcept {
  if (counter < 0 || counter >= kMaxWrittenCounter) return 0;
  return counter + 1;
}

static_assert(NextChangeCounter(kMaxWrittenCounter - 1) == kMaxWrittenCounter);
static_assert(NextChangeCounter(kMaxWrittenCounter) == 0);
static_assert(NextChangeCounter(kNoValidVersion) == 0);

}  // namespace vsx
