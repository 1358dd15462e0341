#include "platform/virtual_memory.h"

#include <sys/mman.h>

namespace platform {

void* AllocatePages(std::size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void ReleasePages(void* block, std::size_t bytes) noexcept {
  if (block != nullptr) ::munmap(block, bytes);
}

}  // namespace platform
