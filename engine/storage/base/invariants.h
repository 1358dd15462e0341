// engine/storage/base/invariants.h
// One convention for the invariants that the engine's stateful parts number
// in their headers.
//  * `void CheckInvariants() const` checks every one of them and throws
//    std::logic_error "<part> invariant <N> broken: <what>" (BrokenInvariant)
//    for the first that does not hold. Tests call it after each step of a
//    model run.
//  * At the end of every changing operation a debug build checks the
//    invariants over what that operation changed (kCheckInvariants), so every
//    test, SQL test file and fuzz replay run by ./test.sh checks them. Such a
//    check looks at the pages, rows or entries the operation touched, never
//    at the whole structure, so that a run of n operations stays linear.
//  * Preconditions a header promises its callers are plain asserts.
// A broken invariant is a fault of the engine, never of its input: it is not
// an EVSXException, and nothing catches it.
// Threads: pure functions.
#pragma once

#include <string_view>

namespace vsx {

#ifdef NDEBUG
inline constexpr bool kCheckInvariants = false;
#else
inline constexpr bool kCheckInvariants = true;
#endif

[[noreturn]] void BrokenInvariant(std::string_view part, int number, std::string_view what);

}  // namespace vsx
