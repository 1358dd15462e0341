/*
 * Asks for a database password in a modal dialog and hands the typed text to the engine as
 * Windows-1252 bytes. InstallPasswordDialog registers RequestPassword with the engine, and each
 * request builds a fresh dialog on the stack, runs it and takes the text out. The caller's string
 * changes only when the dialog is accepted.
 */
#include "ui/dialogs/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/sql/components/password_dialog.h"
#include "engine/storage/base/secret_text.h"
#include "platform/code_page.h"
#include "ui/controls/centring.h"

namespace zelvane {

TVSXPassDialog::TVSXPassDialog(const QString& name, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("VSXPassDialog"));
  setWindowTitle(QStringLiteral("Database authentication"));
  m_lbName = new QLabel(this);
  m_lbName->setObjectName(QStringLiteral("lbName"));
  m_lbName->setTextFormat(Qt::PlainText);
  m_lbName->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  m_lbName->setGeometry(8, 8, 193, 17);
  m_lbName->setText(name);
  auto* label1 = new QLabel(QStringLiteral("Password:"), this);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->setGeometry(8, 36, 62, 17);
  m_pass = new QLineEdit(this);
  m_pass->setObjectName(QStringLiteral("Pass"));
  m_pass->setEchoMode(QLineEdit::Password);
  // The stored form masks with "*", not the style's bullet.
  m_pass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  m_pass->setGeometry(72, 32, 130, 21);
  m_cbOk = new QPushButton(QStringLiteral("OK"), this);
  m_cbOk->setObjectName(QStringLiteral("cbOk"));
  m_cbOk->setGeometry(8, 72, 75, 25);
  m_cbOk->setDefault(true);
  m_cbCancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_cbCancel->setObjectName(QStringLiteral("cbCancel"));
  m_cbCancel->setGeometry(128, 72, 75, 25);
  connect(m_cbOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cbCancel, &QPushButton::clicked, this, &QDialog::reject);
  setTabOrder(m_pass, m_cbOk);
  setTabOrder(m_cbOk, m_cbCancel);
  m_pass->setFocus();
  setFixedSize(kDesignedClientSize);
  CenterOnScreen(*this);
}

std::string TVSXPassDialog::TakePassword() {
  const QString typed = m_pass->text();
  // The length is passed explicitly, so the view covers exactly the typed UTF-16 units and does
  // not depend on a terminator.
  std::string password = platform::Utf16ToCp1252(
      std::u16string_view(reinterpret_cast<const char16_t*>(typed.utf16()), static_cast<std::size_t>(typed.size())));
  m_pass->clear();
  return password;
}

bool RequestPassword(std::string_view name, std::string& password) {
  TVSXPassDialog dialog(QString::fromStdU16String(platform::Cp1252ToUtf16(name)));
  const bool ok = dialog.exec() == QDialog::Accepted;
  // Taken on Cancel as well, because this call is also what empties the edit.
  std::string typed = dialog.TakePassword();
  // After the swap, typed holds the caller's previous password; after a Cancel it still holds the
  // rejected entry. The wipe below therefore clears whichever of the two is no longer wanted.
  if (ok) password.swap(typed);
  vsx::WipeSecret(typed);
  return ok;
}

// Only the function is registered here; no dialog exists until a request arrives.
void InstallPasswordDialog() {
  vsx::InstallPasswordRequest(&RequestPassword);
}

}  // namespace zelvane
