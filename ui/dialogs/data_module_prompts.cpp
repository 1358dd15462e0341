/*
 * Answers the data module's questions with real windows. One static object, g_prompts, is
 * registered as the module's TDMPrompts; each call is translated into the dialog's own types, and
 * the button pressed is translated back into a TDMAnswer. The object keeps no state, so installing
 * and removing it only sets or clears the registered pointer.
 */
#include "ui/dialogs/data_module_prompts.h"

#include "data/dm/data_module_host.h"
#include "ui/controls/application.h"
#include "ui/dialogs/ask_password.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/overlay_info.h"

namespace zelvane {

namespace {

class TDataModulePrompts final : public TDMPrompts {
 public:
  TDMAnswer MessageBox(const QString& text, TDMBoxType type, TDMBoxButtons buttons) override {
    // Any type other than Error or Warning shows as information, and any button set other than the
    // two tested below gets a single OK.
    TMsgDlgType dlgType = TMsgDlgType::mtInformation;
    if (type == TDMBoxType::Error) dlgType = TMsgDlgType::mtError;
    if (type == TDMBoxType::Warning) dlgType = TMsgDlgType::mtWarning;
    TMsgDlgButtons shown = TMsgDlgBtn::mbOK;
    if (buttons == TDMBoxButtons::YesNo) shown = TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo;
    if (buttons == TDMBoxButtons::AbortRetry) shown = TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbRetry;
    QString message = text;
    // Pairs are replaced before lone carriage returns. In the other order "a\r\nb" would become
    // "a\n\nb", with an empty line between.
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    TMessageWin win;
    switch (win.Execute(message, ApplicationTitle(), 0, shown, dlgType)) {
      case mrYes:
        return TDMAnswer::Yes;
      case mrRetry:
        return TDMAnswer::Retry;
      case mrOk:
        return TDMAnswer::Ok;
      case mrAbort:
        return TDMAnswer::Abort;
      case mrNo:
        return TDMAnswer::No;
      default:
        // Closed without a button: the answer that gives up.
        if (buttons == TDMBoxButtons::YesNo) return TDMAnswer::No;
        if (buttons == TDMBoxButtons::AbortRetry) return TDMAnswer::Abort;
        return TDMAnswer::Ok;
    }
  }
  bool AskForPassword(QString& password) override { return AskForPasswordForm(password); }
  void ShowOverlayInfo(const QString& text) override { ShowOverlayInfoForm(text); }
  void HideOverlayInfo() override { HideOverlayInfoForm(); }
};

TDataModulePrompts g_prompts;

}  // namespace

void InstallDataModulePrompts() { SetDMPrompts(&g_prompts); }

void RemoveDataModulePrompts() {
  // Clears the registration only when it is still ours, so prompts that someone else has
  // registered since stay in place. The overlay is hidden in either case.
  if (DMPrompts() == &g_prompts) SetDMPrompts(nullptr);
  HideOverlayInfoForm();
}

}  // namespace zelvane
