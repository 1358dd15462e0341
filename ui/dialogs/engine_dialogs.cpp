/*
 * Gives the database engine its windows by registering makers and callbacks with it. The wait form
 * and the password dialog are installed by their own files, and the message prompt is the function
 * here. Removal hands the engine null for all three.
 */
#include "ui/dialogs/engine_dialogs.h"

#include <QMessageBox>

#include "engine/sql/components/database_prompts.h"
#include "engine/sql/components/engine_wait_form.h"
#include "engine/sql/components/password_dialog.h"
#include "platform/code_page.h"
#include "ui/controls/application.h"
#include "ui/dialogs/engine_wait_form.h"
#include "ui/dialogs/password_dialog.h"

namespace zelvane {
namespace {

// The result matters for confirmations: true for Yes, false for any other way out. The remaining
// kinds show a single OK and return true however the box is closed.
bool ShowEngineMessage(vsx::TVSXPromptKind kind, const std::string& message) {
  const QString text = QString::fromStdU16String(platform::Cp1252ToUtf16(message));
  QMessageBox box;
  box.setWindowTitle(ApplicationTitle());
  // Without this Qt guesses the format, and a message containing something like "<b>" could be
  // shown as markup instead of as written.
  box.setTextFormat(Qt::PlainText);
  box.setText(text);
  switch (kind) {
    case vsx::TVSXPromptKind::Confirmation:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      return box.exec() == QMessageBox::Yes;
    case vsx::TVSXPromptKind::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case vsx::TVSXPromptKind::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case vsx::TVSXPromptKind::Error:
      box.setIcon(QMessageBox::Critical);
      break;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
  return true;
}

}  // namespace

void InstallEngineDialogs() {
  InstallEngineWaitForm();
  InstallPasswordDialog();
  vsx::InstallMessagePrompt(&ShowEngineMessage);
}

void RemoveEngineDialogs() {
  vsx::InstallWaitFormMaker(nullptr);
  vsx::InstallPasswordRequest(nullptr);
  vsx::InstallMessagePrompt(nullptr);
}

}  // namespace zelvane
