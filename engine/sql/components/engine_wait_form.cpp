/*
 * Keeps one process-wide wait form maker and lets long operations report progress whether or not a
 * form exists.
 */
#include "engine/sql/components/engine_wait_form.h"

#include <utility>

#include "engine/sql/components/database_installed_callback.h"

namespace vsx {
namespace {

TVSXInstalledCallback<TVSXWaitFormMaker>& Maker() {
  static TVSXInstalledCallback<TVSXWaitFormMaker> maker;
  return maker;
}

}  // namespace

void InstallWaitFormMaker(TVSXWaitFormMaker maker) {
  Maker().Install(std::move(maker));
}

std::unique_ptr<TVSXWaitForm> StartEngineWait(const std::string& message) {
  const TVSXWaitFormMaker maker = Maker().Get();
  return maker ? maker(message) : nullptr;
}

bool WaitProgress(TVSXWaitForm* form, int percentDone) {
  if (form == nullptr) return true;
  // Progress goes first, so an Abort click handled inside SetProgress already counts in this
  // step's answer.
  form->SetProgress(percentDone);
  return !form->Aborted();
}

}  // namespace vsx
