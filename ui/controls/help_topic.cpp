#include "ui/controls/help_topic.h"

#include <utility>

namespace zelvane {
namespace {

THelpTopicHandler& Handler() {
  static THelpTopicHandler handler;
  return handler;
}

}  // namespace

void SetHelpTopicHandler(THelpTopicHandler handler) {
  Handler() = std::move(handler);
}

void ShowHelpTopic(int helpContext) {
  // A copy: the handler may install another while it runs.
  const THelpTopicHandler handler = Handler();
  if (helpContext != 0 && handler) handler(helpContext);
}

}  // namespace zelvane
