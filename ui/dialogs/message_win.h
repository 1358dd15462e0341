// ui/dialogs/message_win.h
// TMessageWin: the program's own message box. It lays out its icon, message,
// an optional "Don't ask me again" check box and its buttons itself (rules in
// message_layout.h), shows them modally, centred on the screen, and returns
// the modal result. AskDontAskAgain is the yes/no question with that check
// box, as the exit confirmation asks it.
//
// Texts: the check box's text and the button captions come from the data
// module's table siLang_DM ("IDS_0" "Don't ask me again", "IDS_1" "&Yes",
// "IDS_13" "&No", "IDS_16" to "IDS_21" OK, Cancel, Help, Abort, Retry,
// Ignore), read each time the box is laid out, so they follow the language.
// The message is plain text (never markup: it may hold an item's name).
// Sizes: buttons keep the standard 75 × 25 unless a caption needs more
// (button_size.h); a message too wide for the screen wraps.
// Results: the button's modal result; Help opens the help context and keeps
// the box open; the close box and Escape give mrCancel.
// Ownership: TMessageWin owns its form and every control on it; the form has
// no parent widget (the application owns it, as every dialog).
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <array>
#include <exception>
#include <memory>

#include "ui/controls/modal_result.h"

class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;

namespace zelvane {

class TClickLabel;

class TMessageWin {
 public:
  TMessageWin();
  ~TMessageWin();
  TMessageWin(const TMessageWin&) = delete;
  TMessageWin& operator=(const TMessageWin&) = delete;

  // Lays the box out and shows it modally; returns the modal result.
  // Buttons outside Yes, No, OK, Cancel, Abort, Retry, Ignore and Help are
  // ignored.
  int Execute(const QString& message, const QString& caption, int helpContext, TMsgDlgButtons buttons,
              TMsgDlgType dlgType);
  // What Execute does before showing: texts, icon, sizes, places, focus.
  void LayOut(const QString& message, const QString& caption, int helpContext, TMsgDlgButtons buttons,
              TMsgDlgType dlgType);

  // Shows the check box (square) and its text for the next Execute.
  void ShowDontAsk();

  QDialog& Form() { return *m_form; }
  QLabel& MessageLabel() { return *m_messageLabel; }
  QLabel& IconImage() { return *m_iconImage; }
  QCheckBox& DontAskCheckBox() { return *m_dontAskCheckBox; }
  TClickLabel& DontAskLabel() { return *m_dontAskLabel; }
  // One of the eight buttons; any other value gives the Yes button.
  QPushButton& Button(TMsgDlgBtn button);
  int HelpContext() const { return m_helpContext; }

  static constexpr int kButtonCount = 8;

 private:
  std::unique_ptr<QDialog> m_form;
  QLabel* m_messageLabel;
  QLabel* m_iconImage;
  QCheckBox* m_dontAskCheckBox;
  TClickLabel* m_dontAskLabel;
  std::array<QPushButton*, kButtonCount> m_buttons{};  // in layout order
  int m_helpContext = 0;
};

// The class library's MessageDlg: Message in the box with the
// application's title as caption; returns the modal result.
int MessageDlg(const QString& message, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpContext = 0);
// An exception's message in an error box with OK. The text is UTF-8, or the
// engine's Windows-1252 when it is no valid UTF-8.
void ShowExceptionMessage(const std::exception& error);

// Asks Message with Yes and No, the question icon, the application's title
// as caption and the "Don't ask me again" check box. Returns the modal
// result; dontAsk receives the check box's state.
int AskDontAskAgain(const QString& message, bool& dontAsk);

}  // namespace zelvane
