// Opening and closing a database component: the engine session, the
// password retry, the repair question and the settings read back.
#include <exception>
#include <utility>

#include "engine/sql/components/database.h"
#include "engine/sql/components/database_client.h"
#include "engine/sql/components/database_installed_callback.h"
#include "engine/sql/components/database_prompts.h"
#include "engine/sql/components/password_dialog.h"
#include "engine/sql/components/session.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/secret_text.h"
#include "engine/storage/disk/disk_database_data.h"
#include "engine/storage/file/design_time_mode.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/database_error.h"
#include "platform/file_system.h"

namespace vsx {
namespace {

constexpr int kErrWrongPassword = 30445;
constexpr int kErrConversionFailed = 20238;
constexpr const char* kFileMissing = "Database file '%s' does not exist";
constexpr const char* kRepairQuestion =
    "Database file was not correctly closed last time. Do you want to repair it?";
constexpr const char* kOldFormatNotice =
    "Database file you are opening is of old format. It will be converted to the current Vorsalix "
    "Database format now. It is recommended to make a backup of the database before continuing.";
constexpr const char* kEngineSupportAddress = "the program's support";
// Files of a lower format version are converted rather than repaired.
constexpr long double kCurrentFormatVersion = 2.99L;

TVSXInstalledCallback<TVSXDatabase::TRepairProc>& Repair() {
  static TVSXInstalledCallback<TVSXDatabase::TRepairProc> repair;
  return repair;
}

bool IsOldFormat(TVSXLocalSession& session) {
  auto* disk = dynamic_cast<TVSXDiskDatabaseData*>(session.DatabaseData());
  if (disk == nullptr || disk->DiskPageManager() == nullptr) return false;
  // Extended precision, as the file's version has always been compared.
  const double version = disk->DiskPageManager()->GetDatabaseHeader().Version();
  return static_cast<long double>(version) < kCurrentFormatVersion;
}

}  // namespace

void TVSXDatabase::SetRepairProc(TRepairProc proc) {
  Repair().Install(std::move(proc));
}

// A borrowed session ends the work early; otherwise the file is connected, repaired or converted
// on request, and its settings are read back. At design time a std::exception is shown rather than
// thrown, so a normal return does not prove that the database is open.
void TVSXDatabase::Open() {
  if (Connected()) return;
  try {
    CheckDatabaseNameSet();
    BindSession(true);
    if (m_handleShared) {
      if (TVSXDatabase* lender = m_session->FindSharedDatabase(m_databaseName, this)) {
        m_localSession = lender->m_localSession;
        m_borrowed = true;
        return;
      }
    }
    // Held to the end of the try block, over prompts, repair and reconnect. Unwinding releases it
    // before the handler below shows a design-time message.
    TVSXSessionLockHold hold(*m_session);
    if (!m_createdBySession && !platform::FileExists(m_databaseFileName))
      platform::DatabaseErrorFmt(kFileMissing, {m_databaseFileName}, this);
    ConnectLocalSession();
    try {
      if (m_localSession->NeedsRepair && !m_silentMode && !DesignTimeMode()) {
        const bool answer = IsOldFormat(*m_localSession) ? DoConvertOldFormat() : DoNeedRepair();
        if (answer) {
          // This component's session lets go of the file before the repair, and a new one opens
          // the result. On No the session already connected is kept.
          FreeLocalSession();
          RepairInsideOpen();
          ConnectLocalSession();
        }
      }
      // Must come after any repair, since it reads the session finally kept and wipes its
      // password.
      ReadBackSettings();
      m_session->SendNotification(TVSXSessionNotification::DatabaseConnected, this);
    } catch (...) {
      try {
        FreeLocalSession();
      } catch (...) {
        // The first failure is the one to report.
      }
      throw;
    }
  } catch (const std::exception& error) {
    if (!HasState(platform::csDesigning)) throw;
    ShowMessagePrompt(TVSXPromptKind::Error, error.what());
  }
}

// m_localSession is assigned only after a successful connect, so a failed try leaves it as it was.
// The number of tries has no limit: the loop ends on success, on another error, or when DoPassword
// declines.
void TVSXDatabase::ConnectLocalSession() {
  for (;;) {
    std::shared_ptr<TVSXLocalSession> session = CreateLocalSession();
    try {
      session->SetConnected(true);
    } catch (const EVSXException& error) {
      WipeSecret(session->Password.Password);
      // A new engine session per try, so a Password changed meanwhile is used.
      if (error.NativeError() == kErrWrongPassword && DoPassword()) continue;
      throw;
    }
    m_localSession = std::move(session);
    return;
  }
}

// Builds an unconnected session from the component's properties. The password is copied into it,
// so the callers wipe that copy afterwards.
std::shared_ptr<TVSXLocalSession> TVSXDatabase::CreateLocalSession() {
  auto session = std::make_shared<TVSXLocalSession>();
  session->DatabaseName = m_databaseName;
  session->DatabaseFileName = m_databaseFileName;
  session->Password.Password = m_password;
  session->Password.CryptoAlgorithm = CryptoAlgorithm;
  session->PageSize = PageSize;
  session->PagesPerExtent = PagesPerExtent;
  session->MaxConnections = m_maxConnections;
  session->ReadOnly = m_readOnly;
  session->Exclusive = m_exclusive;
  session->MultiUser = m_multiUser;
  if (m_multiUser) session->SessionName = m_sessionName;
  m_borrowed = false;
  return session;
}

void TVSXDatabase::ReadBackSettings() {
  TVSXLocalSession& session = *m_localSession;
  if (!HasState(platform::csDesigning)) m_readOnly = session.ReadOnly;
  CryptoAlgorithm = session.Password.CryptoAlgorithm;
  PageSize = session.PageSize;
  PagesPerExtent = session.PagesPerExtent;
  m_maxConnections = session.MaxConnections;
  // The file is open: the engine session has no more use for the password.
  WipeSecret(session.Password.Password);
}

void TVSXDatabase::FreeLocalSession() {
  // Moving the pointer out first detaches the component even if disconnecting throws, and makes
  // the count exact: with one borrower a closing lender sees 2 and leaves the session connected,
  // then the borrower sees 1 and disconnects it.
  std::shared_ptr<TVSXLocalSession> session = std::move(m_localSession);
  m_localSession.reset();
  m_borrowed = false;
  // Borrowers keep a lent session working; the last holder disconnects it.
  if (session && session.use_count() == 1) {
    WipeSecret(session->Password.Password);
    session->SetConnected(false);
  }
}

// True makes ConnectLocalSession try again with m_password as it then stands, so a handler that
// continues without changing it meets the same check. OnPassword is asked even in silent mode and
// replaces the dialog.
bool TVSXDatabase::DoPassword() {
  if (OnPassword) {
    bool continueOpen = false;
    OnPassword(this, continueOpen);
    return continueOpen;
  }
  if (m_silentMode) return false;
  return ShowPasswordDialog(*this, "");
}

// OnNeedRepair is asked before m_noPrompts is looked at, and its answer is final; leaving doRepair
// alone means No.
bool TVSXDatabase::DoNeedRepair() {
  if (OnNeedRepair) {
    bool doRepair = false;
    OnNeedRepair(this, doRepair);
    return doRepair;
  }
  if (m_noPrompts) return false;
  return ShowMessagePrompt(TVSXPromptKind::Confirmation, kRepairQuestion);
}

// Conversion is announced, not offered: the prompt's result is ignored and OnNeedRepair is not
// called, so only m_noPrompts prevents it.
bool TVSXDatabase::DoConvertOldFormat() {
  if (m_noPrompts) return false;
  ShowMessagePrompt(TVSXPromptKind::Information, kOldFormatNotice);
  return true;
}

void TVSXDatabase::RepairInsideOpen() {
  // While the flag is set, the built-in repair question and the conversion notice answer No, so an
  // Open made by the repair would not start another through them. Both exits restore it.
  const bool savedNoPrompts = m_noPrompts;
  m_noPrompts = true;
  std::string log;
  try {
    const TRepairProc repair = Repair().Get();
    if (!repair) throw EVSXException(kErrConversionFailed, "No repair is installed");
    repair(*this, log);
  } catch (...) {
    m_noPrompts = savedNoPrompts;
    throw EVSXException(kErrConversionFailed, std::string("Cannot convert database to the new format. Please contact ") +
                                                  kEngineSupportAddress + " with this issue");
  }
  m_noPrompts = savedNoPrompts;
  if (!log.empty()) ShowMessagePrompt(TVSXPromptKind::Warning, log);
}

// A failure in the notification or a dataset is held back until the session is released and the
// use count cleared; the first one is then rethrown.
void TVSXDatabase::Close() {
  if (!Connected()) return;
  std::exception_ptr failure;
  try {
    if (m_session) m_session->SendNotification(TVSXSessionNotification::DatabaseClosing, this);
    CloseDataSets();
  } catch (...) {
    failure = std::current_exception();
  }
  // Closed whatever the datasets did: no handle on the file stays behind.
  try {
    FreeLocalSession();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  m_useCount = 0;
  if (failure) std::rethrow_exception(failure);
}

void TVSXDatabase::CloseDataSets() {
  // Queries first, each scan starting again: closing one may close others.
  for (;;) {
    TVSXDatabaseClient* query = nullptr;
    for (TVSXDatabaseClient* client : m_dataSets) {
      if (client->IsQuery()) {
        query = client;
        break;
      }
    }
    if (query == nullptr) break;
    query->CloseDataSet();
    RemoveDataSet(query);  // should it not have left by itself
  }
  // RemoveDataSet drops a client that stayed listed after closing, so the loop moves on.
  while (!m_dataSets.empty()) {
    TVSXDatabaseClient* last = m_dataSets.back();
    last->CloseDataSet();
    RemoveDataSet(last);
  }
}

}  // namespace vsx
