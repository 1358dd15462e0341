// ui/main/toolbars.h
// TToolbars: the main window's toolbars TBMain, TBTodo, TBSchedule,
// TBQuickNotes and TBContacts, as QToolBars whose buttons are the window's
// own actions (found by their object names: a button runs the very command
// of the menu), with their layout in "Toolbars.ini" (toolbar_layout.h).
//
//   Load        at creation: the file's layout, or the defaults when the
//               file is missing or damaged; customised shortcuts applied;
//               the commands get their pictures (command_icons.h).
//               Names of commands that do not exist (yet) are kept and
//               written back, so a layout survives a run without them.
//   Save        in SaveAll (not after "Reset toolbars").
//   ACustomize  the customiser (toolbar_customizer.h), non-modal.
//   AResetToolbars  deletes the file, asks to restart; on Yes the window
//               shuts down, the instance socket and the data file are
//               released, and the program starts again (program_start.h).
// Customising: while the customiser is open the toolbars take commands
// dropped on them (DropCommand) and a button pressed on a toolbar is
// dragged instead of run; a button dropped on the customiser's command list
// leaves its toolbar (RemoveButton).
// Threads: user-interface thread only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <map>
#include <vector>

#include "data/window/toolbar_layout.h"

class QAction;
class QToolBar;

namespace zelvane {

class TfrmZLVMain;
class TfrmCustomizerForm;

// The mime type of a command dragged in the customiser: the command's name,
// "-" for a separator.
inline const QString kCommandMimeType = QStringLiteral("application/x-zelvane-command");

class TToolbars : public QObject {
  Q_OBJECT

 public:
  explicit TToolbars(TfrmZLVMain& window);
  ~TToolbars() override;

  static TToolbarLayout DefaultLayout();

  void Load(const QString& fileName);
  bool Save(const QString& fileName);
  void ApplyLayout(const TToolbarLayout& layout);
  TToolbarLayout CurrentLayout() const;

  std::vector<QToolBar*> Toolbars() const;
  QToolBar* Toolbar(const QString& name) const;
  // Every command of the window with a caption, each once, by caption.
  std::vector<QAction*> Commands() const;
  QAction* FindCommand(const QString& name) const;

  // The customiser's window (null while closed).
  TfrmCustomizerForm* Customizer() const;
  void ShowCustomizer();
  bool Customizing() const;
  // Puts the command (or "-") on the toolbar before the button at pos
  // (window coordinates of the toolbar; at the end when no button is there);
  // a button of a toolbar is moved. False for an unknown command.
  bool DropCommand(QToolBar& toolbar, const QString& name, const QPoint& pos, QAction* moved = nullptr);
  void RemoveButton(QAction& button);
  // The customiser's icon option: large or small icons on every toolbar.
  void SetLargeImages(bool large);
  bool LargeImages() const { return m_largeImages; }
  void ResetToolbars();
  void UpdateStrings();

  QAction* ACustomize = nullptr;
  QAction* AResetToolbars = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WatchToolbar(QToolBar& toolbar);
  void StartButtonDrag(QToolBar& toolbar, QAction& button);

  TfrmZLVMain& m_window;
  std::vector<QToolBar*> m_toolbars;
  // Commands a toolbar names that the window does not have, kept for saving.
  std::map<QString, QStringList> m_missing;
  // The shortcuts the commands had before the file's were applied.
  std::map<QString, int> m_defaultShortcuts;
  TfrmCustomizerForm* m_customizer = nullptr;  // set to null when it goes
  bool m_largeImages = false;
  QAction* m_pressedButton = nullptr;
  QPoint m_pressPos;
};

}  // namespace zelvane
