// TfrmZLVMain::SaveAll: the notes pane, the tree's node states, the data
// file's buffers, the caption, the toolbar layout, the task tree's columns,
// what the panes keep and all settings. A failing flush is offered again
// (Abort/Retry) and never stops the rest; failures while writing the
// layout, columns or settings are ignored.
#include "data/dm/data_module.h"
#include "data/shared/folders.h"
#include "engine/sql/components/database.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {

void TfrmZLVMain::SaveAll() {
  // 1.
  if (NotesDirty) WriteNotesPane();
  // 2.
  if (Appointments().Count() > 0) SaveNodeStates();
  // 3.
  if (DM != nullptr && DM->DB->Connected()) {
    for (;;) {
      try {
        DM->DB->FlushBuffers();
        break;
      } catch (const std::exception& error) {
        const QString text =
            QString::fromUtf8(error.what()) + QStringLiteral("\n\n") + MainWindowTexts().Text(68);
        if (MessageDlg(text, TMsgDlgType::mtError, TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbRetry) != mrRetry) break;
      }
    }
    ShowCaption();
  }
  // 4.
  try {
    if (!ToolbarsReset) SaveToolbarLayout();
    SaveTaskTreeColumns();
    m_panes->SaveState();
    RC.SaveToIniFile(GetSettingsFileName());
  } catch (...) {
    // The settings are written again at the next save.
  }
}

}  // namespace zelvane
