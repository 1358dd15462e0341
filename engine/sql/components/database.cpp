// The database component's construction, properties, session binding and
// checks; opening and closing are in database_open.cpp, the operations on a
// database in database_operations.cpp.
#include "engine/sql/components/database.h"

#include <algorithm>

#include "engine/sql/components/database_client.h"
#include "engine/sql/components/session.h"
#include "engine/sql/components/session_list.h"
#include "engine/storage/base/secret_text.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/database_error.h"

namespace vsx {
namespace {

constexpr const char* kDatabaseNameMissing = "Database name missing";
constexpr const char* kDatabaseClosed = "Cannot perform this operation on a closed database";
constexpr const char* kDatabaseOpen = "Cannot perform this operation on an open database";
constexpr const char* kDuplicateDatabaseName = "Duplicate database name '%s'";

}  // namespace

// A session as owner is the one joined; with any other owner, or none, it is the default session.
// BindTo is enough here, since a new component has no database name that could clash.
TVSXDatabase::TVSXDatabase(platform::TComponent* owner) : TComponent(owner) {
  TVSXSession* session = dynamic_cast<TVSXSession*>(owner);
  if (session == nullptr) session = &DefaultSession();
  if (owner != nullptr && owner->HasState(platform::csDesigning)) SetDesignTimeMode(true);
  BindTo(session, session->SessionName());
}

TVSXDatabase::~TVSXDatabase() {
  Destroying();
  try {
    Close();
  } catch (...) {
    // No destructor raises; the engine session is gone whatever it reported.
  }
  // Close may have raised before it let go of the engine session, so this component's share is
  // dropped here in any case.
  m_localSession.reset();
  LeaveDataSetsAndSession();
  WipeSecret(m_password);
}

void TVSXDatabase::LeaveDataSetsAndSession() noexcept {
  m_dataSets.clear();
  UnbindSession();
}

// The pointer is cleared before the session is told, so a call that comes back here during the
// removal finds nothing left to do.
void TVSXDatabase::UnbindSession() noexcept {
  if (m_session == nullptr) return;
  TVSXSession* session = m_session;
  m_session = nullptr;
  RemoveFreeNotification(session);
  try {
    session->RemoveDatabase(this);
  } catch (...) {
    // Only the notification callback can raise here; the list is left.
  }
}

// For the session already bound only the name changes, and the component is not listed a second
// time. Otherwise the old session is left before the new one is joined, so the component is never
// bound to two.
void TVSXDatabase::BindTo(TVSXSession* session, const std::string& name) {
  m_sessionName = name;
  if (session == m_session) return;
  UnbindSession();
  m_session = session;
  FreeNotification(session);
  session->AddDatabase(this);
}

// Closing comes first, while the session can still be used. The component then moves to the
// default session under an empty session name, or stays unbound when there is no default session
// or that is the one going.
void TVSXDatabase::SessionGoing(TVSXSession* session) noexcept {
  if (session != m_session) return;
  try {
    Close();
  } catch (...) {
    // The session goes either way.
  }
  UnbindSession();
  TVSXSessionList* list = RunningSessionList();
  TVSXSession* fallback = list ? list->GetDefaultSession() : nullptr;
  if (fallback == nullptr || fallback == session) {
    m_sessionName.clear();
    return;
  }
  try {
    BindTo(fallback, std::string());
  } catch (...) {
    // Left unbound: the next use binds again through its session name.
  }
}

// A Connected value read from the stream was only remembered by SetConnected. It is acted on here,
// once the other properties have been read, because Open needs the names and settings.
void TVSXDatabase::Loaded() {
  TComponent::Loaded();
  if (m_streamedConnected) {
    Open();
  } else {
    BindSession(false);
  }
}

void TVSXDatabase::Notification(platform::TComponent* component, platform::TOperation operation) {
  TComponent::Notification(component, operation);
  // A session leaving tells its components itself (SessionGoing) while it is
  // still whole; by the time this notice comes only the pointer is left.
  if (operation == platform::opRemove && component == m_session) m_session = nullptr;
}

void TVSXDatabase::BindSession(bool activate) {
  TVSXSessionList& list = SessionList();
  TVSXSession* session = activate ? list.GetSession(m_sessionName) : list.FindSession(m_sessionName);
  if (session == nullptr) return;
  if (session != m_session) {
    BindTo(session, m_sessionName);
    try {
      // The check searches the list of the bound session, so it can run only after BindTo. On a
      // clash the component stays bound to the new session but loses its database name, and the
      // error goes on to the caller.
      CheckDatabaseName(m_databaseName);
    } catch (...) {
      m_databaseName.clear();
      throw;
    }
  }
  if (activate) session->SetActive(true);
}

// Runs from the end of the list because a deleted component leaves it, which would shift the
// entries still to be visited in a forward loop.
void TVSXDatabase::CheckDatabaseName(const std::string& name) {
  if (name.empty() || m_session == nullptr) return;
  platform::CriticalSectionGuard guard(GlobalSessionLock());
  for (int i = m_session->DatabaseCount() - 1; i >= 0; --i) {
    // One deletion may shorten the list by more than one entry: if it falls from 4 to 2 at index
    // 3, index 2 is skipped and the loop goes on at 1.
    if (i >= m_session->DatabaseCount()) continue;
    TVSXDatabase* other = m_session->Databases(i);
    if (other == this || !SameComponentName(other->DatabaseName(), name)) continue;
    // Two components may carry the same name only when both share their handle; one of them alone
    // is not enough.
    if (other->HandleShared() && m_handleShared) continue;
    // A component the session made for a dataset and nobody uses gives way.
    if (other->CreatedBySession() && other->UseCount() == 0 && !other->HasState(platform::csDestroying)) {
      delete other;
      continue;
    }
    platform::DatabaseErrorFmt(kDuplicateDatabaseName, {name}, this);
  }
}

void TVSXDatabase::CheckDatabaseNameSet() const {
  if (m_databaseName.empty() && !m_createdBySession) platform::DatabaseError(kDatabaseNameMissing, this);
}

void TVSXDatabase::CheckActive() const {
  if (!Connected()) platform::DatabaseError(kDatabaseClosed, this);
}

void TVSXDatabase::CheckInactive() const {
  if (Connected()) platform::DatabaseError(kDatabaseOpen, this);
}

// In the designer an open component is closed quietly so that the property can be edited; in a
// running program the caller gets the error instead.
void TVSXDatabase::CheckClosedOrClose() {
  if (!Connected()) return;
  if (HasState(platform::csDesigning)) {
    Close();
  } else {
    platform::DatabaseError(kDatabaseOpen, this);
  }
}

void TVSXDatabase::SetConnected(bool value) {
  if (HasState(platform::csReading)) {
    m_streamedConnected = value;
    return;
  }
  if (value == Connected()) return;
  if (value) {
    Open();
  } else {
    Close();
  }
}

void TVSXDatabase::SetDatabaseName(const std::string& value) {
  if (HasState(platform::csReading)) {
    m_databaseName = value;
    return;
  }
  if (value == m_databaseName) return;
  CheckClosedOrClose();
  // Checked before the assignment, so a refused name leaves the old one in place.
  CheckDatabaseName(value);
  m_databaseName = value;
}

void TVSXDatabase::SetDatabaseFileName(const std::string& value) {
  if (HasState(platform::csReading)) {
    m_databaseFileName = value;
    return;
  }
  if (value == m_databaseFileName) return;
  // Closed while the old file name is still set. Unlike a new DatabaseName, a new file name closes
  // the component in a running program too.
  SetConnected(false);
  m_databaseFileName = value;
}

void TVSXDatabase::SetSessionName(const std::string& value) {
  if (HasState(platform::csReading)) {
    m_sessionName = value;
    return;
  }
  // This comes before the comparison, so in a running program even the current name is refused
  // while connected.
  CheckClosedOrClose();
  if (value == m_sessionName) return;
  m_sessionName = value;
  if (!HasState(platform::csDestroying)) BindSession(false);
}

void TVSXDatabase::SetKeepConnection(bool value) {
  if (value == m_keepConnection) return;
  m_keepConnection = value;
  // With nobody using the component, the connection was open only because of this setting, so it
  // ends at once. Otherwise it stays open for its users.
  if (!value && m_useCount == 0) Close();
}

void TVSXDatabase::SetPassword(std::string_view value) {
  // Copied before the wipe because value may be a view of m_password itself, which would otherwise
  // be erased before it was read.
  std::string fresh(value);
  WipeSecret(m_password);
  m_password = std::move(fresh);
}

void TVSXDatabase::AddDataSet(TVSXDatabaseClient* dataSet) {
  // A dataset added twice keeps its first place, so one RemoveDataSet is enough to take it off.
  if (std::find(m_dataSets.begin(), m_dataSets.end(), dataSet) == m_dataSets.end()) m_dataSets.push_back(dataSet);
}

void TVSXDatabase::RemoveDataSet(TVSXDatabaseClient* dataSet) noexcept {
  std::erase(m_dataSets, dataSet);
}

// The flag belongs to the engine session, so components that share one all see a transaction
// started through any of them. A closed component answers false.
bool TVSXDatabase::InTransaction() const noexcept {
  return m_localSession != nullptr && m_localSession->InTransaction;
}

}  // namespace vsx
