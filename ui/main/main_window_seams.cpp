// The main window's seams: steps of its creation, settings, saving and
// shut-down that other parts of the program own. Their places in the
// sequences are fixed (main_window_create.cpp, apply_settings.cpp,
// save_all.cpp, shut_down.cpp, the data-file routines); each part fills its
// own bodies here, or moves them to a file of its own, when it comes. Until
// then a seam does nothing, or the least that keeps the window usable (said
// beside it).
#include "ui/dialogs/backup_dialog.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/main/main_window.h"

namespace zelvane {

// --- Plug-ins: main_window_plugins.cpp

// --- Filters: ui/main/filters/main_filters.cpp

// --- The task tree: main_window_task_tree.cpp
void TfrmZLVMain::LoadProjectAndAssigneeLists() {}

// --- The schedule and the month calendar: schedule_slot.cpp

// --- Quick notes and contacts

// --- Reminders, the notification area, timers and global shortcuts: in
// notification_area_seams.cpp; the "new" commands and going to an item they
// run are in main_window_task_tree.cpp and schedule_slot.cpp.

// --- Dialogs of other parts
// ShowCheckForUpdates: sync_update_commands.cpp.
// The dialog saves on OK and Apply, and the window takes the settings at once.
void TfrmZLVMain::ShowOptions(int page) {
  TfrmOptions::THooks hooks = TfrmOptions::Hooks();
  hooks.Reapply = [this] { ReapplyOptions(); };
  TfrmOptions::SetHooks(hooks);
  ::zelvane::ShowOptions(page, this);
}
// Everything is saved first, so that the archive holds what the user sees.
bool TfrmZLVMain::ShowBackupDialog(bool automatic, bool lockDatabase) {
  SaveAll();
  return ::zelvane::ShowBackupDialog(automatic, lockDatabase);
}

}  // namespace zelvane
