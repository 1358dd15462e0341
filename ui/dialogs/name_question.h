// ui/dialogs/name_question.h
// TAskNameQuestion: the question the item model asks before it adds a
// category or contact that a user typed and that does not exist yet
// (data/items/item_names.h), as a message box with Yes and No. With none
// registered (SetNameQuestion) new names are left out. The item dialog
// registers itself while it is open, asking through the registered one or
// this one; TNameQuestionWhile registers one for a command that may meet new
// names (an import, a plug-in command).
// Threads: user-interface thread only.
#pragma once

#include "data/items/item_names.h"

namespace zelvane {

class TAskNameQuestion : public TNameQuestion {
 public:
  bool AskToAdd(const QString& question) override;
};

// While it lives, a name of a category or assignee that does not exist yet
// is asked about, unless a question is registered already.
class TNameQuestionWhile {
 public:
  TNameQuestionWhile() : m_previous(NameQuestion()) {
    if (m_previous == nullptr) SetNameQuestion(&m_ask);
  }
  ~TNameQuestionWhile() {
    if (m_previous == nullptr) SetNameQuestion(nullptr);
  }
  TNameQuestionWhile(const TNameQuestionWhile&) = delete;
  TNameQuestionWhile& operator=(const TNameQuestionWhile&) = delete;

 private:
  TNameQuestion* m_previous;
  TAskNameQuestion m_ask;
};

}  // namespace zelvane
