// platform/virtual_memory.h
// Whole pages of memory straight from the system (the VirtualAlloc and
// VirtualFree stand-in): private, anonymous, readable and writable, and
// zero-filled when first touched. Blocks that should not share the heap's
// arenas come from here.
//
// Contract
//  * AllocatePages(bytes) returns the block, or nullptr when the system has no
//    room (or bytes is 0); it never throws.
//  * ReleasePages(block, bytes) gives back a block with the size it was
//    allocated with; a nullptr block is ignored.
// Threads: any thread.
#pragma once

#include <cstddef>

namespace platform {

void* AllocatePages(std::size_t bytes) noexcept;
void ReleasePages(void* block, std::size_t bytes) noexcept;

}  // namespace platform
