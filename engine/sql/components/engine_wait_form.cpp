#include "engine/sql/components/engine_wait_form.h"

#include <mutex>
#include <utility>

namespace vsx {
namespace {

std::mutex g_makerLock;
TVSXWaitFormMaker g_maker;

}  // namespace

void InstallWaitFormMaker(TVSXWaitFormMaker maker) {
  std::lock_guard<std::mutex> lock(g_makerLock);
  g_maker = std::move(maker);
}

std::unique_ptr<TVSXWaitForm> StartEngineWait(const std::string& message) {
  TVSXWaitFormMaker maker;
  {
    std::lock_guard<std::mutex> lock(g_makerLock);
    maker = g_maker;
  }
  return maker ? maker(message) : nullptr;
}

bool WaitProgress(TVSXWaitForm* form, int percentDone) {
  if (form == nullptr) return true;
  form->SetProgress(percentDone);
  return !form->Aborted();
}

}  // namespace vsx
