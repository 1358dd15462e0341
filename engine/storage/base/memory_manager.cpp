#include "engine/storage/base/memory_manager.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/storage/base/engine_error.h"
#include "platform/memory_status.h"
#include "platform/virtual_memory.h"

namespace vsx {
namespace {

// Padding in front of the 9-byte header so the user area is 16-byte aligned.
constexpr std::int64_t kLeadPadding = 7;
constexpr std::int64_t kUserOffset = kLeadPadding + TVSXMemoryManager::kHeaderSize;

enum AllocationMethod : std::uint8_t { kHeap = 0, kMappedPages = 1, kGlobalMemory = 2 };

struct MethodRow {
  std::int64_t maxGrossSize;
  AllocationMethod method;
};
// Examined from the last row up; the first whose threshold holds the gross size
// wins. As stored, the last row always wins, so every block is global memory.
constexpr MethodRow kMethodTable[] = {
    {726, kHeap}, {64500, kGlobalMemory}, {1048576, kHeap}, {2147483647, kGlobalMemory}};

AllocationMethod ChooseMethod(std::int64_t grossSize) {
  for (int row = 3; row >= 0; --row) {
    if (kMethodTable[row].maxGrossSize >= grossSize) return kMethodTable[row].method;
  }
  return kMethodTable[3].method;
}

void PutU32(std::byte* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::byte>(value >> (8 * i));
}
std::uint32_t GetU32(const std::byte* at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return value;
}

// Views of one block given its user pointer.
const std::byte* BlockStart(const void* user) {
  return static_cast<const std::byte*>(user) - TVSXMemoryManager::kHeaderSize;
}
std::int64_t UserSize(const void* user) {
  return static_cast<std::int32_t>(GetU32(BlockStart(user)));
}
AllocationMethod Method(const void* user) {
  return static_cast<AllocationMethod>(BlockStart(user)[4]);
}
bool LeadingGuardOk(const void* user) {
  return GetU32(BlockStart(user) + 5) == TVSXMemoryManager::kLeadingGuard;
}
bool TrailingGuardOk(const void* user) {
  return GetU32(static_cast<const std::byte*>(user) + UserSize(user)) == TVSXMemoryManager::kTrailingGuard;
}

std::byte* ObtainRaw(AllocationMethod method, std::size_t bytes) {
  if (method == kMappedPages) {
    void* p = platform::AllocatePages(bytes);
    if (!p) throw std::bad_alloc();
    return static_cast<std::byte*>(p);
  }
  void* p = std::malloc(bytes);
  if (!p) throw std::bad_alloc();
  return static_cast<std::byte*>(p);
}

void ReleaseRaw(AllocationMethod method, std::byte* raw, std::size_t bytes) {
  if (method == kMappedPages) {
    platform::ReleasePages(raw, bytes);
  } else {
    std::free(raw);
  }
}

std::size_t RawSize(std::int64_t userSize) {
  return static_cast<std::size_t>(kLeadPadding + userSize + TVSXMemoryManager::kGuardBytes);
}

}  // namespace

void* TVSXMemoryManager::GetMem(std::int64_t size) {
  if (size == 0) throw EVSXException(30286, "Cannot allocate 0 bytes");
  const std::uint64_t limit = m_memoryLimit.load();
  if (limit != 0 && size > 0 && static_cast<std::uint64_t>(m_allocatedBytes.load() + size) > limit) {
    throw EVSXException::CreateFmt(30004, "Memory limit exceeded (Limit = %d bytes)", {limit});
  }
  return WrapErrors(30015, "GetMem error: %s", [&]() -> void* {
    if (size < 0 || size > kMaxBlockSize) {
      throw platform::Exception(platform::Format("Block size %d does not fit a 32-bit block", {size}));
    }
    const AllocationMethod method = ChooseMethod(size + kGuardBytes);
    std::byte* raw = ObtainRaw(method, RawSize(size));
    std::byte* block = raw + kLeadPadding;
    PutU32(block, static_cast<std::uint32_t>(size));
    block[4] = static_cast<std::byte>(method);
    PutU32(block + 5, kLeadingGuard);
    PutU32(block + kHeaderSize + size, kTrailingGuard);
    m_allocatedBytes.fetch_add(size);
    return block + kHeaderSize;
  });
}

void* TVSXMemoryManager::AllocMem(std::int64_t size) {
  void* p = GetMem(size);
  std::memset(p, 0, static_cast<std::size_t>(size));
  return p;
}

std::int64_t TVSXMemoryManager::GetMemSize(const void* p) const {
  if (!p) return 0;
  if (!LeadingGuardOk(p)) throw EVSXException(30005, "Invalid pointer");
  return UserSize(p);
}

void TVSXMemoryManager::FreeAndNillMem(void*& p) {
  // Linux does not turn a bad pointer into an exception, so nil is refused here.
  if (!p || !LeadingGuardOk(p)) throw EVSXException(30001, "Invalid pointer");
  WrapErrors(30138, "FreeAndNillMem error: %s", [&] {
    const bool overrun = !TrailingGuardOk(p);
    const std::int64_t size = UserSize(p);
    const AllocationMethod method = Method(p);
    m_allocatedBytes.fetch_sub(size);
    ReleaseRaw(method, static_cast<std::byte*>(p) - kUserOffset, RawSize(size));
    p = nullptr;
    if (overrun) throw EVSXException(30137, "Memory overrun detected");
  });
}

void TVSXMemoryManager::ReallocMem(void*& p, std::int64_t newSize, bool zeroGrownPart) {
  if (!p || !LeadingGuardOk(p)) throw EVSXException(30002, "Invalid pointer");
  WrapErrors(
      30014, "ReallocMem error: %s",
      [&] {
        void* fresh = GetMem(newSize);
        const std::int64_t oldSize = UserSize(p);
        std::memcpy(fresh, p, static_cast<std::size_t>(oldSize < newSize ? oldSize : newSize));
        if (zeroGrownPart && newSize > oldSize) {
          std::memset(static_cast<std::byte*>(fresh) + oldSize, 0,
                      static_cast<std::size_t>(newSize - oldSize));
        }
        // The caller's pointer moves to the new block before the old one is
        // freed: an overrun reported by that free must not leak the new block.
        void* old = p;
        p = fresh;
        FreeAndNillMem(old);
      },
      WrapMode::WrapEngineErrors);
}

std::int64_t TVSXMemoryManager::GetAvailableMemory() {
  const std::uint64_t available = platform::AvailablePhysicalMemory();
  m_lastAvailable.store(static_cast<std::int64_t>(available));
  const std::uint64_t limit = m_memoryLimit.load();
  const std::uint64_t capped = (limit != 0 && limit < available) ? limit : available;
  return static_cast<std::int64_t>(capped);
}

TVSXMemoryManager& EngineMemoryManager() {
  // Never destroyed: blocks may be freed from static destructors of other units.
  static TVSXMemoryManager* manager = new TVSXMemoryManager();
  return *manager;
}

void MoveOverlapped(const void* source, void* dest, std::int32_t count) {
  if (count <= 0) return;
  const auto* src = static_cast<const std::byte*>(source);
  auto* dst = static_cast<std::byte*>(dest);
  const std::ptrdiff_t distance = dst - src;
  if (distance >= 1 && distance <= 3) {
    for (std::int32_t i = count - 1; i >= 0; --i) dst[i] = src[i];
  } else if (distance >= -3 && distance <= -1) {
    for (std::int32_t i = 0; i < count; ++i) dst[i] = src[i];
  } else {
    std::memmove(dst, src, static_cast<std::size_t>(count));
  }
}

namespace {
std::atomic<std::int64_t> g_droppedOverruns{0};
}

EngineBuffer::EngineBuffer(std::int64_t size, bool zeroed)
    : m_data(static_cast<std::byte*>(zeroed ? EngineMemoryManager().AllocMem(size)
                                            : EngineMemoryManager().GetMem(size))) {}

EngineBuffer::~EngineBuffer() {
  if (!m_data) return;
  try {
    EngineMemoryManager().FreeAndNillMem(m_data);
  } catch (...) {
    g_droppedOverruns.fetch_add(1);
  }
}

EngineBuffer& EngineBuffer::operator=(EngineBuffer&& other) noexcept {
  if (this != &other) {
    EngineBuffer doomed(std::move(*this));
    m_data = other.m_data;
    other.m_data = nullptr;
  }
  return *this;
}

std::int64_t EngineBuffer::size() const {
  return EngineMemoryManager().GetMemSize(m_data);
}

void EngineBuffer::Resize(std::int64_t newSize, bool zeroGrownPart) {
  if (!m_data) {
    m_data = static_cast<std::byte*>(zeroGrownPart ? EngineMemoryManager().AllocMem(newSize)
                                                   : EngineMemoryManager().GetMem(newSize));
    return;
  }
  EngineMemoryManager().ReallocMem(m_data, newSize, zeroGrownPart);
}

void EngineBuffer::Reset() {
  if (m_data) EngineMemoryManager().FreeAndNillMem(m_data);
}

std::byte* EngineBuffer::Release() noexcept {
  std::byte* p = m_data;
  m_data = nullptr;
  return p;
}

std::int64_t EngineBuffer::DroppedOverruns() noexcept {
  return g_droppedOverruns.load();
}

}  // namespace vsx
