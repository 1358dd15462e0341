// ui/main/print_commands.h
// TPrintCommands: the main window's print commands, in its File menu (the
// menu named "FileMenu", made when the window has none yet), before its last
// separator when it has one, so that they stand above Exit:
//  * APrint "&Print..." (Ctrl+P): the print dialog (ShowPrintDialog,
//    ui/dialogs/print/print_dialog.h) over what the window shows, modally;
//  * APrintPreview "Print Pre&view...": the same dialog with the preview of
//    its starting tab's report already over it.
// What the dialog prints from (Sources, filled afresh for each command): the
// window's Appointments and QuickNotes, and the task tree in the list's own
// order. The panes fill the rest when they come (the task tree: its nodes,
// selection, filter verdict and TreeAsShown for report type 3; the focused
// and zoomed pane; the month calendar's selection; the notes pane's note;
// the selected contact cards); until then no filter applies, no pane has
// the focus, the calendar's selection is today, and report type 3 answers
// that the task tree is not shown.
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
