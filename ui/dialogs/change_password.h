// ui/dialogs/change_password.h
// TfrmChangePassword and AskNewPassword: the data file's current password
// and a new one typed twice. The dialog only checks what was typed; the
// caller changes the file's password with the result.
//
// OK (CheckChangePassword, the rule as plain logic):
//  1. an old password other than the current one (exact, case-sensitive):
//     IDS_0, one more failed attempt, the old field emptied; after the third
//     failed attempt the dialog closes as cancelled, unless
//  2. the two new fields differ: IDS_1, both emptied, the dialog stays open
//     (also after a third wrong old password);
//  3. a new password with characters Windows-1252 lacks (the file keeps an
//     8-bit password, so they would silently become another one): IDS_2,
//     both emptied, the dialog stays open;
//  4. otherwise the dialog closes with OK.
// An empty current password is matched by an empty old field; an empty new
// password in both fields is accepted (the caller removes the protection).
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QString>

#include "data/texts/language_manager.h"

class QLineEdit;
class QPushButton;
class QLabel;

namespace zelvane {

class TLocalizedTexts;

struct TChangePasswordVerdict {
  enum TResult { Stay, Ok, Cancel };
  bool WrongOld = false;     // show IDS_0, empty the old field
  bool Mismatch = false;     // show IDS_1, empty both new fields
  bool Unencodable = false;  // show IDS_2, empty both new fields
  TResult Result = Stay;
};

// failedAttempts counts wrong old passwords and is updated.
TChangePasswordVerdict CheckChangePassword(const QString& current, const QString& oldPassword,
                                           const QString& newPassword, const QString& confirmation,
                                           int& failedAttempts);

class TfrmChangePassword : public QDialog {
 public:
  explicit TfrmChangePassword(QWidget* parent = nullptr);

  static TLocalizedTexts& Texts();

  QString CurrentPassword;
  int FailedAttempts = 0;

  QLineEdit& Edit1() { return *m_edit1; }
  QLineEdit& Edit2() { return *m_edit2; }
  QLineEdit& Edit3() { return *m_edit3; }
  QPushButton& Button1() { return *m_button1; }
  QPushButton& Button2() { return *m_button2; }

  void UpdateStrings();

 private:
  void Button1Click();

  QLabel* m_label1;
  QLabel* m_label2;
  QLabel* m_label3;
  QLineEdit* m_edit1;
  QLineEdit* m_edit2;
  QLineEdit* m_edit3;
  QPushButton* m_button1;
  QPushButton* m_button2;
  TLanguageObserverLink m_languageLink;
};

// Shows the dialog modally over the main window; true with newPassword set
// when it closed with OK.
bool AskNewPassword(const QString& current, QString& newPassword);

}  // namespace zelvane
