// data/window/error_report.h
// The error report the user chose to keep: what the error report dialog
// collected, saved as a zip in the error-log folder. Nothing is ever sent:
// the report stays on this computer until the user hands it on.
//
// The zip holds "report.txt" (the error, the technical report, the steps
// to reproduce and, unless the user stayed anonymous, the address) and,
// when asked for, "screenshot.png". The technical report carries no
// settings values, passwords or file contents: only the error, the
// program's version and the call path the caller put in.
// Errors: SaveErrorReport raises std::runtime_error when the folder or the
// zip cannot be written.
#pragma once

#include <QByteArray>
#include <QString>

namespace zelvane {

struct TErrorReport {
  QString Message;     // the error's message
  QString ReportText;  // the technical report
  QString Steps;       // steps to reproduce, from the user
  QString Email;       // empty when anonymous
  QByteArray ScreenshotPng;  // empty: none
};

// Whether an address may be sent: an at-sign at the second character or
// later, a dot somewhere after it, and a last character that is no dot.
bool IsPlausibleEmail(const QString& address);

// The text of "report.txt".
QString ErrorReportText(const TErrorReport& report);

// Writes "ErrorReport-<yyyyMMdd-hhmmss>.zip" (with "-2", "-3"... when that
// name is taken) into folder, made when missing; returns its path.
QString SaveErrorReport(const QString& folder, const TErrorReport& report);

}  // namespace zelvane
