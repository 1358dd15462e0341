// ui/dialogs/password_dialog.h
// TVSXPassDialog: the engine's password dialog, "Database authentication",
// shown when a database file's password is wrong and the database component
// has no handler of its own (engine/sql/components/password_dialog.h).
//
// Layout (client area 216 × 118): lbName at the top (the name given,
// centred, plain text), Label1 "Password:", the edit Pass (input masked
// with "*", first in the tab order), cbOk "OK" (the default button) and
// cbCancel "Cancel".
// The typed text is a secret: it is never shown, logged or kept; the edit is
// emptied as soon as the dialog closes, and the caller gets the text only on
// OK, in the engine's code page (Windows-1252).
// InstallPasswordDialog makes RequestPassword the engine's password request.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelvane {

class TVSXPassDialog : public QDialog {
 public:
  static constexpr QSize kDesignedClientSize{216, 118};

  explicit TVSXPassDialog(const QString& name, QWidget* parent = nullptr);

  QLabel& lbName() { return *m_lbName; }
  QLineEdit& Pass() { return *m_pass; }
  QPushButton& cbOk() { return *m_cbOk; }
  QPushButton& cbCancel() { return *m_cbCancel; }

  // The typed text in Windows-1252; empties the edit.
  std::string TakePassword();

 private:
  QLabel* m_lbName;
  QLineEdit* m_pass;
  QPushButton* m_cbOk;
  QPushButton* m_cbCancel;
};

// Shows the dialog modally; on OK writes the typed text into password and
// answers true, else leaves password alone.
bool RequestPassword(std::string_view name, std::string& password);
void InstallPasswordDialog();

}  // namespace zelvane
