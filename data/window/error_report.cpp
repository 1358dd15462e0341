#include "data/window/error_report.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <minizip/zip.h>
#include <stdexcept>

namespace zelvane {

bool IsPlausibleEmail(const QString& address) {
  const qsizetype at = address.indexOf(QLatin1Char('@'));
  if (at < 1) return false;
  if (address.indexOf(QLatin1Char('.'), at + 1) < 0) return false;
  return !address.endsWith(QLatin1Char('.'));
}

QString ErrorReportText(const TErrorReport& report) {
  QString text = QStringLiteral("Error: ") + report.Message + QStringLiteral("\n\n");
  text += report.ReportText + QStringLiteral("\n\n");
  text += QStringLiteral("Steps to reproduce:\n") + report.Steps + QStringLiteral("\n\n");
  text += QStringLiteral("E-mail: ") + (report.Email.isEmpty() ? QStringLiteral("(anonymous)") : report.Email) +
          QLatin1Char('\n');
  return text;
}

namespace {

void AddEntry(zipFile zip, const char* name, const QByteArray& bytes, const QString& target) {
  zip_fileinfo info{};
  const QDateTime now = QDateTime::currentDateTime();
  info.tmz_date.tm_year = static_cast<unsigned>(now.date().year());
  info.tmz_date.tm_mon = static_cast<unsigned>(now.date().month() - 1);
  info.tmz_date.tm_mday = static_cast<unsigned>(now.date().day());
  info.tmz_date.tm_hour = static_cast<unsigned>(now.time().hour());
  info.tmz_date.tm_min = static_cast<unsigned>(now.time().minute());
  info.tmz_date.tm_sec = static_cast<unsigned>(now.time().second());
  if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) !=
          ZIP_OK ||
      zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size())) != ZIP_OK ||
      zipCloseFileInZip(zip) != ZIP_OK) {
    zipClose(zip, nullptr);
    QFile::remove(target);
    throw std::runtime_error(("The error report could not be written to " + target).toStdString());
  }
}

}  // namespace

QString SaveErrorReport(const QString& folder, const TErrorReport& report) {
  if (!QDir().mkpath(folder)) {
    throw std::runtime_error(("The error-log folder could not be made: " + folder).toStdString());
  }
  const QString stem =
      QStringLiteral("ErrorReport-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
  QString target = QDir(folder).filePath(stem + QStringLiteral(".zip"));
  for (int number = 2; QFile::exists(target); ++number) {
    target = QDir(folder).filePath(stem + QStringLiteral("-%1.zip").arg(number));
  }
  zipFile zip = zipOpen(QFile::encodeName(target).constData(), APPEND_STATUS_CREATE);
  if (zip == nullptr) throw std::runtime_error(("The error report could not be written to " + target).toStdString());
  AddEntry(zip, "report.txt", ErrorReportText(report).toUtf8(), target);
  if (!report.ScreenshotPng.isEmpty()) AddEntry(zip, "screenshot.png", report.ScreenshotPng, target);
  if (zipClose(zip, nullptr) != ZIP_OK) {
    QFile::remove(target);
    throw std::runtime_error(("The error report could not be written to " + target).toStdString());
  }
  return target;
}

}  // namespace zelvane
