// ui/dialogs/data_module_prompts.h
// The data module's prompts on the screen (data/dm/data_module_host.h):
// its message boxes through TMessageWin with the application's title (a
// carriage return breaks the line; closing the box answers the way that
// gives up), the data file's password through TfrmAskPassword
// (ask_password.h) and the overlay TfrmOverlayInfo (overlay_info.h).
// InstallDataModulePrompts registers them once at start-up, after the
// application object exists; RemoveDataModulePrompts takes them out (and
// any overlay) before it goes.
// Threads: user-interface thread only.
#pragma once

namespace zelvane {

void InstallDataModulePrompts();
void RemoveDataModulePrompts();

}  // namespace zelvane
