#include "ui/dialogs/name_question.h"

#include "ui/controls/application.h"
#include "ui/controls/modal_result.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

// A warning, as the data layer asks it.
bool TAskNameQuestion::AskToAdd(const QString& question) {
  TMessageWin box;
  const TMsgDlgButtons buttons = TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo;
  return box.Execute(question, ApplicationTitle(), 0, buttons, TMsgDlgType::mtWarning) == mrYes;
}

}  // namespace zelvane
