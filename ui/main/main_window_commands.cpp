#include "ui/main/main_window_commands.h"

#include "platform/exception.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

void RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const platform::EAbort&) {
    // Already reported, or chosen by the user.
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
}

}  // namespace zelvane
