// ui/dialogs/change_password.cpp
#include "ui/dialogs/change_password.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/texts/localized_texts.h"
#include "platform/code_page.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/controls/modal_result.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

namespace {

// Checks each UTF-16 unit on its own and stops at the first one the code page lacks; an empty text
// passes.
bool FitsWindows1252(const QString& text) {
  for (const QChar c : text) {
    if (!platform::IsCp1252Char(c.unicode())) return false;
  }
  return true;
}

}  // namespace

// Touches no widget: it returns what to show in the verdict and changes only failedAttempts.
// Errors in both parts can be reported by one call: a wrong old password with differing new ones
// sets WrongOld and Mismatch together.
TChangePasswordVerdict CheckChangePassword(const QString& current, const QString& oldPassword,
                                           const QString& newPassword, const QString& confirmation,
                                           int& failedAttempts) {
  TChangePasswordVerdict verdict;
  bool closeCancelled = false;
  if (oldPassword != current) {
    verdict.WrongOld = true;
    ++failedAttempts;
    // The count is raised first, so with two earlier failures it becomes 3 and the limit is met;
    // counts of 1 and 2 leave the dialog open.
    closeCancelled = failedAttempts > 2;
  }
  if (newPassword != confirmation) {
    verdict.Mismatch = true;
    return verdict;  // stays open, even after a third wrong old password
  }
  if (closeCancelled) {
    verdict.Result = TChangePasswordVerdict::Cancel;
    return verdict;
  }
  // Result is still Stay here, so a wrong old password below the limit keeps the dialog open, and
  // the character check waits until the old password is right.
  if (verdict.WrongOld) return verdict;
  if (!FitsWindows1252(newPassword)) {
    verdict.Unencodable = true;
    return verdict;
  }
  verdict.Result = TChangePasswordVerdict::Ok;
  return verdict;
}

TLocalizedTexts& TfrmChangePassword::Texts() {
  static TLocalizedTexts texts(
      QStringLiteral("siLangLinked_frmChangePassword"),
      {
          {"Caption", "Change password"},
          {"Label1.Caption", "Old password"},
          {"Label2.Caption", "New password"},
          {"Label3.Caption", "Confirm new password"},
          {"Button1.Caption", "&Ok"},
          {"Button2.Caption", "&Cancel"},
          {"IDS_0", "Invalid password!"},
          {"IDS_1", "New and Confirm new passwords must be equal!"},
          {"IDS_2", "The new password may hold only characters of the Western European (Windows-1252) character "
                    "set. Please choose another password."},
      });
  return texts;
}

TfrmChangePassword::TfrmChangePassword(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmChangePassword"));
  auto makeEdit = [this](const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
  };
  auto makeLabel = [this](const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    return label;
  };
  m_label1 = makeLabel("Label1");
  m_label2 = makeLabel("Label2");
  m_label3 = makeLabel("Label3");
  m_edit1 = makeEdit("Edit1");
  m_edit2 = makeEdit("Edit2");
  m_edit3 = makeEdit("Edit3");
  m_label1->setBuddy(m_edit1);
  m_label2->setBuddy(m_edit2);
  m_label3->setBuddy(m_edit3);
  m_button1 = new QPushButton(this);
  m_button1->setObjectName(QStringLiteral("Button1"));
  m_button1->setDefault(true);
  m_button2 = new QPushButton(this);
  m_button2->setObjectName(QStringLiteral("Button2"));

  auto* fields = new QFormLayout;
  fields->addRow(m_label1, m_edit1);
  fields->addRow(m_label2, m_edit2);
  fields->addRow(m_label3, m_edit3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_button1);
  buttons->addWidget(m_button2);
  auto* column = new QVBoxLayout(this);
  column->addLayout(fields);
  column->addStretch();
  column->addLayout(buttons);

  connect(m_button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(m_button2, &QPushButton::clicked, this, &QDialog::reject);
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  // The labels and buttons are created without text; this call gives them their first captions,
  // and the observer repeats it when the language changes.
  UpdateStrings();
}

void TfrmChangePassword::UpdateStrings() {
  setWindowTitle(Texts().Text(QStringLiteral("Caption")));
  m_label1->setText(Texts().Text(QStringLiteral("Label1.Caption")));
  m_label2->setText(Texts().Text(QStringLiteral("Label2.Caption")));
  m_label3->setText(Texts().Text(QStringLiteral("Label3.Caption")));
  // The tooltips copy the label texts, so the labels have to be set before them.
  m_edit1->setToolTip(m_label1->text());
  m_edit2->setToolTip(m_label2->text());
  m_edit3->setToolTip(m_label3->text());
  m_button1->setText(Texts().Text(QStringLiteral("Button1.Caption")));
  m_button2->setText(Texts().Text(QStringLiteral("Button2.Caption")));
  const QSize buttonSize = UniformButtonSize({m_button1, m_button2});
  m_button1->setMinimumSize(buttonSize);
  m_button2->setMinimumSize(buttonSize);
  // 267 by 172 is the floor; longer captions raise it through the size hint.
  setMinimumSize(sizeHint().expandedTo(QSize(267, 172)));
  resize(isVisible() ? minimumSize().expandedTo(size()) : minimumSize());
}

// FailedAttempts goes in by reference, so failures add up over repeated presses while the dialog
// is open. One press can show two messages, first the old password's and then the new one's, and
// the focus then ends in the first new field.
void TfrmChangePassword::Button1Click() {
  const TChangePasswordVerdict verdict =
      CheckChangePassword(CurrentPassword, m_edit1->text(), m_edit2->text(), m_edit3->text(), FailedAttempts);
  if (verdict.WrongOld) {
    MessageDlg(Texts().Text(0), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    m_edit1->clear();
    m_edit1->setFocus();
  }
  if (verdict.Mismatch || verdict.Unencodable) {
    // At most one of the two flags is set, since a mismatch returns before the character check, so
    // a single message is enough.
    MessageDlg(Texts().Text(verdict.Mismatch ? 1 : 2), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    m_edit2->clear();
    m_edit3->clear();
    m_edit2->setFocus();
  }
  // Stay matches neither line and leaves the dialog open. After a third wrong old password the
  // message has already been shown by the time reject closes the dialog.
  if (verdict.Result == TChangePasswordVerdict::Ok) accept();
  if (verdict.Result == TChangePasswordVerdict::Cancel) reject();
}

// Each call starts a new form with a count of zero, so failures do not carry over between calls.
// Any other way of closing, the third failure included, returns false and leaves newPassword
// untouched.
bool AskNewPassword(const QString& current, QString& newPassword) {
  TfrmChangePassword form;
  form.CurrentPassword = current;
  form.FailedAttempts = 0;
  form.Edit1().clear();
  CenterOnMainWindow(form);
  if (form.exec() != QDialog::Accepted) return false;
  newPassword = form.Edit2().text();
  return true;
}

}  // namespace zelvane
