// ui/dialogs/engine_dialogs.h
// The engine's windows, installed into its seams once at start-up (after
// the QApplication exists): the wait form (engine_wait_form.h), the password
// dialog (password_dialog.h) and the message boxes a database component
// asks with when SilentMode is off (engine/sql/components/
// database_prompts.h). RemoveEngineDialogs takes them out again, before the
// application goes.
// Threads: user-interface thread only.
#pragma once

namespace zelvane {

void InstallEngineDialogs();
void RemoveEngineDialogs();

}  // namespace zelvane
