/*
 * Keeps the two registered pointers and forwards the data module's prompts to the interface,
 * giving a quiet answer when none is registered.
 */
#include "data/dm/data_module_host.h"

namespace zelvane {

namespace {
TDMHost* g_host = nullptr;
TDMPrompts* g_prompts = nullptr;
}  // namespace

TDMHost* DMHost() { return g_host; }
void SetDMHost(TDMHost* host) { g_host = host; }

TDMPrompts* DMPrompts() { return g_prompts; }
void SetDMPrompts(TDMPrompts* prompts) { g_prompts = prompts; }

TDMAnswer DMMessageBox(const QString& text, TDMBoxType type, TDMBoxButtons buttons) {
  if (g_prompts != nullptr) return g_prompts->MessageBox(text, type, buttons);
  switch (buttons) {
    case TDMBoxButtons::YesNo:
      return TDMAnswer::No;
    case TDMBoxButtons::AbortRetry:
      return TDMAnswer::Abort;
    // An Ok box asks nothing, so it shares the Ok returned after the switch.
    case TDMBoxButtons::Ok:
      break;
  }
  return TDMAnswer::Ok;
}

// Without prompts the password is left as passed in, so callers must test the result first.
bool AskForPassword(QString& password) {
  return g_prompts != nullptr && g_prompts->AskForPassword(password);
}

void ShowOverlayInfo(const QString& text) {
  if (g_prompts != nullptr) g_prompts->ShowOverlayInfo(text);
}

void HideOverlayInfo() {
  if (g_prompts != nullptr) g_prompts->HideOverlayInfo();
}

}  // namespace zelvane
