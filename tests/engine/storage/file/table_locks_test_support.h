// tests/engine/storage/file/table_locks_test_support.h
// Lock targets for the table-lock tests without the page manager: each
// table's locks file is a run of bytes of one real database file, so that the
// byte locks are the platform's and work between forked processes.
//
//   file byte  Base            the internal-file lock
//   file byte  Base + 1 + n    file position n (12 x N positions)
//
// Faults can be switched on per region: a lost handle, a refused internal-file
// lock, a refused byte lock at one position.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/database_file.h"
#include "engine/storage/file/internal_file_region.h"
#include "engine/storage/file/lock_manager.h"
#include "engine/storage/file/table_locks_file.h"
#include "tests/support/engine_error_util.h"

namespace vsx::testing_locks {

struct TRegionFaults {
  bool locksLost = false;
  bool refuseFileLock = false;
  std::int32_t refuseLockByteAt = -1;
  int fileLockCalls = 0;
};

class TFileRegion : public TVSXInternalFileRegion {
 public:
  TFileRegion(TVSXDatabaseFile& file, std::int64_t base, std::int32_t startPage, std::int32_t size,
              TRegionFaults& faults)
      : m_file(file), m_base(base), m_startPage(startPage), m_size(size), m_faults(faults) {}

  std::int32_t GetStartPage() const override { return m_startPage; }
  std::int32_t GetSize() override { return m_size; }
  bool LockFile() override {
    ++m_faults.fileLockCalls;
    return !m_faults.refuseFileLock && m_file.LockByte(1, m_base);
  }
  bool UnlockFile() override { return m_file.UnlockByte(1, m_base); }
  bool LockByte(std::int32_t position) override {
    if (position == m_faults.refuseLockByteAt) return false;
    return m_file.LockByte(1, At(position));
  }
  bool UnlockByte(std::int32_t position) override { return m_file.UnlockByte(1, At(position)); }
  bool IsByteLocked(std::int32_t position) override { return m_file.IsByteLocked(At(position)); }
  bool IsRegionLocked(std::int32_t position, std::int32_t count) override {
    return count > 0 && m_file.IsRegionLocked(count, At(position));
  }
  void DirectReadBuffer(std::span<std::byte> buffer, std::int32_t position) override {
    m_file.ReadBufferExact(buffer, 1, At(position));
  }
  void DirectWriteBuffer(std::span<const std::byte> buffer, std::int32_t position) override {
    m_file.WriteBuffer(buffer, 1, At(position));
  }
  bool LocksLost() const override { return m_faults.locksLost || m_file.LocksLost(); }

 private:
  std::int64_t At(std::int32_t position) const { return m_base + 1 + position; }

  TVSXDatabaseFile& m_file;
  std::int64_t m_base;
  std::int32_t m_startPage;
  std::int32_t m_size;
  TRegionFaults& m_faults;
};

// Tables 10, 20, 30... each with N slots, laid out one after the other.
class TLockTables : public TVSXTableLocksOpener {
 public:
  TLockTables(TVSXDatabaseFile& file, int slots) : m_file(file), m_slots(slots) {}

  static std::int64_t FileSizeFor(int tables, int slots) {
    return static_cast<std::int64_t>(tables) * (1 + kTableLocksBytesPerSlot * slots) + 16;
  }
  std::unique_ptr<TVSXTableLocksFile> OpenTableLocks(std::int32_t startPage) override {
    const int index = startPage / 10 - 1;
    const std::int64_t base = static_cast<std::int64_t>(index) * (1 + kTableLocksBytesPerSlot * m_slots);
    return std::make_unique<TVSXTableLocksFile>(std::make_unique<TFileRegion>(
        m_file, base, startPage, kTableLocksBytesPerSlot * m_slots, m_faults[startPage]));
  }
  TRegionFaults& Faults(std::int32_t startPage) { return m_faults[startPage]; }

 private:
  TVSXDatabaseFile& m_file;
  int m_slots;
  std::map<std::int32_t, TRegionFaults> m_faults;
};

inline void NoSleep(int) {}
inline std::uint32_t NoRandom(std::uint32_t) {
  return 0;
}

// A database file of zeros, shared for reading and writing between processes.
inline void MakeLockFile(TVSXDatabaseFile& file, const std::string& name, int tables, int slots) {
  file.CreateFile(name);
  std::vector<std::byte> zeros(static_cast<std::size_t>(TLockTables::FileSizeFor(tables, slots)));
  file.WriteBuffer(zeros, 1, 0);
  file.CloseFile();
  file.OpenFile(name, kAccessReadWrite, kShareReadWrite);
}

using testutil::NativeErrorOf;

}  // namespace vsx::testing_locks
