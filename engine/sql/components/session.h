// engine/sql/components/session.h
// TVSXSession: a named group of database components (database.h). Datasets
// name a session and a database and find their database component through
// it; the process's sessions are in the session list (session_list.h), where
// "Default" always exists.
//
// States: inactive --SetActive(true) / LockSession--> active
//         active --SetActive(false) / destruction--> inactive
//  Activation (under the global session lock): OnStartup fires; an empty
//  SessionName raises "Session name missing"; another session than the
//  default one activates the default session first. Deactivation frees the
//  database components this session created itself and closes the others,
//  last first.
//
// Names: SessionName must be unique (ignoring case): "Duplicate session name
//  '%s'". With AutoSessionName on, the name is Name + "_" + (number + 1),
//  the number the lowest free one of the list; it cannot be set by hand
//  ("Cannot modify SessionName while AutoSessionName is enabled") and only
//  one session of an owner may use it. An active session refuses renaming
//  ("Cannot perform this operation on an active session"). These are the
//  platform's database errors (EDatabaseError).
//
// Database lookups run under the global session lock, which is re-entrant:
//  OpenDatabase calls FindDatabaseForOwner, which locks again.
//  * FindDatabase(name): the first component of the list with that
//    DatabaseName (ignoring case); a component with an empty DatabaseName
//    only when this session created it.
//  * OpenDatabase(name, owner): the component found (for the owner first,
//    among those with HandleShared), else a new one owned by this session
//    (created-by-session, SilentMode on, KeepConnection = KeepConnections);
//    opens it and counts one more use. A component made here is freed when
//    opening fails.
//  * ReleaseDatabase: one use less; at 0 uses with KeepConnection off a
//    component created by the session is freed, any other closed.
//
// Ownership: the session owns the database components it creates (as
//  their TComponent owner); the others are only listed. A session without
//  an owner is its creator's to free, the default session the layer's.
// Threads: components belong to one thread; the lookups may meet other
//  threads' sessions only through the global session lock.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"

namespace vsx {

class TVSXDatabase;
class TVSXLocalSession;

enum class TVSXSessionNotification { DatabaseConnected = 0, DatabaseClosing = 1, DatabaseAdded = 2, DatabaseRemoved = 3 };

class TVSXSession : public platform::TComponent {
 public:
  using TNotificationCallback = std::function<void(TVSXSessionNotification kind, void* data)>;

  explicit TVSXSession(platform::TComponent* owner);
  ~TVSXSession() override;
  std::string ClassName() const override { return "TVSXSession"; }

  bool Active() const noexcept { return m_active; }
  void SetActive(bool value);
  bool AutoSessionName() const noexcept { return m_autoSessionName; }
  void SetAutoSessionName(bool value);
  bool KeepConnections() const noexcept { return m_keepConnections; }
  void SetKeepConnections(bool value) noexcept { m_keepConnections = value; }
  const std::string& SessionName() const noexcept { return m_sessionName; }
  void SetSessionName(const std::string& value);
  platform::TNotifyEvent OnStartup;

  void CheckInactive() const;

  void AddDatabase(TVSXDatabase* database);
  void RemoveDatabase(TVSXDatabase* database);
  int DatabaseCount() const noexcept { return static_cast<int>(m_databases.size()); }
  TVSXDatabase* Databases(int index) const { return m_databases.at(static_cast<std::size_t>(index)); }

  TVSXDatabase* FindDatabase(std::string_view databaseName);
  TVSXDatabase* FindDatabaseForOwner(std::string_view databaseName, platform::TComponent* owner);
  TVSXDatabase* OpenDatabase(std::string_view databaseName, platform::TComponent* owner);
  void ReleaseDatabase(TVSXDatabase* database);
  TVSXLocalSession* FindSharedLocalSession(std::string_view databaseName);
  // The connected component whose engine session FindSharedLocalSession
  // gives, other than asking; null when none.
  TVSXDatabase* FindSharedDatabase(std::string_view databaseName, const TVSXDatabase* asking);

  // Enters the global session lock and makes this session active; leaves
  // the lock again when activation fails.
  void LockSession();
  void UnlockSession() noexcept;

  void SendNotification(TVSXSessionNotification kind, void* data);
  void SetNotificationCallback(TNotificationCallback callback) { m_notify = std::move(callback); }

  bool IsFirstSession() const noexcept { return m_firstSession; }
  void SetName(const std::string& name) override;

 protected:
  void Loaded() override;
  void Notification(platform::TComponent* component, platform::TOperation operation) override;

 private:
  friend class TVSXSessionList;
  friend void ShutDownComponentLayer();
  void Activate();
  void Deactivate();
  void CheckSessionNames(bool enablingAutoName) const;
  void MakeAutoSessionName();
  void UpdateAutoSessionNames();

  std::vector<TVSXDatabase*> m_databases;
  std::string m_sessionName;
  bool m_active = false;
  bool m_streamedActive = false;
  bool m_autoSessionName = false;
  bool m_keepConnections = true;
  bool m_firstSession = false;
  bool m_renaming = false;
  int m_autoNumber = -1;
  TNotificationCallback m_notify;
};

// LockSession for a scope.
class TVSXSessionLockHold {
 public:
  explicit TVSXSessionLockHold(TVSXSession& session) : m_session(session) { m_session.LockSession(); }
  ~TVSXSessionLockHold() { m_session.UnlockSession(); }
  TVSXSessionLockHold(const TVSXSessionLockHold&) = delete;
  TVSXSessionLockHold& operator=(const TVSXSessionLockHold&) = delete;

 private:
  TVSXSession& m_session;
};

}  // namespace vsx
