// ui/dialogs/ask_password.h
// TfrmAskPassword: the prompt for the password of a protected data file,
// which the data module asks for through its prompts (data_module_prompts.h)
// when the engine finds the password missing or wrong.
//
// The form: caption "Zelvane", a 32 x 32 padlock picture (Image1), the label
// "Enter password" (Label1), the edit Edit1 showing "*" for every character,
// the buttons "&Ok" (Button1, the default button) and "&Cancel" (Button2,
// also Escape). Its texts come from its text table
// "siLangLinked_frmAskPassword" and follow the language while it is open;
// it is laid out to fit them (nothing is cut off at any length or scale).
// The typed text is a secret: never shown, logged or kept; TakePassword
// hands it over once and empties the edit.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QString>

#include "data/texts/language_manager.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelvane {

class TLocalizedTexts;

class TfrmAskPassword : public QDialog {
 public:
  explicit TfrmAskPassword(QWidget* parent = nullptr);

  static TLocalizedTexts& Texts();
  void UpdateStrings();

  QLabel& Image1() { return *m_image1; }
  QLabel& Label1() { return *m_label1; }
  QLineEdit& Edit1() { return *m_edit1; }
  QPushButton& Button1() { return *m_button1; }
  QPushButton& Button2() { return *m_button2; }

  // The typed text; empties the edit.
  QString TakePassword();

 private:
  QLabel* m_image1;
  QLabel* m_label1;
  QLineEdit* m_edit1;
  QPushButton* m_button1;
  QPushButton* m_button2;
  TLanguageObserverLink m_languageLink;
};

// Shows TfrmAskPassword modally (no owner, in front, the edit empty); on OK
// writes the typed text into password and answers true.
bool AskForPasswordForm(QString& password);

}  // namespace zelvane
