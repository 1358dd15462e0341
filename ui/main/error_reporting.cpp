/*
 * Catches what escapes event handling and turns it into a report, and leaves a trace when a fatal
 * signal ends the process. The first path runs from notify through DeliverReportingErrors to
 * ReportUnhandledError, which gathers the technical text, asks the user and saves; g_reporting
 * keeps that path from entering itself. The second is prepared by InstallFatalSignalReport, which
 * must run before a crash and stores the file name in g_crashFile, as the handler itself may not
 * allocate memory or call Qt.
 */
#include "ui/main/error_reporting.h"

#include <QBuffer>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QSysInfo>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <unistd.h>

#include <fcntl.h>

#include "data/shared/folders.h"
#include "data/window/error_report.h"
#include "data/window/program_version.h"
#include "platform/exception.h"
#include "ui/controls/application.h"
#include "ui/dialogs/error_window.h"
#include "ui/dialogs/frame_texts.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/main_window.h"

namespace zelvane {

namespace {

bool g_reporting = false;

void OpenReportFolder(const QString& folder) {
  if (frmZLVMain != nullptr && frmZLVMain->FolderOpener) {
    frmZLVMain->FolderOpener(folder);
  } else {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  }
}

}  // namespace

QString TechnicalReport(const std::exception* error) {
  QStringList lines;
  lines << QStringLiteral("Program: %1 %2").arg(ApplicationTitle(), GetProgramVersionText());
  lines << QStringLiteral("System: %1 (%2)").arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture());
  lines << QStringLiteral("Qt: %1").arg(QString::fromLatin1(qVersion()));
  lines << QStringLiteral("Time: %1").arg(QDateTime::currentDateTime().toString(Qt::ISODate));
  if (error != nullptr) {
    // typeid on the dereferenced error gives the type that was thrown, not std::exception; the
    // name is in the compiler's own form.
    lines << QStringLiteral("Error type: %1").arg(QString::fromLatin1(typeid(*error).name()));
    lines << QStringLiteral("Message: %1").arg(QString::fromUtf8(error->what()));
  } else {
    lines << QStringLiteral("Error type: unknown");
  }
  return lines.join(QLatin1Char('\n'));
}

QString ReportUnhandledError(const std::exception* error) {
  // Events still arrive while the dialog is open, so a failing handler can lead back here; a
  // second dialog could fail in the same way without end.
  if (g_reporting) {
    std::fprintf(stderr, "Zelvane: error while reporting an error: %s\n", error != nullptr ? error->what() : "?");
    return {};
  }
  g_reporting = true;
  // Clears the flag on every way out, exceptions included; left set, it would send later errors to
  // the standard error only.
  struct TReset {
    ~TReset() { g_reporting = false; }
  } reset;
  TErrorRecord record;
  record.Message = error != nullptr ? QString::fromUtf8(error->what()) : QString();
  record.ReportText = TechnicalReport(error);
  bool keep = false;
  try {
    keep = ShowErrorReport(record, MainWindow());
  } catch (...) {
    keep = true;  // the dialog failed: the report is kept without it
  }
  if (!keep) return {};
  TErrorReport report{record.Message, record.ReportText, record.Steps, record.Email, {}};
  // Grabbed after the dialog has returned; without a main window or the user's wish the picture
  // stays empty.
  if (record.Screenshot && MainWindow() != nullptr) {
    QBuffer buffer(&report.ScreenshotPng);
    buffer.open(QIODevice::WriteOnly);
    MainWindow()->grab().save(&buffer, "PNG");
  }
  try {
    const QString folder = GetErrorLogFolder();
    const QString file = SaveErrorReport(folder, report);
    OpenReportFolder(folder);
    return file;
  } catch (const std::exception& failure) {
    ShowExceptionMessage(failure);
    return {};
  }
}

bool TOrganiserApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverReportingErrors([&] { return QApplication::notify(receiver, event); });
}

bool DeliverReportingErrors(const std::function<bool()>& deliver) {
  try {
    // EAbort is caught ahead of std::exception, so an abort ends the delivery without a report;
    // false is returned then too.
    return deliver();
  } catch (const platform::EAbort&) {
  } catch (const std::exception& error) {
    ReportUnhandledError(&error);
  } catch (...) {
    ReportUnhandledError(nullptr);
  }
  return false;
}

// --- Fatal signals ----------------------------------------------------------------

namespace {

char g_crashFile[4096];

void WriteText(int fd, const char* text) {
  const ssize_t written = ::write(fd, text, std::strlen(text));
  (void)written;
}

extern "C" void FatalSignalHandler(int signal) {
  const int fd = ::open(g_crashFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    WriteText(fd, "Zelvane ended on a fatal signal: ");
    const char* name = signal == SIGSEGV   ? "SIGSEGV"
                       : signal == SIGBUS  ? "SIGBUS"
                       : signal == SIGILL  ? "SIGILL"
                       : signal == SIGFPE  ? "SIGFPE"
                       : signal == SIGABRT ? "SIGABRT"
                                           : "other";
    WriteText(fd, name);
    WriteText(fd, "\n");
    ::close(fd);
  }
  // End as the signal would have.
  std::signal(signal, SIG_DFL);
  // A signal blocked during its own handler stays pending here and takes its default effect once
  // the handler returns.
  std::raise(signal);
}

}  // namespace

void InstallFatalSignalReport() {
  const QString folder = GetErrorLogFolder();
  QDir().mkpath(folder);
  const QByteArray path =
      QFile::encodeName(QDir(folder).filePath(QStringLiteral("Crash-%1.txt").arg(QCoreApplication::applicationPid())));
  // The closing zero must fit too: a path of 4095 bytes passes, one of 4096 does not, and then no
  // handler is installed.
  if (path.size() >= static_cast<qsizetype>(sizeof g_crashFile)) return;
  std::memcpy(g_crashFile, path.constData(), static_cast<std::size_t>(path.size()) + 1);
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
    struct sigaction action {};
    action.sa_handler = FatalSignalHandler;
    sigemptyset(&action.sa_mask);
    // A second signal of the same kind inside the handler meets the default action instead of
    // starting the handler again.
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace zelvane
