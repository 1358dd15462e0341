#include "engine/storage/base/memory_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>

#include "engine/storage/base/engine_error.h"
#include "platform/memory_status.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::NativeErrorOf;

class MemoryManagerTest : public ::testing::Test {
 protected:
  TVSXMemoryManager mm;
};

TEST_F(MemoryManagerTest, ZeroSizeAndNilPointer) {
  EXPECT_EQ(NativeErrorOf([&] { mm.GetMem(0); }), 30286);
  EXPECT_EQ(mm.GetMemSize(nullptr), 0);
  void* nil = nullptr;
  EXPECT_EQ(NativeErrorOf([&] { mm.FreeAndNillMem(nil); }), 30001);
  EXPECT_EQ(NativeErrorOf([&] { mm.ReallocMem(nil, 10); }), 30002);
}

TEST_F(MemoryManagerTest, UserAreaIsAlignedAndFramed) {
  void* p = mm.GetMem(5);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
  const auto* bytes = static_cast<const std::uint8_t*>(p);
  // size 5, method 2 (every block), then the leading guard, little-endian.
  EXPECT_EQ(bytes[-9], 5);
  EXPECT_EQ(bytes[-5], 2);
  std::uint32_t lead = 0;
  std::memcpy(&lead, bytes - 4, 4);
  EXPECT_EQ(lead, TVSXMemoryManager::kLeadingGuard);
  EXPECT_EQ(mm.GetMemSize(p), 5);
  mm.FreeAndNillMem(p);
  EXPECT_EQ(p, nullptr);
}

TEST_F(MemoryManagerTest, OneByteOverrunIsReportedAfterRelease) {
  auto* p = static_cast<std::uint8_t*>(mm.GetMem(16));
  p[16] ^= 0xFF;
  EXPECT_EQ(NativeErrorOf([&] { mm.FreeAndNillMem(p); }), 30137);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(mm.AllocatedBytes(), 0);
}

TEST_F(MemoryManagerTest, DamagedLeadingGuardIsRefusedEverywhere) {
  auto* p = static_cast<std::uint8_t*>(mm.GetMem(16));
  p[-1] ^= 0xFF;
  void* raw = p;
  EXPECT_EQ(NativeErrorOf([&] { mm.FreeAndNillMem(raw); }), 30001);
  EXPECT_EQ(NativeErrorOf([&] { mm.ReallocMem(raw, 32); }), 30002);
  EXPECT_EQ(NativeErrorOf([&] { mm.GetMemSize(raw); }), 30005);
  EXPECT_EQ(raw, p);  // not released
  EXPECT_EQ(mm.AllocatedBytes(), 16);
  p[-1] ^= 0xFF;
  mm.FreeAndNillMem(raw);
}

TEST_F(MemoryManagerTest, ReallocZeroedKeepsPrefixAndZeroesGrowth) {
  auto* p = static_cast<std::uint8_t*>(mm.GetMem(10));
  for (int i = 0; i < 10; ++i) p[i] = static_cast<std::uint8_t>(i + 1);
  mm.ReallocMemZeroed(p, 20);
  ASSERT_EQ(mm.GetMemSize(p), 20);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], i + 1);
  for (int i = 10; i < 20; ++i) EXPECT_EQ(p[i], 0);
  mm.ReallocMem(p, 10);
  ASSERT_EQ(mm.GetMemSize(p), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], i + 1);
  mm.FreeAndNillMem(p);
}

TEST_F(MemoryManagerTest, ReallocOfOverrunBlockKeepsTheNewBlock) {
  auto* p = static_cast<std::uint8_t*>(mm.GetMem(8));
  p[8] ^= 0xFF;
  EXPECT_EQ(NativeErrorOf([&] { mm.ReallocMem(p, 16); }), 30014);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(mm.GetMemSize(p), 16);
  mm.FreeAndNillMem(p);
  EXPECT_EQ(mm.AllocatedBytes(), 0);  // nothing leaked, nothing counted twice
}

TEST_F(MemoryManagerTest, SizesBeyondTheSizeFieldAreRefused) {
  for (std::int64_t size : {std::int64_t{-1}, TVSXMemoryManager::kMaxBlockSize + 1, std::int64_t{1} << 31,
                            std::int64_t{1} << 40}) {
    EXPECT_EQ(NativeErrorOf([&] { mm.GetMem(size); }), 30015) << size;
  }
  EXPECT_EQ(mm.AllocatedBytes(), 0);
}

TEST_F(MemoryManagerTest, MemoryLimitIsEnforcedAndCapsAvailableMemory) {
  mm.SetMemoryLimit(100);
  void* p = mm.GetMem(60);
  try {
    mm.GetMem(50);
    FAIL();
  } catch (const EVSXException& e) {
    EXPECT_EQ(e.NativeError(), 30004);
    EXPECT_STREQ(e.what(), "Memory limit exceeded (Limit = 100 bytes) - Native error: 30004");
  }
  platform::SetAvailablePhysicalMemoryOverride(1 << 20);
  EXPECT_EQ(mm.GetAvailableMemory(), 100);
  EXPECT_EQ(mm.LastAvailablePhysicalMemory(), 1 << 20);
  mm.SetMemoryLimit(0);
  EXPECT_EQ(mm.GetAvailableMemory(), 1 << 20);
  platform::SetAvailablePhysicalMemoryOverride(std::nullopt);
  EXPECT_GT(mm.GetAvailableMemory(), 0);
  mm.FreeAndNillMem(p);
}

TEST_F(MemoryManagerTest, AllocatedBytesFollowsAModelOfLiveBlocks) {
  std::mt19937 rng(20261216);
  std::map<void*, std::int64_t> live;
  std::int64_t expected = 0;
  for (int step = 0; step < 5000; ++step) {
    const int action = static_cast<int>(rng() % 3);
    if (action == 0 || live.empty()) {
      const std::int64_t size = 1 + static_cast<std::int64_t>(rng() % 5000);
      void* p = (rng() & 1) ? mm.AllocMem(size) : mm.GetMem(size);
      live[p] = size;
      expected += size;
    } else {
      auto it = std::next(live.begin(), static_cast<long>(rng() % live.size()));
      void* p = it->first;
      expected -= it->second;
      live.erase(it);
      if (action == 1) {
        mm.FreeAndNillMem(p);
      } else {
        const std::int64_t size = 1 + static_cast<std::int64_t>(rng() % 5000);
        mm.ReallocMem(p, size);
        live[p] = size;
        expected += size;
      }
    }
    ASSERT_EQ(mm.AllocatedBytes(), expected) << "step " << step;
  }
  for (auto& [p, size] : live) {
    void* q = p;
    mm.FreeAndNillMem(q);
  }
  EXPECT_EQ(mm.AllocatedBytes(), 0);
}

TEST(MoveOverlappedTest, MatchesMemmoveForEveryNearDistance) {
  for (int distance = -5; distance <= 5; ++distance) {
    std::uint8_t buffer[64], model[64];
    for (int i = 0; i < 64; ++i) buffer[i] = model[i] = static_cast<std::uint8_t>(i);
    MoveOverlapped(buffer + 20, buffer + 20 + distance, 30);
    std::memmove(model + 20 + distance, model + 20, 30);
    EXPECT_EQ(std::memcmp(buffer, model, 64), 0) << distance;
  }
}

TEST(EngineBufferTest, OwnsAndReleasesItsBlock) {
  const std::int64_t before = EngineMemoryManager().AllocatedBytes();
  {
    EngineBuffer buffer(100, true);
    EXPECT_EQ(buffer.size(), 100);
    EXPECT_EQ(buffer.data()[99], std::byte{0});
    buffer.Resize(200, true);
    EXPECT_EQ(buffer.size(), 200);
    EngineBuffer moved = std::move(buffer);
    EXPECT_FALSE(buffer);
    EXPECT_EQ(EngineMemoryManager().AllocatedBytes(), before + 200);
  }
  EXPECT_EQ(EngineMemoryManager().AllocatedBytes(), before);
}

TEST(EngineBufferTest, OverrunInDestructorIsCountedNotThrown) {
  const std::int64_t dropped = EngineBuffer::DroppedOverruns();
  {
    EngineBuffer buffer(4);
    buffer.data()[4] ^= std::byte{0xFF};
  }
  EXPECT_EQ(EngineBuffer::DroppedOverruns(), dropped + 1);
}

}  // namespace
}  // namespace vsx
