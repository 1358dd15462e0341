// hook/hook_status.h
// The text the program can show about the hook: why global shortcuts are
// off, and each shortcut that is not grabbed, by name ("Ctrl+Shift+K is
// taken by another program"), so that none is silently dead.
// Threads: pure function.
#pragma once

#include <string>
#include <vector>

#include "hook/shortcut_state.h"

namespace tarnwick {

// Empty when the hook runs and holds every shortcut; otherwise one sentence a
// line: the reason it does not run (when `reason` is not empty), then each
// shortcut not held.
std::string HookStatusText(const std::string& reason, const std::vector<TShortcutOutcome>& shortcuts);

}  // namespace tarnwick
