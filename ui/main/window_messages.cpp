/*
 * Turns termination signals and the session manager's commit request into one call on the main
 * window. The handler and the notifier share a process-wide pipe, which whichever caller comes
 * first creates and which is never closed here.
 */
#include "ui/main/window_messages.h"

#include <QApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "ui/main/main_window.h"

namespace zelvane {

namespace {

// The self-pipe: [0] read by the event loop, [1] written by the handler.
std::array<int, 2> g_signalPipe{-1, -1};

extern "C" void OnTerminationSignal(int) {
  const int saved = errno;
  // The byte's value is never looked at; its arrival alone wakes the notifier.
  const char byte = 1;
  // A full pipe makes this fail at once instead of blocking, and the unread bytes already there
  // still wake the reader.
  [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
  errno = saved;
}

bool InstallSignalPipe() {
  // A later call keeps the existing pipe, and with it any byte an early signal left.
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

void InstallTerminationSignals() { InstallSignalPipe(); }

TWindowMessages::TWindowMessages(TfrmZLVMain& window) : QObject(nullptr), m_window(window) {
  if (InstallSignalPipe()) {
    m_signals = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signals, &QSocketNotifier::activated, this, [this] {
      char bytes[16];
      // Empties the pipe so that a burst ends the program once: 20 bytes are read as 16, then 4,
      // then -1 stops the loop.
      while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
      }
      EndProgram();
    });
  }
  // Qt asks on behalf of the session manager before the session ends.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { EndProgram(); },
          Qt::DirectConnection);
}

TWindowMessages::~TWindowMessages() = default;

void TWindowMessages::EndProgram() { m_window.EndWithoutQuestion(); }

}  // namespace zelvane
