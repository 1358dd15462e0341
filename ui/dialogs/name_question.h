// ui/dialogs/name_question.h
// TAskNameQuestion: the question the item model asks before it adds a
// category or contact that a user typed and that does not exist yet
// (data/items/item_names.h), as a message box with Yes and No. The main
// window registers one for the whole run (SetNameQuestion); the item dialog
// uses the registered one, or this one when none is.
// Threads: user-interface thread only.
#pragma once

#include "data/items/item_names.h"

namespace zelvane {

class TAskNameQuestion : public TNameQuestion {
 public:
  bool AskToAdd(const QString& question) override;
};

}  // namespace zelvane
