// ui/main/toolbar_customizer.h
// TfrmCustomizerForm: the window in which the user customises the main
// window's toolbars (toolbars.h), non-modal and on top of it:
//   "Toolbars"  the toolbars with a check each (shown or hidden), "Visible",
//               the text options (selective text on right, no text labels,
//               show text labels, text only) and the themes (the theme
//               registry's names; choosing one switches the program's look);
//   "Commands"  every command of the window, the separator always first;
//               commands are dragged onto a toolbar to add a button there,
//               and a button dragged off its toolbar onto this list leaves
//               it (the commands stay listed: Qt buttons share their
//               command, so a command may stand on several toolbars);
//   "Shortcuts" every command with its shortcut; "Change" gives the
//               selected command the key in the shortcut box (none removes
//               its shortcut), asking first when another command has it,
//               which then loses it (Cancel changes nothing).
// Keys: F1 help topic 1540, Ctrl+Tab / Ctrl+Shift+Tab next / previous page.
// Closing it ends customising; the main window keeps the layout.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QWidget;

namespace zelvane {

class TToolbars;

class TfrmCustomizerForm : public QDialog {
  Q_OBJECT

 public:
  TfrmCustomizerForm(TToolbars& toolbars, QWidget* parent);

  void FillCommands();
  void UpdateStrings();

  QTabWidget* Tabs = nullptr;
  QListWidget* lbToolbars = nullptr;
  QCheckBox* checkVisible = nullptr;
  QComboBox* cbText = nullptr;
  QComboBox* cbIcon = nullptr;
  QComboBox* cbThemes = nullptr;
  QListWidget* lbCommands = nullptr;
  QListWidget* lbShortcuts = nullptr;
  QKeySequenceEdit* HotKey1 = nullptr;
  QPushButton* ChangeShortcut = nullptr;
  QPushButton* CloseButton = nullptr;
  QWidget* ClosePanel = nullptr;

  // "Change" of the shortcuts page; the question box is asked through Ask
  // (tests answer it): true goes on.
  void ChangeShortcutClick();
  std::function<bool(const QString& title, const QString& question)> Ask;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void lbToolbarsClick();
  void ThemeChanged();

  TToolbars& m_toolbars;
  bool m_filling = false;
};

}  // namespace zelvane
