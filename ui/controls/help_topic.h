// ui/controls/help_topic.h
// Opening a help topic by its context number (F1 or a Help button in a
// dialog). The main window installs the handler that opens the help file;
// until then, and for context 0, nothing happens.
// Threads: user-interface thread only.
#pragma once

#include <functional>

namespace zelvane {

using THelpTopicHandler = std::function<void(int helpContext)>;

// An empty handler removes the current one.
void SetHelpTopicHandler(THelpTopicHandler handler);
void ShowHelpTopic(int helpContext);

}  // namespace zelvane
