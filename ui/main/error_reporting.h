// ui/main/error_reporting.h
// What happens to an error nothing handled.
//
// TOrganiserApplication is the program's QApplication: an exception that
// escapes an event handler (a command that did not go through RunCommand,
// a paint or input handler) is caught in notify and shown in the error
// report dialog (ui/dialogs/error_window.h) instead of ending the program.
// A silent abort (platform::EAbort) stays silent. When the user keeps the
// report it is saved as a zip in the error-log folder
// (data/window/error_report.h) and that folder is opened; nothing is sent.
// Should showing the dialog itself fail, the report is saved without it.
// An error while the dialog is open is only written to the standard error.
//
// InstallFatalSignalReport: a crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE,
// SIGABRT) writes a short report file "Crash-<pid>.txt" into the error-log
// folder with async-signal-safe calls only, then ends as the signal would.
// Threads: user-interface thread; the signal handler runs on the crashing
// thread.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace zelvane {

class TOrganiserApplication : public QApplication {
 public:
  TOrganiserApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

// Runs the delivery of an event; an error escaping it is reported as
// above (false then). What TOrganiserApplication::notify does.
bool DeliverReportingErrors(const std::function<bool()>& deliver);

// Shows the report of an error (null: not a std::exception) and saves it
// when the user wishes; returns the saved file or empty.
QString ReportUnhandledError(const std::exception* error);

// The technical report: program version, system, error type and message.
// Holds no settings, data or passwords.
QString TechnicalReport(const std::exception* error);

void InstallFatalSignalReport();

}  // namespace zelvane
