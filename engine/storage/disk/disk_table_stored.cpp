// A disk table's two stored blocks (metadata and MostUpdated), the structure
// check and repair on open, and the record bitmap geometry.
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/disk/disk_database_data.h"
#include "engine/storage/disk/disk_table_data.h"
#include "engine/storage/table/cursor.h"
#include "platform/memory_stream.h"

namespace vsx {
namespace {

// Reads an internal file whole.
std::vector<std::byte> ReadWhole(TVSXInternalDBTransactedAccessFile& file, std::int32_t sessionID, bool refresh) {
  const std::int32_t size = file.GetUncompressedSize(sessionID);
  std::vector<std::byte> bytes(static_cast<std::size_t>(size > 0 ? size : 0));
  if (!bytes.empty()) file.ReadFile(sessionID, bytes, refresh);
  return bytes;
}

}  // namespace

void TVSXDiskTableData::LoadMetadata(std::int32_t sessionID) {
  if (!m_files.Metadata) RaisePointerIsNil(20176);
  platform::TMemoryStream stream(ReadWhole(*m_files.Metadata, sessionID, true));
  Fields().LoadFromStream(stream);
  Indexes().LoadFromStream(stream);
  Constraints().LoadFromStream(stream);
  Records().LoadFromStream(stream);
  if (m_blobManager) m_blobManager->LoadFromStream(stream);
}

void TVSXDiskTableData::SaveMetadata(std::int32_t sessionID) {
  if (!m_files.Metadata) RaisePointerIsNil(20176);
  platform::TMemoryStream stream;
  Fields().SaveToStream(stream);
  Indexes().SaveToStream(stream);
  Constraints().SaveToStream(stream);
  Records().SaveToStream(stream);
  if (m_blobManager) m_blobManager->SaveToStream(stream);
  m_files.Metadata->WriteFile(sessionID, stream.Bytes(), 0, 0);
}

void TVSXDiskTableData::LoadMostUpdated(std::int32_t sessionID) {
  LoadCountersBlock(sessionID);
  NoteCountersHeld(sessionID);
}

void TVSXDiskTableData::LoadCountersBlock(std::int32_t sessionID) {
  if (!m_files.MostUpdated) RaisePointerIsNil(20176);
  TVSXDiskTablePagesCacheManager& cache = DiskPages().TablePagesCache();
  // While a table lock keeps the stamp valid nobody else can have changed
  // the block; otherwise it is read past the cache. A stamp is stored only
  // under such a lock: nothing else would ever make it invalid again.
  const TVSXDTPCTableInfo& info = cache.TableInfo(sessionID, this);
  const bool locked = info.LockCount1 + info.LockCount4 > 0;
  const bool refresh = !(locked && cache.IsStampValid(sessionID, this));
  const std::vector<std::byte> block = ReadWhole(*m_files.MostUpdated, sessionID, refresh);
  std::size_t pos = 0;
  if (!Fields().LoadAutoincValues(block, pos)) throw EVSXException(20185, "Invalid table header data");
  Records().LoadCounters(block, pos, sessionID);
  m_storedChangeCount = Records().ChangeCount();
  if (locked) cache.SetStamp(sessionID, this, Records().ChangeStamp());
}

void TVSXDiskTableData::LoadCountersForInsert(std::int32_t sessionID) {
  // The insert moves the autoinc values in memory before it writes them:
  // whatever was held is no note of the block any more, loaded or not.
  const bool current = CountersHeldCurrent(sessionID);
  m_countersHeld.Valid = false;
  if (!current) LoadCountersBlock(sessionID);
}

bool TVSXDiskTableData::CountersHeldCurrent(std::int32_t sessionID) {
  const CountersHeld& held = m_countersHeld;
  if (!held.Valid || held.SessionID != sessionID || held.ChangeStamp != Records().ChangeStamp() ||
      held.WriterSerial != WriterExclusionSerial(sessionID))
    return false;
  // What a load leaves besides the counters: the stamp the page checks
  // compare with while a table lock is held.
  TVSXDiskTablePagesCacheManager& cache = DiskPages().TablePagesCache();
  const TVSXDTPCTableInfo& info = cache.TableInfo(sessionID, this);
  if (info.LockCount1 + info.LockCount4 > 0) cache.SetStamp(sessionID, this, Records().ChangeStamp());
  return true;
}

std::uint64_t TVSXDiskTableData::WriterExclusionSerial(std::int32_t sessionID) {
  if (!MultiUser()) return 1;
  TVSXDatabaseTableLockManager* manager = m_disk.LockManager();
  return manager && m_files.Locks ? manager->WriteExclusionSerial(sessionID, *m_files.Locks) : 0;
}

void TVSXDiskTableData::NoteCountersHeld(std::int32_t sessionID, std::optional<std::uint64_t> writerSerial) {
  const std::uint64_t serial = writerSerial ? *writerSerial : WriterExclusionSerial(sessionID);
  m_countersHeld = {serial != 0, sessionID, Records().ChangeStamp(), serial};
}

void TVSXDiskTableData::SaveMostUpdated(std::int32_t sessionID, std::optional<std::uint64_t> writerSerial) {
  if (!m_files.MostUpdated) RaisePointerIsNil(20176);
  const std::size_t limit = (static_cast<std::size_t>(Fields().FieldDefs().GetCount()) * 8 + 8) * 4;
  std::vector<std::byte>& block = m_countersBlock;
  block.clear();
  block.reserve(limit);
  Fields().SaveAutoincValues(block);
  Records().SaveCounters(block);
  if (block.size() > limit) throw EVSXException(20164, "Invalid table header data");
  m_countersHeld.Valid = false;
  m_files.MostUpdated->WriteFile(sessionID, block, 0, 0);
  m_storedChangeCount = Records().ChangeCount();
  NoteCountersHeld(sessionID, writerSerial);
}

void TVSXDiskTableData::CheckStructure(TVSXCursor& cursor) {
  const std::int32_t sessionID = cursor.SessionID();
  try {
    LoadMostUpdated(sessionID);
    Records().CheckRecordCount(sessionID);
    return;
  } catch (...) {
    // Whatever is wrong, the page index is rebuilt from the pages.
  }
  RepairPageIndex(sessionID);
  SaveMetadata(sessionID);
  SaveMostUpdated(sessionID);
  CommitChanges(sessionID, false);
}

void TVSXDiskTableData::RepairPageIndex(std::int32_t sessionID) {
  TVSXDiskRecordManager& records = Records();
  if (GetRecordSize() >= DiskPages().PageDataSize())
    throw EVSXException::CreateFmt(10512, "Cannot repair page index for large table. Table name: \"%s\"",
                                   {TableName()});
  records.RebuildPageIndex(sessionID);
}

std::int32_t TVSXDiskTableData::GetRecordSize() const {
  const TVSXFieldDefs& fields = Fields().FieldDefs();
  if (fields.GetCount() == 0) throw EVSXException(20142, "Error creating table - no fields were specified");
  return fields.GetStoredRecordSize();
}

std::int64_t TVSXDiskTableData::GetBitmapSize(std::int32_t sessionID) {
  TVSXTableLock lock(*this);
  TVSXDiskRecordManager& records = Records();
  std::int32_t lastPage = -1;
  if (!records.PageIndex().LastRecordPage(sessionID, lastPage)) return 1;
  return (std::int64_t{lastPage} + 1) * records.RecordsPerPage();
}

std::int64_t TVSXDiskTableData::RecordIDToBitNo(const TVSXRecordID& recordID) const {
  return std::int64_t{recordID.PageNo} * Records().RecordsPerPage() + recordID.SlotNo;
}

void TVSXDiskTableData::BitNoToRecordID(TVSXRecordID& recordID, std::int64_t bitNo) const {
  const std::int32_t perPage = Records().RecordsPerPage();
  recordID.PageNo = static_cast<std::int32_t>(bitNo / perPage);
  recordID.SlotNo = static_cast<std::uint16_t>(bitNo % perPage);
}

}  // namespace vsx
