/*
 * Shows the progress of a long engine operation in a window that appears only if the work lasts.
 * The installed maker gives the engine a TQtWaitForm, which creates a TfrmWait and starts its
 * delay timer. SetPosition also processes waiting messages, which lets the timer and the buttons
 * act while the engine keeps the thread busy. Abort stops nothing by itself: it sets a flag that
 * the engine reads through Aborted().
 */
#include "ui/dialogs/engine_wait_form.h"

#include <QApplication>
#include <algorithm>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

#include "engine/sql/components/engine_wait_form.h"
#include "platform/code_page.h"
#include "ui/controls/application.h"
#include "ui/controls/centring.h"

namespace zelvane {

TfrmWait::TfrmWait(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmWait"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Please Wait..."));
  setCursor(Qt::WaitCursor);
  setWindowModality(Qt::ApplicationModal);
  m_lMessage = new QLabel(QStringLiteral("Wait..."), this);
  m_lMessage->setObjectName(QStringLiteral("lMessage"));
  m_lMessage->setTextFormat(Qt::PlainText);
  m_lMessage->setAlignment(Qt::AlignCenter);
  m_lMessage->setWordWrap(true);
  m_lMessage->setGeometry(0, 0, 312, 49);
  m_pb = new QProgressBar(this);
  m_pb->setObjectName(QStringLiteral("pb"));
  m_pb->setRange(0, 100);
  m_pb->setValue(0);
  m_pb->setTextVisible(false);
  m_pb->setGeometry(16, 64, 281, 16);
  m_btnCancel = new QPushButton(QStringLiteral("Abort"), this);
  m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
  m_btnCancel->setDefault(true);
  m_btnCancel->setGeometry(104, 89, 75, 25);
  m_btnBgMode = new QPushButton(QStringLiteral("Background Mode"), this);
  m_btnBgMode->setObjectName(QStringLiteral("btnBgMode"));
  m_btnBgMode->setGeometry(192, 88, 105, 25);
  connect(m_btnCancel, &QPushButton::clicked, this, [this] { m_aborted = true; });
  connect(m_btnBgMode, &QPushButton::clicked, this, [this] { BackgroundMode(); });
  m_showTimer.setSingleShot(true);
  m_showTimer.setInterval(kShowDelayMs);
  connect(&m_showTimer, &QTimer::timeout, this, [this] { ShowFormOnTimer(); });
  setFixedSize(kDesignedClientSize);
  CenterOnScreen(*this);
}

TfrmWait::~TfrmWait() {
  WatchRestore(false);
}

// Also used to bring the form back after background mode. It clears the abort flag and starts the
// delay afresh; the bar keeps its position.
void TfrmWait::StartWait(const QString& message) {
  m_lMessage->setText(message);
  m_aborted = false;
  m_btnCancel->setFocus();
  m_shown = false;
  m_finished = false;
  m_showTimer.start();
}

void TfrmWait::ShowFormOnTimer() {
  m_showTimer.stop();
  // Work past half-way is nearly done: showing the form now would only flash.
  if (!m_finished && m_pb->value() <= 50) show();
  ProcessMessages();
}

void TfrmWait::SetPosition(int percentDone) {
  m_pb->setValue(std::clamp(percentDone, 0, 100));
  ProcessMessages();
}

void TfrmWait::showEvent(QShowEvent* event) {
  m_showTimer.stop();
  m_previousActive = QApplication::activeWindow();
  m_shown = true;
  QDialog::showEvent(event);
}

void TfrmWait::hideEvent(QHideEvent* event) {
  m_showTimer.stop();
  if (m_shown) {
    m_shown = false;
    // Hands activation back to the window that had it before the form appeared.
    if (m_previousActive && m_previousActive != this) m_previousActive->activateWindow();
  }
  QDialog::hideEvent(event);
}

void TfrmWait::reject() {
  // Escape is Abort: the form stays until the operation stops.
  m_aborted = true;
}

void TfrmWait::BackgroundMode() {
  // The main window's own minimising also sends a state change, but eventFilter ignores it because
  // the window is then minimised; only the later restore counts.
  WatchRestore(true);
  hide();
  if (QWidget* main = MainWindow()) main->showMinimized();
  ProcessMessages();
}

void TfrmWait::WatchRestore(bool on) {
  // The old filter is removed first, so calling this twice never leaves one behind on a window no
  // longer watched.
  if (m_watchedMainWindow) m_watchedMainWindow->removeEventFilter(this);
  m_watchedMainWindow = on ? MainWindow() : nullptr;
  if (m_watchedMainWindow) m_watchedMainWindow->installEventFilter(this);
}

bool TfrmWait::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_watchedMainWindow && event->type() == QEvent::WindowStateChange &&
      !m_watchedMainWindow->isMinimized()) {
    WatchRestore(false);
    StartWait(m_lMessage->text());
    ProcessMessages();
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmWait::FinishWait() {
  // Must precede showNormal below, which would otherwise look like the user's restore and start
  // the wait again.
  WatchRestore(false);
  m_showTimer.stop();
  // Hiding comes before close(). QDialog answers a close while visible by calling reject(), which
  // here leaves the form open, so the close would be refused and the form never deleted.
  hide();
  if (QWidget* main = MainWindow(); main && main->isMinimized()) main->showNormal();
  m_finished = true;
  close();
}

namespace {

// One engine wait over a TfrmWait; the form may be gone already (closed by
// the program), which this survives.
class TQtWaitForm : public vsx::TVSXWaitForm {
 public:
  explicit TQtWaitForm(const std::string& message) : m_form(new TfrmWait) {
    m_form->StartWait(QString::fromStdU16String(platform::Cp1252ToUtf16(message)));
  }
  ~TQtWaitForm() override { FinishWait(); }
  void SetProgress(int percentDone) override {
    if (m_form) m_form->SetPosition(percentDone);
  }
  bool Aborted() const override { return m_form && m_form->Aborted(); }
  void ShowNow() override {
    // Skips both the delay and the half-way test; showEvent then stops the timer.
    if (m_form) m_form->show();
  }
  void FinishWait() override {
    // Deletion after close() is deferred, so the pointer can still be set on a second call, such
    // as the destructor's. The Finished() test makes that call do nothing.
    if (m_form && !m_form->Finished()) m_form->FinishWait();
  }

 private:
  QPointer<TfrmWait> m_form;
};

}  // namespace

void InstallEngineWaitForm() {
  vsx::InstallWaitFormMaker(
      [](const std::string& message) -> std::unique_ptr<vsx::TVSXWaitForm> { return std::make_unique<TQtWaitForm>(message); });
}

}  // namespace zelvane
