// tests/ui/controls/modal_steps.h
// TModalSteps: steps run in the modal dialogs the code under test opens,
// each in the dialog of its object name once that dialog is the active modal
// one. Unlike TModalScript (modal_script.h), a dialog of another name just
// waits: the print dialog, say, while the preview it opens at once is being
// written over it. A step runs on the same dialog again only after another
// dialog was on top of it, so a dialog that a nested one returns to gets the
// next step. Whatever is still open 15 s after the start is rejected and
// fails the test, so that a fault never hangs the run; steps left over fail
// the test when it ends.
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

class TModalSteps {
 public:
  using TStep = std::pair<QString, std::function<void(QDialog&)>>;

  explicit TModalSteps(std::initializer_list<TStep> steps) : m_steps(steps), m_deadline(15000) {
    m_poll.setInterval(5);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { Poll(); });
    m_poll.start();
  }
  ~TModalSteps() {
    m_poll.stop();
    EXPECT_TRUE(m_steps.empty()) << "no dialog " << m_steps.front().first.toStdString() << " for the next step";
  }
  TModalSteps(const TModalSteps&) = delete;
  TModalSteps& operator=(const TModalSteps&) = delete;

 private:
  void Poll() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog != m_handled) m_handled = nullptr;
    if (dialog == nullptr || !dialog->isVisible()) return;
    if (m_deadline.hasExpired()) {
      ADD_FAILURE() << "dialog " << dialog->objectName().toStdString() << " still open";
      dialog->reject();
      return;
    }
    if (dialog == m_handled || m_steps.empty() || dialog->objectName() != m_steps.front().first) return;
    m_handled = dialog;
    std::function<void(QDialog&)> step = std::move(m_steps.front().second);
    m_steps.pop_front();
    QPointer<QDialog> target(dialog);
    // From a timer of its own, so that polling goes on in a loop the step opens.
    QTimer::singleShot(0, dialog, [target, step = std::move(step)] {
      if (target != nullptr) step(*target);
    });
  }

  std::deque<TStep> m_steps;
  QDeadlineTimer m_deadline;
  QTimer m_poll;
  QPointer<QDialog> m_handled;
};

}  // namespace zelvane::test
