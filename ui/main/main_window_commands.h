// ui/main/main_window_commands.h
// RunCommand: how the main window runs a command, a timer tick or a request
// of another start: a silent abort (platform::EAbort) ends it quietly; any
// other error shows its message in an error box (the engine's, or the
// system's). So no exception ever leaves into the event loop.
// Threads: user-interface thread only.
#pragma once

#include <functional>

namespace zelvane {

void RunCommand(const std::function<void()>& command);

}  // namespace zelvane
