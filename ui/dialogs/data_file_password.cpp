// ui/dialogs/data_file_password.cpp
#include "ui/dialogs/data_file_password.h"

#include <QString>
#include <string>

#include "data/dm/data_module.h"
#include "data/texts/localized_texts.h"
#include "engine/sql/components/database.h"
#include "platform/code_page.h"
#include "ui/controls/modal_result.h"
#include "ui/dialogs/backup_dialog.h"
#include "ui/dialogs/change_password.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/progress_dialog.h"

namespace zelvane {

namespace {

TLocalizedTexts& PasswordTexts() {
  static TLocalizedTexts texts(QStringLiteral("siLangDataFilePassword"),
                               {
                                   {"IDS_0", "The password was not changed."},
                                   {"IDS_1", "Changing password..."},
                               });
  return texts;
}

}  // namespace

bool ChangeDataFilePassword(TDM& dm) {
  // The component holds the password as Windows-1252 bytes, while the dialog works on Unicode
  // text. It is widened here for the comparison and narrowed again below, so the file gets bytes.
  const QString current = QString::fromStdU16String(platform::Cp1252ToUtf16(dm.DB->Password()));
  QString newPassword;
  // Cancelling ends here, before exclusive access is requested or the file is touched.
  if (!AskNewPassword(current, newPassword)) return false;
  const std::string bytes = platform::Utf16ToCp1252(newPassword.toStdU16String());

  const TBackupExclusiveAccess access = BackupExclusiveAccess();
  // With no Request registered the locking step is skipped and the rewrite goes straight ahead.
  const bool locking = static_cast<bool>(access.Request);
  if (locking) {
    // Each Retry asks again. Any other answer, closing the box included, leaves with nothing
    // changed.
    while (!access.Request(PasswordTexts().Text(1), 10)) {
      const QString refused = access.RefusedMessage.isEmpty() ? dm.strErrExclusive : access.RefusedMessage;
      if (MessageDlg(refused, TMsgDlgType::mtError, TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbRetry) != mrRetry)
        return false;
    }
  }
  std::string log;
  bool changed = false;
  ShowProgressDialog(PasswordTexts().Text(1), PasswordTexts().Text(1), 100, false);
  // An exception is added to the log instead of leaving the function, because the progress window
  // must still close and exclusive access must still be released. `changed` then keeps the value
  // it had when the exception came.
  try {
    // The file is rewritten through a copy: no handle of ours may stay open.
    dm.WorkOnClosedFile(TDM::TClosedFileUse::OpenedByWork, [&](platform::TFileHandle*) {
      changed = dm.DB->ChangeDatabaseSettings(log, true, bytes, 0, 4096, 8, 500);
      // Before the reopen, which needs the new password.
      if (changed) dm.DB->SetPassword(bytes);
    });
  } catch (const std::exception& error) {
    log += error.what();
  }
  CloseProgressDialog();
  if (locking && access.Release) access.Release();
  try {
    // Opens the file only if the work above left it closed. An error here is shown but does not
    // alter the result: a changed password still returns true.
    if (!dm.DB->Connected()) dm.DB->Open();
    dm.RefreshAllDatasets();
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  if (!changed) {
    MessageDlg(PasswordTexts().Text(0) + QStringLiteral("\n\n") + QString::fromStdString(log).trimmed(),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
  }
  return changed;
}

}  // namespace zelvane
