// engine/sql/components/engine_wait_form.h
// The engine's wait form, as the default progress handlers of long database
// and table operations use it: a message, a progress bar, Abort and
// Background Mode. The engine has no screen: the user interface installs a
// maker at start-up (ui/dialogs/engine_wait_form.h); with none installed
// StartEngineWait gives null and the operation runs with nothing shown.
//
// Life of one wait (TVSXWaitForm):
//  * made and started hidden by StartEngineWait(message); the form shows
//    itself 500 ms later unless the progress has passed 50 percent or the
//    wait has finished; ShowNow shows it at once;
//  * SetProgress(percent) moves the bar and lets the user interface handle
//    pending input, so a click on Abort is seen while the work goes on;
//  * Aborted(): Abort was pressed; the progress handler then answers
//    Continue false (WaitProgress does both);
//  * FinishWait ends the wait; destroying the object finishes it too.
// Threads: the user-interface thread (the engine runs in the caller's).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vsx {

class TVSXWaitForm {
 public:
  virtual ~TVSXWaitForm() = default;
  virtual void SetProgress(int percentDone) = 0;
  virtual bool Aborted() const = 0;
  virtual void ShowNow() = 0;
  virtual void FinishWait() = 0;
};

using TVSXWaitFormMaker = std::function<std::unique_ptr<TVSXWaitForm>(const std::string& message)>;

// Null removes the maker.
void InstallWaitFormMaker(TVSXWaitFormMaker maker);
// A started wait form, or null when no maker is installed.
std::unique_ptr<TVSXWaitForm> StartEngineWait(const std::string& message);
// The default progress handler's step: moves the bar and gives Continue,
// which is false once Abort was pressed. A null form always continues.
bool WaitProgress(TVSXWaitForm* form, int percentDone);

}  // namespace vsx
