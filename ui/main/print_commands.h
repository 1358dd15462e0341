// ui/main/print_commands.h
// TPrintCommands: the main window's print commands, in its File menu (the
// menu named "FileMenu", made when the window has none yet), before its last
// separator when it has one, so that they stand above Exit:
//  * APrint "&Print" (Ctrl+P): the print dialog (ShowPrintDialog,
//    ui/dialogs/print/print_dialog.h) over what the window shows, modally;
//  * APrintPreview "Print Pre&view": the same dialog with the preview of
//    its starting tab's report already over it.
// What the dialog prints from (Sources, filled afresh for each command): the
// window's Appointments and QuickNotes; the filter pane's state and the
// window's filter verdict; the zoomed pane and the pane holding the focus
// (the starting tab); from the to-do pane its nodes in tree order with the
// selection, its priority pictures and the tree as shown for report type 3
// (ui/main/task_tree/task_tree_print.h; without a loaded tree: the list's
// own order, and type 3 answers that the tree is not shown); the schedule
// pane's month calendar selection (the schedule report's From and To); the
// quick note the notes pane shows; the selected contact cards' UIDs.
// Captions come from the table "siLangPrintCommands" and follow the language.
// Ownership: a child of the window. Threads: user-interface thread only.
#pragma once

#include <QObject>

#include "data/texts/language_manager.h"
#include "ui/dialogs/print/print_sources.h"

class QAction;
class QMenu;

namespace zelvane {

class TfrmZLVMain;

class TPrintCommands : public QObject {
 public:
  explicit TPrintCommands(TfrmZLVMain& window);

  QAction* APrint;
  QAction* APrintPreview;

  TPrintSources Sources() const;
  void Print(bool previewAtOnce);
  void UpdateStrings();

 private:
  TfrmZLVMain& m_window;
  QMenu* m_fileMenu = nullptr;
  bool m_madeFileMenu = false;
  TLanguageObserverLink m_languageLink;
};

}  // namespace zelvane
