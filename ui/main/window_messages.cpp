#include "ui/main/window_messages.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"

namespace zelvane {

namespace {

// The self-pipe: [0] read by the event loop, [1] written by the handler.
std::array<int, 2> g_signalPipe{-1, -1};

extern "C" void OnTerminationSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

bool InstallSignalPipe() {
  if (g_signalPipe[0] >= 0) return true;
  if (::pipe2(g_signalPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  return true;
}

}  // namespace

TDroppedFileKind ClassifyDroppedFile(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("zlv")) return TDroppedFileKind::DataFile;
  if (suffix == QLatin1String("ics") || suffix == QLatin1String("vcs")) return TDroppedFileKind::CalendarFile;
  return TDroppedFileKind::Other;
}

QString FirstDroppedFile(const QList<QUrl>& urls) {
  for (const QUrl& url : urls) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

TWindowMessages::TWindowMessages(TfrmZLVMain& window) : QObject(nullptr), m_window(window) {
  window.setAcceptDrops(true);
  window.installEventFilter(this);
  if (InstallSignalPipe()) {
    m_signals = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signals, &QSocketNotifier::activated, this, [this] {
      char bytes[16];
      while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
      }
      EndProgram();
    });
  }
  // Qt asks on behalf of the session manager before the session ends.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { EndProgram(); },
          Qt::DirectConnection);
}

TWindowMessages::~TWindowMessages() { m_window.removeEventFilter(this); }

void TWindowMessages::EndProgram() {
  m_window.CloseFlags.ForceExit = true;
  m_window.CloseFlags.SkipExitConfirmation = true;
  m_window.SaveAndShutDown();
  m_window.close();
  QApplication::quit();
}

void TWindowMessages::FileDropped(const QString& path) {
  switch (ClassifyDroppedFile(path)) {
    case TDroppedFileKind::DataFile:
      RunCommand([this, path] { m_window.OpenDataFile(path); });
      return;
    case TDroppedFileKind::CalendarFile:
      RunCommand([this, path] { m_window.ImportCalendarFile(path); });
      return;
    case TDroppedFileKind::Other:
      return;
  }
}

bool TWindowMessages::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &m_window) return false;
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDropEvent*>(event);
    if (drag->mimeData()->hasUrls() && !FirstDroppedFile(drag->mimeData()->urls()).isEmpty()) {
      drag->acceptProposedAction();
      return true;
    }
    return false;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = drop->mimeData()->hasUrls() ? FirstDroppedFile(drop->mimeData()->urls()) : QString();
    if (path.isEmpty()) return false;
    drop->acceptProposedAction();
    QTimer::singleShot(0, this, [this, path] { FileDropped(path); });
    return true;
  }
  return false;
}

}  // namespace zelvane
