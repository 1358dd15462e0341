#include "engine/storage/file/table_pages_cache.h"

#include <algorithm>
#include <stdexcept>

#include "engine/storage/file/page.h"

namespace vsx {

TVSXDTPCSessionInfo& TVSXDiskTablePagesCacheManager::SessionInfo(std::int32_t sessionID) {
  const std::int64_t index = static_cast<std::int64_t>(sessionID) + 2;
  if (index < 0) throw std::out_of_range("TVSXDiskTablePagesCacheManager: invalid session id");
  if (index >= static_cast<std::int64_t>(m_sessions.size()))
    m_sessions.resize(static_cast<std::size_t>(index) + 1);
  auto& slot = m_sessions[static_cast<std::size_t>(index)];
  if (!slot) slot = std::make_unique<TVSXDTPCSessionInfo>();
  return *slot;
}

TVSXDTPCTableInfo& TVSXDiskTablePagesCacheManager::TableInfo(std::int32_t sessionID,
                                                             const TVSXTableData* table) {
  TVSXDTPCSessionInfo& session = SessionInfo(sessionID);
  for (auto& info : session.Tables)
    if (info->Table == table) return *info;
  auto info = std::make_unique<TVSXDTPCTableInfo>();
  info->Table = table;
  info->Scope = ++m_lastScope;
  session.Tables.push_back(std::move(info));
  return *session.Tables.back();
}

void TVSXDiskTablePagesCacheManager::RemoveTable(const TVSXTableData* table) noexcept {
  for (auto& session : m_sessions) {
    if (!session) continue;
    std::erase_if(session->Tables, [&](const auto& info) { return info->Table == table; });
    std::erase(session->CurrentTables, table);
  }
}

void TVSXDiskTablePagesCacheManager::Decrement(TVSXDTPCTableInfo& info,
                                               std::int32_t TVSXDTPCTableInfo::*count) {
  if (info.*count > 0) --(info.*count);
  if (info.LockCount1 == 0 && info.LockCount4 == 0) {
    info.StampValid = false;
    info.Stamp = -1;
  }
}

void TVSXDiskTablePagesCacheManager::IncLock1(std::int32_t sessionID, const TVSXTableData* table) {
  ++TableInfo(sessionID, table).LockCount1;
}
void TVSXDiskTablePagesCacheManager::DecLock1(std::int32_t sessionID, const TVSXTableData* table) {
  Decrement(TableInfo(sessionID, table), &TVSXDTPCTableInfo::LockCount1);
}
void TVSXDiskTablePagesCacheManager::IncLock4(std::int32_t sessionID, const TVSXTableData* table) {
  ++TableInfo(sessionID, table).LockCount4;
}
void TVSXDiskTablePagesCacheManager::DecLock4(std::int32_t sessionID, const TVSXTableData* table) {
  Decrement(TableInfo(sessionID, table), &TVSXDTPCTableInfo::LockCount4);
}

bool TVSXDiskTablePagesCacheManager::IsStampValid(std::int32_t sessionID, const TVSXTableData* table) {
  return TableInfo(sessionID, table).StampValid;
}

void TVSXDiskTablePagesCacheManager::SetStamp(std::int32_t sessionID, const TVSXTableData* table,
                                              std::int64_t stamp) {
  TVSXDTPCTableInfo& info = TableInfo(sessionID, table);
  if (info.StampValid) return;
  info.Stamp = stamp;
  info.StampValid = true;
}

void TVSXDiskTablePagesCacheManager::PushTable(std::int32_t sessionID, const TVSXTableData* table) {
  SessionInfo(sessionID).CurrentTables.push_back(table);
}

void TVSXDiskTablePagesCacheManager::PopTable(std::int32_t sessionID, const TVSXTableData* table) {
  auto& stack = SessionInfo(sessionID).CurrentTables;
  auto it = std::find(stack.rbegin(), stack.rend(), table);
  if (it != stack.rend()) stack.erase(std::next(it).base());
}

const TVSXDTPCTableInfo* TVSXDiskTablePagesCacheManager::CurrentInfo(std::int32_t sessionID) {
  TVSXDTPCSessionInfo& session = SessionInfo(sessionID);
  if (session.CurrentTables.empty()) return nullptr;
  const TVSXDTPCTableInfo& info = TableInfo(sessionID, session.CurrentTables.back());
  if (info.LockCount1 + info.LockCount4 <= 0 || !info.StampValid) return nullptr;
  return &info;
}

bool TVSXDiskTablePagesCacheManager::GetCurrentStamp(std::int32_t sessionID, std::int64_t& stamp) {
  const TVSXDTPCTableInfo* info = CurrentInfo(sessionID);
  if (!info) return false;
  stamp = info->Stamp;
  return true;
}

bool TVSXDiskTablePagesCacheManager::GetCurrentScope(std::int32_t sessionID, std::uint64_t& scope,
                                                     std::int64_t& stamp) {
  const TVSXDTPCTableInfo* info = CurrentInfo(sessionID);
  if (!info) return false;
  scope = info->Scope;
  stamp = info->Stamp;
  return true;
}

bool TVSXDiskTablePagesCacheManager::IsPageUpToDate(std::int32_t sessionID, const TVSXPage& page) {
  std::int64_t current = 0;
  std::int64_t pageStamp = 0;
  return GetCurrentStamp(sessionID, current) && page.GetSessionStamp(sessionID, pageStamp) &&
         pageStamp == current;
}

void TVSXDiskTablePagesCacheManager::NotePageRead(std::int32_t sessionID, TVSXPage& page) {
  std::int64_t current = 0;
  if (GetCurrentStamp(sessionID, current)) page.SetSessionStamp(sessionID, current);
}

}  // namespace vsx
