#include "engine/storage/memory/memory_blob_store.h"

#include <iterator>
#include <utility>

#include "engine/storage/base/byte_codec.h"

namespace vsx {

EngineBuffer TVSXMemoryBlobStore::NewBlock(std::int32_t blockCount, std::int64_t logicalSize,
                                           std::int64_t storedLength) {
  EngineBuffer block(kBlockHeaderSize + storedLength);
  codec::StoreI32LE(block.data(), blockCount);
  codec::StoreI64LE(block.data() + 4, logicalSize);
  return block;
}

std::int32_t TVSXMemoryBlobStore::BlockCountOf(const EngineBuffer& block) noexcept {
  return codec::LoadI32LE(block.data());
}

std::int64_t TVSXMemoryBlobStore::LogicalSizeOf(const EngineBuffer& block) noexcept {
  return codec::LoadI64LE(block.data() + 4);
}

std::uint32_t TVSXMemoryBlobStore::Add(std::int32_t fieldNo, EngineBuffer block) {
  do {
    ++m_lastHandle;
  } while (m_lastHandle == 0 || m_entries.count(m_lastHandle) != 0);
  m_entries.emplace(m_lastHandle, TEntry{std::move(block), fieldNo, 0});
  return m_lastHandle;
}

const EngineBuffer* TVSXMemoryBlobStore::Find(std::uint32_t handle, std::int32_t fieldNo) const noexcept {
  const auto it = m_entries.find(handle);
  return it == m_entries.end() || it->second.FieldNo != fieldNo ? nullptr : &it->second.Block;
}

std::int32_t TVSXMemoryBlobStore::References(std::uint32_t handle) const noexcept {
  const auto it = m_entries.find(handle);
  return it == m_entries.end() ? -1 : it->second.References;
}

void TVSXMemoryBlobStore::AddReference(std::uint32_t handle) noexcept {
  const auto it = m_entries.find(handle);
  if (it != m_entries.end()) ++it->second.References;
}

bool TVSXMemoryBlobStore::DropReference(std::uint32_t handle) noexcept {
  const auto it = m_entries.find(handle);
  if (it == m_entries.end()) return false;
  if (it->second.References > 0) --it->second.References;
  return it->second.References == 0;
}

void TVSXMemoryBlobStore::Free(std::uint32_t handle) noexcept {
  m_entries.erase(handle);
}

void TVSXMemoryBlobStore::FreeUnused(std::uint32_t handle) noexcept {
  if (References(handle) == 0) Free(handle);
}

void TVSXMemoryBlobStore::FreeStored() noexcept {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    if (it->second.References > 0) {
      it = m_entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace vsx
