#include "engine/sql/components/session_list.h"

#include <memory>
#include <mutex>

#include "engine/sql/components/database_maintenance.h"
#include "engine/sql/components/engine_startup.h"
#include "engine/sql/components/session.h"
#include "engine/sql/components/session_wide_string_cells.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/table/built_in_databases.h"
#include "platform/collation.h"

namespace vsx {
namespace {

constexpr int kErrInvalidSessionName = 20002;

// Guards starting and stopping the layer; the list itself has its own lock.
std::recursive_mutex g_layerLock;
std::unique_ptr<TVSXSessionList> g_sessionList;

}  // namespace

bool SameComponentName(std::string_view a, std::string_view b) noexcept {
  return platform::CollateA(a, b, true) == 0;
}

platform::TCriticalSection& GlobalSessionLock() noexcept {
  // Never destroyed: a component freed late in the program's exit may still
  // take it.
  static auto* lock = new platform::TCriticalSection;
  return *lock;
}

TVSXSessionList::TVSXSessionList() = default;

TVSXSessionList::~TVSXSessionList() {
  FreeAllSessions();
}

void TVSXSessionList::AddSession(TVSXSession* session) {
  auto list = m_sessions.LockList();
  if (!m_firstAdded) {
    session->m_firstSession = true;
    m_firstAdded = true;
  }
  list->push_back(session);
}

void TVSXSessionList::RemoveSession(TVSXSession* session) noexcept {
  auto list = m_sessions.LockList();
  std::erase(*list, session);
}

TVSXSession* TVSXSessionList::FindSession(std::string_view name) {
  if (name.empty()) return m_defaultSession;
  auto list = m_sessions.LockList();
  for (TVSXSession* session : *list) {
    if (SameComponentName(session->SessionName(), name)) return session;
  }
  return nullptr;
}

TVSXSession* TVSXSessionList::GetSession(std::string_view name) {
  TVSXSession* session = FindSession(name);
  if (!session)
    throw EVSXException::CreateFmt(kErrInvalidSessionName, "Invalid session name '%s'", {std::string(name)});
  return session;
}

std::vector<TVSXSession*> TVSXSessionList::Sessions() {
  auto list = m_sessions.LockList();
  return *list;
}

int TVSXSessionList::TakeAutoNumber() {
  platform::CriticalSectionGuard guard(GlobalSessionLock());
  const int number = m_autoNumbers.OpenBit();
  m_autoNumbers.Set(number, true);
  return number;
}

void TVSXSessionList::ReleaseAutoNumber(int number) {
  platform::CriticalSectionGuard guard(GlobalSessionLock());
  if (number >= 0 && number < m_autoNumbers.Size()) m_autoNumbers.Set(number, false);
}

void TVSXSessionList::FreeAllSessions() noexcept {
  // Sessions other than the default one belong to their owners or creators:
  // freeing them here would free them twice. They are made inactive, which
  // closes their database components, and forgotten.
  const std::vector<TVSXSession*> sessions = Sessions();
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) {
    if (*it == m_defaultSession) continue;
    try {
      (*it)->SetActive(false);
    } catch (...) {
      // Shutting down: each session is let go whatever its databases did.
    }
    RemoveSession(*it);
  }
  delete m_defaultSession;
  m_defaultSession = nullptr;
}

void StartUpComponentLayer() {
  std::lock_guard<std::recursive_mutex> lock(g_layerLock);
  if (g_sessionList) return;
  EngineStartup();
  StartUpEngineStorage();
  InstallDatabaseRepair();
  SetDesignTimeMode(false);
  auto list = std::make_unique<TVSXSessionList>();
  // Published before the default session is made: its constructor registers
  // in the list.
  g_sessionList = std::move(list);
  try {
    auto* session = new TVSXSession(nullptr);
    g_sessionList->m_defaultSession = session;
    session->SetSessionName(std::string(kDefaultSessionName));
  } catch (...) {
    g_sessionList.reset();
    throw;
  }
}

void ShutDownComponentLayer() {
  std::lock_guard<std::recursive_mutex> lock(g_layerLock);
  if (!g_sessionList) return;
  g_sessionList->FreeAllSessions();
  g_sessionList.reset();
  WideStringCells().FreeAll();
  ShutDownEngineStorage();
}

bool ComponentLayerStarted() noexcept {
  std::lock_guard<std::recursive_mutex> lock(g_layerLock);
  return g_sessionList != nullptr;
}

TVSXSessionList& SessionList() {
  std::lock_guard<std::recursive_mutex> lock(g_layerLock);
  if (!g_sessionList) StartUpComponentLayer();
  return *g_sessionList;
}

TVSXSessionList* RunningSessionList() noexcept {
  std::lock_guard<std::recursive_mutex> lock(g_layerLock);
  return g_sessionList.get();
}

TVSXSession& DefaultSession() {
  return *SessionList().GetDefaultSession();
}

}  // namespace vsx
