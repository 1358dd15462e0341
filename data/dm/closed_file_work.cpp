// Work on the data file while it is closed (a backup's or a "Save as" copy,
// a repair, a rewrite of the file's settings): the others kept out while
// this instance holds the exclusive lock, and the file opened again after.
// See WorkOnClosedFile in data_module.h.
#include <QElapsedTimer>
#include <chrono>
#include <cstring>
#include <thread>

#include "data/dm/data_module.h"
#include "engine/sql/components/database.h"
#include "engine/storage/base/engine_error.h"
#include "platform/data_access/database_error.h"
#include "platform/exception.h"
#include "platform/file_handle.h"
#include "platform/hold_mark.h"
#include "platform/win_error.h"

namespace zelvane {

namespace {

// The engine's "Cannot open file" error.
constexpr int kCannotOpenFile = 30364;

// Another opener had the file at that moment: it may be gone at the next try.
bool IsSharingViolation(const std::exception& error) {
  const auto* engine = dynamic_cast<const vsx::EVSXException*>(&error);
  return engine != nullptr && engine->NativeError() == kCannotOpenFile &&
         std::strstr(engine->what(), "Error code: 32.") != nullptr;
}

// A retry loop over a brief look of another opener: its wait and its pause.
struct TOpenRetry {
  std::int64_t limitMs;
  int pauseMs;
  QElapsedTimer clock;
  bool MayRetry() {
    if (clock.elapsed() >= limitMs) return false;
    // A plain sleep: the file is closed, and no event may act on it meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    return true;
  }
};

TOpenRetry StartRetry(const TLockTimings& timings) {
  TOpenRetry retry{std::int64_t{std::max(timings.RequesterWaitSeconds, 1)} * 1000, std::max(timings.CountPauseMs, 1),
                   {}};
  retry.clock.start();
  return retry;
}

}  // namespace

void TDM::WorkOnClosedFile(TClosedFileUse use, const std::function<void(platform::TFileHandle* guard)>& work) {
  const bool holding = m_lockState == TLockState::Holding;
  const std::string file = DB->DatabaseFileName();
  DB->Close();
  platform::TFileHandle guard;
  // A work that rewrites the file through a copy puts a new file in its
  // place: the copy is marked before it takes the name, or a waiting
  // instance could look in at that moment, find no mark on an old request
  // and take the file back while this one still works on it.
  platform::THoldMark copyMark;
  if (holding && m_holdMark.Held())
    DB->BeforeFileReplace = [&copyMark](platform::TObject*, const std::string& copy) {
      // A failed mark leaves only the moment until markAgain unmarked.
      static_cast<void>(copyMark.Take(copy));
    };
  struct TForgetReplaceEvent {
    vsx::TVSXDatabase& db;
    ~TForgetReplaceEvent() { db.BeforeFileReplace = nullptr; }
  } forgetReplaceEvent{*DB};
  // The mark then goes on the file under the name for the rest of the hold.
  auto markAgain = [&] {
    if (!holding || !m_holdMark.Held()) return;
    platform::THoldMark fresh;
    if (fresh.Take(file) == platform::kErrorSuccess) m_holdMark = std::move(fresh);
  };
  try {
    if (holding && use == TClosedFileUse::ReadThroughGuard) KeepOthersOut(guard, file);
    work(guard.IsOpen() ? &guard : nullptr);
  } catch (...) {
    markAgain();
    guard.Close();
    try {
      ReopenAfterClosedWork();
    } catch (...) {
      // The work's failure is the one to report; the caller's refresh opens
      // the file again.
    }
    throw;
  }
  markAgain();
  guard.Close();
  ReopenAfterClosedWork();
}

void TDM::KeepOthersOut(platform::TFileHandle& guard, const std::string& file) {
  TOpenRetry retry = StartRetry(m_lockTimings);
  for (;;) {
    const std::uint32_t error = guard.Open(file, platform::TFileAccess::Read, platform::TFileShare::Exclusive,
                                           platform::TFileCreation::OpenExisting);
    if (error == platform::kErrorSuccess) return;
    if (error != platform::kErrorSharingViolation || !retry.MayRetry())
      throw platform::EOSError(error, "Cannot keep the data file to this instance: " + platform::SysErrorMessage(error));
  }
}

void TDM::ReopenAfterClosedWork() {
  if (m_lockState != TLockState::Holding) {
    DB->Open();
    return;
  }
  TOpenRetry retry = StartRetry(m_lockTimings);
  for (;;) {
    try {
      DB->Open();
      // Beside another opener an exclusive open may end read-only instead
      // of failing: that is no exclusive hold.
      if (!DB->ReadOnly()) return;
      DB->Close();
      DB->SetReadOnly(false);
      if (!retry.MayRetry()) throw platform::EDatabaseError("The data file is in use by another instance.");
    } catch (const std::exception& error) {
      if (!IsSharingViolation(error) || !retry.MayRetry()) throw;
    }
  }
}

}  // namespace zelvane
