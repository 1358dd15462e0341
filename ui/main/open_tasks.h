// ui/main/open_tasks.h
// TfrmOpenTasks ("OpenTasks"): the start-up dialog, shown when the first
// data file of the run cannot be opened. Title "Open", the error icon, the
// instruction IDS_163 "Error openning file:", a line break and the file's
// name, and four command links with their results: "Try again" (100),
// "Open other file" (101), "Create new file" (102), "Terminate Zelvane"
// (103). Centred on the main window.
// The program has no data file to run on until one of the four is chosen:
// Escape and the close box do nothing.
// Texts: the main window's table (main_window_texts.h), following the
// language while the dialog is open; the file name is plain text and may
// wrap at its folder separators.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "data/texts/language_manager.h"

class QCommandLinkButton;
class QLabel;

namespace zelvane {

class TfrmOpenTasks : public QDialog {
 public:
  enum TChoice { TryAgain = 100, OpenOther = 101, CreateNew = 102, Terminate = 103 };

  explicit TfrmOpenTasks(const QString& fileName);
  void UpdateStrings();

  QLabel& Instruction() { return *m_instruction; }
  QCommandLinkButton& Button(TChoice choice) { return *m_buttons[static_cast<std::size_t>(choice - TryAgain)]; }

  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QString m_fileName;
  QLabel* m_icon;
  QLabel* m_instruction;
  std::array<QCommandLinkButton*, 4> m_buttons{};
  TLanguageObserverLink m_languageLink;
};

// Shows the dialog for fileName modally; the choice.
int ShowOpenTasks(const QString& fileName);

}  // namespace zelvane
