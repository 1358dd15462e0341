// tests/ui/controls/modal_script.h
// TModalScript: answers the modal dialogs that the code under test opens,
// one scripted answer per dialog, in order, as a person would: each answer
// runs inside the dialog's own modal loop once the dialog shows. A dialog
// that shows when no answer is left fails the test and is rejected, and so
// is a dialog still open 10 s after its answer, so that a fault never hangs
// the run. Answers left over fail the test when the script ends.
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
  void Poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    if (dialog == m_current) {
      if (m_deadline.hasExpired()) {
        ADD_FAILURE() << "dialog " << dialog->objectName().toStdString() << " still open after its answer";
        dialog->reject();
      }
      return;
    }
    m_current = dialog;
    m_deadline = QDeadlineTimer(10000);
    if (m_answers.empty()) {
      ADD_FAILURE() << "unexpected dialog " << dialog->objectName().toStdString() << " \""
                    << dialog->windowTitle().toStdString() << "\"";
      dialog->reject();
      return;
    }
    TAnswer answer = std::move(m_answers.front());
    m_answers.pop_front();
    ++m_answered;
    answer(*dialog);
  }

  std::deque<TAnswer> m_answers;
  QTimer m_poll;
  QPointer<QDialog> m_current;
  QDeadlineTimer m_deadline;
  int m_answered = 0;
};

}  // namespace zelvane::test
