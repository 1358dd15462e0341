// engine/storage/table/record_manager.h
// TVSXBaseRecordManager: the store of one table's rows, the interface every
// table kind's record manager implements (disk pages, the in-memory array).
//
// Contract of the operations (SessionID: the session whose page versions are
// read and changed; rows cross the interface in memory form, record_forms.h,
// of RecordBufferSize bytes):
//  DeleteAllRecords   removes every row; RecordCount 0 (ChangeCount keeps its
//                     value, its stamp moves on).
//  InsertRecord       stores Buffer, gives back its position; RecordCount + 1
//                     and ChangeCount + 1; false when it could not be stored
//                     (nothing changed then).
//  UpdateRecord       overwrites the row at RecordID; ChangeCount + 1; false
//                     when no row is there.
//  DeleteRecord       removes the row; RecordCount - 1, ChangeCount + 1;
//                     false when no row is there.
//  GetRecord          moves in the manager's own (physical) order as the
//                     request's mode asks, from its position or from BOF/EOF,
//                     and fills its Result (navigation_info.h):
//                       Bof set:  grmNext -> first row (0) or 2 without rows,
//                                 grmPrior -> 1 without reading, grmCurrent -> 3
//                       Eof set:  grmPrior -> last row (0) or 1 without rows,
//                                 grmNext -> 2 without reading, grmCurrent -> 3
//                       else:     grmCurrent -> 0, or 3 when no row is there;
//                                 grmNext -> the next row, or 2; grmPrior ->
//                                 the prior row, or 1
//                     On Result 0 RecordID, Bof and Eof describe the row
//                     reached and the row is copied into RecordBuffer when
//                     one is given; otherwise the request keeps its position.
//  StepRows           GetRecord with the request's mode, again and again:
//                     each row read is handed to Visit (the request then
//                     describes it, as after GetRecord) until Visit answers
//                     false (the request stays at that row) or a step reads
//                     none (its Result tells why). A kind may read the rows
//                     of one page under one pin: Visit must not change the
//                     table's rows. A grmCurrent request reads its one row.
//  CompareRecordIDs   -1, 0 or 1 in the manager's own order.
//  GetApproxRecNo     1-based approximate position of a row in that order,
//                     for cost estimates.
// ChangeCount and its stamp: change_count.h. A kind's InsertRecord,
//  UpdateRecord and DeleteRecord call CountInsert / CountUpdate / CountDelete
//  on success; a disk kind loads the stored counters with LoadCounters.
// Threads: used under the table's database lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/storage/table/change_count.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/table/record_forms.h"

namespace vsx {

class TVSXBaseRecordManager {
 public:
  explicit TVSXBaseRecordManager(std::int32_t recordBufferSize) noexcept : m_recordBufferSize(recordBufferSize) {}
  virtual ~TVSXBaseRecordManager() = default;
  TVSXBaseRecordManager(const TVSXBaseRecordManager&) = delete;
  TVSXBaseRecordManager& operator=(const TVSXBaseRecordManager&) = delete;

  virtual void DeleteAllRecords(std::int32_t sessionID) = 0;
  virtual bool InsertRecord(std::int32_t sessionID, const std::byte* buffer, TVSXRecordID& recordID) = 0;
  virtual bool UpdateRecord(std::int32_t sessionID, const std::byte* buffer, const TVSXRecordID& recordID) = 0;
  virtual bool DeleteRecord(std::int32_t sessionID, const TVSXRecordID& recordID) = 0;
  virtual void GetRecord(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo) = 0;
  // Whether to go on: true for the next row.
  using TVSXRowVisit = std::function<bool()>;
  virtual void StepRows(std::int32_t sessionID, TVSXNavigationInfo& navigationInfo, const TVSXRowVisit& visit) {
    for (;;) {
      GetRecord(sessionID, navigationInfo);
      if (navigationInfo.Result != grrRecordRead || !visit() || navigationInfo.GetRecordMode == grmCurrent) return;
    }
  }
  virtual int CompareRecordIDs(const TVSXRecordID& a, const TVSXRecordID& b) const = 0;
  virtual std::int64_t GetApproxRecNo(std::int32_t sessionID, const TVSXRecordID& recordID) = 0;

  std::int64_t RecordCount() const noexcept { return m_recordCount; }
  std::int32_t ChangeCount() const noexcept { return m_changeCount.Value(); }
  // What in-process caches compare (change_count.h).
  std::int64_t ChangeStamp() const noexcept { return m_changeCount.Stamp(); }
  std::int32_t RecordBufferSize() const noexcept { return m_recordBufferSize; }

  // Counters read from storage for a session (a disk table's shared state).
  void LoadCounters(std::int64_t recordCount, std::int32_t changeCount, std::int32_t sessionID) noexcept {
    m_recordCount = recordCount;
    m_changeCount.Load(changeCount, sessionID);
  }
  // Counters put back by an undone operation or a rolled-back session: the
  // values return, the stamp does not.
  void RestoreCounters(std::int64_t recordCount, std::int32_t changeCount) noexcept {
    m_recordCount = recordCount;
    m_changeCount.Reset(changeCount);
  }
  // Caches built so far must not be trusted (the rows were rolled back).
  void InvalidateChangeStamp() noexcept { m_changeCount.Invalidate(); }

 protected:
  void CountInsert(std::int32_t sessionID) noexcept {
    ++m_recordCount;
    m_changeCount.Increment(sessionID);
  }
  void CountUpdate(std::int32_t sessionID) noexcept { m_changeCount.Increment(sessionID); }
  void CountDelete(std::int32_t sessionID) noexcept {
    --m_recordCount;
    m_changeCount.Increment(sessionID);
  }
  // The value stays as the stored form has it; caches built over the rows
  // that are gone must not stay current.
  void CountDeleteAll() noexcept {
    m_recordCount = 0;
    m_changeCount.Invalidate();
  }
  void SetRecordBufferSize(std::int32_t size) noexcept { m_recordBufferSize = size; }

 private:
  std::int64_t m_recordCount = 0;
  TVSXChangeCount m_changeCount;
  std::int32_t m_recordBufferSize;
};

}  // namespace vsx
