// The exclusive-access protocol between instances sharing one data file: the
// request, the poll, waiting and coming back, the release, and restructuring
// a table under the lock. See data_module.h for the states and
// lock_request.h for the row and the ages of a request.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "data/dm/lock_request.h"
#include "data/shared/clock.h"
#include "data/texts/data_module_texts.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/table.h"
#include "platform/data_access/database_error.h"
#include "platform/exception.h"

namespace zelvane {

namespace {

// Two writes of one request read back within this of each other.
constexpr double kSameRequestDays = 1.0 / 86400;

bool HasEventLoop() { return QCoreApplication::instance() != nullptr; }

// Lets the application process its messages for about ms (the other
// instances' polls run meanwhile; this window repaints).
void PauseProcessingMessages(int ms) {
  if (!HasEventLoop()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

QString ErrorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

QString ReasonLine(int ids, const QString& reason) {
  return siLang_DM().Text(ids) + QLatin1Char('\r') + siLang_DM().Text(49) + reason;
}

void ReadSystemRowAfresh(vsx::TVSXTable& system) {
  // Closing and opening reads the row from the file, whoever wrote it.
  system.Close();
  system.Open();
}

}  // namespace

void TDM::StartLockTimer() {
  if (HasEventLoop() && m_lockState == TLockState::Normal && !m_stopping) LockTimer->start(m_lockTimings.PollMs);
}

void TDM::SetLockTimings(const TLockTimings& timings) {
  m_lockTimings = timings;
  LockTimer->setInterval(timings.PollMs);
  m_waitTimer->setInterval(timings.WaitRetryMs);
}

void TDM::StopLockWork() {
  m_stopping = true;
  LockTimer->stop();
  m_waitTimer->stop();
  if (m_lockState == TLockState::Waiting) {
    m_lockState = TLockState::Normal;
    HideOverlayInfo();
  }
}

bool TDM::IsDatabaseIdle() const {
  if (DB->InTransaction()) return false;
  auto editing = [](const platform::TDataSet* dataSet) {
    return dataSet != nullptr && dataSet->State() != platform::dsInactive && dataSet->State() != platform::dsBrowse;
  };
  for (const platform::TDataSet* dataSet : OwnDataSets())
    if (editing(dataSet)) return false;
  // Queries other parts made on the same database count too: closing the
  // file under a dialog's edit would lose it.
  for (int i = 0; i < DB->DataSetCount(); ++i)
    if (editing(dynamic_cast<const platform::TDataSet*>(DB->DataSets(i)))) return false;
  return true;
}

// --- Requesting -----------------------------------------------------------------

bool TDM::RequestExclusiveLock(const QString& reason, int timeoutSeconds) {
  if (m_lockState == TLockState::Holding) return true;
  if (m_lockState != TLockState::Normal) return false;
  LockTimer->stop();
  QElapsedTimer clock;
  clock.start();
  const std::int64_t deadlineMs =
      std::int64_t{std::clamp(timeoutSeconds, 0, m_lockTimings.RequesterWaitSeconds)} * 1000;
  std::vector<platform::TDataSet*> wereOpen;
  for (platform::TDataSet* dataSet : OwnDataSets())
    if (dataSet->Active()) wereOpen.push_back(dataSet);

  m_lockState = TLockState::Requesting;
  m_requestTime = 0;
  bool overlay = false;
  bool result = false;
  try {
    if (T_System->Active()) T_System->Refresh();
    else T_System->Open();
    const double now = ClockNow();
    if (WriteLockRequest(*T_System, reason, now)) m_requestTime = now;
    // Without the mark (a file system without locks) the others fall back
    // on the request's age.
    m_holdMark.Take(DB->DatabaseFileName());
    DB->Close();
    ShowOverlayInfo(ReasonLine(46, reason));
    overlay = true;
    result = OpenForCounting() && WaitForSoleSession(deadlineMs, clock);
  } catch (...) {
    if (overlay) HideOverlayInfo();
    try {
      RestoreAfterRefusal(wereOpen);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  if (result) {
    m_lockState = TLockState::Holding;
  } else {
    try {
      RestoreAfterRefusal(wereOpen);
    } catch (...) {
      if (overlay) HideOverlayInfo();
      throw;
    }
  }
  if (overlay) HideOverlayInfo();
  return result;
}

bool TDM::OpenForCounting() {
  for (;;) {
    try {
      DB->Open();
      return true;
    } catch (const std::exception& error) {
      const QString question =
          ErrorText(error) + QStringLiteral("\r\r") + siLang_DM().Text(QStringLiteral("strDoYouWantToRetry"));
      if (DMMessageBox(question, TDMBoxType::Error, TDMBoxButtons::AbortRetry) != TDMAnswer::Retry) return false;
    }
  }
}

bool TDM::WaitForSoleSession(std::int64_t deadlineMs, const QElapsedTimer& clock) {
  for (;;) {
    std::int32_t sessions = 0;
    if (DB->Connected()) {
      sessions = DB->GetActiveSessionCount();
      DB->Close();
    }
    if (sessions == 1) {
      DB->SetExclusive(true);
      try {
        DB->Open();
        // Beside another connection an exclusive open may end read-only
        // instead of failing: that is no exclusive hold.
        if (!DB->ReadOnly()) return true;
        DB->Close();
        DB->SetReadOnly(false);
        throw platform::EDatabaseError("The data file is in use by another instance.");
      } catch (const std::exception& error) {
        DB->SetExclusive(false);
        // Another instance came back between the count and the open: count
        // again while there is time.
        if (clock.elapsed() >= deadlineMs) {
          DMMessageBox(ErrorText(error), TDMBoxType::Error, TDMBoxButtons::Ok);
          return false;
        }
      }
    }
    if (clock.elapsed() >= deadlineMs) return false;
    PauseProcessingMessages(m_lockTimings.CountPauseMs);
    // The program was asked to end meanwhile: give up at once.
    if (m_stopping) return false;
    try {
      DB->Open();
    } catch (const std::exception&) {
      // Held exclusively by another instance for now: try again.
    }
  }
}

void TDM::RestoreAfterRefusal(const std::vector<platform::TDataSet*>& wereOpen) {
  m_lockState = TLockState::Normal;
  m_holdMark.Release();
  StartLockTimer();
  DB->SetExclusive(false);
  // A program that is ending keeps the file closed; the request left behind
  // is cleared by the others once it is abandoned.
  if (m_stopping) return;
  if (!DB->Connected()) DB->Open();
  if (m_requestTime != 0) {
    // Withdraw the request, unless another instance's has replaced it.
    if (T_System->Active()) T_System->Refresh();
    else T_System->Open();
    const TLockRequest request = ReadLockRequest(*T_System);
    if (request.Present() && std::abs(request.Time - m_requestTime) < kSameRequestDays) ClearLockRequest(*T_System);
    m_requestTime = 0;
  }
  for (platform::TDataSet* dataSet : wereOpen)
    if (!dataSet->Active()) dataSet->Open();
}

// --- Releasing ------------------------------------------------------------------

void TDM::ReleaseExclusiveLock(bool refreshAll) {
  auto backToShared = [this] {
    DB->SetExclusive(false);
    m_lockState = TLockState::Normal;
    m_requestTime = 0;
    // Last: the request is gone and the file shared again.
    m_holdMark.Release();
    StartLockTimer();
  };
  try {
    // A caller that closed the file (to copy it) is back in shared mode:
    // an instance that looks in meanwhile must not make this open fail.
    if (!DB->Connected()) DB->SetExclusive(false);
    if (T_System->Active()) T_System->Refresh();
    else T_System->Open();
    const TLockRequest request = ReadLockRequest(*T_System);
    if (request.Present() && (m_requestTime == 0 || std::abs(request.Time - m_requestTime) < kSameRequestDays))
      ClearLockRequest(*T_System);
    DB->Close();
  } catch (...) {
    backToShared();
    throw;
  }
  backToShared();
  if (refreshAll) {
    RefreshAllDatasets();
    NotifyDatasetsReopened();
  }
}

void TDM::NotifyDatasetsReopened() {
  Q_TaskAfterRefresh();
  Q_AppAfterRefresh();
  Q_ContactAfterRefresh();
}

// --- The poll -------------------------------------------------------------------

bool TDM::AnotherInstanceHoldsFile() const {
  const std::string& file = DB->DatabaseFileName();
  return !file.empty() && platform::OthersHoldMark(file);
}

void TDM::LockTimerTimer() {
  if (m_lockState != TLockState::Normal || !DB->Connected()) return;
  LockTimer->stop();
  try {
    // A busy instance ignores requests; the next tick looks again.
    if (DB->TableExists("TSystem") && IsDatabaseIdle()) {
      ReadSystemRowAfresh(*T_System);
      const TLockRequest request = ReadLockRequest(*T_System);
      // The mark is asked only of an old request: the common case costs
      // no extra open of the file.
      TLockRequestAge age = ClassifyLockRequest(request, ClockNow(), m_lockTimings);
      if (age == TLockRequestAge::Abandoned || age == TLockRequestAge::Stale)
        age = ClassifyLockRequest(request, ClockNow(), m_lockTimings, AnotherInstanceHoldsFile());
      switch (age) {
        case TLockRequestAge::None:
          break;
        case TLockRequestAge::Live:
          WaitWhileLocked(request.Reason);
          return;
        case TLockRequestAge::Abandoned:
        case TLockRequestAge::Stale:
          // Its requester would have withdrawn it by now: it died.
          ClearLockRequest(*T_System);
          break;
      }
    }
  } catch (const std::exception&) {
    // A timer tick has no caller to report to: the next one tries again.
  }
  StartLockTimer();
}

// --- Waiting ----------------------------------------------------------------------

void TDM::WaitWhileLocked(const QString& reason) {
  LockTimer->stop();
  m_lockState = TLockState::Waiting;
  m_waitReason = reason;
  try {
    DB->Close();
  } catch (const std::exception&) {
    // Closed as far as it goes; the retries reopen it.
  }
  ShowOverlayInfo(ReasonLine(114, reason));
  // Retried from a timer, never a loop of sleeps: the window stays painted
  // and a request to quit is still heard.
  if (HasEventLoop()) m_waitTimer->start(m_lockTimings.WaitRetryMs);
}

void TDM::WaitRetryTimer() {
  if (m_lockState != TLockState::Waiting) {
    m_waitTimer->stop();
    return;
  }
  // The holder may have the file closed for a copy or a repair: a look now
  // would get in its way, and it will let go of the mark when done.
  if (AnotherInstanceHoldsFile()) return;
  try {
    DB->Open();
    ReadSystemRowAfresh(*T_System);
    const TLockRequest request = ReadLockRequest(*T_System);
    // Asked again once in: the holder may have taken the mark since.
    switch (ClassifyLockRequest(request, ClockNow(), m_lockTimings, AnotherInstanceHoldsFile())) {
      case TLockRequestAge::Live:
        // Its requester is still counting, or has just taken the file.
        DB->Close();
        return;
      case TLockRequestAge::Abandoned:
      case TLockRequestAge::Stale:
        // Older than any requester waits: its owner died.
        ClearLockRequest(*T_System);
        break;
      case TLockRequestAge::None:
        break;
    }
    RefreshAllDatasets();
  } catch (const std::exception&) {
    // The requester holds the file, or it is not there yet: next tick.
    try {
      DB->Close();
    } catch (const std::exception&) {
    }
    return;
  }
  ComeBackFromWaiting();
}

void TDM::ComeBackFromWaiting() {
  m_waitTimer->stop();
  m_lockState = TLockState::Normal;
  m_waitReason.clear();
  HideOverlayInfo();
  StartLockTimer();
  try {
    NotifyDatasetsReopened();
  } catch (const std::exception&) {
    // The lists stay as they were until the next refresh.
  }
}

// --- Restructuring under the lock -----------------------------------------------

void TDM::LockExclusivelyOrAbort(const QString& reason) {
  while (!RequestExclusiveLock(reason, m_lockTimings.RequesterWaitSeconds)) {
    if (DMMessageBox(strErrExclusive, TDMBoxType::Error, TDMBoxButtons::AbortRetry) != TDMAnswer::Retry)
      platform::Abort();
  }
}

void TDM::RestructureExclusive(vsx::TVSXTable& table) {
  LockExclusivelyOrAbort(siLang_DM().Text(93) + QString::fromStdString(table.TableName()) + QStringLiteral("..."));
  std::string log;
  bool done = false;
  try {
    done = table.RestructureTableWithLog(log);
  } catch (...) {
    try {
      ReleaseExclusiveLock(false);
    } catch (...) {
    }
    throw;
  }
  ReleaseExclusiveLock(false);
  // A restructure the engine gave up left the table as it was: never
  // reported as done.
  if (!done) throw platform::EDatabaseError(log.empty() ? "Error restructuring table " + table.TableName() : log);
}

}  // namespace zelvane
