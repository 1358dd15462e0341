// ui/main/close_query.h
// What closing the main window does, decided from the settings and, where
// they say so, by asking (the main window's close query):
//
//  1. The action is exit when ForceExit is set, else the setting
//     "CloseAction" (0 ask, 1 hide to the notification area, 2 exit).
//     Action 0 asks the close question (AskCloseAction,
//     ui/dialogs/close_action.h), which may store its answer in
//     "CloseAction"; its Cancel keeps the window open and nothing more runs.
//  2. Exit: the window closes at once when SkipExitConfirmation is set or
//     "ConfirmExit" is false. Otherwise the exit confirmation (IDS_130, a
//     line break, IDS_131 of the main window's table) asks with a
//     "Don't ask me again" box (AskDontAskAgain); Yes closes, and
//     "ConfirmExit" becomes the opposite of the box, whatever the answer.
//     Then ForceExit is cleared and, when "BackupOnShutdown" is true,
//     backupIfDue runs, whatever the answer was.
//  3. Any other action (1, or 0 when the question was closed without a
//     button) hides the window to the notification area.
//
// Settings are read and written through Settings() (data/settings/program_settings.h).
// Threads: user-interface thread only.
#pragma once

#include <functional>

namespace zelvane {

struct TCloseFlags {
  bool ForceExit = false;             // the next close exits without consulting "CloseAction"
  bool SkipExitConfirmation = false;  // the next exit does not ask
};

enum class TCloseVerdict {
  Exit,        // close the window: the program shuts down
  HideToTray,  // keep running in the notification area
  StayOpen,    // the user cancelled or did not confirm
};

TCloseVerdict DecideClose(TCloseFlags& flags, const std::function<void()>& backupIfDue);

}  // namespace zelvane
