#include "ui/main/main_window_texts.h"

namespace zelvane {

TLocalizedTexts& MainWindowTexts() {
  static TLocalizedTexts texts(kMainWindowTextsName,
                               {
                                   // exit confirmation
                                   {"IDS_130", "If you close Zelvane it will not be able to remind you about "
                                               "upcoming events."},
                                   {"IDS_131", "Are you sure you want to do that?"},
                                   // data-file commands
                                   {"IDS_405", "New database file created"},
                                   // status bar
                                   {"TodoStatus.Hint", "Number of to-do tasks (Visible / Completed / Total)"},
                                   {"ScheduleStatus.Hint", "Number of scheduled tasks (Completed / Total)"},
                                   {"QuickNotesStatus.Hint", "Number of quick notes"},
                               });
  return texts;
}

}  // namespace zelvane
