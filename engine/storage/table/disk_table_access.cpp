/*
 * Finds the TVSXDiskTableAccess interface of a table, through which callers lock, refresh and free
 * it. A TVSXDiskTableData is wrapped in an adapter that forwards each call with the same
 * arguments; any other table is returned as itself if it implements the interface.
 */
#include "engine/storage/table/disk_table_access.h"

#include "engine/storage/table/disk_table_data.h"

namespace vsx {
namespace {

class TDiskTableAdapter final : public TVSXDiskTableAccess {
 public:
  explicit TDiskTableAdapter(TVSXDiskTableData& table) : m_table(table) {}

  bool LockTable(std::int32_t sessionID, TVSXTableLockType type, std::int32_t attempts, std::int32_t delay,
                 bool allowWriters) override {
    return m_table.LockTable(sessionID, type, attempts, delay, allowWriters);
  }
  bool UnlockTable(std::int32_t sessionID, TVSXTableLockType type, bool onlyIfHeld) override {
    return m_table.UnlockTable(sessionID, type, onlyIfHeld);
  }
  bool LockRecord(std::int32_t sessionID, const TVSXRecordID& recordID, std::int32_t attempts,
                  std::int32_t delay) override {
    return m_table.LockRecord(sessionID, recordID, attempts, delay);
  }
  bool UnlockRecord(std::int32_t sessionID, const TVSXRecordID& recordID) override {
    return m_table.UnlockRecord(sessionID, recordID);
  }
  void LoadMostUpdated(std::int32_t sessionID) override { m_table.LoadMostUpdated(sessionID); }
  void DiscardRecordBLOBs(std::byte* buffer) override { m_table.DiscardRecordBLOBs(buffer); }
  bool FreeIfClosed() override { return m_table.FreeIfClosed(); }

 private:
  TVSXDiskTableData& m_table;
};

}  // namespace

// Returns null when the table is neither kind. The adapter belongs to holder, so the pointer is
// valid only while holder keeps it; the reset ends an adapter left by an earlier call, and holder
// stays empty when the table serves itself.
TVSXDiskTableAccess* DiskTableAccessOf(TVSXTableData& table, std::unique_ptr<TVSXDiskTableAccess>& holder) {
  holder.reset();
  if (auto* disk = dynamic_cast<TVSXDiskTableData*>(&table)) {
    holder = std::make_unique<TDiskTableAdapter>(*disk);
    return holder.get();
  }
  return dynamic_cast<TVSXDiskTableAccess*>(&table);
}

}  // namespace vsx
