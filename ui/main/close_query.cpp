/*
 * Turns the close flags, the settings and up to two questions into one verdict. The action is
 * settled first and anything but exit returns early, so the confirmation, the clearing of
 * ForceExit and the backup belong to the exit path alone.
 */
#include "ui/main/close_query.h"

#include "data/settings/program_settings.h"
#include "platform/exception.h"
#include "ui/controls/modal_result.h"
#include "ui/dialogs/close_action.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {
namespace {

constexpr int kAskAction = 0;
constexpr int kExitAction = 2;

}  // namespace

TCloseVerdict DecideClose(TCloseFlags& flags, const std::function<void()>& backupIfDue) {
  TKeyValues& settings = Settings().Values();
  int action = flags.ForceExit ? kExitAction : settings.GetInt(QStringLiteral("CloseAction"));
  if (action == kAskAction) {
    try {
      action = AskCloseAction();
    } catch (const platform::EAbort&) {
      return TCloseVerdict::StayOpen;
    }
  }
  // A stored value outside 0 to 2 lands here too and hides the window.
  if (action != kExitAction) return TCloseVerdict::HideToTray;

  bool canClose = flags.SkipExitConfirmation || !settings.GetBool(QStringLiteral("ConfirmExit"));
  if (!canClose) {
    bool dontAsk = false;
    const QString question = MainWindowTexts().Text(130) + QLatin1Char('\n') + MainWindowTexts().Text(131);
    canClose = AskDontAskAgain(question, dontAsk) == mrYes;
    settings.SetValue(QStringLiteral("ConfirmExit"), !dontAsk);
  }
  flags.ForceExit = false;
  // An empty backupIfDue is allowed and simply skips the backup.
  if (settings.GetBool(QStringLiteral("BackupOnShutdown")) && backupIfDue) backupIfDue();
  return canClose ? TCloseVerdict::Exit : TCloseVerdict::StayOpen;
}

}  // namespace zelvane
