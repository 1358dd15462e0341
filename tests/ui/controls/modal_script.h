// tests/ui/controls/modal_script.h
// TModalScript: answers the modal dialogs that the code under test opens,
// one scripted answer per dialog, in order, as a person would: each answer
// runs inside the dialog's own modal loop once the dialog shows. An answer may
// itself open another modal dialog (a message over the dialog, when it
// presses OK); the next answer answers that one while the first waits. A
// dialog that shows when no answer is left fails the test and is rejected,
// and so is a dialog still open 10 s after its answer began, so that a fault
// never hangs the run. A dialog counts as a new one each time it shows again.
// Answers left over fail the test when the script ends.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace zelvane::test {

class TModalScript {
 public:
  using TAnswer = std::function<void(QDialog&)>;

  explicit TModalScript(std::initializer_list<TAnswer> answers = {}) : m_answers(answers) {
    m_poll.setInterval(5);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
    m_poll.start();
  }
  ~TModalScript() {
    m_poll.stop();
    EXPECT_TRUE(m_answers.empty()) << m_answers.size() << " expected dialog(s) never showed";
  }
  TModalScript(const TModalScript&) = delete;
  TModalScript& operator=(const TModalScript&) = delete;

  void Add(TAnswer answer) { m_answers.push_back(std::move(answer)); }
  int Answered() const { return m_answered; }

 private:
  struct TAnswered {
    QPointer<QDialog> Dialog;
    QDeadlineTimer Deadline;
  };

  void Poll() {
    // A dialog that closed may show again later as a new one.
    std::erase_if(m_open, [](const TAnswered& a) { return a.Dialog.isNull() || !a.Dialog->isVisible(); });
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    for (TAnswered& answered : m_open) {
      if (answered.Dialog != dialog) continue;
      if (answered.Deadline.hasExpired()) {
        ADD_FAILURE() << "dialog " << dialog->objectName().toStdString() << " still open after its answer";
        answered.Deadline = QDeadlineTimer(10000);
        dialog->reject();
      }
      return;
    }
    m_open.push_back({dialog, QDeadlineTimer(10000)});
    if (m_answers.empty()) {
      ADD_FAILURE() << "unexpected dialog " << dialog->objectName().toStdString() << " \""
                    << dialog->windowTitle().toStdString() << "\"";
      dialog->reject();
      return;
    }
    TAnswer answer = std::move(m_answers.front());
    m_answers.pop_front();
    ++m_answered;
    // Run from a timer of its own, so that this poll goes on inside the
    // nested loop of a dialog the answer opens.
    QPointer<QDialog> target(dialog);
    QTimer::singleShot(0, dialog, [target, answer = std::move(answer)] {
      if (target != nullptr) answer(*target);
    });
  }

  std::deque<TAnswer> m_answers;
  QTimer m_poll;
  std::vector<TAnswered> m_open;
  int m_answered = 0;
};

}  // namespace zelvane::test
