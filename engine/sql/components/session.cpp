/*
 * Runs a session's life, from registering in the session list to releasing its databases on
 * destruction. A database request goes through OpenDatabase, which takes the global session lock,
 * activates the session if needed, looks in m_databases and makes a component when none fits;
 * ReleaseDatabase undoes one such request. m_databases is the state these paths share, and since
 * closing a component may change it, the closing loops walk a copy. The rest keeps names
 * consistent: with automatic naming on, a new name is passed on to the database components and
 * clients of the same owner.
 */
#include "engine/sql/components/session.h"

#include <algorithm>
#include <memory>

#include "engine/sql/components/database.h"
#include "engine/sql/components/database_client.h"
#include "engine/sql/components/session_list.h"
#include "platform/data_access/database_error.h"
#include "platform/format.h"

namespace vsx {
namespace {

constexpr const char* kActiveSession = "Cannot perform this operation on an active session";
constexpr const char* kSessionNameMissing = "Session name missing";
constexpr const char* kDuplicateSessionName = "Duplicate session name '%s'";
constexpr const char* kAutoNameLocked = "Cannot modify SessionName while AutoSessionName is enabled";
constexpr const char* kAutoNameMultiple =
    "Cannot enable AutoSessionName property with more than one session on a form or data-module";
constexpr const char* kAutoNameOther =
    "Cannot add a session to the form or data-module while session '%s' has AutoSessionName enabled";

// Takes the lock without activating the session, unlike TVSXSessionLockHold. Activate depends on
// that: LockSession there would find m_active still false and call Activate again without end.
class SessionLockHold {
 public:
  SessionLockHold() { GlobalSessionLock().Enter(); }
  ~SessionLockHold() { GlobalSessionLock().Leave(); }
  SessionLockHold(const SessionLockHold&) = delete;
  SessionLockHold& operator=(const SessionLockHold&) = delete;
};

}  // namespace

TVSXSession::TVSXSession(platform::TComponent* owner) : TComponent(owner) {
  // Checked before registering, so a session refused here never enters the list.
  CheckSessionNames(false);
  SessionList().AddSession(this);
}

TVSXSession::~TVSXSession() {
  Destroying();
  try {
    SetActive(false);
  } catch (...) {
    // Going anyway; its databases were closed as far as they could be.
  }
  // RunningSessionList gives null once the layer is stopped, where SessionList would start it
  // again just to remove a session. Leaving the list before SessionGoing means that a lookup by
  // name can no longer return this session while its databases move away.
  if (TVSXSessionList* list = RunningSessionList()) {
    list->RemoveSession(this);
    if (m_autoNumber >= 0) list->ReleaseAutoNumber(m_autoNumber);
  }
  // The database components still bound (those it did not create) lose
  // their session now, while this object is still whole: they close and
  // move to the default session.
  const std::vector<TVSXDatabase*> remaining = m_databases;
  for (TVSXDatabase* database : remaining) database->SessionGoing(this);
  m_databases.clear();
}

void TVSXSession::SetActive(bool value) {
  // While properties are being read the value is only stored; Loaded applies it once the name and
  // the other settings are in place.
  if (HasState(platform::csReading)) {
    m_streamedActive = value;
    return;
  }
  if (value == m_active) return;
  if (value) {
    Activate();
  } else {
    Deactivate();
  }
}

void TVSXSession::Activate() {
  SessionLockHold hold;
  // Fires before the name check and while m_active is still false, so a handler can still supply
  // the missing SessionName; SetSessionName would refuse it later.
  if (OnStartup) OnStartup(this);
  if (m_sessionName.empty()) platform::DatabaseError(kSessionNameMissing, this);
  TVSXSession* defaultSession = SessionList().GetDefaultSession();
  if (defaultSession && defaultSession != this && !defaultSession->Active()) defaultSession->SetActive(true);
  m_active = true;
}

void TVSXSession::Deactivate() {
  SessionLockHold hold;
  const std::vector<TVSXDatabase*> databases = m_databases;
  for (auto it = databases.rbegin(); it != databases.rend(); ++it) {
    TVSXDatabase* database = *it;
    // Freeing or closing one component may take others off the list, and the copy would still
    // point to them. Whatever is no longer listed is skipped without being touched.
    if (std::find(m_databases.begin(), m_databases.end(), database) == m_databases.end()) continue;
    if (database->CreatedBySession()) {
      delete database;
    } else {
      database->Close();
    }
  }
  // Reached only when every close succeeded; an exception from Close leaves the session active.
  m_active = false;
}

void TVSXSession::CheckInactive() const {
  if (m_active) platform::DatabaseError(kActiveSession, this);
}

void TVSXSession::SetSessionName(const std::string& value) {
  if (m_autoSessionName && !m_renaming) platform::DatabaseError(kAutoNameLocked, this);
  CheckInactive();
  // An empty name skips the duplicate check because FindSession answers it with the default
  // session, which would look like a clash. Activate refuses the empty name later. Finding this
  // session itself is no clash either, so a change of case alone passes.
  if (!value.empty()) {
    TVSXSession* other = SessionList().FindSession(value);
    if (other != nullptr && other != this) platform::DatabaseErrorFmt(kDuplicateSessionName, {value}, this);
  }
  m_sessionName = value;
}

void TVSXSession::SetAutoSessionName(bool value) {
  if (value == m_autoSessionName) return;
  if (value) {
    // Both checks come before the number is taken, so a refusal leaves nothing to give back.
    CheckInactive();
    CheckSessionNames(true);
    m_autoNumber = SessionList().TakeAutoNumber();
    m_autoSessionName = true;
    try {
      MakeAutoSessionName();
    } catch (...) {
      m_autoSessionName = false;
      SessionList().ReleaseAutoNumber(m_autoNumber);
      m_autoNumber = -1;
      throw;
    }
  } else {
    // The current SessionName stays; from here on it can be set by hand.
    m_autoSessionName = false;
    if (m_autoNumber >= 0) SessionList().ReleaseAutoNumber(m_autoNumber);
    m_autoNumber = -1;
  }
}

void TVSXSession::MakeAutoSessionName() {
  // m_renaming lets this one call past the lock on automatic names in SetSessionName. It is
  // cleared on failure too, or later changes by hand would slip through. Example: Name "Main" with
  // m_autoNumber 2 gives "Main_3".
  m_renaming = true;
  try {
    SetSessionName(platform::Format("%s_%d", {Name(), m_autoNumber + 1}));
  } catch (...) {
    m_renaming = false;
    throw;
  }
  m_renaming = false;
  UpdateAutoSessionNames();
}

void TVSXSession::UpdateAutoSessionNames() {
  platform::TComponent* owner = Owner();
  if (owner == nullptr) return;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    platform::TComponent* component = owner->Components(i);
    if (auto* client = dynamic_cast<TVSXDatabaseClient*>(component)) {
      if (!SameComponentName(client->ClientSessionName(), m_sessionName)) client->AssignSessionName(m_sessionName);
    } else if (auto* database = dynamic_cast<TVSXDatabase*>(component)) {
      if (!SameComponentName(database->SessionName(), m_sessionName)) database->SetSessionName(m_sessionName);
    }
  }
}

void TVSXSession::CheckSessionNames(bool enablingAutoName) const {
  platform::TComponent* owner = Owner();
  if (owner == nullptr) return;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    auto* other = dynamic_cast<TVSXSession*>(owner->Components(i));
    if (other == nullptr || other == this) continue;
    // Enabling fails if the owner has any other session at all, while adding a session fails only
    // if one already there uses automatic naming.
    if (enablingAutoName) platform::DatabaseError(kAutoNameMultiple, this);
    if (other->AutoSessionName()) platform::DatabaseErrorFmt(kAutoNameOther, {other->Name()}, this);
  }
}

void TVSXSession::SetName(const std::string& name) {
  // The base call comes first because MakeAutoSessionName builds the session name from the new
  // Name().
  TComponent::SetName(name);
  if (m_autoSessionName) MakeAutoSessionName();
}

void TVSXSession::Loaded() {
  TComponent::Loaded();
  // Names are passed on before activation, so the owner's components already refer to this session
  // when it starts.
  if (m_autoSessionName) UpdateAutoSessionNames();
  if (m_streamedActive) SetActive(true);
}

void TVSXSession::Notification(platform::TComponent* component, platform::TOperation operation) {
  TComponent::Notification(component, operation);
  if (!m_autoSessionName || operation != platform::opInsert || component == nullptr) return;
  if (auto* client = dynamic_cast<TVSXDatabaseClient*>(component)) {
    client->AssignSessionName(m_sessionName);
  } else if (auto* database = dynamic_cast<TVSXDatabase*>(component)) {
    database->BindTo(this, m_sessionName);
  }
}

void TVSXSession::AddDatabase(TVSXDatabase* database) {
  {
    SessionLockHold hold;
    if (std::find(m_databases.begin(), m_databases.end(), database) == m_databases.end())
      m_databases.push_back(database);
  }
  // Sent after this method's own hold on the lock has ended, and also when the component was
  // already listed.
  SendNotification(TVSXSessionNotification::DatabaseAdded, database);
}

void TVSXSession::RemoveDatabase(TVSXDatabase* database) {
  {
    SessionLockHold hold;
    std::erase(m_databases, database);
  }
  SendNotification(TVSXSessionNotification::DatabaseRemoved, database);
}

void TVSXSession::SendNotification(TVSXSessionNotification kind, void* data) {
  if (m_notify) m_notify(kind, data);
}

void TVSXSession::LockSession() {
  GlobalSessionLock().Enter();
  try {
    if (!m_active) SetActive(true);
  } catch (...) {
    GlobalSessionLock().Leave();
    throw;
  }
}

void TVSXSession::UnlockSession() noexcept {
  GlobalSessionLock().Leave();
}

TVSXDatabase* TVSXSession::FindDatabase(std::string_view databaseName) {
  // The lock ends on return. A caller that needs the result to stay listed must hold the lock
  // around the call and its use, as OpenDatabase does.
  SessionLockHold hold;
  for (TVSXDatabase* database : m_databases) {
    // A nameless component is only one the session made for a nameless request.
    if (database->DatabaseName().empty() && !database->CreatedBySession()) continue;
    if (SameComponentName(database->DatabaseName(), databaseName)) return database;
  }
  return nullptr;
}

TVSXDatabase* TVSXSession::FindDatabaseForOwner(std::string_view databaseName, platform::TComponent* owner) {
  SessionLockHold hold;
  if (owner != nullptr) {
    for (TVSXDatabase* database : m_databases) {
      if (database->Owner() == owner && database->HandleShared() &&
          SameComponentName(database->DatabaseName(), databaseName))
        return database;
    }
  }
  // The fallback looks at neither owner nor HandleShared, so a component passed over above can
  // still be returned here if it is the first of that name.
  return FindDatabase(databaseName);
}

TVSXDatabase* TVSXSession::OpenDatabase(std::string_view databaseName, platform::TComponent* owner) {
  TVSXSessionLockHold hold(*this);
  TVSXDatabase* database = FindDatabaseForOwner(databaseName, owner);
  // Holds a new component until Open succeeds; an exception before the release frees it, and the
  // use count is not raised.
  std::unique_ptr<TVSXDatabase> made;
  if (database == nullptr) {
    made = std::make_unique<TVSXDatabase>(this);
    made->m_createdBySession = true;
    made->SetDatabaseName(std::string(databaseName));
    made->SetKeepConnection(m_keepConnections);
    made->SetSilentMode(true);
    database = made.get();
  }
  database->Open();
  ++database->m_useCount;
  static_cast<void>(made.release());  // owned by this session as its component
  return database;
}

void TVSXSession::ReleaseDatabase(TVSXDatabase* database) {
  if (database == nullptr) return;
  // With KeepConnection off, a component opened twice has count 2: the first release leaves 1 and
  // returns, the second reaches 0 and frees or closes it. The test keeps an extra release from
  // taking the count below 0.
  if (database->m_useCount > 0) --database->m_useCount;
  if (database->m_useCount != 0 || database->KeepConnection()) return;
  if (database->CreatedBySession()) {
    // A component already in its destructor must not be deleted a second time.
    if (!database->HasState(platform::csDestroying)) delete database;
  } else {
    database->Close();
  }
}

TVSXDatabase* TVSXSession::FindSharedDatabase(std::string_view databaseName, const TVSXDatabase* asking) {
  SessionLockHold hold;
  for (TVSXDatabase* database : m_databases) {
    // Skipping asking keeps a component from being offered its own connection.
    if (database != asking && database->Connected() && database->HandleShared() &&
        SameComponentName(database->DatabaseName(), databaseName))
      return database;
  }
  return nullptr;
}

TVSXLocalSession* TVSXSession::FindSharedLocalSession(std::string_view databaseName) {
  TVSXDatabase* database = FindSharedDatabase(databaseName, nullptr);
  return database ? database->LocalSession() : nullptr;
}

}  // namespace vsx
